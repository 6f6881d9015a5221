// Paths, their component records and the curve blend: node lists checked
// against Bezier evaluation written here, the layout table of the rebuild,
// copies and ownership, the faults on empty input, the hit test and what
// the canvas draws for a phase (read back from a framebuffer).

#include "legacy/CubicParam.h"
#include "legacy/vBlend.h"
#include "legacy/vPath.h"
#include "legacy/vPathComponent.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "model/ObjectInfo.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A curve of cubic Bezier pieces from its control points: 3n + 1 points.
vCurve bezierCurve(const QVector<QPointF>& points)
{
    QVector<vNode> nodes;
    for (int i = 0; i < points.size(); ++i)
        nodes.append(vNode(points[i], i % 3 == 0 ? vNode::Corner : vNode::Control));
    vCurve curve(nodes, false);
    curve->updateCurve();
    return curve;
}

// De Casteljau on the control points: the point at a global parameter u in
// 0..n (piece floor(u), u = n the end).
QPointF bezierAt(const QVector<QPointF>& points, double u)
{
    const int n = (points.size() - 1) / 3;
    int piece = int(std::floor(u));
    if (piece >= n)
        piece = n - 1;
    const double t = u - piece;
    QPointF p[4] = {points[3 * piece], points[3 * piece + 1], points[3 * piece + 2], points[3 * piece + 3]};
    for (int level = 3; level > 0; --level) {
        for (int i = 0; i < level; ++i)
            p[i] = p[i] * (1.0 - t) + p[i + 1] * t;
    }
    return p[0];
}

const QVector<QPointF> TwoPieces = {{0, 0}, {3, 9}, {7, -4}, {10, 2}, {13, 8}, {17, 5}, {20, 0}};
const QVector<QPointF> ThreePieces = {{0, 5}, {2, 1}, {5, 0}, {8, 3}, {11, 6}, {12, 9},
                                      {15, 7}, {18, 5}, {19, 1}, {24, 4}};
// The grid both blend on: the piece ends of 2 and of 3 pieces.
const QVector<double> CommonGrid = {0.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};

void expectNear(const QPointF& got, const QPointF& want, double tolerance, const char* what, int k)
{
    EXPECT_NEAR(got.x(), want.x(), tolerance) << what << " node " << k;
    EXPECT_NEAR(got.y(), want.y(), tolerance) << what << " node " << k;
}

// The parameter of node k on the common grid and its kind.
double gridParam(int k, int& kind)
{
    const int interval = k == 0 ? 0 : (k - 1) / 3;
    const int step = k == 0 ? 0 : (k - 1) % 3 + 1;
    if (k == 0) {
        kind = vNode::Corner;
        return CommonGrid[0];
    }
    const double t0 = CommonGrid[interval];
    const double t1 = CommonGrid[interval + 1];
    kind = step == 3 ? vNode::Corner : vNode::PassThrough;
    return t0 + (t1 - t0) * step / 3.0;
}

} // namespace

TEST(PathBlend, NodeListsOfTwoAndThreePiecesShareTheCommonGrid)
{
    const vBlend blend(bezierCurve(TwoPieces), bezierCurve(ThreePieces));
    ASSERT_EQ(blend.nodesA().size(), 13);
    ASSERT_EQ(blend.nodesB().size(), 13);
    for (int k = 0; k < 13; ++k) {
        int kind = 0;
        const double t = gridParam(k, kind);
        EXPECT_EQ(blend.nodesA()[k].kind(), kind) << k;
        EXPECT_EQ(blend.nodesB()[k].kind(), kind) << k;
        expectNear(blend.nodesA()[k].position, bezierAt(TwoPieces, 2.0 * t), 1e-9, "a", k);
        expectNear(blend.nodesB()[k].position, bezierAt(ThreePieces, 3.0 * t), 1e-9, "b", k);
    }

    QList<CubicParam> params;
    append_cubic_params(bezierCurve(TwoPieces), params);
    append_cubic_params(bezierCurve(ThreePieces), params);
    ASSERT_EQ(params.size(), 5) << "the shared ends 0 and 1 are listed once";
}

