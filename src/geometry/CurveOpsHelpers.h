#pragma once

#include "geometry/GeometryUtils.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

class CurveData;

// Small helpers shared by the curve operation sources.
namespace curveops {

inline bool fuzzyEqual(double u, double v)
{
    return fuzzyEquals(u, v);
}

inline bool fuzzyEqual(const QPointF& p, const QPointF& q)
{
    return fuzzyEqual(p.x(), q.x()) && fuzzyEqual(p.y(), q.y());
}

inline double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Bounds of no height or width get a sliver of 2e-4 so that straight
// horizontal and vertical pieces still meet rectangles.
inline QRectF padded(QRectF r)
{
    if (r.height() == 0.0)
        r = QRectF(r.x(), r.y() - 1e-4, r.width(), 2e-4);
    if (r.width() == 0.0)
        r = QRectF(r.x() - 1e-4, r.y(), 2e-4, r.height());
    return r;
}

// Runs the change passes on the curve alone so that its caches are current.
void bringUpToDate(CurveData* curve);

} // namespace curveops
