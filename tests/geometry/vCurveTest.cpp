/*
 * Tests how a curve turns its node list into pieces and what is then derived from them: bounds,
 * length, path, area, distance and hits. Many tests build nodes from tables or random draws, let
 * the curve form its pieces and compare the result with curveref formulas or with a plain fold
 * over the pieces. Others cover construction, closing, copying, change states, groups and the
 * display list attached to a curve. vCurve is a handle: what is changed through -> on one handle
 * is seen through others that share its data.
 */
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "model/ObjectInfo.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"
#include "model/TObjects.h"
#include "support/RequiredTool.h"

#include "CurveReference.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using curveref::dist;

namespace {

// Pairs points[i] with kinds[i] and runs over the points, so kinds must be at least as long as
// points; surplus kinds are ignored. Among the kinds used below, 1 is a corner, 3 a spline node, 4
// a Bezier control and 5 a node the cubic passes through.
QVector<vNode> makeNodes(const QVector<QPointF>& points, const QVector<int>& kinds)
{
    QVector<vNode> nodes;
    for (int i = 0; i < points.size(); ++i)
        nodes.append(vNode(points[i], kinds[i]));
    return nodes;
}

// Compares each axis on its own, so tol bounds a square around b and not a circle. A miss is
// reported with the label in what and the test goes on, so the other samples of a piece are still
// compared.
void expectNear(const QPointF& a, const QPointF& b, double tol, const char* what = "")
{
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

// Tests take a prefix with mid, which stops at the six points here. A kinds list of more than six
// entries would lose its tail in makeNodes without any report, so add points before adding a
// longer case.
const QVector<QPointF> Pts = {{0, 0}, {10, 20}, {30, 25}, {40, 0}, {55, -10}, {70, 5}};

// ---------------------------------------------------------------------------
// Pieces from nodes

TEST(vCurvePieces, KindsFormTheirPieces)
{
    const QPointF q = Pts[0], r = Pts[1], s = Pts[2], e = Pts[3];
    struct Case
    {
        const char* name;
        QVector<int> kinds;
        int type;
        // How far getSegment moves index: to the node where the piece ends, which starts the next
        // one. A cubic uses four nodes and moves on by 3, a line or spline piece by 1.
        int advance;
        std::function<QPointF(double)> reference;
    };
    const Case cases[] = {
        {"bezier", {1, 4, 4, 1}, vSegment::Cubic, 3,
         [&](double t) { return curveref::deCasteljau(q, r, s, e, t); }},
        {"line", {1, 1, 1, 1}, vSegment::Straight, 1, [&](double t) { return curveref::lerp(q, r, t); }},
        // First spline piece: the point before q is the reflection 2q - r.
        {"spline start", {3, 3, 3, 3}, vSegment::Spline, 1,
         [&](double t) { return curveref::catmullRom(2.0 * q - r, q, r, s, t); }},
        {"spline after corner", {1, 3, 3, 3}, vSegment::Spline, 1,
         [&](double t) { return curveref::catmullRom(2.0 * q - r, q, r, s, t); }},
    };
    for (const Case& c : cases) {
        CurveData curve(makeNodes({q, r, s, e}, c.kinds));
        int index = 0;
        vSegment piece;
        ASSERT_TRUE(curve.getSegment(index, piece)) << c.name;
        EXPECT_EQ(piece.type, c.type) << c.name;
        EXPECT_EQ(piece.startIndex, 0) << c.name;
        EXPECT_EQ(index, c.advance) << c.name;
        // Four points at different t already determine a cubic, so agreement at these five means
        // the whole piece agrees within rounding, not just its ends.
        for (double t : {0.0, 0.2, 0.5, 0.77, 1.0})
            expectNear(piece.point(t), c.reference(t), 1e-9, c.name);
    }
}

TEST(vCurvePieces, PassThroughCubicHitsItsFourNodes)
{
    CurveData curve(makeNodes({Pts[0], Pts[1], Pts[2], Pts[3]}, {1, 5, 5, 1}));
    int index = 0;
    vSegment piece;
    ASSERT_TRUE(curve.getSegment(index, piece));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(piece.type, vSegment::Cubic);
    expectNear(piece.point(0), Pts[0], 1e-9);
    // Nodes of kind 5 lie on the cubic itself, at t = 1/3 and 2/3, where nodes of kind 4 would act
    // as Bezier controls.
    expectNear(piece.point(1.0 / 3.0), Pts[1], 1e-9);
    expectNear(piece.point(2.0 / 3.0), Pts[2], 1e-9);
    expectNear(piece.point(1), Pts[3], 1e-9);
}

TEST(vCurvePieces, SplineUsesNeighboursInsideAndReflectionsAtTheEnds)
{
    const QVector<QPointF> p = {Pts[0], Pts[1], Pts[2], Pts[3], Pts[4]};
    CurveData open(makeNodes(p, {3, 3, 3, 3, 3}));
    const QVector<vSegment> pieces = open.getSegments();
    ASSERT_EQ(pieces.size(), 4);
    for (double t : {0.25, 0.6}) {
        expectNear(pieces[1].point(t), curveref::catmullRom(p[0], p[1], p[2], p[3], t), 1e-9);
        // No node follows p[4] on the open curve, so p[3] is mirrored through it: 2 * (55, -10) -
        // (40, 0) = (70, -20) serves as the fourth point.
        expectNear(pieces[3].point(t), curveref::catmullRom(p[2], p[3], p[4], 2.0 * p[4] - p[3], t), 1e-9);
    }
    // Closed: the first piece takes the last node before it, the last wraps to the first.
    CurveData closed(makeNodes(p, {3, 3, 3, 3, 3}), true);
    const QVector<vSegment> ring = closed.getSegments();
    ASSERT_EQ(ring.size(), 5);
    for (double t : {0.25, 0.6}) {
        expectNear(ring[0].point(t), curveref::catmullRom(p[4], p[0], p[1], p[2], t), 1e-9);
        expectNear(ring[4].point(t), curveref::catmullRom(p[3], p[4], p[0], p[1], t), 1e-9);
    }
}

TEST(vCurvePieces, SequenceEndsAsTheNodesSay)
{
    struct Case
    {
        const char* name;
        QVector<int> kinds;
        bool closed;
        QVector<int> starts; // start index of every piece
    };
    // A kind of 0 where an end node is needed stops the walk, so 1, 1, 0, 1 keeps just the piece
    // at 0. A Bezier piece takes its indices modulo the node count, so 1, 4, 4 forms a cubic over
    // nodes 0, 1, 2, 0 even when open. A closed curve also gets a piece back to node 0, and with a
    // single node that piece runs from the node to itself.
    const Case cases[] = {
        {"open corners", {1, 1, 1, 1}, false, {0, 1, 2}},
        {"closed corners", {1, 1, 1, 1}, true, {0, 1, 2, 3}},
        {"even kind ends it", {1, 1, 0, 1}, false, {0}},
        {"open indices wrap", {1, 4, 4}, false, {0}},
        {"bezier then line", {1, 4, 4, 1, 1}, false, {0, 3}},
        {"closed single node", {1}, true, {0}},
        {"open single node", {1}, false, {}},
        {"no nodes", {}, true, {}},
        {"closing bezier", {1, 4, 4, 1, 4, 4}, true, {0, 3}},
    };
    for (const Case& c : cases) {
        CurveData curve(makeNodes(Pts.mid(0, c.kinds.size()), c.kinds), c.closed);
        QVector<int> starts;
        for (const vSegment& s : curve.getSegments())
            starts.append(s.startIndex);
        EXPECT_EQ(starts, c.starts) << c.name;
        // Far beyond the node lists above. The call has to fail on closed curves too, without
        // wrapping the index round, and it marks the piece with startIndex -2, which no real piece
        // can have.
        int index = 1000;
        vSegment past;
        EXPECT_FALSE(curve.getSegment(index, past)) << c.name;
        EXPECT_EQ(past.startIndex, -2) << c.name;
    }
    // The open 1, 4, 4 curve's cubic ends at node 0.
    CurveData wrapped(makeNodes(Pts.mid(0, 3), {1, 4, 4}));
    expectNear(wrapped.getSegments().first().endPoint(), Pts[0], 1e-12);
}

// ---------------------------------------------------------------------------
// Construction and closing

TEST(vCurveConstruction, ConstructorsGiveTheirNodesAndColours)
{
    const QColor pen(10, 20, 30), brush(40, 50, 60, 70);
    const vCurve two(QPointF(1, 2), QPointF(3, 4), pen, brush);
    EXPECT_EQ(two->nodesCount(), 2);
    EXPECT_FALSE(two->isClosed());
    EXPECT_EQ(two.penColor(), pen);
    EXPECT_EQ(two.brushColor(), brush);
    EXPECT_EQ(two->changeState(), 2);

    const vCurve rect(QRectF(0, 0, 10, 5));
    // The rectangle constructor gives an open outline of five nodes. The repeated first corner
    // brings the line back to its start, not the closed flag.
    ASSERT_EQ(rect->nodesCount(), 5);
    EXPECT_FALSE(rect->isClosed());
    EXPECT_EQ(rect->nodes().first().position, rect->nodes().last().position);
    EXPECT_EQ(rect.penColor(), QColor(Qt::black));
    EXPECT_EQ(rect.brushColor(), QColor(0, 0, 0, 0));

    const vCurve line(QLineF(1, 1, 5, 5));
    EXPECT_EQ(line->nodes().last().position, QPointF(5, 5));

    // A repeated last point: the polygon drops it when closed, the point list keeps it until updated.
    const QVector<QPointF> ring = {{0, 0}, {10, 0}, {10, 10}, {0, 0.00005}};
    const vCurve polygon(QPolygonF(ring), true);
    EXPECT_EQ(polygon->nodesCount(), 3);
    const vCurve points(ring, true);
    EXPECT_EQ(points->nodesCount(), 4);
    points->updateCurve();
    EXPECT_EQ(points->nodesCount(), 3);

    const vCurve empty(pen, brush);
    EXPECT_EQ(empty->nodesCount(), 0);
    EXPECT_EQ(empty.penColor(), pen);
    // The type number alone is enough for the factory to build the object, which reports the same
    // number back; GroupsReachTheirCurves relies on it to recognise a curve among the children.
    EXPECT_EQ(TObjects::createObject(0x1002400)->objectType(), 0x1002400u);
    EXPECT_NE(QMetaType::type("vCurve"), int(QMetaType::UnknownType));
}

TEST(vCurveConstruction, ClosingDropsOnlyANearRepeatOfCorners)
{
    struct Case { double gap; int firstKind; int lastKind; int expected; };
    // The repeat goes when the gap is strictly below 0.0001 and both end nodes are of kind 1:
    // 0.00009 leaves three nodes, 0.0001 keeps four. With a 3 at either end even a gap of 0 is
    // kept; a spline node also shapes the pieces beside it.
    const Case cases[] = {
        {0.00009, 1, 1, 3}, {0.0001, 1, 1, 4}, {0.5, 1, 1, 4}, {0.0, 3, 1, 4}, {0.0, 1, 3, 4},
    };
    for (const Case& c : cases) {
        // Built open, so that the drop is the work of setClosed itself, with no updateCurve in
        // between.
        vCurve curve(makeNodes({{0, 0}, {10, 0}, {10, 10}, {0, c.gap}}, {c.firstKind, 1, 1, c.lastKind}), false);
        curve->setClosed(true);
        EXPECT_EQ(curve->nodesCount(), c.expected) << c.gap;
        EXPECT_EQ(curve->changeState(), 2);
    }
}

TEST(vCurveConstruction, ConvertPathMakesOneCurvePerSubpath)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.cubicTo(12, 3, 14, 6, 20, 10);
    path.moveTo(50, 50);
    path.lineTo(60, 60);
    // Nothing is drawn after this last move, yet it still yields a curve, of one node. With the
    // entry already in the list the result is 1 + 3 = 4.
    path.moveTo(70, 70);
    QList<TGraphicsBase> out;
    out.append(vCurve(0)); // appended to, not replaced
    vCurve::convertPath(path, out, true, Qt::red, Qt::blue, 0.5);
    ASSERT_EQ(out.size(), 4);
    const vCurve first(out[1]);
    QVector<int> states;
    for (const vNode& n : first->nodes())
        states.append(n.state);
    // One node per path element: the move and the line give 1, 1, and the cubic gives its two
    // controls and its end as 4, 4, 1.
    EXPECT_EQ(states, (QVector<int>{1, 1, 4, 4, 1}));
    EXPECT_EQ(first->nodes()[3].position, QPointF(14, 6));
    EXPECT_TRUE(first->isClosed());
    EXPECT_EQ(first.penColor(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(first.opacity(), 0.5);
    EXPECT_EQ(vCurve(out[2])->nodesCount(), 2);
    EXPECT_EQ(vCurve(out[3])->nodesCount(), 1);
}

// ---------------------------------------------------------------------------
// Caches and measurement

// Random cubic curves of Bezier pieces with a fixed seed.
vCurve randomBezierCurve(std::mt19937& rng, int pieces, bool closed)
{
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    QVector<vNode> nodes;
    nodes.append(vNode(u(rng), u(rng), 1));
    for (int i = 0; i < pieces; ++i) {
        nodes.append(vNode(u(rng), u(rng), 4));
        nodes.append(vNode(u(rng), u(rng), 4));
        // The last piece of a closed curve ends at node 0, so its end corner is left out; adding
        // one would bring an extra closing line. Two pieces take 7 nodes when open and 6 when
        // closed.
        if (!closed || i + 1 < pieces)
            nodes.append(vNode(u(rng), u(rng), 1));
    }
    return vCurve(nodes, closed);
}

QVector<curveref::Piece> referencePieces(const vCurve& curve)
{
    // Built straight from the Bezier nodes, not from the curve's pieces.
    QVector<curveref::Piece> pieces;
    const QVector<vNode> n = curve->nodes();
    const int count = n.size();
    // Steps of 3 go from corner to corner. With 7 nodes open, i takes 0 and 3 and stops at 6, the
    // last corner. With 6 nodes closed it takes 0 and 3 as well, and for i = 3 the end index (3 +
    // 3) % 6 leads back to node 0.
    for (int i = 0; i + 1 < count || (curve->isClosed() && i < count); i += 3) {
        const QPointF p0 = n[i].position, p1 = n[(i + 1) % count].position;
        const QPointF p2 = n[(i + 2) % count].position, p3 = n[(i + 3) % count].position;
        // Captured by value, since the four points are locals of the loop body and the function is
        // called after they are gone.
        pieces.append([=](double t) { return curveref::deCasteljau(p0, p1, p2, p3, t); });
    }
    return pieces;
}

TEST(vCurveMeasure, BoundsLengthAndPathAgreeWithDenseSampling)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        const bool closed = round % 2 == 1;
        // The piece count runs through 1 to 4 while odd rounds are closed, so the open curves have
        // 1 or 3 pieces and the closed ones 2 or 4.
        const vCurve curve = randomBezierCurve(rng, 1 + round % 4, closed);
        const QVector<curveref::Piece> ref = referencePieces(curve);
        curve->updateCurve();
        EXPECT_EQ(curve->segmentsCount(), ref.size());

        double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
        for (const auto& p : ref) {
            for (int i = 0; i <= 4000; ++i) {
                const QPointF q = p(i / 4000.0);
                l = std::min(l, q.x()); r = std::max(r, q.x());
                t = std::min(t, q.y()); b = std::max(b, q.y());
            }
        }
        // Exact bounds hold every sample and lie within the sampling error of them.
        const QRectF box = curve->boundingRect();
        // Samples can miss an extreme but not pass it. The nearest one is at most 1/8000 in t
        // away, and with coordinates within 100 the second derivative stays below 6 * 400 = 2400,
        // so the miss is under 2400 / 2 / 8000^2, about 1.9e-5. That fits the 1e-4 used below.
        EXPECT_LE(box.left(), l + 1e-9);
        EXPECT_GE(box.right(), r - 1e-9);
        EXPECT_LE(box.top(), t + 1e-9);
        EXPECT_GE(box.bottom(), b - 1e-9);
        EXPECT_NEAR(box.left(), l, 1e-4);
        EXPECT_NEAR(box.right(), r, 1e-4);
        EXPECT_NEAR(box.top(), t, 1e-4);
        EXPECT_NEAR(box.bottom(), b, 1e-4);

        const double length = curveref::denseLength(ref);
        EXPECT_NEAR(curve->getLength(2000), length, length * 1e-6);
        // The cached length must match the value for 2000, so a change to the accuracy of the
        // cache has to change this number too.
        EXPECT_DOUBLE_EQ(curve->cachedLength(), curve->getLength(2000));
        // The draft adds one straight diagonal per piece, and a curve is at least as long as the
        // diagonal of the box it spans, so the draft can't exceed the true length.
        EXPECT_LE(curve->getDraftLength(), length + 1e-9);
        EXPECT_GT(curve->getDraftLength(), 0.5 * length);

        // The path runs through the same cubics.
        const QPainterPath path = curve->getPath();
        for (int k = 0; k < ref.size(); ++k) {
            // Element 0 is the move, and each cubic adds three elements: first control, second
            // control, end. Piece 1 therefore fills elements 4 to 6, and e + 2 is its end.
            const int e = 1 + 3 * k;
            ASSERT_LT(e + 2, path.elementCount());
            expectNear(QPointF(path.elementAt(e + 2).x, path.elementAt(e + 2).y), ref[k](1.0), 1e-9);
            expectNear(QPointF(path.elementAt(e).x, path.elementAt(e).y), curve->nodes()[3 * k + 1].position, 1e-9);
        }
    }
}

// The cached bounds are the fold of QRectF's union over every piece's own
// bounds, bit for bit: runs of straight pieces, pieces of no length (which
// the union leaves out, also when they come first), vertical and horizontal
// runs, Bezier, pass-through and spline pieces, open and closed curves, and
// coordinates whose sums round.
// Curves whose pieces stay between their ends on one axis or both, bulge
// past them, or mix the node kinds: the cached bounds hold every densely
// sampled point of the curve's own pieces and lie within the sampling error.
TEST(vCurveMeasure, BoundsOfATableOfCurvesAgreeWithDenseSampling)
{
    struct Row
    {
        const char* name;
        QVector<QPointF> points;
        QVector<int> kinds;
        bool closed;
    };
    // Each row pins a different way a box can be decided: by the ends alone, by a bulge between
    // them, by a closing piece that returns to node 0, or by an axis of no extent, as in the cubic
    // that stays at y = 5.
    const Row rows[] = {
        {"rising wave, controls between the ends", {{0, 0}, {3, 1}, {6, 2}, {9, 4}, {12, 6}, {15, 7}, {18, 9}},
         {1, 4, 4, 1, 4, 4, 1}, false},
        {"arches", {{0, 0}, {0, 8}, {10, 8}, {10, 0}, {10, -8}, {20, -8}, {20, 0}}, {1, 4, 4, 1, 4, 4, 1}, false},
        {"through-points, monotone", {{0, 0}, {2, 1}, {4, 3}, {6, 4}, {9, 5}, {12, 7}, {15, 8}},
         {1, 5, 5, 1, 5, 5, 1}, false},
        {"through-points over a hump", {{0, 0}, {3, 6}, {6, 6}, {9, 0}, {12, -1}, {15, 2}, {18, 0}},
         {1, 5, 5, 1, 5, 5, 1}, false},
        {"spline zigzag", {{0, 0}, {4, 6}, {8, -2}, {12, 5}, {16, 0}}, {3, 3, 3, 3, 3}, false},
        {"closed loop of controls", {{0, 0}, {12, 6}, {-2, 6}, {10, 0}, {14, -5}, {-4, -5}}, {1, 4, 4, 1, 4, 4},
         true},
        {"lines and a level cubic", {{0, 5}, {10, 5}, {12, 5}, {18, 5}, {20, 5}, {20, 0}}, {1, 1, 4, 4, 1, 1},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const vCurve curve(makeNodes(row.points, row.kinds), row.closed);
        curve->updateCurve();
        const QVector<vSegment> pieces = curve->getSegments();
        ASSERT_FALSE(pieces.isEmpty());
        double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
        for (const vSegment& piece : pieces) {
            // The fine step is what allows 1e-7 below. Half a step is 5e-6 in t, and the miss
            // grows with its square: a second derivative of 1000 gives 1000 / 2 * 2.5e-11 =
            // 1.25e-8.
            for (int i = 0; i <= 100000; ++i) {
                const QPointF q = piece.point(i / 100000.0);
                l = std::min(l, q.x()); r = std::max(r, q.x());
                t = std::min(t, q.y()); b = std::max(b, q.y());
            }
        }
        const QRectF box = curve->boundingRect();
        EXPECT_LE(box.left(), l + 1e-12);
        EXPECT_GE(box.right(), r - 1e-12);
        EXPECT_LE(box.top(), t + 1e-12);
        EXPECT_GE(box.bottom(), b - 1e-12);
        EXPECT_NEAR(box.left(), l, 1e-7);
        EXPECT_NEAR(box.right(), r, 1e-7);
        EXPECT_NEAR(box.top(), t, 1e-7);
        EXPECT_NEAR(box.bottom(), b, 1e-7);
    }
}

TEST(vCurveMeasure, BoundsAreTheUnionOfThePiecesBounds)
{
    // Compares the stored pattern. With == a -0.0 would pass for 0.0, and a NaN would differ even
    // from itself.
    auto bits = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    // Values whose sums round or whose bits are special: 0.1 + 0.2 does not give the double
    // nearest 0.3, 1e-17 vanishes when added to 0.7, and -0.0 differs from 0.0 in its sign bit
    // alone.
    const double tenths[] = {0.1, 0.2, 0.3, -0.0, 0.0, 0.7, 1e-17, 3.3};
    for (int round = 0; round < 400; ++round) {
        QVector<vNode> nodes;
        QPointF at(coordinate(rng), coordinate(rng));
        const int pieces = 1 + round % 23;
        nodes.append(vNode(at, vNode::Corner));
        for (int k = 0; k < pieces; ++k) {
            const int shape = pick(rng);
            // Moves the pen in place and returns it, so successive calls continue from the last
            // node. An axis that isn't moved keeps its exact value, which makes vertical and
            // horizontal runs truly level. Every third round picks from tenths instead of walking,
            // so coordinates repeat exactly.
            auto step = [&](bool moveX, bool moveY) {
                if (moveX)
                    at.setX(round % 3 == 0 ? tenths[pick(rng) % 8] : at.x() + coordinate(rng));
                if (moveY)
                    at.setY(round % 3 == 0 ? tenths[pick(rng) % 8] : at.y() + coordinate(rng));
                return at;
            };
            // Shapes 0 to 5 each have one chance in ten, and 6 to 9 all fall through to a plain
            // corner. The Bezier and pass-through branches add three nodes at once, so the final
            // piece count isn't the number of turns of this loop.
            if (shape == 0) {
                nodes.append(vNode(at, vNode::Corner)); // no length
            } else if (shape == 1) {
                nodes.append(vNode(step(false, true), vNode::Corner));
            } else if (shape == 2) {
                nodes.append(vNode(step(true, false), vNode::Corner));
            } else if (shape == 3) {
                nodes.append(vNode(step(true, true), vNode::Control));
                nodes.append(vNode(step(true, true), vNode::Control));
                nodes.append(vNode(step(true, true), vNode::Corner));
            } else if (shape == 4) {
                nodes.append(vNode(step(true, true), vNode::PassThrough));
                nodes.append(vNode(step(true, true), vNode::PassThrough));
                nodes.append(vNode(step(true, true), vNode::Corner));
            } else if (shape == 5) {
                nodes.append(vNode(step(true, true), vNode::SplineNode));
            } else {
                nodes.append(vNode(step(true, true), vNode::Corner));
            }
        }
        vCurve curve(nodes, round % 4 == 1);
        curve->updateCurve();
        // Starts as a null rectangle, for which the union returns the other operand unchanged. The
        // fold must run in piece order: the union recomputes widths and heights by adding and
        // subtracting, so another order can round differently.
        QRectF expected;
        for (const vSegment& piece : curve->getSegments())
            expected = expected | piece.boundingRect();
        ASSERT_EQ(curve->segmentsCount(), curve->getSegments().size()) << round;
        const QRectF box = curve->boundingRect();
        ASSERT_EQ(bits(box.x()), bits(expected.x())) << round;
        ASSERT_EQ(bits(box.y()), bits(expected.y())) << round;
        // QRectF stores a width, not a right edge. Comparing right() would test a rounded sum and
        // could hide a difference in the stored value.
        ASSERT_EQ(bits(box.width()), bits(expected.width())) << round;
        ASSERT_EQ(bits(box.height()), bits(expected.height())) << round;
    }
}

// Long curves of Bezier pieces, where most pieces lie inside the bounds of
// the ones before: the cached bounds still equal the fold of QRectF's union
// bit for bit, and every piece is counted, whether a piece's controls stay
// inside, poke past bounds its curve keeps to, touch them exactly, sit far
// from the origin (where sums round), or hold a coordinate that is no number.
TEST(vCurveMeasure, BoundsOfLongBezierCurvesAreTheUnionOfThePiecesBounds)
{
    auto bits = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // Piece k of a row: its two controls and its end, the start being the
    // end of the piece before.
    using Piece = std::array<QPointF, 3>;
    struct Row
    {
        const char* name;
        QPointF start;
        std::function<Piece(int)> piece;
        int pieces;
        bool closed;
    };
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Returns a generator whose piece k takes samples 3k + 1 to 3k + 3 of one sine, so
    // neighbouring pieces join without a jump. The amplitude falls by 0.0002 per piece: at k = 599
    // the factor is 0.8802, which turns 5 into 4.401. The parameters are captured by value because
    // the generator outlives this call.
    auto wave = [](double x0, double amplitude, double phase) {
        return [=](int k) {
            Piece p;
            for (int j = 0; j < 3; ++j) {
                const int i = 3 * k + j + 1;
                p[j] = QPointF(x0 + i * (10.0 / 3.0), amplitude * (1.0 - 0.0002 * k) * std::sin(i * 0.37 + phase));
            }
            return p;
        };
    };
    const Row rows[] = {
        {"repeated wave, slowly shrinking", {0.0, 0.0}, wave(0.0, 5.0, 0.0), 600, false},
        {"the same wave far from the origin", {1e7, 0.0}, wave(1e7, 5.0, 0.0), 600, false},
        {"arches whose controls reach past what the first arch covers",
         {0, 0},
         [](int k) {
             const double x = 20.0 * k;
             // With both ends at 0 and both controls at h, the arch peaks at 0.75 * h. The first
             // reaches 6 while its controls stand at 8; for k % 5 = 4 the height is 8.004 and the
             // peak 6.003. Later controls thus lie outside the box whether or not the curve itself
             // extends it.
             const double h = k == 0 ? 8.0 : 8.0 + 0.001 * (k % 5);
             return Piece{QPointF(x, h), QPointF(x + 20.0, h), QPointF(x + 20.0, 0.0)};
         },
         300, false},
        {"flat pieces along the top and bottom edges",
         {0, 5},
         [](int k) {
             // The ends and controls have y = 5 or y = -5 exactly, so controls touch the edges of
             // the box without crossing them. Piece 1, for example, runs from 5 to -5 with
             // controls at -5 and 5.
             const double y = k % 2 == 0 ? 5.0 : -5.0;
             return Piece{QPointF(k + 0.25, y), QPointF(k + 0.5, -y), QPointF(k + 1.0, y)};
         },
         400, false},
        {"random controls in a box, closed",
         {0, 0},
         [&](int) { return Piece{QPointF(unit(rng), unit(rng)), QPointF(unit(rng), unit(rng)),
                                 QPointF(unit(rng), unit(rng))}; },
         500, true},
        {"random controls, one of them no number",
         {0, 0},
         [&](int k) {
             // The bad value comes halfway, so both the pieces before it and those after it count.
             // Comparisons with NaN are false, which makes a minimum or maximum depend on the
             // order of its operands; the cached bounds have to follow the fold in this as well.
             const double y = k == 250 ? std::nan("") : unit(rng);
             return Piece{QPointF(unit(rng), y), QPointF(unit(rng), unit(rng)), QPointF(unit(rng), unit(rng))};
         },
         500, false},
        {"random controls, one of them infinite",
         {0, 0},
         [&](int k) {
             // An infinite first control gives the coefficients a and b infinities of opposite
             // sign, and their sum is no number. The cached bounds must end up with the same bits
             // as the fold here too.
             const double x = k == 300 ? std::numeric_limits<double>::infinity() : unit(rng);
             return Piece{QPointF(x, unit(rng)), QPointF(unit(rng), unit(rng)), QPointF(unit(rng), unit(rng))};
         },
         500, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QVector<vNode> nodes{vNode(row.start, vNode::Corner)};
        for (int k = 0; k < row.pieces; ++k) {
            // Taken once per k and kept, because the random rows draw new numbers at each call.
            // They also share one generator, so adding or reordering random rows changes the
            // points of the rows after them.
            const Piece p = row.piece(k);
            nodes.append(vNode(p[0], vNode::Control));
            nodes.append(vNode(p[1], vNode::Control));
            nodes.append(vNode(p[2], vNode::Corner));
        }
        const vCurve curve(nodes, row.closed);
        curve->updateCurve();
        QRectF expected;
        for (const vSegment& piece : curve->getSegments())
            expected = expected | piece.boundingRect();
        EXPECT_EQ(curve->segmentsCount(), curve->getSegments().size());
        const QRectF box = curve->boundingRect();
        EXPECT_EQ(bits(box.x()), bits(expected.x())) << box.x() << " " << expected.x();
        EXPECT_EQ(bits(box.y()), bits(expected.y())) << box.y() << " " << expected.y();
        EXPECT_EQ(bits(box.width()), bits(expected.width())) << box.width() << " " << expected.width();
        EXPECT_EQ(bits(box.height()), bits(expected.height())) << box.height() << " " << expected.height();
    }
}

TEST(vCurveMeasure, PathDrawsStraightPiecesAsLinesAndCurvedOnesAsCubics)
{
    // Closed: line, Bezier piece, line, and the closing line back to the start.
    const vCurve mixed(makeNodes({{0, 0}, {10, 0}, {15, 5}, {20, 5}, {25, 0}, {30, 10}}, {1, 1, 4, 4, 1, 1}), true);
    struct Element
    {
        QPainterPath::ElementType type;
        QPointF p;
    };
    const Element expected[] = {
        {QPainterPath::MoveToElement, {0, 0}},         {QPainterPath::LineToElement, {10, 0}},
        {QPainterPath::CurveToElement, {15, 5}},       {QPainterPath::CurveToDataElement, {20, 5}},
        {QPainterPath::CurveToDataElement, {25, 0}},   {QPainterPath::LineToElement, {30, 10}},
        {QPainterPath::LineToElement, {0, 0}},
    };
    const QPainterPath path = mixed.getPath();
    // One move, a line, a cubic of three elements, a line and the closing line make 7. The check
    // has to stop the test on a mismatch, since the loop uses the path's count to index expected.
    ASSERT_EQ(path.elementCount(), int(std::size(expected)));
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_EQ(path.elementAt(i).type, expected[i].type) << i;
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i].p) << i;
    }