TEST(PathBlend, BlendedNodesFollowTheFactorSpreadAndScale)
{
    vBlend blend(bezierCurve(TwoPieces), bezierCurve(ThreePieces));
    const QPointF start(100, -50);
    struct Case
    {
        double x;
        int spread;
        QPointF scale;
    };
    const Case cases[] = {
        {0.0, 0, {1, 1}},   // curve a moved to the start
        {1.0, 0, {1, 1}},   // curve b moved to the start
        {0.3, 0, {1, 1}},   // one factor for every node
        {0.25, 4, {2, 0.5}}, // the factor rises node by node, scaled
    };
    for (const Case& c : cases) {
        blend.setScale(c.scale);
        const vCurve out = blend.getBlended(c.x, start, c.spread);
        const QVector<vNode>& nodes = out->nodes();
        ASSERT_EQ(nodes.size(), 13);
        const double d = c.spread < 1 ? 0.0 : 1.0 / (13.0 * c.spread);
        auto mixed = [&](int k, double f) {
            int kind = 0;
            const double t = gridParam(k, kind);
            const QPointF p = bezierAt(TwoPieces, 2.0 * t) * (1.0 - f) + bezierAt(ThreePieces, 3.0 * t) * f;
            return QPointF(p.x() * c.scale.x(), p.y() * c.scale.y());
        };
        const QPointF base = start - mixed(0, c.x);
        expectNear(nodes[0].position, start, 1e-12, "start", 0);
        for (int k = 1; k < 13; ++k) {
            int kind = 0;
            gridParam(k, kind);
            EXPECT_EQ(nodes[k].kind(), kind);
            expectNear(nodes[k].position, base + mixed(k, c.x + k * d), 1e-9, "blended", k);
        }
        if (c.x == 0.0 || c.x == 1.0) {
            const QVector<QPointF>& src = c.x == 0.0 ? TwoPieces : ThreePieces;
            expectNear(nodes.last().position, start - src.first() + src.last(), 1e-9, "end", 12);
        }
    }
}

namespace {

// One open cubic piece spanning 40 units.
const QVector<QPointF> Wave = {{0, 0}, {10, 12}, {30, -12}, {40, 0}};

int countCubicPieces(const vCurve& curve, double& degenerateLength)
{
    int cubic = 0;
    degenerateLength = 0.0;
    int index = 0;
    vSegment s;
    while (curve->getSegment(index, s)) {
        if (s.type == vSegment::Cubic)
            ++cubic;
        else
            degenerateLength += std::hypot(s.c.x(), s.c.y());
    }
    return cubic;
}

} // namespace

TEST(PathTable, OneOpenComponentJoinsItsRepeatsIntoOneCurve)
{
    vPath path(bezierCurve(Wave), 3);
    path->rebuild();
    EXPECT_EQ(path.periods(), 3);
    ASSERT_EQ(path.curves().size(), 1);
    const vCurve out = path.curves().first();
    // Each repeat is the blend of the shape with itself (4 nodes), laid end
    // to end from the origin; the joint node is kept by both repeats.
    ASSERT_EQ(out->nodes().size(), 12);
    for (int k = 0; k < 12; ++k) {
        const int repeat = k / 4;
        int kind = 0;
        const double t = (k % 4) / 3.0;
        kind = k % 4 == 0 || k % 4 == 3 ? vNode::Corner : vNode::PassThrough;
        EXPECT_EQ(out->nodes()[k].kind(), kind);
        expectNear(out->nodes()[k].position, bezierAt(Wave, t) + QPointF(40.0 * repeat, 0), 1e-9, "joined", k);
    }
    double degenerate = 1.0;
    EXPECT_EQ(countCubicPieces(out, degenerate), 3);
    EXPECT_EQ(degenerate, 0.0) << "the joints add no length";
    EXPECT_NEAR(path->boundingRect().left(), 0.0, 1e-9);
    EXPECT_NEAR(path->boundingRect().width(), 120.0, 1e-9);
}

