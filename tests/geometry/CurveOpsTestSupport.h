#pragma once

// Independent references for the curve operation tests: de Casteljau
// evaluation from node lists, dense sampling, and small builders.

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"

#include <QPointF>
#include <QVector>

#include <cmath>
#include <functional>

namespace curvetest {

inline QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

inline QPointF deCasteljau(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                           double t)
{
    const QPointF a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
    const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
    return lerp(d, e, t);
}

inline double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// One drawn piece as four Bezier points, read from the nodes by the rule for
// corner and control nodes only (lines get their thirds as controls).
struct RefPiece
{
    QPointF p[4];
    QPointF at(double t) const { return deCasteljau(p[0], p[1], p[2], p[3], t); }
};

// Pieces of a curve made of corner (1) and control (4) nodes only.
inline QVector<RefPiece> refPieces(const QVector<vNode>& nodes, bool closed)
{
    QVector<RefPiece> out;
    const int n = nodes.size();
    if (n < 2)
        return out;
    auto node = [&](int k) { return nodes.at(k % n); };
    int i = 0;
    while (closed ? i < n : i < n - 1) {
        RefPiece piece;
        if (node(i + 1).kind() == vNode::Control) {
            for (int k = 0; k < 4; ++k)
                piece.p[k] = node(i + k).position;
            i += 3;
        } else {
            const QPointF a = node(i).position, b = node(i + 1).position;
            piece.p[0] = a;
            piece.p[1] = lerp(a, b, 1.0 / 3.0);
            piece.p[2] = lerp(a, b, 2.0 / 3.0);
            piece.p[3] = b;
            i += 1;
        }
        out.append(piece);
    }
    return out;
}

inline QVector<vNode> cornerNodes(std::initializer_list<QPointF> points)
{
    QVector<vNode> out;
    for (const QPointF& p : points)
        out.append(vNode(p, vNode::Corner));
    return out;
}

inline vCurve polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    return vCurve(cornerNodes(points), closed);
}

// Samples of the drawn curve (through the curve's own pieces) at `perPiece`
// steps per piece.
inline QVector<QPointF> samples(const vCurve& curve, int perPiece)
{
    QVector<QPointF> out;
    const QVector<vSegment> pieces = curve.getSegments();
    for (int k = 0; k < pieces.size(); ++k) {
        for (int j = (k == 0 ? 0 : 1); j <= perPiece; ++j)
            out.append(pieces.at(k).point(double(j) / perPiece));
    }
    return out;
}

inline double polylineLength(const QVector<QPointF>& pts)
{
    double len = 0.0;
    for (int k = 1; k < pts.size(); ++k)
        len += dist(pts.at(k - 1), pts.at(k));
    return len;
}

// Distance from p to the polyline through pts.
inline double distanceToPolyline(const QPointF& p, const QVector<QPointF>& pts)
{
    double best = 1e300;
    for (int k = 1; k < pts.size(); ++k) {
        const QPointF a = pts.at(k - 1), b = pts.at(k);
        const QPointF ab = b - a;
        const double m = QPointF::dotProduct(ab, ab);
        double t = m > 0.0 ? QPointF::dotProduct(p - a, ab) / m : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, dist(p, a + ab * t));
    }
    if (pts.size() == 1)
        best = dist(p, pts.first());
    return best;
}

} // namespace curvetest