    // Spline pieces keep their cubic form; an open polyline is lines only.
    const vCurve spline(makeNodes({{0, 0}, {10, 5}, {20, -5}, {30, 0}}, {3, 3, 3, 3}), false);
    // The move, then three elements for each of the three spline pieces, makes 10.
    EXPECT_EQ(spline.getPath().elementCount(), 1 + 3 * 3);
    const vCurve polyline(QVector<QPointF>{{0, 0}, {1, 2}, {3, 1}}, false);
    EXPECT_EQ(polyline.getPath().elementCount(), 3);
}

TEST(vCurveMeasure, CachedPathOfALongPolylineStaysNearTheSizeOfItsPoints)
{
    const int count = 1000000;
    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i * 0.01, (i % 7) * 0.3));
    const vCurve curve(points, false);
    const QPainterPath path = curve.getPath();
    ASSERT_EQ(path.elementCount(), count);
    EXPECT_EQ(path.elementAt(count - 1).type, QPainterPath::LineToElement);
    EXPECT_EQ(QPointF(path.elementAt(count - 1)), points.last());
    // What the path holds (its whole capacity of elements) against the points it draws.
    const double pathBytes = double(path.capacity()) * sizeof(QPainterPath::Element);
    const double pointBytes = double(count) * sizeof(QPointF);
    const double ratio = pathBytes / pointBytes;
    RecordProperty("path_bytes_per_point_byte", std::to_string(ratio));
    EXPECT_LE(ratio, 3.0);
    EXPECT_EQ(sizeof(QPainterPath::Element), 24u);
}

