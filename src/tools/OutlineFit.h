#pragma once

#include <QPointF>
#include <QVector>

class QPainterPath;
class vCurve;

// Fitting of a line drawn with the pointer (a lasso, a free form outline, a
// wrinkle). The pointer reports one point per event, a pixel or a hand's
// sweep apart as the hand moved, while the fitter's smoothing window counts
// points: over a few far-apart points it averages across half the outline
// and shrinks it. So the line is walked again at an even step, short beside
// the tolerance, before it is smoothed and fitted; the window then spans the
// same short length everywhere.
class OutlineFit
{
public:
    // Every point of the path, in the order it was drawn.
    static QVector<QPointF> pointsOf(const QPainterPath& path);

    // The polyline through the points walked at `step` along its length,
    // starting at its first point and ending at its last.
    static QVector<QPointF> evenlySpaced(const QVector<QPointF>& points, double step);

    // The fitted open curve (`vMinSqr::simplify` with the tolerance and the
    // smoothing window) of the points respaced at a quarter of the tolerance.
    static vCurve fit(const QVector<QPointF>& points, double tolerance, int window);

    // The points of a loop drawn by hand, made to end where they begin: a
    // hand lets go near its starting point, a little short of it or a little
    // past it. A line that comes back within reach of its start in its last
    // quarter is cut where it comes nearest; the gap left is bridged
    // straight, as the outline shown while drawing bridges it.
    static QVector<QPointF> closedLoop(const QVector<QPointF>& points);

    // The fitted open curve of the closed loop: its last node lies on its first.
    static vCurve fitLoop(const QVector<QPointF>& points, double tolerance, int window);
};
