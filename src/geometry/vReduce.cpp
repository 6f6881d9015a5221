#include "geometry/vReduce.h"

#include "geometry/TurnLimit.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"

#include <QLineF>
#include <QList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// More steps than this only exhaust memory and time: a broken length or density.
const double MaxSteps = 1e7;
const int MaxStepsPerPiece = 25;
const double SlopeLimit = 1e-12;
const int NodeStateBits = 0xFF;

// The cubic through four points at t = 0, 1/3, 2/3 and 1.
vSegment interpolate(const QPointF& p0, const QPointF& q1, const QPointF& q2, const QPointF& p3)
{
    const QPointF b1 = (-5.0 * p0 + 18.0 * q1 - 9.0 * q2 + 2.0 * p3) / 6.0;
    const QPointF b2 = (2.0 * p0 - 9.0 * q1 + 18.0 * q2 - 5.0 * p3) / 6.0;
    return vSegment::fromBezier(p0, b1, b2, p3, -1, vSegment::Cubic);
}

// Replaces a too short first or last piece of `pieces` by one cubic with its
// neighbour; true when it did.
bool mergeShortEnds(QVector<vSegment>& pieces)
{
    if (pieces.size() < 3)
        return false;
    bool merged = false;
    if (tenChordLengthLess(3.0, pieces.at(0), pieces.at(1))) {
        const vSegment& second = pieces.at(1);
        pieces[1] = interpolate(pieces.at(0).point(0.0), second.point(1.0 / 3.0),
                                second.point(2.0 / 3.0), second.point(1.0));
        pieces.removeFirst();
        merged = true;
    }
    const int n = pieces.size();
    if (n >= 2 && tenChordLengthLess(3.0, pieces.at(n - 1), pieces.at(n - 2))) {
        const vSegment& before = pieces.at(n - 2);
        pieces[n - 2] = interpolate(before.point(0.0), before.point(1.0 / 3.0),
                                    before.point(2.0 / 3.0), pieces.at(n - 1).point(1.0));
        pieces.removeLast();
        merged = true;
    }
    return merged;
}

// The curve's draft length (three chords a piece) from pieces at hand.
double draftLength(const QVector<vSegment>& pieces)
{
    double length = 0.0;
    for (const vSegment& s : pieces) {
        const QPointF p1 = s.point(1.0 / 3.0);
        const QPointF p2 = s.point(2.0 / 3.0);
        length += QLineF(s.d, p1).length() + QLineF(p1, p2).length() + QLineF(p2, s.endPoint()).length();
    }
    return length;
}

double chord(const QPointF& a, const QPointF& b)
{
    const double x = b.x() - a.x();
    const double y = b.y() - a.y();
    return std::sqrt(x * x + y * y);
}

// The step count: floor(draft length x density), 10 at least. The draft
// length's chords are taken with hypot, which is slow; the sum is first
// taken with plain square roots, whose error is bounded, and the careful sum
// only when the count could come out otherwise.
int stepCount(const QVector<vSegment>& pieces, double density)
{
    double quick = 0.0;
    for (const vSegment& s : pieces) {
        const QPointF p1 = s.point(1.0 / 3.0);
        const QPointF p2 = s.point(2.0 / 3.0);
        quick += chord(s.d, p1) + chord(p1, p2) + chord(p2, s.endPoint());
    }
    // A few units in the last place for each chord and each sum, and the
    // squares of coordinates below 1e-154 lost to underflow.
    const double chords = 3.0 * pieces.size();
    const double slack = 16.0 * (chords + 4.0) * std::numeric_limits<double>::epsilon() * quick + chords * 1e-150;
    double wanted = std::floor((quick - slack) * density);
    if (!(wanted == std::floor((quick + slack) * density)))
        wanted = std::floor(draftLength(pieces) * density);
    return int(std::max(10.0, std::min(std::isfinite(wanted) ? wanted : 10.0, MaxSteps)));
}

// What the reduction of an open curve came to.
enum class Reduced { Few, Empty, Pieces };

