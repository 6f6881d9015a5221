/*
 * Checks how ClippHelper turns curves into scaled integer polygons, clips them and rebuilds curves
 * from the result. The low-level tests register pieces, cut their edges and look up which piece
 * and parameter range an edge stands for. The boolean tests load subjects with init, run an
 * operation and only then call generate_result, whose curves are measured against the input
 * outlines, areas and winding numbers. The expected values come from the geometry itself or from
 * densely sampled inputs, not from the clipper. Random cases use fixed seeds, so a failure can be
 * repeated.
 */
#include "geometry/ClippHelper.h"

#include "support/CurveOracles.h"
#include "geometry/vShape.h"

#include <gtest/gtest.h>

#include <QPen>

#include <cmath>
#include <functional>
#include <random>

using ClipperLib::IntPoint;
using namespace oracle;

namespace {

// pathAnd and pathAndOpened take a whole shape where add and sub take a curve, so the tests wrap
// their curves here.
vShape shapeOf(std::initializer_list<vCurve> curves)
{
    return vShape(handles(curves), QPen(), QBrush(), 1.0);
}

// Two equal circles of radius r whose centres lie d apart share two circular segments. d must lie
// between 0 and 2r, since beyond that acos gets an argument above 1 and returns NaN. With r = 50
// and d = 60 this is 5000 * acos(0.6) - 30 * 80, about 2236.5.
double lensArea(double r, double d)
{
    return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
}

// Area of the standard circle itself, by dense shoelace: the cubic circle
// is not exactly round, and the booleans are judged against their input.
double circleArea(double r)
{
    // The sign of the area depends on the direction the circle runs in, so only its size is kept.
    return std::fabs(signedArea(dense(circle(QPointF(), r), 2000)));
}

} // namespace

TEST(ClippHelper, CoordinatesAreScaledAndTruncatedTowardZero)
{
    const struct
    {
        double v;
        ClipperLib::cInt expected;
    } cases[] = {{1.23456789, 12345}, {-0.00009, 0}, {-1.23456789, -12345}, {2.0, 20000}, {0.99999, 9999}};
    for (const auto& c : cases) {
        // The negated value goes into Y, so each case tests both signs and both coordinates at
        // once.
        const IntPoint p = ClippHelper::toIntPoint(QPointF(c.v, -c.v));
        EXPECT_EQ(p.X, c.expected) << c.v;
        EXPECT_EQ(p.Y, -c.expected) << c.v;
        EXPECT_EQ(p.Z, 0);
    }
}

TEST(ClippHelper, FlatteningRegistersOneEntryPerEdge)
{
    // The expected number of edges is the length of a cubic held between 10 and 100: length 5 is
    // raised to 10, 50 stays 50 and 250 is lowered to 100. A straight piece needs a single edge
    // whatever its length.
    struct Case
    {
        const char* name;
        vSegment piece;
        int edges;
    };
    // Cubic pieces along a line, so that their length is known exactly.
    const Case cases[] = {
        {"straight", vSegment::line(QPointF(0, 0), QPointF(3, 4)), 1},
        {"cubic of length 5", vSegment::fromBezier(QPointF(0, 0), QPointF(1, 0), QPointF(4, 0), QPointF(5, 0)), 10},
        {"cubic of length 50", vSegment::fromBezier(QPointF(0, 0), QPointF(10, 0), QPointF(40, 0), QPointF(50, 0)), 50},
        {"cubic of length 250", vSegment::fromBezier(QPointF(0, 0), QPointF(50, 0), QPointF(200, 0), QPointF(250, 0)), 100},
    };
    for (const Case& c : cases) {
        // A fresh helper for each case makes the piece index 0 and lets the size of the edge map
        // be compared with this piece alone.
        ClippHelper helper;
        ClipperLib::Path path;
        ClippHelper::BezierCache cache;
        if (c.piece.type == vSegment::Straight)
            helper.add_line(c.piece, path);
        else
            helper.add_bezier(c.piece, path, cache);
        // The path also holds the starting point, hence one point more than there are edges.
        ASSERT_EQ(int(path.size()), c.edges + 1) << c.name;
        ASSERT_EQ(int(helper.edgeMap().size()), c.edges) << c.name;
        for (int i = 0; i < c.edges; ++i) {
            ClippHelper::EdgeInfo e;
            ASSERT_TRUE(helper.get_edge_info(path[size_t(i)], path[size_t(i + 1)], e)) << c.name;
            // Parameters are spread evenly over the edges, not by arc length. With 10 edges, edge
            // 2 runs from t = 0.2 to t = 0.3.
            EXPECT_NEAR(e.t_from, double(i) / c.edges, 1e-12) << c.name;
            EXPECT_NEAR(e.t_to, double(i + 1) / c.edges, 1e-12) << c.name;
            EXPECT_EQ(e.segment, 0);
            // Each edge end is the scaled point of the piece at its parameter.
            const IntPoint expected = ClippHelper::toIntPoint(c.piece.point(e.t_to));
            EXPECT_EQ(path[size_t(i + 1)], expected) << c.name;
        }
    }
}