TEST(vCurveMeasure, DraftLengthThroughATransformSumsPieceDiagonals)
{
    const vCurve curve(QVector<QPointF>{{0, 0}, {3, 4}, {3, 10}}, false);
    // The pieces are the diagonal of 3 by 4, which is 5, and a vertical run of 6. Scaling by 2 on
    // both axes doubles each of them, hence 22 below.
    EXPECT_DOUBLE_EQ(curve->getDraftLength(QTransform()), 5.0 + 6.0);
    EXPECT_DOUBLE_EQ(curve->getDraftLength(QTransform::fromScale(2, 2)), 22.0);
    EXPECT_DOUBLE_EQ(vCurve(0)->getDraftLength(), 0.0);
}

TEST(vCurveMeasure, SquareIsTwiceTheSignedArea)
{
    // The outline of this constructor is open but repeats its first node, so the area is complete
    // without a closing edge: 2 * 10 * 10 = 200.
    EXPECT_DOUBLE_EQ(vCurve(QRectF(0, 0, 10, 10))->getSquare(), 200.0);

    // A closed outline without a repeated node: the closing edge counts, so
    // the value is twice the shoelace area wherever the outline lies.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    for (int round = 0; round < 10; ++round) {
        QVector<QPointF> pts;
        for (int i = 0; i < 3 + round; ++i)
            pts.append(QPointF(u(rng), u(rng)));
        const QPointF shift(u(rng) * 100, u(rng) * 100);
        QVector<QPointF> moved;
        for (const QPointF& p : pts)
            moved.append(p + shift);
        const double expected = curveref::shoelace2(pts);
        EXPECT_NEAR(vCurve(pts, true)->getSquare(), expected, 1e-9 * (1 + std::abs(expected)));
        // The shift reaches 5000 on each axis, so products of coordinates can come to about 2.5e7,
        // where neighbouring doubles are some 4e-9 apart. The tolerance is looser than for the
        // unshifted points for that reason.
        EXPECT_NEAR(vCurve(moved, true)->getSquare(), expected, 1e-6 * (1 + std::abs(expected)));
    }
}

