#include "CurveOpsTestSupport.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <functional>

#include <QTransform>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace curvetest;

namespace {

const double Pi = 3.14159265358979323846;

bool insideRect(const QPointF& p, const QRectF& r, double tol)
{
    return p.x() >= r.left() - tol && p.x() <= r.right() + tol && p.y() >= r.top() - tol
           && p.y() <= r.bottom() + tol;
}

} // namespace

// ---------------------------------------------------------------------------
// Align, rotate, resize, transform, dispersion

struct AlignCase
{
    unsigned int flags;
    double dx; // expected offset, from the bounds (10,20)-(30,60) into (0,0,100,200)
    double dy;
};

TEST(CurveTransforms, AlignMovesBoundsByFlags)
{
    // Bounds (10, 20) .. (30, 60) of a polyline; target rectangle (0, 0, 100, 200).
    const AlignCase cases[] = {
        {0x1 | 0x20, 0 - 10, 0 - 20},
        {0x2 | 0x40, 100 - 30, 200 - 60},
        {0x4 | 0x80, 50 - 20, 100 - 40},
        {0x0, 0, 0},
        {0x1 | 0x2 | 0x4, -10, 0}, // the first horizontal flag wins
        {0x40 | 0x80, 0, 140},
    };
    for (const AlignCase& c : cases) {
        vCurve curve = polyline({{10, 20}, {30, 40}, {20, 60}});
        curve->setChangeState(5);
        curve.align(QRectF(0, 0, 100, 200), c.flags);
        EXPECT_EQ(curve->changeState(), 2) << c.flags;
        EXPECT_EQ(curve->nodes().at(0).position, QPointF(10 + c.dx, 20 + c.dy)) << c.flags;
        EXPECT_EQ(curve->nodes().at(2).position, QPointF(20 + c.dx, 60 + c.dy)) << c.flags;
    }
}

TEST(CurveTransforms, RotateMatchesClosedForm)
{
    vCurve quarter = polyline({{1, 0}, {2, 0}});
    quarter->rotate(QPointF(0, 0), Pi / 2);
    EXPECT_NEAR(quarter->nodes().at(0).position.x(), 0.0, 1e-15);
    EXPECT_NEAR(quarter->nodes().at(0).position.y(), 1.0, 1e-15);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-50, 50);
    for (int trial = 0; trial < 20; ++trial) {
        const QPointF c(u(rng), u(rng));
        const double a = u(rng) / 10;
        QVector<vNode> nodes;
        for (int k = 0; k < 6; ++k)
            nodes.append(vNode(QPointF(u(rng), u(rng)), k % 3 == 0 ? 1 : 4));
        vCurve curve(nodes, false);
        curve->rotate(c, a);
        for (int k = 0; k < nodes.size(); ++k) {
            // Rotation keeps the distance to the centre and turns the bearing by a.
            const QPointF before = nodes.at(k).position - c;
            const QPointF after = curve->nodes().at(k).position - c;
            EXPECT_NEAR(std::hypot(after.x(), after.y()), std::hypot(before.x(), before.y()), 1e-9);
            double turn = std::atan2(after.y(), after.x()) - std::atan2(before.y(), before.x()) - a;
            turn = std::remainder(turn, 2 * Pi);
            EXPECT_NEAR(turn, 0.0, 1e-9);
            EXPECT_EQ(curve->nodes().at(k).state, nodes.at(k).state);
        }
    }
}

TEST(CurveTransforms, ResizeMapsBoundsOntoRectangle)
{
    vCurve curve = polyline({{0, 0}, {10, 5}, {4, 20}});
    curve->resize(QRectF(100, 200, 50, 40));
    curve->updateCurve();
    const QRectF b = curve->boundingRect();
    EXPECT_NEAR(b.left(), 100, 1e-9);
    EXPECT_NEAR(b.top(), 200, 1e-9);
    EXPECT_NEAR(b.width(), 50, 1e-9);
    EXPECT_NEAR(b.height(), 40, 1e-9);
    // An affine map of the bounds: node (10, 5) goes to (100 + 50, 200 + 40 * 5 / 20).
    EXPECT_NEAR(curve->nodes().at(1).position.x(), 150, 1e-9);
    EXPECT_NEAR(curve->nodes().at(1).position.y(), 210, 1e-9);

    const QVector<vNode> before = curve->nodes();
    curve->resize(QRectF(0, 0, 0, 10));
    curve->resize(QRectF(0, 0, 10, -1));
    EXPECT_EQ(curve->nodes(), before);
}