// Both runs share one cache. Evaluating the reversed cubic afresh could differ in the last bits,
// and truncation can turn that into a whole unit, so neighbours along a common boundary would no
// longer have identical points.
TEST(ClippHelper, APieceRunBackwardsReusesTheSamePoints)
{
    const vSegment forward =
        vSegment::fromBezier(QPointF(0, 0), QPointF(10, 30), QPointF(40, -20), QPointF(50, 10));
    ClippHelper helper;
    ClippHelper::BezierCache cache;
    ClipperLib::Path a, b;
    helper.add_bezier(forward, a, cache);
    const size_t entries = helper.edgeMap().size();
    helper.add_bezier(forward.reversed(), b, cache);
    // No new entries: the edges of the reversed run are the ones already registered, so an edge is
    // known whichever way it is travelled.
    EXPECT_EQ(helper.edgeMap().size(), entries);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[b.size() - 1 - i]);
}

TEST(ClippHelper, CutsOfEdgesInterpolateTheirParameters)
{
    // The line scales to X = 10000 with Y from 10000 to 50000. The cut at Y = 20000 is a quarter
    // of the way, and a ratio taken from X would divide zero by zero.
    ClippHelper helper;
    ClipperLib::Path path;
    helper.add_line(vSegment::line(QPointF(1, 1), QPointF(1, 5)), path);
    const IntPoint a = path[0], b = path[1];
    // Equal X: the ratio comes from Y.
    const IntPoint pt(a.X, a.Y + (b.Y - a.Y) / 4);
    EXPECT_DOUBLE_EQ(ClippHelper::division_ratio(a, b, pt), 0.25);
    EXPECT_DOUBLE_EQ(ClippHelper::division_ratio(a, b, a), 0.0);
    EXPECT_DOUBLE_EQ(ClippHelper::division_ratio(a, b, b), 1.0);

    // The clipper may hand the edge over in either orientation.
    helper.division_label(b, a, pt);
    // The lookups compare the smaller and larger parameter because the direction in which a cut
    // edge is stored is left open. The line is split into 0 to 0.25 and 0.25 to 1.
    ClippHelper::EdgeInfo first, second;
    ASSERT_TRUE(helper.get_edge_info(a, pt, first));
    ASSERT_TRUE(helper.get_edge_info(pt, b, second));
    EXPECT_DOUBLE_EQ(std::min(first.t_from, first.t_to), 0.0);
    EXPECT_DOUBLE_EQ(std::max(first.t_from, first.t_to), 0.25);
    EXPECT_DOUBLE_EQ(std::min(second.t_from, second.t_to), 0.25);
    EXPECT_EQ(first.segment, 0);

    // An edge of no known piece becomes a straight piece of its own.
    const IntPoint c(0, 0), d(40000, 0), mid(10000, 0);
    // Nothing was registered between these points, so the piece list grows from one to two and the
    // new piece has index 1. The cut at 10000 of 40000 gives the parameter 0.25.
    helper.division_label(c, d, mid);
    ASSERT_EQ(helper.pieceList().size(), 2);
    ASSERT_TRUE(helper.get_edge_info(c, mid, first));
    EXPECT_EQ(first.segment, 1);
    EXPECT_DOUBLE_EQ(first.t_to, 0.25);

    // A second cut of that edge refers to the same piece, and the stretch
    // between the two cuts is known as well.
    const IntPoint late(30000, 0);
    // The edge is passed in reverse this time. The cut at 30000 must still come out as 0.75 of the
    // piece from c to d, not as 0.25 measured from d.
    helper.division_label(d, c, late);
    EXPECT_EQ(helper.pieceList().size(), 2);
    ASSERT_TRUE(helper.get_edge_info(mid, late, first));
    EXPECT_EQ(first.segment, 1);
    EXPECT_DOUBLE_EQ(std::min(first.t_from, first.t_to), 0.25);
    EXPECT_DOUBLE_EQ(std::max(first.t_from, first.t_to), 0.75);
}

