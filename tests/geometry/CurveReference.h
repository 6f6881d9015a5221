#pragma once

// Independent reference computations for the curve tests: no code of the
// curve classes is used here.

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace curveref {

inline QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

inline double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A cubic Bezier point by repeated interpolation of its control polygon.
inline QPointF deCasteljau(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const QPointF a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
    const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
    return lerp(d, e, t);
}

// Catmull-Rom between p1 and p2 as a Hermite curve with tangents (p2 - p0)/2 and (p3 - p1)/2.
inline QPointF catmullRom(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const QPointF m1 = (p2 - p0) / 2.0, m2 = (p3 - p1) / 2.0;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}

// A curve given as consecutive parametric pieces on 0..1.
using Piece = std::function<QPointF(double)>;

// Arc length by a fine polyline.
inline double denseLength(const QVector<Piece>& pieces, int steps = 20000)
{
    double length = 0.0;
    for (const Piece& p : pieces) {
        QPointF prev = p(0.0);
        for (int i = 1; i <= steps; ++i) {
            const QPointF cur = p(double(i) / steps);
            length += dist(prev, cur);
            prev = cur;
        }
    }
    return length;
}

// Smallest distance from q to a fine polyline of the pieces.
inline double denseDistance(const QVector<Piece>& pieces, const QPointF& q, int steps = 20000)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Piece& p : pieces) {
        for (int i = 0; i <= steps; ++i)
            best = std::min(best, dist(p(double(i) / steps), q));
    }
    return best;
}

// Signed shoelace sum (twice the area) of a closed polygon.
inline double shoelace2(const QVector<QPointF>& pts)
{
    double sum = 0.0;
    for (int i = 0; i < pts.size(); ++i) {
        const QPointF& a = pts[i];
        const QPointF& b = pts[(i + 1) % pts.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

} // namespace curveref