TEST(PathTable, ClosedOrSeparateShapesGiveOneCurvePerRepeat)
{
    const vCurve box = vCurve::createRect(QRectF(0, 0, 10, 4));
    box->updateCurve();
    struct Case
    {
        vCurve curve;
        bool continuous;
    };
    const Case cases[] = {{box, true}, {bezierCurve(Wave), false}};
    for (const Case& c : cases) {
        // The layout steps by the shape's rectangle, both ways.
        const QRectF shape = c.curve->boundingRect();
        const QPointF step(shape.width(), shape.height());
        vPath path;
        path.setContinuous(c.continuous);
        path.appendComponent(c.curve, 3, 1.0, 1.0);
        path->rebuild();
        EXPECT_EQ(path.periods(), 3);
        ASSERT_EQ(path.curves().size(), 3);
        const QVector<vNode>& first = path.curves().first()->nodes();
        for (int i = 0; i < 3; ++i) {
            const vCurve piece = path.curves()[i];
            // Each repeat starts where the last one's step ended.
            expectNear(piece->nodes().first().position, step * i, 1e-9, "start", i);
            expectNear(piece->nodes().last().position - piece->nodes().first().position,
                       first.last().position - first.first().position, 1e-9, "shape", i);
        }
    }
    const QRectF r = box->boundingRect();
    EXPECT_DOUBLE_EQ(r.width(), 10.0);
}

TEST(PathTable, CountsOfAllButTheLastComponentMakeThePeriods)
{
    vPath path;
    path.appendComponent(bezierCurve(Wave), 2, 1.0, 1.0);
    path.appendComponent(bezierCurve(TwoPieces), 3, 1.0, 1.0);
    path.appendComponent(bezierCurve(ThreePieces), 4, 1.0, 1.0);
    path->rebuild();
    EXPECT_EQ(path.periods(), 5);
    ASSERT_EQ(path.curves().size(), 1);
    // Wave with TwoPieces: grid {0, 1/2, 1}, 7 nodes; TwoPieces with
    // ThreePieces: 13 nodes.
    EXPECT_EQ(path.curves().first()->nodes().size(), 2 * 7 + 3 * 13);
    // The second pair starts where the first ended: the first node of its
    // first repeat is the last node of the first pair.
    const QVector<vNode>& nodes = path.curves().first()->nodes();
    EXPECT_EQ(nodes[2 * 7].position, nodes[2 * 7 - 1].position);
}

TEST(PathTable, CopiesShareOrCopyTheRecords)
{
    const vCurve shape = bezierCurve(Wave);
    vPath path;
    const vPathComponent c0 = path.appendComponent(shape, 2, 1.5, 0.5);
    path.appendComponent(bezierCurve(TwoPieces), 3, 1.0, 1.0);
    path.setContinuous(false);
    path.setPenColor(QColor(200, 10, 10));
    path->rebuild();

    const vPath shallow = path.clonePath(1);
    ASSERT_EQ(shallow.components().size(), 2);
    EXPECT_EQ(shallow.components()[0].data(), c0.data());
    EXPECT_EQ(shallow.curves().size(), path.curves().size());
    EXPECT_EQ(shallow->boundingRect(), path->boundingRect());
    EXPECT_TRUE(shallow->isDirty());
    EXPECT_FALSE(shallow.isContinuous());
    EXPECT_EQ(shallow.penColor(), QColor(200, 10, 10));
    EXPECT_EQ(c0->owner().data(), path.data()) << "sharing leaves the owner as it was";

    const vPath deep = path.clonePath(2);
    ASSERT_EQ(deep.components().size(), 2);
    const vPathComponent copy = deep.components()[0];
    EXPECT_NE(copy.data(), c0.data());
    EXPECT_EQ(copy->curve().data(), shape.data());
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(copy->sx(), 1.5);
    EXPECT_EQ(copy->sy(), 0.5);
    EXPECT_EQ(copy->owner().data(), deep.data());
    EXPECT_TRUE(deep.curves().isEmpty());
    EXPECT_TRUE(deep->boundingRect().isNull());
}