// Reduces the open curve of `pieces`, which has `nodeCount` nodes; `add`
// takes each new piece in turn. Few: the curve, after the merge of short
// ends, has at most three nodes and stands as it is; `merged` then holds it
// when the merge changed it. Empty: there were no pieces. Pieces: `add` has
// had every new piece.
template <class Add>
Reduced reduceOpen(QVector<vSegment>& pieces, int nodeCount, vCurve& merged, double tolerance, double density,
                   Add&& add)
{
    // The pieces are taken once and serve the merge, the length and the
    // evaluation alike: polylines of samples come here by the hundred thousand.
    if (mergeShortEnds(pieces)) {
        vCurve rebuilt(0);
        rebuilt->nodesRef().reserve(1 + 3 * pieces.size());
        for (const vSegment& s : qAsConst(pieces))
            rebuilt->addSeg(s);
        merged = rebuilt;
        pieces = merged->getSegments();
        nodeCount = merged->nodesCount();
    }

    if (nodeCount <= 3)
        return Reduced::Few;

    const int n = stepCount(pieces, density);
    vCurveCalculator calc(pieces);
    const int count = calc.count();
    if (count == 0)
        return Reduced::Empty;
    auto param = [n, count](int i) { return std::min(double(i) * count / n, double(count)); };
    auto f = [&calc](double u) { return calc.getFuncXY(u); };
    // Directions compare by their headings, folded so that headings on both
    // sides of the negative x axis are the neighbours they are.
    const TurnLimit turnLimit(tolerance);
    // Every kept piece spans two steps or more and adds three nodes.
    add.reserve(1 + 3 * (n / 2 + 1));

    int s = 0;
    while (s < n) {
        const double us = param(s);
        const QPointF fs = f(us);
        const QPointF startDirection = f(us + 0.001) - fs;
        int k = std::min(n, s + 3);
        int lastTrial = k;
        // The last two trials, for the piece finally kept is one of them.
        vSegment trial, previous;
        int trialEnd = -1, previousEnd = -1;
        for (;;) {
            lastTrial = k;
            const double uk = param(k);
            const double h = (uk - us) / 3.0;
            const QPointF fk = f(uk);
            previous = trial;
            previousEnd = trialEnd;
            trial = interpolate(fs, f(us + h), f(us + 2.0 * h), fk);
            trialEnd = k;
            const bool accepted = turnLimit.below(trial.d1(0.0), startDirection)
                                  && turnLimit.below(trial.point(1.0) - trial.point(0.999), fk - f(uk - 0.001));
            if (!accepted || k == n || (k - s) == MaxStepsPerPiece)
                break;
            ++k;
        }
        const int d = lastTrial == n ? n : lastTrial - 1;
        if (d == trialEnd) {
            add(trial);
        } else if (d == previousEnd) {
            add(previous);
        } else {
            const double ud = param(d);
            const double h = (ud - us) / 3.0;
            add(interpolate(fs, f(us + h), f(us + 2.0 * h), f(ud)));
        }
        s = d;
    }
    return Reduced::Pieces;
}

// New pieces onto a curve.
struct CurveSink
{
    vCurve curve;
    void reserve(int count) { curve->nodesRef().reserve(count); }
    void operator()(const vSegment& s) { curve->addSeg(s); }
};

// New pieces onto a list of nodes, as a curve adds them.
struct NodeSink
{
    QVector<vNode> nodes;
    void reserve(int count) { nodes.reserve(count); }
    void operator()(const vSegment& s)
    {
        if (nodes.isEmpty())
            nodes.append(vNode(s.d, s.type == vSegment::Spline ? vNode::SplineNode : vNode::Corner));
        if (s.type >= 2 && s.type <= 4) {
            nodes.append(vNode(s.bezier1(), vNode::Control));
            nodes.append(vNode(s.bezier2(), vNode::Control));
        }
        if (s.type >= 1 && s.type <= 4)
            nodes.append(vNode(s.endPoint(), vNode::Corner));
    }
};

} // namespace

