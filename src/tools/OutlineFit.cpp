#include "tools/OutlineFit.h"

#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"

#include <QPainterPath>

#include <cmath>

namespace {

// A line this many steps long is walked at a longer step: the fitter's
// work grows with the points, and a step a ten-thousandth of the line
// rounds nothing a person can see.
constexpr double MaxSteps = 20000;

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

QVector<QPointF> OutlineFit::pointsOf(const QPainterPath& path)
{
    QVector<QPointF> points;
    points.reserve(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i)));
    return points;
}

QVector<QPointF> OutlineFit::evenlySpaced(const QVector<QPointF>& points, double step)
{
    QVector<QPointF> kept;
    kept.reserve(points.size());
    for (const QPointF& p : points) {
        if (finite(p))
            kept.append(p);
    }
    if (kept.size() < 2 || !(step > 0.0))
        return kept;
    double length = 0.0;
    for (int i = 1; i < kept.size(); ++i)
        length += std::hypot(kept.at(i).x() - kept.at(i - 1).x(), kept.at(i).y() - kept.at(i - 1).y());
    if (!std::isfinite(length) || length <= 0.0)
        return kept;
    step = std::max(step, length / MaxSteps);

    QVector<QPointF> out;
    out.reserve(int(length / step) + 2);
    out.append(kept.first());
    // Distance still to go along the line to the next sample.
    double ahead = step;
    for (int i = 1; i < kept.size(); ++i) {
        const QPointF a = kept.at(i - 1);
        const QPointF b = kept.at(i);
        const double edge = std::hypot(b.x() - a.x(), b.y() - a.y());
        double along = 0.0;
        while (edge - along >= ahead) {
            along += ahead;
            out.append(a + (b - a) * (along / edge));
            ahead = step;
        }
        ahead -= edge - along;
    }
    // The line ends where the hand let go; a sample nearer to that than half
    // a step gives way to it, so that no two points crowd.
    const QPointF end = kept.last();
    const QPointF gap = end - out.last();
    if (std::hypot(gap.x(), gap.y()) < step / 2.0 && out.size() > 1)
        out.last() = end;
    else if (out.last() != end)
        out.append(end);
    return out;
}

vCurve OutlineFit::fit(const QVector<QPointF>& points, double tolerance, int window)
{
    vMinSqr fitter(evenlySpaced(points, tolerance / 4.0), false);
    return fitter.simplify(tolerance, window);
}