// The clipper can cut the same edge twice and output only the middle stretch. That stretch must
// still point to the original cubic, or it would be rebuilt as a straight line.
TEST(ClippHelper, TwoCutsOfOneFlattenedEdgeKeepTheCurveBetweenThem)
{
    const vSegment piece = vSegment::fromBezier(QPointF(0, 0), QPointF(0, 30), QPointF(30, 60), QPointF(60, 60));
    ClippHelper helper;
    ClipperLib::Path path;
    ClippHelper::BezierCache cache;
    helper.add_bezier(piece, path, cache);
    ClippHelper::EdgeInfo edge;
    ASSERT_TRUE(helper.get_edge_info(path[3], path[4], edge));
    const IntPoint a = path[3], b = path[4];
    // Integer division may drop a remainder, so the points lie near one fifth and four fifths of
    // the edge, not exactly there. The expected parameters below therefore use the measured
    // division_ratio instead of 0.2 and 0.8.
    const IntPoint pt1(a.X + (b.X - a.X) / 5, a.Y + (b.Y - a.Y) / 5);
    const IntPoint pt2(a.X + (b.X - a.X) * 4 / 5, a.Y + (b.Y - a.Y) * 4 / 5);
    helper.division_label(a, b, pt1);
    helper.division_label(b, a, pt2);
    ClippHelper::EdgeInfo between;
    ASSERT_TRUE(helper.get_edge_info(pt2, pt1, between));
    EXPECT_EQ(between.segment, 0);
    // A cut parameter is found linearly inside the edge's own range. For an edge from t = 0.3 to
    // 0.4, a cut at ratio 0.2 gets 0.3 + 0.1 * 0.2 = 0.32.
    const double span = edge.t_to - edge.t_from;
    EXPECT_NEAR(std::min(between.t_from, between.t_to), edge.t_from + span * ClippHelper::division_ratio(a, b, pt1), 1e-12);
    EXPECT_NEAR(std::max(between.t_from, between.t_to), edge.t_from + span * ClippHelper::division_ratio(a, b, pt2), 1e-12);
}

namespace {

// One boolean operation with what is expected of it. op runs it on a prepared helper and returns
// the helper's success, inside combines a point's membership in the first and second input, and
// area takes the radius and the distance of the centres. Tests that don't need inside or area
// leave them empty, and calling an empty std::function throws.
struct DiscCase
{
    const char* name;
    std::function<bool(ClippHelper&, const vCurve&)> op;
    std::function<bool(bool, bool)> inside;
    std::function<double(double r, double d)> area;
};

// Checks a boolean result in three independent ways: its pieces lie on the inputs, its area fits,
// and random points are inside exactly where expectedInside says. An ASSERT that fails here leaves
// only this function, so the calling test goes on with its next statement.
void checkAgainstOracles(const QList<TGraphicsBase>& result, const QList<vCurve>& inputs,
                         const std::function<bool(const QPointF&)>& expectedInside, const QRectF& box,
                         double expectedArea, const char* name)
{
    ASSERT_FALSE(result.isEmpty()) << name;
    // Every result piece is a piece of an input outline.
    for (const TGraphicsBase& h : result) {
        for (const vSegment& s : vCurve(h).getSegments()) {
            // A very short piece would be a leftover of the clipping that should have been merged
            // into a neighbour.
            EXPECT_GE(s.getLength(10), 0.1) << name;
            for (int i = 0; i <= 20; ++i) {
                ASSERT_LT(distanceToCurves(inputs, s.point(i / 20.0)), 1e-3) << name << " t " << i / 20.0;
            }
        }
    }
    // An expected area of 0 means that none is known, and the comparison is skipped. Otherwise 0.2
    // percent is allowed.
    if (expectedArea > 0) {
        EXPECT_NEAR(area(result), expectedArea, 0.002 * expectedArea) << name;
    }

    // Winding-number oracle on random points away from the outlines.
    QList<QVector<QPointF>> outlines;
    // All outlines are collected before the winding number is taken, because a hole counts only
    // together with the outline around it: their opposite directions cancel to 0.
    for (const TGraphicsBase& h : result)
        outlines.append(dense(vCurve(h), 200));
    QList<QVector<QPointF>> inputOutlines;
    for (const vCurve& c : inputs)
        inputOutlines.append(dense(c, 200));
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> ux(box.left(), box.right()), uy(box.top(), box.bottom());
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const QPointF p(ux(rng), uy(rng));
        bool nearEdge = false;
        for (const auto& o : inputOutlines)
            nearEdge = nearEdge || distanceToPolyline(o, p) < 0.05;
        // Close to an outline, flattening and sampling can put a point on the other side, so such
        // points say nothing about the boolean itself.
        if (nearEdge)
            continue;
        ++checked;
        ASSERT_EQ(winding(outlines, p) != 0, expectedInside(p)) << name << " at " << p.x() << "," << p.y();
    }
    // Guards against a check that passes because nearly all points were skipped.
    EXPECT_GT(checked, 2500);
}

} // namespace