TEST(CurveTransforms, ApplyTransformMapsNodesAndClearsOwnTransform)
{
    vCurve curve = polyline({{1, 2}, {3, 4}});
    curve->setTransform(QTransform::fromTranslate(5, 5));
    curve->setChangeState(5);
    curve->applyTransform(QTransform());
    EXPECT_EQ(curve->changeState(), 5);
    EXPECT_EQ(curve->transform(), QTransform::fromTranslate(5, 5));

    const QTransform t = QTransform().rotate(30).scale(2, 3).translate(1, -1);
    curve->applyTransform(t);
    EXPECT_TRUE(curve->transform().isIdentity());
    EXPECT_EQ(curve->changeState(), 2);
    EXPECT_EQ(curve->nodes().at(0).position, t.map(QPointF(1, 2)));
    EXPECT_EQ(curve->nodes().at(1).position, t.map(QPointF(3, 4)));
    EXPECT_EQ(curve->segmentsCount(), 1);
}

TEST(CurveTransforms, DispersionReplaysTheGenerator)
{
    const QVector<vNode> nodes = cornerNodes({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    vCurve curve(nodes, false);
    curve->setChangeState(5);
    curve->addDispersion(0.0);
    EXPECT_EQ(curve->nodes(), nodes);
    EXPECT_EQ(curve->changeState(), 5);

    const double k = 2.5;
    std::srand(1234);
    QVector<QPointF> expected;
    for (const vNode& n : nodes) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        expected.append(n.position + QPointF((1000 - r1 % 2000) * k / 1000, (1000 - r2 % 2000) * k / 1000));
    }
    std::srand(1234);
    curve->addDispersion(k);
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(curve->nodes().at(i).position, expected.at(i));
        const QPointF moved = curve->nodes().at(i).position - nodes.at(i).position;
        EXPECT_LE(std::abs(moved.x()), k);
        EXPECT_LE(std::abs(moved.y()), k);
    }
}

// ---------------------------------------------------------------------------
// Building from pieces, opening

TEST(CurveTransforms, AddSegWritesPiecesAsNodes)
{
    vCurve line(0);
    line->addSeg(vSegment::line(QPointF(0, 0), QPointF(3, 0)));
    ASSERT_EQ(line->nodesCount(), 2);
    EXPECT_EQ(line->nodes().at(0), vNode(0, 0, 1));
    EXPECT_EQ(line->nodes().at(1), vNode(3, 0, 1));

    // A spline piece is stored as its Bezier form: states 3, 4, 4, 1, same shape.
    vSegment spline(QPointF(1, -2), QPointF(-3, 4), QPointF(5, 1), QPointF(2, 2), -1, vSegment::Spline);
    vCurve s(0);
    s->addSeg(spline);
    ASSERT_EQ(s->nodesCount(), 4);
    const int states[] = {3, 4, 4, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->nodes().at(i).state, states[i]);
    for (int j = 0; j <= 50; ++j) {
        const double t = j / 50.0;
        const QPointF ref = deCasteljau(s->nodes().at(0).position, s->nodes().at(1).position,
                                        s->nodes().at(2).position, s->nodes().at(3).position, t);
        EXPECT_LT(dist(ref, spline.point(t)), 1e-12);
    }

    // A second piece continues from the end without repeating it; unknown kinds add nothing.
    s->addSeg(vSegment::line(QPointF(9, 9), QPointF(7, 7)));
    EXPECT_EQ(s->nodesCount(), 5);
    vSegment odd = vSegment::line(QPointF(0, 0), QPointF(1, 1));
    odd.type = 7;
    s->addSeg(odd);
    EXPECT_EQ(s->nodesCount(), 5);
}

