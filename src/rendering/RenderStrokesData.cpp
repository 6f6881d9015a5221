/*
 * Holds the mask region of everything above as closed curves, answers whether a point lies in one
 * of them, and merges further curves into the region. Copying is member by member, so a copy
 * points at the same calculator and mask data.
 */
#include "rendering/RenderStrokesData.h"

#include "geometry/vCurve.h"

#include <QColor>
#include <QPainterPath>

RenderStrokesData::RenderStrokesData() = default;

RenderStrokesData::RenderStrokesData(const RenderStrokesData& other) = default;

RenderStrokesData& RenderStrokesData::operator=(const RenderStrokesData& other) = default;

RenderStrokesData::~RenderStrokesData() = default;

bool RenderStrokesData::containsInAboveVectorMask(const QPointF& point) const
{
    for (const TGraphicsBase& curve : aboveVectorMask) {
        if (!curve.isNull() && vCurve(curve).getPath().contains(point))
            return true;
    }
    return false;
}

void RenderStrokesData::appendToAboveVectorMask(const QList<TGraphicsBase>& curves)
{
    QPainterPath united;
    // The stored curves are outlines of an already united region, so odd-even filling keeps its
    // holes open.
    united.setFillRule(Qt::OddEvenFill);
    for (const TGraphicsBase& curve : aboveVectorMask) {
        if (!curve.isNull())
            united.addPath(vCurve(curve).getPath());
    }
    // The masks are united one by one: gathered into one path, overlapping
    // masks would cancel out where they overlap (or where their windings do).
    QPainterPath added;
    for (const TGraphicsBase& curve : curves) {
        if (!curve.isNull())
            added = added.united(vCurve(curve).getPath());
    }
    united |= added;
    // Emptied only now, since the old curves were read above.
    aboveVectorMask.clear();
    vCurve::convertPath(united, aboveVectorMask, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
}
