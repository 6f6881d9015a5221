#pragma once

#include <QPointF>
#include <QVector>

// A piecewise-linear table y(x) built from points added in any order. Lookups
// that move slowly along x are cheap: the segment of the last answer is kept.
class vLinearInterpolator
{
public:
    vLinearInterpolator();

    void init();
    vLinearInterpolator& operator<<(const QPointF& point);

    // Two different y values were added.
    bool isValid() const { return _min_y < _max_y; }

    // Interpolated inside the table, extrapolated along the first or last
    // segment outside it; 0 for an empty table or a NaN x.
    double getY(double x);
    double getT(double x) { return getY(x); }

    // The straight-line value of segment i at x, unchecked.
    double _get_y_by_x(int i, double x) const;

    // The points in ascending x order.
    const QVector<QPointF>& points();
    int size() const { return _points.size(); }
    double minY() const { return _min_y; }
    double maxY() const { return _max_y; }

private:
    void sortPoints();

    bool _sorted = false;
    QVector<QPointF> _points;
    int _last_segment = 0;
    double _min_y = 999999.0;
    double _max_y = -999999.0;
};
