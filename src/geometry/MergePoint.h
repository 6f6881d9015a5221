#pragma once

#include <QLineF>
#include <QPointF>

// One end of a curve in a merging pass: the curve's place in the pass's list,
// the end point, and the unit direction from the end into the curve.
class MergePoint
{
public:
    MergePoint() = default;
    MergePoint(int curveIndex, const QPointF& point, const QLineF& direction)
        : curveIndex(curveIndex), point(point), direction(direction)
    {
    }

    static bool __sort_by_x(const MergePoint& a, const MergePoint& b) { return a.point.x() < b.point.x(); }
    static bool __sort_by_y(const MergePoint& a, const MergePoint& b) { return a.point.y() < b.point.y(); }

    int curveIndex = -1;
    QPointF point;
    QLineF direction;
};