TEST(CurveTransforms, AddSegFromCopiesSourceNodesWithWrap)
{
    const QVector<vNode> src = {vNode(0, 0, 9), vNode(1, 1, 4), vNode(2, 1, 4), vNode(3, 0, 1)};
    vCurve closed(src, true);
    const QVector<vSegment> pieces = closed.getSegments();
    ASSERT_EQ(pieces.size(), 2); // the cubic and the closing line from node 3 to node 0
    vCurve out(0);
    out->addSegFrom(pieces.at(1), src);
    ASSERT_EQ(out->nodesCount(), 2);
    EXPECT_EQ(out->nodes().at(0), src.at(3));
    EXPECT_EQ(out->nodes().at(1), src.at(0)); // states kept, index wrapped
    out->addSegFrom(pieces.at(0), src);
    EXPECT_EQ(out->nodesCount(), 5);
    EXPECT_EQ(out->nodes().at(4), src.at(3));
}

TEST(CurveTransforms, BreakNodeOpensClosedCurves)
{
    // Closed polyline opened at node 0: only the closing piece goes.
    vCurve square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    square->breakNode(0);
    EXPECT_FALSE(square->isClosed());
    EXPECT_EQ(square.getSegments().size(), 3);
    EXPECT_EQ(square->nodes().first().position, QPointF(0, 0));

    // At node 2 the list is rotated; the piece from node 1 to node 2 is lost.
    vCurve sq2 = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    sq2->breakNode(2);
    const QVector<QPointF> expected = {{10, 10}, {0, 10}, {0, 0}, {10, 0}};
    ASSERT_EQ(sq2->nodesCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sq2->nodes().at(i).position, expected.at(i));

    // A closed curve ending in a cubic keeps every piece and starts and ends at node k.
    vCurve circle = vCurve::createCircle(QRectF(0, 0, 100, 100));
    const QVector<RefPiece> before = refPieces(circle->nodes(), true);
    circle->breakNode(3);
    EXPECT_FALSE(circle->isClosed());
    const QVector<RefPiece> after = refPieces(circle->nodes(), false);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(circle->nodes().first().position, circle->nodes().last().position);
    EXPECT_EQ(circle->nodes().first().state & vNode::Smooth, 0);
    EXPECT_EQ(circle->nodes().last().state & vNode::Smooth, 0);
    for (int k = 0; k < 4; ++k) {
        const RefPiece& b = before.at((k + 1) % 4);
        for (int j = 0; j <= 20; ++j)
            EXPECT_LT(dist(after.at(k).at(j / 20.0), b.at(j / 20.0)), 1e-12);
    }

    // An index off the list changes nothing.
    vCurve tri = polyline({{0, 0}, {1, 0}, {0, 1}}, true);
    tri->breakNode(3);
    tri->breakNode(-1);
    EXPECT_TRUE(tri->isClosed());
}

// ---------------------------------------------------------------------------
// Crossings and cloning by piece parameters

TEST(CurveTransforms, RectIntersectionsOfAStraightCurve)
{
    vCurve line = polyline({{0, 5}, {10, 5}, {20, 5}});
    QList<double> params;
    bool inside = true;
    EXPECT_TRUE(line->getRectIntersections(QRectF(2.5, 0, 10, 10), params, inside));
    EXPECT_FALSE(inside);
    ASSERT_EQ(params.size(), 2);
    EXPECT_NEAR(params.at(0), 0.25, 1e-9);
    EXPECT_NEAR(params.at(1), 1.25, 1e-9);

    QList<double> none{42.0};
    bool flag = true;
    EXPECT_FALSE(line->getRectIntersections(QRectF(0, 100, 5, 5), none, flag));
    EXPECT_EQ(none, QList<double>{42.0});
    EXPECT_TRUE(flag);
}

TEST(CurveTransforms, CloneAtBetweenPieceParameters)
{
    vCurve corner = polyline({{0, 0}, {10, 0}, {10, 10}});
    vCurve part = corner->cloneAt(0.5, 2.0);
    const QVector<vSegment> pieces = part.getSegments();
    ASSERT_EQ(pieces.size(), 2);
    for (const vSegment& s : pieces)
        EXPECT_EQ(s.type, vSegment::Cubic);
    EXPECT_EQ(pieces.at(0).startPoint(), QPointF(5, 0));
    EXPECT_EQ(pieces.at(0).endPoint(), QPointF(10, 0));
    EXPECT_EQ(pieces.at(1).endPoint(), QPointF(10, 10));

    // Slivers of under a hundredth at either end are left out.
    EXPECT_EQ(corner->cloneAt(0.995, 2.0).getSegments().size(), 1);
    EXPECT_EQ(corner->cloneAt(0.0, 1.005).getSegments().size(), 1);
    // Within one piece the exact sub-piece.
    vCurve inner = corner->cloneAt(1.25, 1.75);
    ASSERT_EQ(inner.getSegments().size(), 1);
    EXPECT_NEAR(inner.getSegments().at(0).startPoint().y(), 2.5, 1e-12);
    EXPECT_NEAR(inner.getSegments().at(0).endPoint().y(), 7.5, 1e-12);
    // No piece starts at that node: empty.
    EXPECT_EQ(corner->cloneAt(5.0, 6.0)->nodesCount(), 0);
}

