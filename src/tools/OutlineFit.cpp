#include "tools/OutlineFit.h"

#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"

#include <QPainterPath>

#include <algorithm>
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

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The point of the segment from a to b nearest to p.
QPointF nearestOn(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    if (!(length2 > 0.0))
        return a;
    const double t = ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2;
    return a + ab * std::max(0.0, std::min(1.0, t));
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

QVector<QPointF> OutlineFit::closedLoop(const QVector<QPointF>& points)
{
    QVector<QPointF> kept;
    kept.reserve(points.size() + 1);
    for (const QPointF& p : points) {
        if (finite(p))
            kept.append(p);
    }
    if (kept.size() < 3)
        return kept;
    const QPointF start = kept.first();
    double length = 0.0;
    QPointF low = start;
    QPointF high = start;
    for (int i = 1; i < kept.size(); ++i) {
        const QPointF p = kept.at(i);
        length += distance(kept.at(i - 1), p);
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    // Within reach: a twentieth of the loop's size, the gap of a hand that
    // meant to close it.
    const double reach = distance(low, high) / 20.0;
    int cutAfter = -1;
    QPointF cutAt;
    double nearest = reach;
    double along = length;
    for (int i = kept.size() - 1; i > 0 && along >= length * 0.75; --i) {
        const QPointF q = nearestOn(kept.at(i - 1), kept.at(i), start);
        const double d = distance(q, start);
        if (d < nearest) {
            nearest = d;
            cutAfter = i - 1;
            cutAt = q;
        }
        along -= distance(kept.at(i - 1), kept.at(i));
    }
    if (cutAfter >= 0) {
        kept.resize(cutAfter + 1);
        if (kept.last() != cutAt)
            kept.append(cutAt);
    }
    if (kept.last() != start)
        kept.append(start);
    return kept;
}

vCurve OutlineFit::fitLoop(const QVector<QPointF>& points, double tolerance, int window)
{
    return fit(closedLoop(points), tolerance, window);
}
