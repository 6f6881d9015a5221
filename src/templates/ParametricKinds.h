#pragma once

// Small pieces shared by the wave, circle, radial and spiral template kinds.

#include "geometry/LengthUnits.h"
#include "geometry/vCurve.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace parametrickinds {

constexpr double Pi = 3.14159265358979323846;
// The centre offsets of the circle, radial and spiral kinds are finer
// parameter millimetres, unlike the 2.83 of every other length.
constexpr double CentreMm = LengthUnits::FineParameterPointsPerMillimetre;

inline bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The centre offset (`cx`, `cy`) from the middle of `r`; a positive `cy` moves it up.
inline QPointF centreOf(const QRectF& r, double cx, double cy)
{
    return QPointF(r.center().x() + cx * CentreMm, r.center().y() - cy * CentreMm);
}

// The largest distance from `c` to a corner of `r`.
inline double farthestCorner(const QPointF& c, const QRectF& r)
{
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    double largest = 0.0;
    for (const QPointF& p : corners)
        largest = std::max(largest, std::hypot(p.x() - c.x(), p.y() - c.y()));
    return largest;
}

// The kinds' parameter key: the type code times 10^9 (wrapping in 32 bits),
// then the terms, summed in the order given.
inline qint64 parametersCode(unsigned int type, std::initializer_list<double> terms)
{
    const double base = double(quint32(type * 1000000000u));
    double sum = base;
    for (double term : terms)
        sum += term;
    const double code = std::trunc(sum);
    // Parameters read as NaN or beyond any drawing have no code of their own.
    if (!(std::abs(code) < 9.0e18))
        return qint64(base);
    return qint64(code);
}

// Gives every piece the pen colour and adds it to `out`.
inline void appendColoured(const QList<TGraphicsBase>& pieces, const QColor& pen, QList<TGraphicsBase>& out)
{
    for (const TGraphicsBase& piece : pieces) {
        vCurve(piece)->setPenColor(pen);
        out.append(piece);
    }
}

} // namespace parametrickinds