TEST(PathTable, RemovingAndClearingMarkThePathForARebuild)
{
    vPath path(bezierCurve(Wave), 2);
    path->rebuild();
    ASSERT_FALSE(path->checkChanges_s());

    vPath other(bezierCurve(Wave), 1);
    EXPECT_FALSE(path.removeComponent(other.components().first()));
    EXPECT_TRUE(path->checkChanges_s()) << "marked even when nothing was removed";
    EXPECT_EQ(path.components().size(), 1);

    path->rebuild();
    const vPathComponent mine = path.components().first();
    EXPECT_TRUE(path.removeComponent(mine));
    EXPECT_TRUE(path->checkChanges_s());
    EXPECT_TRUE(mine->owner().isNull()) << "a removed record no longer names the path";
    path->rebuild();
    EXPECT_TRUE(path.curves().isEmpty());

    // A record outlives its path without pointing at it.
    vPathComponent survivor;
    {
        vPath gone(bezierCurve(Wave), 2);
        survivor = gone.components().first();
        EXPECT_FALSE(survivor->owner().isNull());
    }
    EXPECT_TRUE(survivor->owner().isNull());
    survivor->setCount(4); // would reach the freed path
    EXPECT_EQ(survivor->count(), 4);
}

TEST(PathTable, RecordEditsRebuildTheOwningPath)
{
    vPath path(bezierCurve(Wave), 2);
    path->rebuild();
    const vPathComponent c = path.components().first();
    c->setCount(5);
    ASSERT_TRUE(path->checkChanges_s());
    path->update_s();
    EXPECT_EQ(path.periods(), 5);
    EXPECT_EQ(path.curves().first()->nodes().size(), 5 * 4);

    c->setCurve(bezierCurve(TwoPieces));
    ASSERT_TRUE(path->checkChanges_s());
    path->update_s();
    EXPECT_EQ(path.curves().first()->nodes().size(), 5 * 7);
}