TEST(CurveTransforms, CloneAtOnCubicCurvesFollowsStartIndices)
{
    // Three cubic pieces start at nodes 0, 3 and 6; 0 .. 4 is the first two whole.
    QVector<vNode> nodes;
    for (int k = 0; k < 10; ++k)
        nodes.append(vNode(QPointF(k * 3.0, (k % 3) * 2.0), k % 3 == 0 ? 1 : 4));
    vCurve curve(nodes, false);
    const QVector<RefPiece> ref = refPieces(nodes, false);
    vCurve two = curve->cloneAt(0.0, 4.0);
    EXPECT_EQ(two.getSegments().size(), 2);
    vCurve upToNextStart = curve->cloneAt(0.0, 6.0);
    EXPECT_EQ(upToNextStart.getSegments().size(), 2);
    vCurve tail = curve->cloneAt(3.5, 6.25);
    const QVector<vSegment> tp = tail.getSegments();
    ASSERT_EQ(tp.size(), 2);
    for (int j = 0; j <= 20; ++j) {
        const double t = j / 20.0;
        EXPECT_LT(dist(tp.at(0).point(t), ref.at(1).at(0.5 + 0.5 * t)), 1e-9);
        EXPECT_LT(dist(tp.at(1).point(t), ref.at(2).at(0.25 * t)), 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Cutting by rectangles

TEST(CurveTransforms, CutByRectEdgeCases)
{
    vCurve line = polyline({{0, 5}, {10, 5}});
    const QRectF r(2.5, 0, 4, 10);
    vIntervals iv;
    EXPECT_EQ(line->cutByRect(r, iv), 2);
    ASSERT_EQ(iv.size(), 2);
    EXPECT_NEAR(iv.at(0), 0.25, 1e-12);
    EXPECT_NEAR(iv.at(1), 0.65, 1e-12);

    QList<TGraphicsBase> parts;
    EXPECT_EQ(line->cutByRect(r, parts), 2);
    ASSERT_EQ(parts.size(), 1);
    const vCurve part(parts.first());
    ASSERT_EQ(part->nodesCount(), 2);
    EXPECT_NEAR(part->nodes().at(0).position.x(), 2.5, 1e-12);
    EXPECT_NEAR(part->nodes().at(1).position.x(), 6.5, 1e-12);
    EXPECT_EQ(part->nodes().at(1).position.y(), 5.0);

    // Wholly inside: the whole parameter range, or the curve itself.
    vCurve zig = polyline({{1, 1}, {2, 3}, {3, 1}});
    vIntervals all;
    EXPECT_EQ(zig->cutByRect(QRectF(0, 0, 10, 10), all), 1);
    EXPECT_EQ(all, vIntervals({0.0, 2.0}));
    QList<TGraphicsBase> same;
    EXPECT_EQ(zig->cutByRect(QRectF(0, 0, 10, 10), same), 1);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same.first().data(), zig.data());

    // Missing: nothing touched.
    vIntervals kept{7.0, 8.0};
    EXPECT_EQ(zig->cutByRect(QRectF(50, 50, 1, 1), kept), 0);
    EXPECT_EQ(kept, vIntervals({7.0, 8.0}));
    QList<TGraphicsBase> empty;
    EXPECT_EQ(zig->cutByRect(QRectF(50, 50, 1, 1), empty), 0);
    EXPECT_TRUE(empty.isEmpty());
}

// Random polylines against a brute-force split of dense samples: the
// intervals hold exactly the inside samples, the inside and outside lengths
// add up to the whole, and the cut curves lie inside.
TEST(CurveTransforms, CutByRectMatchesBruteForceOnRandomPolylines)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0, 100);
    const QRectF r(25, 30, 45, 40);
    for (int trial = 0; trial < 60; ++trial) {
        QVector<vNode> nodes;
        const int count = 3 + trial % 8;
        for (int k = 0; k < count; ++k)
            nodes.append(vNode(QPointF(u(rng), u(rng)), vNode::Corner));
        vCurve curve(nodes, false);
        vIntervals iv;
        const int res = curve->cutByRect(r, iv);
        const int m = count - 1;
        vCurveCalculator calc(curve);

        double insideLen = 0.0, wholeLen = 0.0, bruteInside = 0.0;
        const int perPiece = 2000;
        for (int i = 0; i < m * perPiece; ++i) {
            const double x0 = double(i) / perPiece, x1 = double(i + 1) / perPiece;
            const QPointF a = calc.getFuncXY(x0), b = calc.getFuncXY(x1);
            const double len = dist(a, b);
            wholeLen += len;
            const double mid = 0.5 * (x0 + x1);
            const QPointF pm = calc.getFuncXY(mid);
            const bool in = r.contains(pm);
            if (in)
                bruteInside += len;
            // Away from the border, membership of the intervals is membership of the rectangle.
            const double margin = std::min({pm.x() - r.left(), r.right() - pm.x(), pm.y() - r.top(),
                                            r.bottom() - pm.y()});
            if (std::abs(margin) > 1e-3) {
                EXPECT_EQ(iv.contains(mid), in) << trial << " at " << mid;
            }
        }
        for (int k = 0; k + 1 < iv.size(); k += 2) {
            const QPointF a = calc.getFuncXY(iv.at(k));
            double len = 0.0;
            QPointF prev = a;
            // Exact length of a polyline part: walk the nodes it spans.
            for (int node = int(std::floor(iv.at(k))) + 1; node < iv.at(k + 1); ++node) {
                len += dist(prev, nodes.at(node).position);
                prev = nodes.at(node).position;
            }
            len += dist(prev, calc.getFuncXY(iv.at(k + 1)));
            insideLen += len;
        }
        EXPECT_NEAR(insideLen, bruteInside, 0.2) << trial;
        if (res == 0) {
            EXPECT_NEAR(bruteInside, 0.0, 0.2);
        }

        QList<TGraphicsBase> parts;
        curve->cutByRect(r, parts);
        for (const TGraphicsBase& item : parts) {
            for (const QPointF& p : samples(vCurve(item), 50)) {
                EXPECT_TRUE(insideRect(p, r, 1e-6)) << trial << " " << p.x() << "," << p.y();
            }
        }
    }
}