// The discs have radius 50 and centres 60 apart, so they overlap in a lens of about 2236.5. Union
// and difference are derived from the area of the sampled circle, and the lens from the ideal one.
// That small mismatch stays within the 0.2 percent allowed.
TEST(ClippHelper, BooleansOfTwoDiscsKeepTheCirclesAndTheLensArea)
{
    const double r = 50, dist = 60;
    const double full = circleArea(r);
    const DiscCase cases[] = {
        {"union", [](ClippHelper& h, const vCurve& b) { return h.add(b); },
         [](bool a, bool b) { return a || b; }, [full](double r, double d) { return 2 * full - lensArea(r, d); }},
        {"difference", [](ClippHelper& h, const vCurve& b) { return h.sub(b); },
         [](bool a, bool b) { return a && !b; }, [full](double r, double d) { return full - lensArea(r, d); }},
        {"intersection", [](ClippHelper& h, const vCurve& b) { return h.pathAnd(shapeOf({b})); },
         [](bool a, bool b) { return a && b; }, [](double r, double d) { return lensArea(r, d); }},
    };
    for (const DiscCase& c : cases) {
        const vCurve a = circle(QPointF(0, 0), r);
        const vCurve b = circle(QPointF(dist, 0), r);
        ClippHelper helper;
        helper.init(handles({a}), true);
        ASSERT_TRUE(c.op(helper, b)) << c.name;
        QList<TGraphicsBase> result;
        helper.generate_result(result);
        const QVector<QPointF> pa = dense(a, 400), pb = dense(b, 400);
        // The box runs from -60 to 120 and from -60 to 60, ten units beyond the discs on every
        // side, so points outside both inputs are tested too.
        checkAgainstOracles(result, {a, b},
                            [&](const QPointF& p) { return c.inside(winding(pa, p) != 0, winding(pb, p) != 0); },
                            QRectF(-60, -60, 180, 120), c.area(r, dist), c.name);
        for (const TGraphicsBase& h : result)
            EXPECT_TRUE(vCurve(h)->isClosed()) << c.name;
    }
}

TEST(ClippHelper, StraightAndSplineOutlinesTakePartByTheirRealGeometry)
{
    // A square of straight pieces and a closed Catmull-Rom blob whose spline
    // pieces bulge well beyond their chords.
    const vCurve square = polygon({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}});
    const vCurve blob = polygon({{0, -30}, {60, -10}, {70, 30}, {20, 50}, {-10, 20}}, vNode::SplineNode);
    const QVector<QPointF> ps = dense(square, 10), pb = dense(blob, 400);
    // Checks the setup: if the spline area did not clearly exceed that of the node polygon, a
    // helper that joined the nodes by chords could pass unnoticed.
    ASSERT_TRUE(std::fabs(signedArea(pb)) > std::fabs(signedArea(QVector<QPointF>{{0, -30}, {60, -10}, {70, 30}, {20, 50}, {-10, 20}})) + 50);

    // There is no simple formula for these areas, so area stays empty and 0.0 is passed to the
    // check.
    const DiscCase cases[] = {
        {"union", [](ClippHelper& h, const vCurve& b) { return h.add(b); }, [](bool a, bool b) { return a || b; }, {}},
        {"difference", [](ClippHelper& h, const vCurve& b) { return h.sub(b); }, [](bool a, bool b) { return a && !b; }, {}},
        {"intersection", [](ClippHelper& h, const vCurve& b) { return h.pathAnd(shapeOf({b})); },
         [](bool a, bool b) { return a && b; }, {}},
    };
    for (const DiscCase& c : cases) {
        ClippHelper helper;
        helper.init(handles({square}), true);
        ASSERT_TRUE(c.op(helper, blob)) << c.name;
        QList<TGraphicsBase> result;
        helper.generate_result(result);
        checkAgainstOracles(result, {square, blob},
                            [&](const QPointF& p) { return c.inside(winding(ps, p) != 0, winding(pb, p) != 0); },
                            QRectF(-50, -50, 130, 110), 0.0, c.name);
    }
}

