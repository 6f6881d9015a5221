/*
 * Answers y for a given x by straight lines between stored points. Adding a point only marks the
 * table unsorted; the next lookup that needs order sorts it. Lookups start from the segment last
 * found and walk to the right one, so getY changes state although it only reads the table.
 */
#include "geometry/vLinearInterpolator.h"

#include <algorithm>
#include <cmath>

vLinearInterpolator::vLinearInterpolator() = default;

void vLinearInterpolator::init()
{
    _points.clear();
    _sorted = false;
    _last_segment = 0;
    // The limits start crossed, so isValid() is false for an empty table.
    _min_y = 999999.0;
    _max_y = -999999.0;
}

vLinearInterpolator& vLinearInterpolator::operator<<(const QPointF& p)
{
    _points.append(p);
    _sorted = false;
    _min_y = std::min(_min_y, p.y());
    _max_y = std::max(_max_y, p.y());
    return *this;
}

void vLinearInterpolator::sortPoints()
{
    if (_sorted)
        return;
    // A stable sort keeps points with equal x in the order they were added, which fixes the
    // direction of a step.
    std::stable_sort(_points.begin(), _points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    _sorted = true;
    if (_last_segment > _points.size() - 2)
        _last_segment = 0;
}

const QVector<QPointF>& vLinearInterpolator::points()
{
    sortPoints();
    return _points;
}

double vLinearInterpolator::_get_y_by_x(int i, double x) const
{
    const QPointF& p = _points.at(i);
    const QPointF& q = _points.at(i + 1);
    const double w = q.x() - p.x();
    // Two points at one x make a step, not a slope.
    if (w == 0.0)
        return p.y();
    return p.y() + (x - p.x()) * (q.y() - p.y()) / w;
}

double vLinearInterpolator::getY(double x)
{
    const int n = _points.size();
    if (n == 0 || std::isnan(x))
        return 0.0;
    if (n == 1)
        return _points.first().y();
    sortPoints();
    int i = _last_segment;
    if (_points.at(i).x() <= x && x <= _points.at(i + 1).x())
        return _get_y_by_x(i, x);
    if (x < _points.first().x())
        return _get_y_by_x(0, x);
    if (x > _points.last().x())
        return _get_y_by_x(n - 2, x);
    // From segment 0 of points at x = 0, 10, 20, 30, a lookup at 25 walks to segment 2.
    while (i < n - 2 && x > _points.at(i + 1).x())
        ++i;
    while (i > 0 && x < _points.at(i).x())
        --i;
    _last_segment = i;
    return _get_y_by_x(i, x);
}