// Inputs that once divided by zero, wrapped or allocated without bound.
TEST(PathFaults, EmptyShapesAndHugeCountsStayFinite)
{
    // A curve with no pieces has no piece ends (k / 0).
    for (const vCurve& curve : {vCurve(), vCurve(QVector<QPointF>{{3, 4}}, false)}) {
        QList<CubicParam> params;
        append_cubic_params(curve, params);
        EXPECT_TRUE(params.isEmpty());
        const vBlend blend(curve, curve);
        EXPECT_TRUE(blend.nodesA().isEmpty());
        EXPECT_EQ(blend.getBlended(0.5, QPointF(1, 1), 3)->nodes().size(), 0);
        vPath path(curve, 3);
        path->rebuild();
        EXPECT_TRUE(path.curves().isEmpty());
        path.setPhase(0.5);
        EXPECT_EQ(path->offset(), QPointF(0, 0));
        EXPECT_EQ(path.phase(), 0.5);
    }

    vPath empty;
    empty.setPhase(0.25); // no component to measure
    EXPECT_EQ(empty->offset(), QPointF(0, 0));
    empty.setPhase(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(empty.phase(), 0.25);
    empty->rebuild();
    EXPECT_EQ(empty.periods(), 0);

    // One flat curve: the band has no height but the layout still works.
    vPath flat(vCurve(QVector<QPointF>{{0, 0}, {10, 0}}, false), 2);
    flat->rebuild();
    EXPECT_EQ(flat->boundingRect(), QRectF(0, 0, 20, 0));

    const struct
    {
        int asked;
        int kept;
    } counts[] = {{-3, 0}, {PathRecData::MaxCount, PathRecData::MaxCount},
                  {std::numeric_limits<int>::max(), PathRecData::MaxCount}};
    for (const auto& c : counts) {
        vPath path;
        const vPathComponent p = path.appendComponent(bezierCurve(Wave), c.asked, 1, 1);
        EXPECT_EQ(p->count(), c.kept) << c.asked;
        p->setCount(c.asked);
        EXPECT_EQ(p->count(), c.kept) << c.asked;
    }
}

namespace {

// The extent of the pieces a run of nodes makes, read from the node kinds
// alone: two corners make a line, corner, pass, pass, corner the cubic
// through those four points at 0, 1/3, 2/3 and 1 (sampled densely in
// Lagrange form). `last` is the index of the run's last node.
QRectF sampledExtent(const QVector<vNode>& nodes, int first, int last)
{
    double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
    auto include = [&](const QPointF& p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    include(nodes[first].position);
    for (int i = first; i < last;) {
        if (nodes[i + 1].kind() == vNode::Corner) {
            include(nodes[i + 1].position);
            ++i;
            continue;
        }
        const QPointF p0 = nodes[i].position, p1 = nodes[i + 1].position;
        const QPointF p2 = nodes[i + 2].position, p3 = nodes[i + 3].position;
        const int samples = 20000;
        for (int j = 1; j <= samples; ++j) {
            const double t = double(j) / samples;
            const double l0 = (t - 1.0 / 3) * (t - 2.0 / 3) * (t - 1) / ((-1.0 / 3) * (-2.0 / 3) * (-1));
            const double l1 = t * (t - 2.0 / 3) * (t - 1) / ((1.0 / 3) * (-1.0 / 3) * (-2.0 / 3));
            const double l2 = t * (t - 1.0 / 3) * (t - 1) / ((2.0 / 3) * (1.0 / 3) * (-1.0 / 3));
            const double l3 = t * (t - 1.0 / 3) * (t - 2.0 / 3) / (1.0 * (2.0 / 3) * (1.0 / 3));
            include(p0 * l0 + p1 * l1 + p2 * l2 + p3 * l3);
        }
        i += 3;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF unite(const QRectF& a, const QRectF& b)
{
    if (a.isNull())
        return b;
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

void expectRectNear(const QRectF& got, const QRectF& want, double tolerance)
{
    EXPECT_NEAR(got.left(), want.left(), tolerance);
    EXPECT_NEAR(got.right(), want.right(), tolerance);
    EXPECT_NEAR(got.top(), want.top(), tolerance);
    EXPECT_NEAR(got.bottom(), want.bottom(), tolerance);
}

} // namespace

// The bounds run from node to node across the repeats and from the highest
// to the lowest point of their pieces (beyond the nodes where a piece bulges).
TEST(PathBounds, RepeatsSpanTheirEndNodesAndTheExtremesOfTheirPieces)
{
    const vCurve box = vCurve::createRect(QRectF(0, 0, 10, 4));
    box->updateCurve();
    struct Shape
    {
        vCurve curve;
        int count;
        double sx, sy;
    };
    struct Case
    {
        const char* name;
        QVector<Shape> shapes;
        int separate; // output curves made by the separate layout before the joined one
    };
    const Case cases[] = {
        {"one shape", {{bezierCurve(Wave), 3, 1.0, 1.0}}, 0},
        {"two pairs, scaled",
         {{bezierCurve(Wave), 2, 1.5, 0.5}, {bezierCurve(TwoPieces), 3, 1.0, 2.0}, {bezierCurve(ThreePieces), 1, 1, 1}},
         0},
        // The separate repeats of the closed shape come first; the joined
        // repeats are gathered behind the first of them, and the piece that
        // links the two belongs to neither.
        {"behind a closed shape",
         {{box, 2, 1.0, 1.0}, {bezierCurve(Wave), 2, 1.0, 1.0}, {bezierCurve(TwoPieces), 1, 1, 1}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vPath path;
        for (const Shape& shape : c.shapes)
            path.appendComponent(shape.curve, shape.count, shape.sx, shape.sy);
        path->rebuild();
        ASSERT_EQ(path.curves().size(), 1 + std::max(0, c.separate - 1));

        QRectF expected;
        const QVector<vNode>& joined = path.curves().first()->nodes();
        int at = 0;
        if (c.separate > 0) {
            // Each separate repeat whole; the first one opens the gathered curve.
            const int perSeparate = path.curves().last()->nodes().size();
            for (int i = 1; i < path.curves().size(); ++i) {
                const QVector<vNode>& nodes = path.curves()[i]->nodes();
                expected = unite(expected, sampledExtent(nodes, 0, nodes.size() - 1));
            }
            expected = unite(expected, sampledExtent(joined, 0, perSeparate - 1));
            at = perSeparate;
        }
        // Each joined repeat: across from its first to its last node, down
        // over its pieces.
        // The joined pairs: (0, 0) for a single shape, else the consecutive
        // pairs after the separate one.
        QVector<QPair<int, int>> pairs;
        if (c.shapes.size() == 1)
            pairs.append({0, 0});
        for (int i = c.separate > 0 ? 1 : 0; i + 1 < c.shapes.size(); ++i)
            pairs.append({i, i + 1});
        for (const auto& pair : pairs) {
            const Shape& a = c.shapes[pair.first];
            const int perRepeat = vBlend(a.curve, c.shapes[pair.second].curve).nodesA().size();
            for (int k = 0; k < a.count; ++k, at += perRepeat) {
                const QRectF pieces = sampledExtent(joined, at, at + perRepeat - 1);
                const QPointF from = joined[at].position, to = joined[at + perRepeat - 1].position;
                expected = unite(expected, QRectF(QPointF(std::min(from.x(), to.x()), pieces.top()),
                                                  QPointF(std::max(from.x(), to.x()), pieces.bottom())));
            }
        }
        ASSERT_EQ(at, joined.size()) << "every gathered node belongs to a repeat";
        expectRectNear(path->boundingRect(), expected, 1e-6);
    }

    // The one-shape case against the shape itself: three copies of the wave
    // side by side, as high as its Bezier piece reaches.
    double low = 0.0, high = 0.0;
    for (int j = 0; j <= 20000; ++j) {
        const double y = bezierAt(Wave, j / 20000.0).y();
        low = std::min(low, y);
        high = std::max(high, y);
    }
    vPath one(bezierCurve(Wave), 3);
    one->rebuild();
    expectRectNear(one->boundingRect(), QRectF(QPointF(0, low), QPointF(120, high)), 1e-6);
    EXPECT_GT(high, 3.0) << "the piece bulges well past its end nodes";

    // An edit after a rebuild shows in the next rebuild's bounds.
    one.components().first()->setScale(0.5, 2.0);
    ASSERT_TRUE(one->checkChanges_s());
    one->update_s();
    expectRectNear(one->boundingRect(), QRectF(QPointF(0, 2 * low), QPointF(60, 2 * high)), 1e-6);
}

// A pair whose repeats would need more nodes than one curve can hold is
// left out instead of taking all memory.
TEST(PathFaults, APairTooLargeForOneCurveIsLeftOut)
{
    QVector<QPointF> points{{0, 0}};
    for (int i = 0; i < 600; ++i) {
        const double x = 3.0 * i;
        points << QPointF(x + 1, 2) << QPointF(x + 2, -2) << QPointF(x + 3, 0);
    }
    const vCurve many = bezierCurve(points);
    ASSERT_EQ(vBlend(many, many).nodesA().size(), 1801);
    vPath path;
    path.appendComponent(many, PathRecData::MaxCount, 1, 1);
    path->rebuild();
    EXPECT_TRUE(path.curves().isEmpty());
    EXPECT_TRUE(path->boundingRect().isNull());
    EXPECT_EQ(path.periods(), PathRecData::MaxCount);

    // A smaller count of the same shape is laid out in full.
    path.components().first()->setCount(3);
    path->update_s();
    ASSERT_EQ(path.curves().size(), 1);
    EXPECT_EQ(path.curves().first()->nodes().size(), 3 * 1801);
    // Three copies of 1,800 units side by side, within the control points' band.
    const QRectF bounds = path->boundingRect();
    EXPECT_NEAR(bounds.left(), 0.0, 1e-9);
    EXPECT_NEAR(bounds.right(), 3 * 1800.0, 1e-6);
    EXPECT_GT(bounds.top(), -2.0);
    EXPECT_LT(bounds.bottom(), 2.0);
    EXPECT_GT(bounds.height(), 1.0);
}

TEST(PathHit, APointOnAnOutputCurveHitsThatCurve)
{
    vPath path(bezierCurve(Wave), 3);
    path->rebuild();
    path.setPhase(0.25); // offset 10
    const vCurve out = path.curves().first();
    // On the second repeat at t = 0.7, as drawn: shifted by the offset.
    const QPointF on = bezierAt(Wave, 0.7) + QPointF(40, 0) + QPointF(10, 0);
    ObjectInfo info;
    info.distance = 0.5;
    ASSERT_TRUE(path->getHitObject(on, info));
    EXPECT_EQ(info.object.data(), out.data());
    EXPECT_LT(info.distance, 1e-3);
    EXPECT_LT(path->distance(on, 0.5), 1e-3);

    // Inside the bounds but 3 units off the curve, and far outside.
    for (const QPointF& off : {on + QPointF(0, 3), QPointF(500, 500)}) {
        ObjectInfo miss;
        miss.distance = 0.5;
        EXPECT_FALSE(path->getHitObject(off, miss));
        EXPECT_TRUE(miss.object.isNull());
        EXPECT_GE(path->distance(off, 0.5), 0.5);
    }
}

namespace {

// An offscreen context with a framebuffer; paints as the canvas does, a
// QPainter on the framebuffer whose transform maps units to pixels.
class GlSurface
{
public:
    bool make(int w, int h)
    {
        width = w;
        height = h;
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        f = context.versionFunctions<QOpenGLFunctions_2_1>();
        if (!f || !f->initializeOpenGLFunctions())
            return false;
        fbo.reset(new QOpenGLFramebufferObject(QSize(w, h)));
        return fbo->isValid();
    }

    QImage paint(const TGraphicsBase& object, const QTransform& transform)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, width, height);
        f->glClearColor(1, 1, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        {
            QOpenGLPaintDevice device(width, height);
            QPainter painter(&device);
            painter.setTransform(transform);
            PaintParams params;
            params.context = &context;
            params.painter = &painter;
            object->paintGl(&params);
        }
        f->glFinish();
        fbo->release();
        return fbo->toImage();
    }

    int width = 0;
    int height = 0;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_1* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

// Runs of dark pixels down one column: their centres in rows.
QVector<double> inkRuns(const QImage& image, int x)
{
    QVector<double> runs;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool ink = y < image.height() && qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            runs.append(0.5 * (start + y - 1));
            start = -1;
        }
    }
    return runs;
}

// Straight corners: a period of 40 units that rises steeply to (10, 20)
// and falls slowly back, so a shift shows as a moved peak.
double sawAt(double x)
{
    const double u = std::fmod(std::fmod(x, 40.0) + 40.0, 40.0);
    return u <= 10.0 ? 2.0 * u : 20.0 - (u - 10.0) * 20.0 / 30.0;
}

} // namespace

TEST(PathDrawing, PhaseSlidesThePatternAndWrapsItInsideTheBand)
{
    GlSurface gl;
    const double scale = 4.0;
    const double margin = 10.0;
    ASSERT_TRUE(gl.make(int((80 + 2 * margin) * scale), int((20 + 2 * margin) * scale)));
    const vCurve saw(QVector<QPointF>{{0, 0}, {10, 20}, {40, 0}}, false);
    vPath path(saw, 2);
    path->rebuild();
    ASSERT_EQ(path->boundingRect(), QRectF(0, 0, 80, 20));
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(margin, margin);
    auto column = [&](double x) { return int(std::lround((x + margin) * scale)); };
    auto unitsOfRow = [&](double row) { return (row + 0.5) / scale - margin; };

    for (double phase : {0.0, 0.5}) {
        path.setPhase(phase);
        EXPECT_DOUBLE_EQ(path->offset().x(), 40.0 * phase);
        const QImage image = gl.paint(path, transform);
        const double shift = 40.0 * phase;
        // Inside the band every column shows the saw once, moved by the shift.
        for (double x : {3.0, 7.0, 15.0, 25.0, 45.0, 52.0, 66.0, 77.0}) {
            const QVector<double> runs = inkRuns(image, column(x));
            ASSERT_EQ(runs.size(), 1) << "phase " << phase << " at x " << x;
            EXPECT_NEAR(unitsOfRow(runs[0]), sawAt(x - shift), 0.9) << "phase " << phase << " at x " << x;
        }
        // Nothing leaves the band: what passed the right edge is at the left.
        for (double x : {-6.0, -2.0, 82.0, 86.0, 89.0})
            EXPECT_TRUE(inkRuns(image, column(x)).isEmpty()) << "phase " << phase << " at x " << x;
    }

    // With no context the path draws nothing and does not fail.
    QImage none(10, 10, QImage::Format_ARGB32);
    QPainter painter(&none);
    PaintParams params;
    params.painter = &painter;
    path->paintGl(&params);
}