TEST(ClippHelper, ABoundaryTwoCurvesShareLeavesNoSliver)
{
    // Two regions meeting along one cubic, the second running it backwards.
    const QPointF p0(0, -40), p1(30, -10), p2(-30, 10), p3(0, 40);
    const vCurve left({vNode(p0, 1), vNode(p1, 4), vNode(p2, 4), vNode(p3, 1), vNode(-50, 40, 1), vNode(-50, -40, 1)}, false);
    left->setClosed(true);
    // The same four points in reverse order, so both regions run along the very same cubic in
    // opposite directions.
    const vCurve right({vNode(p3, 1), vNode(p2, 4), vNode(p1, 4), vNode(p0, 1), vNode(50, -40, 1), vNode(50, 40, 1)}, false);
    right->setClosed(true);

    ClippHelper helper;
    helper.init(handles({left, right}), true);
    // No second operand is given: process unites the subjects that init loaded.
    ASSERT_TRUE(helper.process());
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    ASSERT_EQ(result.size(), 1);
    // The shape of the shared cubic doesn't matter: what one region loses to it the other gains,
    // leaving the rectangle of 100 by 80.
    EXPECT_NEAR(area(result), 100.0 * 80.0, 1.0);
    // The shared cubic is inside the union, so no result piece runs along it.
    const vCurve shared({vNode(p0, 1), vNode(p1, 4), vNode(p2, 4), vNode(p3, 1)}, false);
    for (const vSegment& s : vCurve(result.first()).getSegments()) {
        // A valid piece may touch the shared cubic at its ends, so the farthest sample decides. A
        // piece running along the cubic would keep all its samples close to it.
        double farthest = 0.0;
        for (int i = 1; i < 10; ++i)
            farthest = std::max(farthest, distanceToCurves({shared}, s.point(i / 10.0)));
        EXPECT_GT(farthest, 1.0);
    }
}

TEST(ClippHelper, OpenSubjectsAreCutFromTheirFirstPointToTheirLast)
{
    // An S-curve through a disc: it enters and leaves once each.
    const vCurve wave({vNode(-100, 0, 1), vNode(-30, 60, 4), vNode(30, -60, 4), vNode(100, 0, 1)}, false);
    const vCurve disc = circle(QPointF(0, 0), 50);
    ClippHelper helper;
    helper.init(handles({wave}), true);
    ASSERT_TRUE(helper.pathAndOpened(shapeOf({disc})));
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    ASSERT_EQ(result.size(), 1);
    const vCurve cut(result.first());
    EXPECT_FALSE(cut->isClosed());
    const QVector<vSegment> pieces = cut.getSegments();
    ASSERT_FALSE(pieces.isEmpty());
    // Both ends on the disc's outline, every piece on the wave, inside the disc.
    EXPECT_LT(distanceToCurves({disc}, pieces.first().d), 0.01);
    // The ends get a wider tolerance than the pieces, because the clipper finds the crossing
    // between chords in whole units, a little off the true outline.
    EXPECT_LT(distanceToCurves({disc}, pieces.last().endPoint()), 0.01);
    const QVector<QPointF> outline = dense(disc, 400);
    for (const vSegment& s : pieces) {
        // The two ends of each piece are left out, since a point on the outline itself has no
        // reliable winding number.
        for (int i = 1; i < 10; ++i) {
            EXPECT_LT(distanceToCurves({wave}, s.point(i / 10.0)), 1e-3);
            EXPECT_NE(winding(outline, s.point(i / 10.0)), 0);
        }
    }
}

TEST(ClippHelper, AFailedClippingProducesNothing)
{
    // Beyond the clipper's coordinate range: the clipper refuses the path.
    const vCurve huge = polygon({{0, 0}, {1e16, 0}, {1e16, 1e16}});
    // After the failed add not even this untouched subject may come back, so a caller can't
    // mistake it for the result.
    const vCurve small = circle(QPointF(0, 0), 10);
    ClippHelper helper;
    helper.init(handles({small}), true);
    EXPECT_FALSE(helper.add(huge));
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    EXPECT_TRUE(result.isEmpty());

    // A curve with NaN coordinates has no area to take away; the subject stays whole.
    const vCurve broken = polygon({{0, 0}, {std::nan(""), 5}, {5, 5}});
    ClippHelper other;
    other.init(handles({small}), true);
    ASSERT_TRUE(other.sub(broken));
    // The list was just seen to be empty, so a size of 1 counts the surviving circle alone.
    other.generate_result(result);
    ASSERT_EQ(result.size(), 1);
    EXPECT_NEAR(area(result), std::fabs(signedArea(dense(small))), 0.01);
}