TEST(vCurveMeasure, NodeIndexToPieceIndex)
{
    const vCurve open(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}}, false);
    EXPECT_EQ(open->nodeIxToSegIx(0), 0);
    EXPECT_EQ(open->nodeIxToSegIx(1), 1);
    // The last node of the open curve starts no piece; its result is the piece count, one past the
    // last valid index. Callers must not use it as an index without a check.
    EXPECT_EQ(open->nodeIxToSegIx(2), 2);
    // On a closed curve the last node starts the closing piece.
    const vCurve closed(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}}, true);
    EXPECT_EQ(closed->nodeIxToSegIx(2), 2);
    EXPECT_EQ(closed->nodeIxToSegIx(3), 3);
    const vCurve bezier(makeNodes(Pts.mid(0, 5), {1, 4, 4, 1, 1}), false);
    // Node 1 is a control inside the first cubic and starts no piece, so the answer is -1. Node 3
    // is where the cubic ends and the line, piece 1, begins.
    EXPECT_EQ(bezier->nodeIxToSegIx(1), -1);
    EXPECT_EQ(bezier->nodeIxToSegIx(3), 1);
    EXPECT_EQ(vCurve(0)->nodeIxToSegIx(0), -1);
}

// ---------------------------------------------------------------------------
// Distance and hits