TEST(CurveTransforms, CutByRectOfCurvedPiecesStaysInside)
{
    // A circle of Bezier pieces, and spline curves whose pieces inside the
    // rectangle lose the neighbours they were drawn with.
    const auto circle = [] { return vCurve::createCircle(QRectF(0, 0, 100, 100)); };
    const auto spline = [] {
        return vCurve::splineAt({{0, 50}, {30, 95}, {57, 22}, {35, 45}, {70, 80}, {90, 15}, {105, 60}});
    };
    const auto closedSpline = [] {
        vCurve c = vCurve::splineAt({{5, 50}, {40, 95}, {60, 30}, {95, 60}, {70, 5}, {30, 15}});
        c->setClosed(true);
        return c;
    };
    const std::function<vCurve()> makers[] = {circle, spline, closedSpline};
    const QRectF rects[] = {QRectF(10, 10, 60, 60), QRectF(-10, 40, 50, 30), QRectF(45, -5, 10, 110)};
    for (int m = 0; m < 3; ++m) {
        for (const QRectF& r : rects) {
            vCurve curve = makers[m]();
            QList<TGraphicsBase> parts;
            ASSERT_EQ(curve->cutByRect(r, parts), 2) << m;
            ASSERT_FALSE(parts.isEmpty());
            double insideLen = 0.0;
            for (const TGraphicsBase& item : parts) {
                const QVector<QPointF> pts = samples(vCurve(item), 400);
                for (const QPointF& p : pts) {
                    EXPECT_TRUE(insideRect(p, r, 1e-6)) << m << " " << p.x() << "," << p.y();
                }
                insideLen += polylineLength(pts);
            }
            // Dense samples of the whole curve, measured where they lie inside.
            const QVector<QPointF> all = samples(makers[m](), 4000);
            double brute = 0.0;
            for (int k = 1; k < all.size(); ++k) {
                if (r.contains((all.at(k - 1) + all.at(k)) / 2.0))
                    brute += dist(all.at(k - 1), all.at(k));
            }
            EXPECT_NEAR(insideLen, brute, 0.05) << m;
        }
    }
}