// With flattening off, the nodes themselves are the polygon. The squares overlap in a 5 by 5
// corner: of their 8 corners, (10, 10) and (5, 5) fall inside the union, and the crossings (10, 5)
// and (5, 10) replace them, which makes 8 again.
TEST(ClippHelper, NodePolygonsWithoutFlatteningGiveCornerCurves)
{
    const vCurve square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const vCurve other = polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    ClippHelper helper;
    helper.init(handles({square}), false);
    // Another helper choosing flattening in between must not change how this one rebuilds.
    ClippHelper flattening;
    flattening.init(handles({other}), true);
    ASSERT_TRUE(helper.add(other));
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    ASSERT_EQ(result.size(), 1);
    const vCurve u(result.first());
    // In this mode the result is a curve not marked closed, unlike the results of flattened closed
    // subjects.
    EXPECT_FALSE(u->isClosed());
    EXPECT_EQ(u->nodesCount(), 8);
    for (const vNode& n : u->nodes())
        EXPECT_EQ(n.kind(), vNode::Corner);
}

TEST(ClippHelper, ASliverIsAttachedToTheNeighbourItJoins)
{
    // The three lines get the piece indices 0, 1 and 2. Pieces 0 and 1 meet at (10, 0), and piece
    // 2 lies apart from both.
    ClippHelper helper;
    ClipperLib::Path path;
    helper.add_line(vSegment::line(QPointF(0, 0), QPointF(10, 0)), path);
    helper.add_line(vSegment::line(QPointF(10, 0), QPointF(20, 0)), path);
    helper.add_line(vSegment::line(QPointF(50, 50), QPointF(60, 50)), path);
    // The values are the parameter range, the piece index and the length: 0.005 of a line of
    // length 10 is 0.05. The sliver ends at the joint, where piece 1 has t = 0, so the neighbour's
    // end nearest the joint moves from 0.1 to 0 and its far end stays at 0.5.
    const ClippHelper::SegPart sliver{0.995, 1.0, 0, 0.05};

    // The neighbour widens to the joint, whichever way it runs.
    ClippHelper::SegPart forward{0.1, 0.5, 1, 4.0};
    EXPECT_TRUE(helper.attachTo(sliver, forward));
    EXPECT_NEAR(forward.t_from, 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(forward.t_to, 0.5);
    ClippHelper::SegPart backward{0.5, 0.1, 1, 4.0};
    EXPECT_TRUE(helper.attachTo(sliver, backward));
    EXPECT_NEAR(backward.t_to, 0.0, 1e-3);

    // A piece that does not join the sliver's piece takes nothing.
    ClippHelper::SegPart apart{0.1, 0.5, 2, 4.0};
    EXPECT_FALSE(helper.attachTo(sliver, apart));
    EXPECT_DOUBLE_EQ(apart.t_from, 0.1);
}

TEST(ClippHelper, UnionOfManyRandomCirclesAgreesWithTheWindingOracle)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> pos(0, 200), radius(10, 40);
    QList<vCurve> circles;
    QList<TGraphicsBase> subjects;
    for (int i = 0; i < 30; ++i) {
        const vCurve c = circle(QPointF(pos(rng), pos(rng)), radius(rng));
        circles.append(c);
        subjects.append(c);
    }
    ClippHelper helper;
    helper.init(subjects, true);
    ASSERT_TRUE(helper.process());

    // The rebuilt chains are exact sub-pieces of the circles. (Result curves
    // may differ near corners flatter than the smoothing tolerance, whose
    // control points the smoothing aligns.)
    int pieceCount = 0;
    for (const ClipperLib::Path& path : helper.closedResults()) {
        QVector<vSegment> pieces;
        helper.reconstruct(path, pieces, true);
        pieceCount += pieces.size();
        for (const vSegment& s : pieces) {
            // A straight piece would mean that an edge had lost its link to a circle and was
            // rebuilt as a chord.
            EXPECT_NE(s.type, int(vSegment::Straight));
            for (int i = 0; i <= 20; ++i) {
                ASSERT_LT(distanceToCurves(circles, s.point(i / 20.0)), 1e-3);
            }
        }
    }
    EXPECT_GT(pieceCount, 30);

    QList<TGraphicsBase> result;
    helper.generate_result(result);
    QList<QVector<QPointF>> inputs, outlines;
    for (const vCurve& c : circles)
        inputs.append(dense(c, 200));
    for (const TGraphicsBase& h : result)
        outlines.append(dense(vCurve(h), 200));
    // Centres lie between 0 and 200 and radii stay below 40, so this range covers every circle.
    std::uniform_real_distribution<double> u(-40, 240);
    int wrong = 0, checked = 0;
    for (int i = 0; i < 4000; ++i) {
        const QPointF p(u(rng), u(rng));
        bool inside = false, nearEdge = false;
        for (const auto& poly : inputs) {
            inside = inside || winding(poly, p) != 0;
            nearEdge = nearEdge || distanceToPolyline(poly, p) < 0.05;
        }
        if (nearEdge)
            continue;
        ++checked;
        // Adds 1 when the result and the inputs disagree. Counting instead of stopping shows how
        // widespread a failure is.
        wrong += (winding(outlines, p) != 0) != inside;
    }
    EXPECT_GT(checked, 3500);
    EXPECT_EQ(wrong, 0);
}