// Distance from q to the segment a-b, from the projection onto its line.
double segmentDistance(const QPointF& q, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // The clamp keeps the foot of the projection on the segment: for q = (12, 3) and a segment
    // from (0, 0) to (10, 0), s = 1.2 becomes 1 and the distance is taken to the end point. If a
    // and b coincide, s = 0 avoids a division by zero.
    const double s = len2 > 0 ? std::clamp(QPointF::dotProduct(q - a, ab) / len2, 0.0, 1.0) : 0.0;
    return dist(q, a + s * ab);
}

TEST(vCurveHits, DistanceIsToTenChordsPerPiece)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-120.0, 120.0);
    const vCurve curve = randomBezierCurve(rng, 3, false);
    const QVector<curveref::Piece> ref = referencePieces(curve);
    // Large enough not to cut anything off: the points lie within 120 and the curve within 100 on
    // each axis, so the true distance stays under 220 * sqrt(2), about 311.
    const double tolerance = 1000.0;
    for (int i = 0; i < 40; ++i) {
        const QPointF p(u(rng), u(rng));
        double chords = tolerance;
        for (const auto& piece : ref) {
            // Rebuilds the ten chords at equal steps of t from the reference pieces. The
            // comparison at 1e-9 ties distance to exactly this subdivision, so a finer one would
            // fail here although it is closer to the curve.
            for (int k = 0; k < 10; ++k)
                chords = std::min(chords, segmentDistance(p, piece(k / 10.0), piece((k + 1) / 10.0)));
        }
        const double d = curve->distance(p, tolerance);
        EXPECT_NEAR(d, chords, 1e-9);
        // And the chords stay close to the curve itself.
        EXPECT_NEAR(d, curveref::denseDistance(ref, p, 4000), 3.0);
    }
    const QRectF box = curve->boundingRect();
    // The point is about 70.7 away from the corner of the box, so nothing lies within 10 and the
    // tolerance itself comes back. An empty curve answers in the same way.
    EXPECT_DOUBLE_EQ(curve->distance(box.bottomRight() + QPointF(50, 50), 10.0), 10.0);
    EXPECT_DOUBLE_EQ(vCurve(0)->distance(QPointF(1, 1), 3.0), 3.0);
}

