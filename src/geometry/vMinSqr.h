#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>
#include <QtCore/qcontainerfwd.h>

class vCurve;

// Fits a point list (a pencil stroke, a lasso, a traced contour) with a curve
// of corner nodes and cubic pieces: crowded points are dropped, the list is
// split at its turning points and each stretch gets one cubic with fixed ends
// by least squares. One fitter serves one point list.
class vMinSqr
{
public:
    vMinSqr(const QList<QPointF>& points, bool closed);
    vMinSqr(const QVector<QPointF>& points, bool closed);
    ~vMinSqr();

    vMinSqr(const vMinSqr&) = delete;
    vMinSqr& operator=(const vMinSqr&) = delete;

    void assignData(const QList<QPointF>& points);
    void assignData(const QVector<QPointF>& points);

    // The fitted open curve; a window above 0 smooths the points first.
    vCurve simplify(double tolerance, int window);
    void smoothen(int window, bool closed);
    void findIntervals(QList<int>* breaks, double tolerance);
    void findSubIntervals(QList<int>* breaks, double tolerance, int from, int to);
    bool setInterval(int from, int to);
    bool solve_fix_p0_and_p3_2(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3);
    bool solve_fix_p0(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3);
    bool solve_fix_p0_and_p3(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3);
    void fixTails();
    // Spanned by the origin and every point; null without points.
    QRectF boundingBox() const;

    const QVector<QPointF>& points() const { return _points; }
    double spacing() const { return _spacing; }
    bool isClosed() const { return _closed; }

private:
    int _start_index = 0;
    int _end_index = 0;
    QPointF _start_point;
    QPointF _end_point;
    double _s[7] = {};  // _s[k] = sum of tau^k, k = 1..6
    double _x[4] = {};  // sums of qx tau^k, k = 0..3
    double _y[4] = {};
    double _spacing = 1.0;
    // Held by value: a separate allocation per point buys nothing.
    QVector<QPointF> _points;
    // Kept as given; the fit always smooths in the open mode.
    bool _closed = false;
};