// Curves whose nodes or piece joints lie exactly on the rectangle's border:
// at a corner, on a side, touching it without crossing, running along it, and
// leaving from it. The cut keeps exactly the inside: every output sample lies
// inside, and the kept length equals the inside length of a dense sampling of
// the whole curve (so inside and outside add up to the whole).
struct BorderCutCase
{
    const char* name;
    QVector<vNode> nodes;
    bool closed;
};

namespace {

vNode corner(double x, double y)
{
    return vNode(QPointF(x, y), vNode::Corner);
}

vNode control(double x, double y)
{
    return vNode(QPointF(x, y), vNode::Control);
}

bool insideWithin(const QPointF& p, const QRectF& r, double tol)
{
    return p.x() >= r.left() - tol && p.x() <= r.right() + tol && p.y() >= r.top() - tol
           && p.y() <= r.bottom() + tol;
}

// Length of the drawn curve whose dense-sample midpoints lie outside (the
// border counts as inside), and the whole length.
void denseSplit(const vCurve& curve, const QRectF& r, double& outside, double& whole)
{
    const QVector<QPointF> all = samples(curve, 20000);
    outside = whole = 0.0;
    for (int k = 1; k < all.size(); ++k) {
        const double len = dist(all.at(k - 1), all.at(k));
        whole += len;
        if (!insideWithin((all.at(k - 1) + all.at(k)) / 2.0, r, 1e-9))
            outside += len;
    }
}

bool isPolyline(const QVector<vNode>& nodes)
{
    for (const vNode& n : nodes) {
        if (n.kind() != vNode::Corner)
            return false;
    }
    return true;
}

// A point of a polyline at a piece parameter, from its nodes alone.
QPointF polylineAt(const QVector<vNode>& nodes, bool closed, double x)
{
    const int n = nodes.size();
    const int pieces = closed ? n : n - 1;
    int k = std::min(int(std::floor(x)), pieces - 1);
    k = std::max(k, 0);
    return lerp(nodes.at(k).position, nodes.at((k + 1) % n).position, x - k);
}

// Cuts the curve both ways and checks that exactly the inside is kept: no
// output sample lies outside, and the kept length plus the outside length of
// a dense sampling of the whole curve is the whole length.
void expectCutKeepsTheInside(const QVector<vNode>& nodes, bool closed, const QRectF& r)
{
    vCurve curve(nodes, closed);
    double outsideRef = 0.0, whole = 0.0;
    denseSplit(vCurve(nodes, closed), r, outsideRef, whole);

    QList<TGraphicsBase> parts;
    curve->cutByRect(r, parts);
    double kept = 0.0;
    int outside = 0;
    for (const TGraphicsBase& item : parts) {
        const QVector<QPointF> pts = samples(vCurve(item), 2000);
        for (const QPointF& p : pts)
            outside += insideWithin(p, r, 1e-6) ? 0 : 1;
        kept += polylineLength(pts);
    }
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(kept + outsideRef, whole, 5e-3);

    if (!isPolyline(nodes))
        return;
    vIntervals iv;
    vCurve(nodes, closed)->cutByRect(r, iv);
    double keptIv = 0.0;
    int outsideIv = 0;
    for (int k = 0; k + 1 < iv.size(); k += 2) {
        const int steps = 20000;
        QPointF prev = polylineAt(nodes, closed, iv.at(k));
        for (int j = 1; j <= steps; ++j) {
            const QPointF p = polylineAt(nodes, closed, iv.at(k) + (iv.at(k + 1) - iv.at(k)) * j / steps);
            outsideIv += insideWithin(p, r, 1e-6) ? 0 : 1;
            keptIv += dist(prev, p);
            prev = p;
        }
    }
    EXPECT_EQ(outsideIv, 0);
    EXPECT_NEAR(keptIv + outsideRef, whole, 5e-3);
}

} // namespace