vCurve vReduce::reduceCurve(const vCurve& curve, double tolerance, double density)
{
    if (curve.isNull())
        return vCurve(0);
    const bool closed = curve->isClosed();
    QVector<vNode> nodes = curve->nodes();
    // The closing stretch becomes an ordinary last piece of the open copy.
    if (closed && !nodes.isEmpty())
        nodes.append(vNode(nodes.first().position, vNode::Corner));
    vCurve work(nodes, false);
    QVector<vSegment> pieces = work->getSegments();
    vCurve merged{TGraphicsBase()};
    CurveSink result{vCurve(0)};
    switch (reduceOpen(pieces, work->nodesCount(), merged, tolerance, density, result)) {
    case Reduced::Few: {
        if (!merged.isNull())
            work = merged;
        work->updateCurve();
        vCurve copy = work->clone();
        copy->setClosed(closed);
        copy->updateCurve();
        return copy;
    }
    case Reduced::Empty:
        return result.curve;
    case Reduced::Pieces:
        break;
    }
    if (closed)
        result.curve->setClosed(true);
    result.curve->updateCurve();
    return result.curve;
}

QVector<vNode> vReduce::reducePoints(const QVector<QPointF>& points, double tolerance, double density)
{
    // The pieces of the polyline, as a curve of corner nodes has them.
    const int m = points.size();
    QVector<vSegment> pieces;
    pieces.reserve(std::max(0, m - 1));
    for (int i = 0; i + 1 < m; ++i)
        pieces.append(vSegment::line(points.at(i), points.at(i + 1), i));
    vCurve merged{TGraphicsBase()};
    NodeSink result;
    switch (reduceOpen(pieces, m, merged, tolerance, density, result)) {
    case Reduced::Few: {
        // An open curve neither loses nor gains nodes when its bounds are
        // taken or when it is copied; a copy keeps the kinds without marks.
        QVector<vNode> nodes;
        if (!merged.isNull()) {
            nodes = merged->nodes();
        } else {
            nodes.reserve(m);
            for (const QPointF& p : points)
                nodes.append(vNode(p, vNode::Corner));
        }
        for (vNode& node : nodes)
            node.state &= NodeStateBits;
        return nodes;
    }
    case Reduced::Empty:
        return QVector<vNode>();
    case Reduced::Pieces:
        break;
    }
    return result.nodes;
}

vCurve vReduce::reduceCurve(const QList<QPointF>& points, double tolerance, double density)
{
    return reduceCurve(vCurve(points.toVector(), false), tolerance, density);
}

vCurve vReduce::reduceCurve(const QVector<QPointF>& polyline, double tolerance, double density)
{
    const int m = polyline.size();
    vCurve result(0);
    if (m == 0)
        return result;

    // Slope key of each segment, with the axis it was taken along and its
    // heading: segments mirrored in the diagonal, or running back, share a
    // key without being collinear continuations.
    struct Key
    {
        double slope;
        bool alongX;
        int heading;
    };
    QVector<Key> keys(std::max(0, m - 1));
    for (int j = 0; j + 1 < m; ++j) {
        const QPointF d = polyline.at(j + 1) - polyline.at(j);
        const bool alongX = std::abs(d.x()) > std::abs(d.y());
        const double major = alongX ? d.x() : d.y();
        keys[j] = {alongX ? d.y() / d.x() : d.x() / d.y(), alongX, major > 0 ? 1 : (major < 0 ? -1 : 0)};
    }
    auto same = [&](int a, int b) {
        const Key& p = keys.at(a);
        const Key& q = keys.at(b);
        return p.alongX == q.alongX && p.heading == q.heading && p.heading != 0
               && std::abs(p.slope - q.slope) <= SlopeLimit;
    };

    QVector<int> bounds{0};
    for (int s = 0; s < keys.size();) {
        int e = s;
        while (e + 1 < keys.size() && same(s, e + 1))
            ++e;
        if (e - s >= 2) {
            bounds.append(s);
            bounds.append(e);
        }
        s = e + 1;
    }
    bounds.append(m - 1);

    for (int i = 0; i + 1 < bounds.size(); i += 2) {
        const int g = bounds.at(i);
        const int h = bounds.at(i + 1);
        if (g == h) {
            if (result->nodesCount() == 0)
                result->nodesRef().append(vNode(polyline.at(g), vNode::Corner));
        } else if (h == g + 1) {
            result->nodesRef().append(vNode(polyline.at(g), vNode::Corner));
            result->nodesRef().append(vNode(polyline.at(h), vNode::Corner));
        } else {
            const vCurve part(polyline.mid(g, h - g + 1), false);
            result->appendNodes(reduceCurve(part, tolerance, density)->nodes());
        }
    }
    result->doChanged_s();
    result->updateCurve();
    return result;
}