namespace {

// Farthest distance from the inputs of any on-curve node and of dense
// samples of the result pieces.
void farthestFromInputs(const QList<TGraphicsBase>& result, const QList<vCurve>& inputs, double& node,
                        double& sample)
{
    // Both outputs start from zero, so values from an earlier call don't carry over.
    node = 0.0;
    sample = 0.0;
    for (const TGraphicsBase& h : result) {
        // Control nodes normally lie off the curve, so their distance from the inputs would mean
        // nothing here.
        for (const vNode& n : vCurve(h)->nodes()) {
            if (n.kind() != vNode::Control)
                node = std::max(node, distanceToCurves(inputs, n.position));
        }
        for (const vSegment& s : vCurve(h).getSegments()) {
            // Samples leave out the ends of a piece, which are nodes and are measured separately
            // above.
            for (int i = 1; i < 10; ++i)
                sample = std::max(sample, distanceToCurves(inputs, s.point(i / 10.0)));
        }
    }
}

// How far the flattened polygons the clipper sees lie from the curves: each
// cubic piece is cut into as many chords as its ten-chord length (10 to 100),
// and the farthest point of the piece from its chord counts.
double flatteningTolerance(const QList<vCurve>& curves)
{
    // Straight pieces add nothing, as a chord follows them exactly. Inputs made only of straight
    // pieces give 0.
    double worst = 0.0;
    for (const vCurve& c : curves) {
        for (const vSegment& s : c.getSegments()) {
            if (s.type == vSegment::Straight)
                continue;
            double length = 0.0;
            for (int i = 1; i <= 10; ++i) {
                const QPointF d = s.point(i / 10.0) - s.point((i - 1) / 10.0);
                length += std::hypot(d.x(), d.y());
            }
            // This must follow the rule by which the helper chooses its number of edges, or the
            // tolerance would describe another polygon. A quarter arc of radius 50 has a ten-chord
            // length of about 78.46 and is cut into 78 chords.
            const int n = std::min(100, std::max(10, int(length)));
            for (int i = 0; i < n; ++i) {
                const QVector<QPointF> chord{s.point(double(i) / n), s.point(double(i + 1) / n)};
                for (int j = 1; j < 20; ++j)
                    worst = std::max(worst, distanceToPolyline(chord, s.point((i + j / 20.0) / n), false));
            }
        }
    }
    return worst;
}

// Only distances from the inputs are checked with these, so inside and area are empty and must not
// be called.
const DiscCase SmoothingOps[] = {
    {"union", [](ClippHelper& h, const vCurve& b) { return h.add(b); }, {}, {}},
    {"difference", [](ClippHelper& h, const vCurve& b) { return h.sub(b); }, {}, {}},
    {"intersection", [](ClippHelper& h, const vCurve& b) { return h.pathAnd(shapeOf({b})); }, {}, {}},
};

} // namespace