TEST(CurveTransforms, CutByRectWithNodesOnTheBorder)
{
    const QRectF r(0, 0, 10, 10);
    const BorderCutCase cases[] = {
        {"through a corner", {corner(-5, -5), corner(0, 0), corner(5, 5), corner(15, 5)}, false},
        {"enters at a side joint", {corner(-5, 2), corner(0, 5), corner(5, 8), corner(15, 8)}, false},
        {"touches a side from outside", {corner(-5, -5), corner(5, 0), corner(15, -5)}, false},
        {"touches a side from inside", {corner(2, 2), corner(5, 10), corner(8, 2), corner(12, 5)}, false},
        {"runs along a side", {corner(-5, 0), corner(3, 0), corner(7, 0), corner(7, 5), corner(15, 5)}, false},
        {"leaves from a side and comes back",
         {corner(5, 5), corner(10, 5), corner(15, 5), corner(15, 8), corner(10, 8), corner(5, 8)},
         false},
        {"out at one corner, back at another",
         {corner(2, 2), corner(10, 10), corner(15, 5), corner(10, 0), corner(4, 6)},
         false},
        {"leaves along a side", {corner(5, 5), corner(10, 5), corner(10, -3), corner(10, 4), corner(3, 4)}, false},
        {"closed square on the border",
         {corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10)},
         true},
        {"closed diamond through the sides",
         {corner(5, -5), corner(10, 5), corner(5, 15), corner(0, 5)},
         true},
        {"Bezier joints on the sides",
         {corner(-5, 2), control(-3, 2), control(-2, 5), corner(0, 5), control(2, 5), control(4, 14),
          corner(5, 12), control(6, 10), control(8, 5), corner(10, 5), control(12, 5), control(14, 8),
          corner(15, 8)},
         false},
        {"Bezier touching a side at a joint",
         {corner(2, 5), control(3, 3), control(4, 0), corner(5, 0), control(6, 0), control(7, 3),
          corner(8, 5), control(9, 7), control(11, 7), corner(14, 8)},
         false},
        {"Bezier leaving from a joint on a side",
         {corner(5, 5), control(7, 5), control(9, 5), corner(10, 5), control(13, 5), control(13, 9),
          corner(10, 9), control(8, 9), control(6, 9), corner(4, 8)},
         false},
    };
    for (const BorderCutCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectCutKeepsTheInside(c.nodes, c.closed, r);
    }
    // A circle's piece joints lie on the sides of these rectangles, where
    // the circle crosses one side and is tangent to the other.
    const vCurve circle = vCurve::createCircle(QRectF(0, 0, 10, 10));
    for (const QRectF& cut : {QRectF(5, 0, 10, 10), QRectF(-5, -5, 10, 10), QRectF(0, 5, 10, 10)}) {
        SCOPED_TRACE(cut.x() * 100 + cut.y());
        expectCutKeepsTheInside(circle->nodes(), circle->isClosed(), cut);
    }
}

// Polylines on a coarse grid whose lines include the rectangle's sides, so
// that many nodes fall exactly on the border, at corners, or run along sides.
TEST(CurveTransforms, CutByRectOfGridPolylinesKeepsTheInside)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> coord(-2, 7);
    const QRectF r(0, 0, 10, 10);
    for (int trial = 0; trial < 40; ++trial) {
        QVector<vNode> nodes;
        const int count = 3 + trial % 7;
        for (int k = 0; k < count; ++k) {
            QPointF p(5.0 * coord(rng) / 2.0, 5.0 * coord(rng) / 2.0);
            if (!nodes.isEmpty() && nodes.last().position == p)
                p += QPointF(2.5, 0);
            nodes.append(corner(p.x(), p.y()));
        }
        SCOPED_TRACE(trial);
        expectCutKeepsTheInside(nodes, trial % 5 == 4, r);
    }
}

TEST(CurveTransforms, MulRectScalesCorners)
{
    const QRectF r = mulRect(QRectF(1, 2, 3, 4), 2.5);
    EXPECT_EQ(r.topLeft(), QPointF(2.5, 5));
    EXPECT_EQ(r.bottomRight(), QPointF(10, 15));
}