TEST(vCurveHits, ClosedCurvesHitInsideOpenOnesNearTheLine)
{
    const vCurve square(QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    square->setTransform(QTransform::fromTranslate(5, 5));
    EXPECT_TRUE(square->isHit(QPointF(5, 5), 0.1));
    EXPECT_FALSE(square->isHit(QPointF(20, 5), 0.1));
    ObjectInfo info;
    // The distance is both input and output: it goes in as the reach of the search and comes back
    // as the distance found, which is 0 for a point inside a closed curve.
    info.distance = 0.5;
    EXPECT_TRUE(square->getHitObject(QPointF(5, 5), info));
    EXPECT_EQ(info.object, square);
    EXPECT_EQ(info.distance, 0.0);
    EXPECT_EQ(info.transform, QTransform::fromTranslate(5, 5));

    const vCurve line(QPointF(0, 0), QPointF(10, 0));
    EXPECT_TRUE(line->isHit(QPointF(5, 0.4), 0.5));
    EXPECT_FALSE(line->isHit(QPointF(5, 0.6), 0.5));
    ObjectInfo near;
    near.distance = 1.0;
    EXPECT_TRUE(line->getHitObject(QPointF(5, 0.25), near));
    EXPECT_NEAR(near.distance, 0.25, 1e-12);
    ObjectInfo far;
    far.distance = 0.1;
    // The line is 0.25 away and the reach is 0.1, so the search fails and leaves info without an
    // object.
    EXPECT_FALSE(line->getHitObject(QPointF(5, 0.25), far));
    EXPECT_TRUE(far.object.isNull());
}

// ---------------------------------------------------------------------------
// Copies, passes and stored values

TEST(vCurveCopies, CloneAndCloneMapped)
{
    vCurve curve(makeNodes({{0, 0}, {1, 2}, {3, 4}}, {0x121, 0x4, 0x3009}), true, Qt::red, Qt::green);
    curve.setThickness(3.0);
    curve->setCloneSourceId(42);
    curve->setDynamicProperty("source_object_id", QVariant(7u));

    const vCurve copy = curve->clone();
    EXPECT_NE(copy.data(), curve.data());
    ASSERT_EQ(copy->nodesCount(), 3);
    // In the copy 0x121 becomes 0x21 and 0x3009 becomes 0x09: the low eight bits of a state
    // survive and the higher ones are cleared.
    EXPECT_EQ(copy->nodes()[0].state, 0x21);
    EXPECT_EQ(copy->nodes()[2].state, 0x09);
    EXPECT_TRUE(copy->isClosed());
    EXPECT_EQ(copy.penColor(), QColor(Qt::red));
    EXPECT_EQ(copy.brushColor(), QColor(Qt::green));
    // Unlike the colours and the dynamic property, the thickness and the clone source id start
    // afresh in a plain clone.
    EXPECT_EQ(copy.thickness(), 0.0);
    EXPECT_EQ(copy->cloneSourceId(), 0);
    EXPECT_EQ(copy->dynamicProperty("source_object_id").toUInt(), 7u);

    // Operations on a QTransform apply to a point in reverse order of the calls, so a node is
    // first shifted by (5, -2) and then rotated.
    const QTransform tx = QTransform().rotate(30).translate(5, -2);
    const vCurve mapped = curve->cloneMapped(tx);
    for (int i = 0; i < 3; ++i)
        expectNear(mapped->nodes()[i].position, tx.map(curve->nodes()[i].position), 1e-12);
    // The mapped copy differs from clone() in what it keeps: it falls back to the default colours
    // but carries the clone source id, which links it to the curve it came from.
    EXPECT_EQ(mapped.penColor(), QColor(Qt::black));
    EXPECT_EQ(mapped.brushColor(), QColor(0, 0, 0, 0));
    EXPECT_EQ(mapped->cloneSourceId(), 42);
    EXPECT_EQ(mapped->dynamicProperty("source_object_id").toUInt(), 7u);
}

TEST(vCurvePasses, ThicknessFunctionFollowsTheCurve)
{
    vCurve curve(QVector<QPointF>{{0, 0}, {1, 0}}, false);
    vCurve func(QVector<QPointF>{{0, 1}, {1, 2}}, false);
    curve.setThicknesFunc(func);
    curve->setChangeState(3);
    func->setChangeState(2);
    // The passes run in the order check, update, reset. The curve itself stands at 3, so the true
    // result comes from the function, which was at 2; the function then moves from 2 to 4, to 5 in
    // the update and to 0 in the reset.
    EXPECT_TRUE(curve->checkChanges_s());
    EXPECT_EQ(func->changeState(), 4);
    curve->update_s();
    EXPECT_EQ(func->changeState(), 5);
    EXPECT_EQ(curve->segmentsCount(), 1);
    EXPECT_TRUE(curve->isGlStale());
    curve->reset_s();
    EXPECT_EQ(func->changeState(), 0);

    // A function left alone: checked, found unchanged, kept out of the update.
    curve->setChangeState(3);
    EXPECT_FALSE(curve->checkChanges_s());
    EXPECT_EQ(func->changeState(), 3);
}

TEST(vCurveAuxValues, NumberedVectorsGrowAsNeeded)
{
    vCurve curve(0);
    curve->setAuxValues(6, {1.0, 2.0});
    // Writing number 6 into an empty store creates 0 to 5 as empty vectors. Writing a lower number
    // later replaces that entry and leaves the size alone.
    ASSERT_EQ(curve->allAuxValues().size(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(curve->allAuxValues()[i].isEmpty());
    EXPECT_EQ(curve->allAuxValues()[6], (QVector<double>{1.0, 2.0}));
    curve->setAuxValues(2, {5.0});
    EXPECT_EQ(curve->allAuxValues().size(), 7);
    EXPECT_EQ(curve->allAuxValues()[2], QVector<double>{5.0});
    // auxValues returns a reference into the store and grows it first, here from 7 to 10 entries,
    // so the append reaches the curve. Growing can move the vectors, so don't hold such a
    // reference across a call with a higher number.
    curve->auxValues(9).append(3.0);
    EXPECT_EQ(curve->allAuxValues().size(), 10);
    EXPECT_EQ(curve->allAuxValues()[9], QVector<double>{3.0});
    // A vector that starts with NaN is reported but kept.
    curve->setAuxValues(0, {std::nan(""), 1.0});
    EXPECT_EQ(curve->allAuxValues()[0].size(), 2);
}

} // namespace

namespace {

TEST(vCurveGroups, GroupsReachTheirCurves)
{
    // A group holding a curve, a line attribute object and a sub-group holding a curve.
    const vCurve a(QPointF(0, 0), QPointF(1, 0));
    const vCurve b(QPointF(2, 2), QPointF(3, 3));
    TGraphicsGroup inner(QList<TGraphicsBase>{b});
    TGraphicsGroup outer(QList<TGraphicsBase>{a, TGraphFunc(new GraphFuncData()), inner});

    // Goes down into the inner group as well, and gives each curve its own object id as clone
    // source. The handles a and b show the change because the groups hold the same data.
    outer->initCloneSourceId();
    EXPECT_NE(a->cloneSourceId(), 0);
    EXPECT_EQ(a->cloneSourceId(), int(a->objectId()));
    EXPECT_EQ(b->cloneSourceId(), int(b->objectId()));
    EXPECT_NE(a->cloneSourceId(), b->cloneSourceId());

    const TGraphicsGroup mapped = outer->cloneMapped(QTransform::fromTranslate(10, 0));
    // The line attribute object isn't carried into the mapped group, so the inner group moves from
    // index 2 to index 1.
    ASSERT_EQ(mapped->getChildsCount(), 2);
    const vCurve ma(mapped->childAt(0));
    ASSERT_EQ(ma->objectType(), 0x1002400u);
    EXPECT_NE(ma.data(), a.data());
    EXPECT_EQ(ma->nodes()[1].position, QPointF(11, 0));
    // The mapped curve is a new object but keeps the source id, so it can be traced back to a even
    // after its nodes have moved.
    EXPECT_EQ(ma->cloneSourceId(), a->cloneSourceId());
    const TGraphicsGroup mi(mapped->childAt(1));
    ASSERT_EQ(mi->getChildsCount(), 1);
    EXPECT_EQ(vCurve(mi->childAt(0))->nodes()[0].position, QPointF(12, 2));
}

} // namespace

namespace {

TEST(vCurveGl, DestroyingACurveDeletesItsDisplayList)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    QUILLION_REQUIRE(context.create() && context.makeCurrent(&surface), "An OpenGL context");
    auto* gl = context.versionFunctions<QOpenGLFunctions_2_1>();
    QUILLION_REQUIRE(gl && gl->initializeOpenGLFunctions(), "OpenGL 2.1");
    const GLuint lists[2] = {gl->glGenLists(1), gl->glGenLists(1)};
    for (GLuint list : lists) {
        gl->glNewList(list, GL_COMPILE);
        gl->glEndList();
        ASSERT_TRUE(gl->glIsList(list));
    }
    {
        // Without a view the list is left to its context.
        vCurve curve(0);
        // The handle is the sole owner, so the curve's data is destroyed at the closing brace,
        // which is the moment under test.
        curve->setDisplayList(lists[0]);
    }
    EXPECT_TRUE(gl->glIsList(lists[0]));
    vGLWidget view;
    vEnvironment::setCurrentGLWidget(&view);
    {
        vCurve curve(0);
        curve->setDisplayList(lists[1]);
    }
    EXPECT_FALSE(gl->glIsList(lists[1]));
    // view is a local, so the environment must let go of it before the end of the test.
    vEnvironment::setCurrentGLWidget(nullptr);
    // The first list outlived its curve, so the test deletes it here, while the context is still
    // current.
    gl->glDeleteLists(lists[0], 1);
    context.doneCurrent();
}

} // namespace

TEST(vCurveMeasure, PiecesAreThoseOfTheWalkNodeByNode)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    // Corner stands three times so that half the draws are corners. The rest mix in controls and
    // pass-through nodes without regard to their neighbours, which also yields lists where a piece
    // can't be completed.
    const int kinds[] = {vNode::Corner, vNode::Corner, vNode::Corner, vNode::Control, vNode::PassThrough,
                         vNode::SplineNode};
    std::uniform_int_distribution<int> kind(0, 5);
    for (int round = 0; round < 3000; ++round) {
        QVector<vNode> nodes;
        const int count = round % 14;
        for (int i = 0; i < count; ++i)
            nodes.append(vNode(QPointF(coordinate(random), coordinate(random)), kinds[kind(random)]));
        const vCurve curve(nodes, round % 2 == 1);
        QVector<vSegment> expected;
        vSegment s;
        // getSegment moves index on itself, so the loop has no step of its own and ends at the
        // first call that returns false. An empty list gives no pieces at all.
        for (int index = 0; curve->getSegment(index, s);)
            expected.append(s);
        const QVector<vSegment> pieces = curve->getSegments();
        ASSERT_EQ(pieces.size(), expected.size()) << round;
        for (int i = 0; i < pieces.size(); ++i) {
            const vSegment& p = pieces.at(i);
            const vSegment& q = expected.at(i);
            ASSERT_EQ(p.startIndex, q.startIndex) << round << ' ' << i;
            ASSERT_EQ(p.type, q.type) << round << ' ' << i;
            // QPointF's own comparison allows a small difference, so the coefficients are compared
            // byte by byte: getSegments has to reach the same rounding as the single steps.
            for (const auto& pair : {std::make_pair(p.a, q.a), std::make_pair(p.b, q.b), std::make_pair(p.c, q.c),
                                     std::make_pair(p.d, q.d)})
                ASSERT_EQ(std::memcmp(&pair.first, &pair.second, sizeof(QPointF)), 0) << round << ' ' << i;
        }
    }
}