TEST(ClippHelper, SmoothingKeepsResultsOnTheirInputs)
{
    // Circles crossing the long sides of a narrow rectangle and each other at
    // shallow angles: the joints there are below the smoothing angle but are
    // crossings, not smooth nodes of an input. Nothing may lie farther from
    // the inputs than the clipper's view of them does.
    QList<QPair<vCurve, vCurve>> pairs;
    const vCurve rect = vCurve::createRect(QRectF(0, 0, 10, 40));
    // The first circle reaches x = 60.5 - 61 = -0.5, so it passes the left side of the rectangle
    // by only half a unit and crosses it at about 7 degrees.
    for (const vCurve& c : {circle(QPointF(60.5, 20), 61), circle(QPointF(-50.5, 20), 51), circle(QPointF(5, 20), 20.2),
                            circle(QPointF(5, 0), 12), circle(QPointF(25, 20), 20)})
        pairs.append({rect, c});
    std::mt19937 rng(31337);
    std::uniform_real_distribution<double> radius(10, 60), angle(0, 2 * M_PI), slack(0.05, 2.0);
    for (int i = 0; i < 24; ++i) {
        // With radii 50 and 30 and a slack of 1, odd rounds place the centres 79 apart and even
        // rounds 21. The slack is at most 2 and the radii at least 10, so the distance stays
        // between the difference and the sum of the radii and the circles do cross.
        const double r1 = radius(rng), r2 = radius(rng), a = angle(rng);
        // Near tangency, outside or inside: the circles cross at a shallow angle.
        const double d = i % 2 ? r1 + r2 - slack(rng) : std::fabs(r1 - r2) + slack(rng);
        pairs.append({circle(QPointF(0, 0), r1), circle(QPointF(d * std::cos(a), d * std::sin(a)), r2)});
    }
    for (const auto& pair : pairs) {
        const double tolerance = flatteningTolerance({pair.first, pair.second});
        // The tolerance is the limit for the checks below, so it must itself be small for them to
        // mean anything.
        ASSERT_LT(tolerance, 0.02);
        for (const DiscCase& op : SmoothingOps) {
            ClippHelper helper;
            helper.init(handles({pair.first}), true);
            ASSERT_TRUE(op.op(helper, pair.second)) << op.name;
            QList<TGraphicsBase> result;
            helper.generate_result(result);
            double node = 0.0, sample = 0.0;
            farthestFromInputs(result, {pair.first, pair.second}, node, sample);
            EXPECT_LE(node, tolerance) << op.name << " with the circle at " << pair.second->boundingRect().center().x();
            EXPECT_LE(sample, tolerance) << op.name << " with the circle at " << pair.second->boundingRect().center().x();
        }
    }
}

TEST(ClippHelper, SmoothingMarksTheInputsSmoothNodesAndLeavesCrossingsCorners)
{
    // The lens of two circles: its arcs pass through one smooth node of each
    // circle, its two tips are where the circles cross.
    const vCurve a = circle(QPointF(0, 0), 50);
    const vCurve b = circle(QPointF(60, 0), 50);
    ClippHelper helper;
    helper.init(handles({a}), true);
    ASSERT_TRUE(helper.pathAnd(shapeOf({b})));
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    ASSERT_EQ(result.size(), 1);
    int tips = 0, smooth = 0;
    for (const vNode& n : vCurve(result.first())->nodes()) {
        if (n.kind() != vNode::Corner)
            continue;
        const bool isSmooth = n.state & vNode::Smooth;
        // The circles cross at x = 60 / 2 = 30 and y = ±sqrt(2500 - 900) = ±40, and fabs covers
        // both tips. Crossings are computed by the clipper and get 0.01. The circles' own nodes at
        // (50, 0) and (10, 0) must come through almost exactly, hence 1e-6.
        if (std::hypot(n.position.x() - 30, std::fabs(n.position.y()) - 40) < 0.01) {
            ++tips;
            EXPECT_FALSE(isSmooth) << n.position.x() << "," << n.position.y();
        } else if (std::hypot(n.position.x() - 50, n.position.y()) < 1e-6
                   || std::hypot(n.position.x() - 10, n.position.y()) < 1e-6) {
            ++smooth;
            EXPECT_TRUE(isSmooth) << n.position.x() << "," << n.position.y();
        }
    }
    // The checks in the loop run only for nodes that are found, so the counts catch a tip or a
    // smooth node that is missing or doubled.
    EXPECT_EQ(tips, 2);
    EXPECT_EQ(smooth, 2);

    // Two circles apart: the union gives both back with all their nodes smooth.
    ClippHelper apart;
    // The first circle ends at x = 50 and the second begins at x = 150. Without crossings, no
    // corner node has a reason to lose its smooth mark, not even the one where a rebuilt outline
    // starts and ends.
    apart.init(handles({a}), true);
    ASSERT_TRUE(apart.add(circle(QPointF(200, 0), 50)));
    QList<TGraphicsBase> both;
    apart.generate_result(both);
    ASSERT_EQ(both.size(), 2);
    for (const TGraphicsBase& h : both) {
        for (const vNode& n : vCurve(h)->nodes()) {
            if (n.kind() == vNode::Corner) {
                EXPECT_TRUE(n.state & vNode::Smooth) << n.position.x() << "," << n.position.y();
            }
        }
    }
}
