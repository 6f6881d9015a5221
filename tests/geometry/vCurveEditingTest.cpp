/*
 * Checks the curve editing operations by building small curves from literal node lists, running
 * one operation and comparing nodes or drawn points with values worked out by hand or sampled
 * beforehand. Edits such as divideSegment, reverse and appendCurveTo change the curve in place, so
 * a test that compares shapes has to take its reference samples or segments before the call. Curve
 * parameters count pieces: the whole part picks the piece and the fraction is the position on it,
 * so 1.5 is the middle of piece 1. In the node lists the last number is the state: 1 corner, 3
 * spline, 4 control, 5 pass-through, and 9 a corner with the smooth flag. The tests share only the
 * constant node lists and the small geometry helpers, so they can run in any order.
 */
#include "CurveOpsTestSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vLinearInterpolator.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <cmath>
#include <random>

using namespace curvetest;

namespace {

double cross(const QPointF& u, const QPointF& v)
{
    // Zero means the vectors are parallel, but it doesn't tell the same direction from the
    // opposite one; the smoothing tests therefore pair it with a negative dot product. For a
    // closed outline, the sum over its edges is twice the signed area.
    return u.x() * v.y() - u.y() * v.x();
}

// Drawn geometry as the list of pieces, each sampled at 0..1.
QVector<QVector<QPointF>> pieceSamples(const vCurve& c, int steps = 32)
{
    QVector<QVector<QPointF>> out;
    for (const vSegment& s : c.getSegments()) {
        QVector<QPointF> pts;
        // The loop runs to steps inclusive, so a piece gives steps + 1 points and a joint between
        // two pieces appears twice, as the end of one and the start of the next.
        for (int j = 0; j <= steps; ++j)
            pts.append(s.point(double(j) / steps));
        out.append(pts);
    }
    return out;
}

QVector<vNode> bezierCurveNodes()
{
    // corner, control, control, corner, control, control, corner, then a line
    return {vNode(0, 0, 1),  vNode(2, 6, 4),   vNode(8, 7, 4),  vNode(10, 0, 1),
            vNode(13, -4, 4), vNode(17, 5, 4), vNode(20, 0, 1), vNode(26, 3, 1)};
}

QVector<vNode> splineCurveNodes()
{
    // Open, these five nodes draw four pieces; closed, a fifth piece runs from (22, 1) back to (0,
    // 0). The divide test uses index 4 for that closing piece.
    return {vNode(0, 0, 3), vNode(5, 8, 3), vNode(11, 2, 3), vNode(16, 9, 3), vNode(22, 1, 3)};
}

// A Bezier piece between spline nodes: the spline pieces on both sides read
// its control nodes as their outer neighbours.
QVector<vNode> bezierBetweenSplinesNodes()
{
    // Piece 1 is the cubic from (6, 8) to (18, 1); pieces 0 and 2 are the splines beside it.
    return {vNode(0, 0, 3), vNode(6, 8, 3), vNode(8, -2, 4), vNode(14, 9, 4), vNode(18, 1, 3), vNode(24, 6, 3)};
}

// A piece through two pass-through nodes, then a line.
QVector<vNode> passThroughNodes()
{
    // The first four nodes make up piece 0, so the line from (13, 0) to (20, 3) is piece 1, not
    // piece 3.
    return {vNode(0, 0, 1), vNode(4, 6, 5), vNode(9, 5, 5), vNode(13, 0, 1), vNode(20, 3, 1)};
}

// Arc length along the polyline `pts` up to the point nearest p.
double arcPosition(const QPointF& p, const QVector<QPointF>& pts)
{
    // acc holds the length of the chords already passed, while bestPos remembers the position of
    // the closest point so far. For the polyline (0, 0), (10, 0), (10, 10) and p = (10, 5), the
    // second chord gives t = 50 / 100 = 0.5 and the result is 10 + 0.5 * 10 = 15. On a polyline
    // that crosses itself, a point near the crossing could be assigned to the wrong branch.
    double best = 1e300, bestPos = 0.0, acc = 0.0;
    for (int k = 1; k < pts.size(); ++k) {
        const QPointF a = pts.at(k - 1), ab = pts.at(k) - a;
        const double m = QPointF::dotProduct(ab, ab);
        // Two equal neighbouring points give a chord of length zero; t = 0 then avoids a division
        // by zero and measures the distance to the point itself.
        double t = m > 0.0 ? QPointF::dotProduct(p - a, ab) / m : 0.0;
        // Clamping keeps the foot of the perpendicular on the chord. Without it, a point could be
        // matched to the extension of a far chord and get a wrong position.
        t = std::max(0.0, std::min(1.0, t));
        const double d = dist(p, a + ab * t);
        // The strict comparison lets the first chord win a tie, which happens when p is nearest to
        // a shared joint; both chords give the same position there, up to rounding.
        if (d < best) {
            best = d;
            bestPos = acc + t * std::sqrt(m);
        }
        acc += std::sqrt(m);
    }
    return bestPos;
}

} // namespace

// ---------------------------------------------------------------------------
// Splitting and converting pieces

struct DivideCase
{
    const char* name;
    QVector<vNode> nodes;
    bool closed;
    // Index into getSegments() before the division, not a node index: a cubic piece uses up two
    // extra nodes.
    int piece;
    // Position on that piece alone, from 0 to 1.
    double t;
};

// Every division leaves the drawn curve as it was: the divided piece's
// halves match it on 0..t and t..1, every other piece is unchanged.
TEST(CurveEditing, DivideSegmentKeepsTheDrawnCurve)
{
    vCurve straightCubic = vCurve(cornerNodes({{0, 0}, {9, 3}, {12, 12}}), false);
    // Turns the first line into a cubic whose controls lie on the line, so that dividing a cubic
    // without any bend is covered too.
    straightCubic->toCurveSegment(0);
    // The spline cases are the demanding ones: a spline piece takes its shape from the nodes
    // beyond its ends as well, so merely putting one more spline node on the curve would bend the
    // pieces on both sides. The closed cases divide pieces that meet the wrap from the last node
    // to the first.
    const DivideCase cases[] = {
        {"line", cornerNodes({{0, 0}, {10, 0}, {10, 10}}), false, 0, 0.5},
        {"cubic", bezierCurveNodes(), false, 1, 0.25},
        {"last line", bezierCurveNodes(), false, 2, 0.7},
        {"closing cubic", bezierCurveNodes().mid(0, 6), true, 1, 0.4},
        {"straight cubic", straightCubic->nodes(), false, 0, 0.3},
        {"spline middle", splineCurveNodes(), false, 1, 0.35},
        {"spline first", splineCurveNodes(), false, 0, 0.5},
        {"closed spline", splineCurveNodes(), true, 4, 0.6},
        {"cubic between splines", bezierBetweenSplinesNodes(), false, 1, 0.4},
        {"closed cubic between splines", bezierBetweenSplinesNodes(), true, 1, 0.4},
        {"pass-through", passThroughNodes(), false, 0, 0.3},
        {"line after pass-through", passThroughNodes(), false, 1, 0.5},
    };
    for (const DivideCase& c : cases) {
        vCurve curve(c.nodes, c.closed);
        // Must be read before the division, which changes the curve itself.
        const QVector<vSegment> before = curve.getSegments();
        curve->divideSegment(c.piece, c.t);
        EXPECT_EQ(curve->changeState(), 2) << c.name;
        const QVector<vSegment> after = curve.getSegments();
        // Has to stop the test on a mismatch, because the loop below reads after.at(k + 1) for the
        // last k.
        ASSERT_EQ(after.size(), before.size() + 1) << c.name;
        for (int k = 0; k < before.size(); ++k) {
            for (int j = 0; j <= 40; ++j) {
                const double u = j / 40.0;
                if (k < c.piece) {
                    // Pieces ahead of the divided one keep both shape and index.
                    EXPECT_LT(dist(after.at(k).point(u), before.at(k).point(u)), 1e-9) << c.name << k;
                } else if (k == c.piece) {
                    // Each half runs over its own 0..1, so its parameter is mapped back to the
                    // undivided piece. For t = 0.25 and u = 0.5, the first half is compared with
                    // the old piece at 0.125 and the second with 0.25 + 0.75 * 0.5 = 0.625. This
                    // asks for the same parametrisation, not only the same outline.
                    EXPECT_LT(dist(after.at(k).point(u), before.at(k).point(c.t * u)), 1e-9) << c.name;
                    EXPECT_LT(dist(after.at(k + 1).point(u), before.at(k).point(c.t + (1 - c.t) * u)), 1e-9)
                        << c.name;
                } else {
                    // The division added one piece, so everything behind it has moved up by one
                    // index.
                    EXPECT_LT(dist(after.at(k + 1).point(u), before.at(k).point(u)), 1e-9) << c.name << k;
                }
            }
        }
    }

    vCurve line = polyline({{0, 0}, {10, 0}});
    line->divideSegment(0, 0.5);
    ASSERT_EQ(line->nodesCount(), 3);
    // Full node equality: dividing a line must add a plain corner and no control nodes.
    EXPECT_EQ(line->nodes().at(1), vNode(5, 0, 1));
}

// Controls at one and two thirds make the cubic run along the line at constant speed, B(t) = P0 +
// t * (P1 - P0). Therefore the samples can be compared at equal parameters, and the tolerance can
// be close to rounding error. For (0, 0) to (9, 0) the controls fall on x = 3 and x = 6.
TEST(CurveEditing, ToCurveSegmentAddsThirdsAsControls)
{
    vCurve line = polyline({{0, 0}, {9, 0}, {9, 9}});
    const auto before = pieceSamples(line);
    line->toCurveSegment(0);
    ASSERT_EQ(line->nodesCount(), 5);
    EXPECT_EQ(line->nodes().at(1), vNode(3, 0, 4));
    EXPECT_EQ(line->nodes().at(2), vNode(6, 0, 4));
    const QVector<vSegment> pieces = line.getSegments();
    EXPECT_EQ(pieces.at(0).type, vSegment::Cubic);
    const auto after = pieceSamples(line);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < before.at(k).size(); ++j)
            EXPECT_LT(dist(before.at(k).at(j), after.at(k).at(j)), 1e-12);
    // A curved piece stays as it is.
    line->toCurveSegment(0);
    // A second conversion would otherwise add two more nodes and give 7.
    EXPECT_EQ(line->nodesCount(), 5);
}

// Three calls that have to be refused without any effect: inserting a spline piece, writing a line
// over a spline piece, and inserting at index 9 when the curve has only pieces 0 to 3. The node
// list is copied first, so even a changed state or an added node would show.
TEST(CurveEditing, InsertAndUpdateIgnoreOtherKinds)
{
    vCurve curve(splineCurveNodes(), false);
    const QVector<vNode> nodes = curve->nodes();
    vSegment spline = curve.getSegments().at(1);
    curve->insertSegment(1, spline);
    curve->updateSegment(1, vSegment::line(QPointF(0, 0), QPointF(1, 1)));
    curve->insertSegment(9, vSegment::line(QPointF(0, 0), QPointF(1, 1)));
    EXPECT_EQ(curve->nodes(), nodes);
}

// ---------------------------------------------------------------------------
// Replacing and continuing

TEST(CurveEditing, InsertCurveToReplacesTheMiddle)
{
    vCurve base = polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    vCurve other = polyline({{15, 0}, {15, 5}, {25, 5}, {25, 0}});
    // The cuts fall at (15, 0) and (25, 0), just where the other curve begins and ends, so each
    // join must appear once in the result and not twice.
    base->insertCurveTo(other, 1.5, 2.5, false);
    // Head 0..1.5 and tail 2.5..3 stay; the other curve's ends are replaced by the cut points.
    const QVector<QPointF> pts = samples(base, 1);
    const QVector<QPointF> expected = {{0, 0}, {10, 0}, {15, 0}, {15, 5}, {25, 5}, {25, 0}, {30, 0}};
    // The calculator cuts 1e-10 inside the given parameters.
    EXPECT_LT(dist(base->nodes().first().position, QPointF(0, 0)), 1e-8);
    // A cut moved by 1e-10 in the parameter shifts a point on a piece of length 10 by about 1e-9,
    // which is why positions are compared to 1e-8 instead of exactly.
    EXPECT_LT(dist(base->nodes().last().position, QPointF(30, 0)), 1e-8);
    // Compare the drawn polyline through its on-curve nodes.
    QVector<QPointF> onCurve;
    // Control nodes are left out, so the comparison concerns the corners the outline goes through
    // and not the kind of piece between them.
    for (const vNode& n : base->nodes())
        if (n.isOnCurve())
            onCurve.append(n.position);
    ASSERT_EQ(onCurve.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_LT(dist(onCurve.at(i), expected.at(i)), 1e-8) << i;
    EXPECT_FALSE(base->isClosed());
    EXPECT_EQ(base->changeState(), 2);
}

TEST(CurveEditing, InsertCurveToEdgeCases)
{
    // from > to: the other curve is reversed in place first.
    vCurve base = polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // Listed from (25, 0) to (15, 0), in step with the swapped parameters 2.5 and 1.5. Once
    // reversed, it is the same replacement as in the test above, so node 3 of the result is (15,
    // 5).
    vCurve other = polyline({{25, 0}, {25, 5}, {15, 5}, {15, 0}});
    base->insertCurveTo(other, 2.5, 1.5, false);
    // The reversal is visible in the caller's own curve: whoever passes from > to gets the
    // argument back turned round.
    EXPECT_EQ(other->nodes().first().position, QPointF(15, 0));
    QVector<QPointF> onCurve;
    for (const vNode& n : base->nodes())
        if (n.isOnCurve())
            onCurve.append(n.position);
    EXPECT_LT(dist(onCurve.at(3), QPointF(15, 5)), 1e-9);

    // 0 .. n on a curve with far ends: the other curve whole.
    vCurve whole = polyline({{0, 0}, {10, 0}, {20, 0}});
    vCurve repl = polyline({{0, 1}, {5, 9}, {20, 1}});
    // With the range covering both pieces nothing of the old curve is left, so the nodes must
    // match exactly, without any cut tolerance.
    whole->insertCurveTo(repl, 0, 2, false);
    EXPECT_EQ(whole->nodes(), repl->nodes());

    // Nearly closed outline, replacing most of it: the short way round stays
    // (reversed) and the curve closes through the other curve's middle.
    vCurve ring = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5}});
    // The bridge starts at the point for 0.5, (5, 0), and ends at the point for 3.0, (0, 10).
    vCurve bridge = polyline({{5, 0}, {-5, 5}, {0, 10}});
    ring->insertCurveTo(bridge, 0.5, 3.0, false);
    EXPECT_TRUE(ring->isClosed());
    QVector<QPointF> ringPts;
    for (const vNode& n : ring->nodes())
        if (n.isOnCurve())
            ringPts.append(n.position);
    // The stretch between the two parameters is kept and walked backwards, from (0, 10) over (10,
    // 10) and (10, 0) to (5, 0). The bridge then adds only its middle node (-5, 5), since its ends
    // coincide with the cuts, and the closing piece leads back to (0, 10). The old end nodes (0,
    // 0) and (0, 0.5) are gone.
    const QVector<QPointF> expectedRing = {{0, 10}, {10, 10}, {10, 0}, {5, 0}, {-5, 5}};
    ASSERT_EQ(ringPts.size(), expectedRing.size());
    for (int i = 0; i < expectedRing.size(); ++i)
        EXPECT_LT(dist(ringPts.at(i), expectedRing.at(i)), 1e-8) << i;
}

TEST(CurveEditing, AppendCurveToKeepsAPartAndContinues)
{
    vCurve other = polyline({{10, 0}, {10, -5}, {20, -5}});
    vCurve fwd = polyline({{0, 0}, {10, 0}, {20, 0}});
    // Keeps 0..1, that is (0, 0) to (10, 0), and goes on with the other curve. Its first node
    // coincides with the cut, so two kept nodes and three new ones give 4, not 5.
    fwd->appendCurveTo(other, 1.0, AppendCurveForward);
    QVector<QPointF> pts;
    for (const vNode& n : fwd->nodes())
        if (n.isOnCurve())
            pts.append(n.position);
    ASSERT_EQ(pts.size(), 4);
    EXPECT_LT(dist(pts.at(0), QPointF(0, 0)), 1e-8);
    EXPECT_LT(dist(pts.at(1), QPointF(10, 0)), 1e-8);
    EXPECT_EQ(pts.at(2), QPointF(10, -5));
    EXPECT_EQ(pts.at(3), QPointF(20, -5));

    // Reversed: the part from the end back to x, then the other curve.
    vCurve rev = polyline({{0, 0}, {10, 0}, {20, 0}});
    // Uses the same other curve again; the count of 4 below holds only if the first call left its
    // three nodes in place.
    rev->appendCurveTo(other, 1.0, AppendCurveReversed);
    pts.clear();
    for (const vNode& n : rev->nodes())
        if (n.isOnCurve())
            pts.append(n.position);
    ASSERT_EQ(pts.size(), 4);
    EXPECT_LT(dist(pts.at(0), QPointF(20, 0)), 1e-8);
    EXPECT_LT(dist(pts.at(1), QPointF(10, 0)), 1e-8);

    // Automatic: the other curve heading on (+x) continues forward, heading back reverses.
    vCurve autoF = polyline({{0, 0}, {10, 0}, {20, 0}});
    // At 1.5 the curve runs along (1, 0). The appended curve sets out along (10, 3), whose dot
    // product with that is positive, so the start at (0, 0) is kept; in the next case (-10, 3)
    // gives a negative one, and the kept part starts at (20, 0).
    autoF->appendCurveTo(polyline({{15, 0}, {25, 3}}), 1.5, AppendCurveAuto);
    EXPECT_LT(dist(autoF->nodes().first().position, QPointF(0, 0)), 1e-8);
    vCurve autoR = polyline({{0, 0}, {10, 0}, {20, 0}});
    autoR->appendCurveTo(polyline({{15, 0}, {5, 3}}), 1.5, AppendCurveAuto);
    EXPECT_LT(dist(autoR->nodes().first().position, QPointF(20, 0)), 1e-8);
    EXPECT_EQ(autoR->nodes().last().position, QPointF(5, 3));
}

TEST(CurveEditing, AppendCurveToOpensAClosedCurve)
{
    // A closed polyline and a closed curve of cubic pieces; the kept part ends
    // at the point x of the closed curve, where the other curve takes over.
    for (bool cubic : {false, true}) {
        for (AppendCurveDirection d : {AppendCurveForward, AppendCurveReversed}) {
            vCurve closed = cubic ? vCurve::createCircle(QRectF(0, 0, 10, 10))
                                  : polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
            const double x = 1.5;
            // The same point as x = 1.5, read while the curve is still closed; after the append,
            // piece 1 may be a different piece. On the square it is (10, 5).
            const QPointF at = closed.getSegments().at(1).point(0.5);
            vCurve other = polyline({at, at + QPointF(20, 0)});
            closed->appendCurveTo(other, x, d);
            EXPECT_FALSE(closed->isClosed());
            EXPECT_EQ(closed->nodes().last().position, at + QPointF(20, 0));
            QVector<QPointF> onCurve;
            for (const vNode& n : closed->nodes())
                if (n.isOnCurve())
                    onCurve.append(n.position);
            // Guards the index size - 2 below and asks for at least one kept node before the
            // joint.
            ASSERT_GE(onCurve.size(), 3);
            // The last on-curve node is the far end of the appended line, so the one before it
            // must be the joint.
            EXPECT_LT(dist(onCurve.at(onCurve.size() - 2), at), 1e-8) << cubic << d;
            // The kept part is drawn where the closed curve was.
            const vCurve original = cubic ? vCurve::createCircle(QRectF(0, 0, 10, 10))
                                          : polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
            // Sampled from a freshly built curve, because closed has been changed by now. The
            // reference is a chain of short chords and the circle bulges slightly beyond them,
            // hence the looser limit of 1e-3 below.
            const QVector<QPointF> ref = samples(original, 200);
            const QVector<vSegment> pieces = closed.getSegments();
            // Stops one piece early: the last piece is the appended line, which leaves the old
            // outline.
            for (int k = 0; k + 1 < pieces.size(); ++k)
                for (int j = 0; j <= 10; ++j)
                    EXPECT_LT(distanceToPolyline(pieces.at(k).point(j / 10.0), ref), 1e-3) << cubic << d;
        }
    }
}

TEST(CurveEditing, ReverseKeepsACornerFirst)
{
    const QVector<vNode> nodes = {vNode(0, 0, 1), vNode(1, 1, 4), vNode(2, 1, 4),
                                  vNode(3, 0, 1), vNode(2, -1, 4), vNode(1, -1, 4)};
    vCurve closed(nodes, true);
    closed->reverse();
    // Node 0 stays in front and only the rest is turned round. A plain reversal of the list would
    // begin with nodes[5], a control node, and a piece can't start there.
    const QVector<vNode> expected = {nodes[0], nodes[5], nodes[4], nodes[3], nodes[2], nodes[1]};
    EXPECT_EQ(closed->nodes(), expected);

    // An open curve reversed draws the same points backwards, also when it
    // starts at a corner and ends at a spline node.
    const QVector<QVector<vNode>> openCurves = {
        bezierCurveNodes(),
        {vNode(0, 0, 1), vNode(5, 8, 3), vNode(11, 2, 3), vNode(16, 9, 3)},
        bezierBetweenSplinesNodes(),
    };
    for (const QVector<vNode>& nodes : openCurves) {
        vCurve open(nodes, false);
        // For an open curve the parameter order is simply mirrored, so sample i must equal sample
        // size - 1 - i. Checking points instead of nodes leaves the node states free to change
        // where that is needed to draw the same shape.
        const QVector<QPointF> before = samples(open, 20);
        open->reverse();
        const QVector<QPointF> after = samples(open, 20);
        ASSERT_EQ(before.size(), after.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_LT(dist(before.at(i), after.at(after.size() - 1 - i)), 1e-12) << nodes.size();
    }
}

// A closed curve reversed draws the same pieces backwards, whichever node it
// then starts at: also when its first node is a spline node that starts a
// Bezier or pass-through piece, so that the reversed list would begin with
// a control or pass-through node.
TEST(CurveEditing, ReverseOfAClosedCurveKeepsItsPieces)
{
    const QVector<QVector<vNode>> closedCurves = {
        {vNode(0, 0, 1), vNode(1, 1, 4), vNode(2, 1, 4), vNode(3, 0, 1), vNode(2, -1, 4), vNode(1, -1, 4)},
        {vNode(0, 0, 3), vNode(4, 6, 3), vNode(9, 7, 4), vNode(12, 3, 4), vNode(10, -2, 1), vNode(5, -6, 4),
         vNode(1, -4, 4)},
        {vNode(0, 0, 3), vNode(4, 6, 1), vNode(9, 7, 5), vNode(12, 3, 5), vNode(10, -2, 3), vNode(4, -5, 3)},
        {vNode(0, 0, 3), vNode(4, 6, 3), vNode(9, 7, 5), vNode(12, 3, 5), vNode(10, -2, 1), vNode(5, -6, 5),
         vNode(1, -4, 5)},
    };
    for (const QVector<vNode>& nodes : closedCurves) {
        vCurve curve(nodes, true);
        const QVector<vSegment> before = curve.getSegments();
        curve->reverse();
        const QVector<vSegment> after = curve.getSegments();
        ASSERT_EQ(after.size(), before.size()) << nodes.size();
        // Each piece drawn backwards is one of the reversed curve's pieces.
        for (const vSegment& piece : before) {
            // The start node may differ after reversing, so the pieces can't be paired by index.
            // Each old piece is compared with every new one: worst is the largest gap over 21
            // samples, best the smallest of these. Taking the maximum first makes one single piece
            // match along its whole length, rather than letting different pieces each cover a few
            // points.
            double best = 1e300;
            for (const vSegment& other : after) {
                double worst = 0.0;
                for (int j = 0; j <= 20; ++j)
                    worst = std::max(worst, dist(piece.point(j / 20.0), other.point(1.0 - j / 20.0)));
                best = std::min(best, worst);
            }
            EXPECT_LT(best, 1e-9) << nodes.size();
        }
    }
}

// ---------------------------------------------------------------------------
// Nodes

TEST(CurveEditing, NodeAccessWrapsOnClosedCurves)
{
    vCurve closed = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
    vNode* node = nullptr;
    ASSERT_TRUE(closed->getNodeAt(-1, node));
    EXPECT_EQ(node->position, QPointF(4, 0));
    ASSERT_TRUE(closed->getNodeAt(-10, node));
    EXPECT_EQ(node->position, QPointF(0, 0));
    ASSERT_TRUE(closed->getNodeAt(-23, node)); // far below -2N still wraps
    EXPECT_EQ(node->position, QPointF(2, 0));
    ASSERT_TRUE(closed->getNodeAt(7, node));
    EXPECT_EQ(node->position, QPointF(2, 0));

    vCurve open = polyline({{0, 0}, {1, 0}});
    // An open curve has no wrap: one step before the first node or behind the last is refused
    // through the return value.
    EXPECT_FALSE(open->getNodeAt(-1, node));
    EXPECT_FALSE(open->getNodeAt(2, node));
    EXPECT_TRUE(open->getNodeAt(1, node));
    // Without nodes there is nothing to wrap onto, so even index 0 must fail.
    vCurve empty(0);
    EXPECT_FALSE(empty->getNodeAt(0, node));
}

TEST(CurveEditing, MoveNodeCarriesControlNeighbours)
{
    vCurve curve(QVector<vNode>{vNode(0, 0, 1), vNode(1, 1, 4), vNode(2, 1, 4), vNode(3, 0, 1),
                                vNode(4, 1, 4), vNode(5, 1, 4), vNode(6, 0, 1), vNode(7, 0, 1)},
                 false);
    // moveNode takes an offset: (3, 0) + (1, 2) = (4, 2). The controls on both sides get the same
    // offset, which keeps the tangents at the node; node 1 belongs to the far end of the piece and
    // stays.
    curve->moveNode(3, QPointF(1, 2));
    EXPECT_EQ(curve->nodes().at(2).position, QPointF(3, 3));
    EXPECT_EQ(curve->nodes().at(3).position, QPointF(4, 2));
    EXPECT_EQ(curve->nodes().at(4).position, QPointF(5, 3));
    EXPECT_EQ(curve->nodes().at(1).position, QPointF(1, 1));

    // moveNodeTo takes the target position instead of an offset.
    curve->moveNodeTo(7, QPointF(10, 10));
    EXPECT_EQ(curve->nodes().at(7).position, QPointF(10, 10));
    EXPECT_EQ(curve->nodes().at(6).position, QPointF(6, 0)); // a corner neighbour stays

    vCurve corners = polyline({{0, 0}, {1, 0}, {2, 0}});
    corners->moveNode(1, QPointF(0, 5));
    EXPECT_EQ(corners->nodes().at(0).position, QPointF(0, 0));
    EXPECT_EQ(corners->nodes().at(2).position, QPointF(2, 0));
    // Three nodes, so index 5 is out of range; on a closed curve it would wrap to node 2.
    corners->moveNode(5, QPointF(1, 1)); // off an open curve: nothing
    EXPECT_EQ(corners->nodes().at(2).position, QPointF(2, 0));
}

TEST(CurveEditing, SetSmoothNodeAlignsNeighbours)
{
    // Between two corners: no flag.
    vCurve corners = polyline({{0, 0}, {1, 1}, {2, 0}});
    // Two straight pieces leave no control that could be turned, so the node can't be made smooth
    // without changing the drawing, and the flag must stay off.
    corners->setSmoothNode(1, true);
    EXPECT_EQ(corners->nodes().at(1).state & vNode::Smooth, 0);

    // Between two controls: both on one line through the node, distances kept.
    vCurve both(QVector<vNode>{vNode(0, 0, 1), vNode(1, 3, 4), vNode(3, 3, 4), vNode(4, 4, 1),
                               vNode(6, 3, 4), vNode(7, 1, 4), vNode(8, 0, 1)},
                false);
    // Position and distances are taken before the call, as it moves the controls.
    const QPointF m = both->nodes().at(3).position;
    const double dp = dist(both->nodes().at(2).position, m);
    const double dq = dist(both->nodes().at(4).position, m);
    both->setSmoothNode(3, true);
    const QPointF p = both->nodes().at(2).position, q = both->nodes().at(4).position;
    EXPECT_NE(both->nodes().at(3).state & vNode::Smooth, 0);
    // Both checks are needed: the cross product puts the controls on one line through the node,
    // and the negative dot product puts them on opposite sides. With the first alone, a curve
    // folding back on itself would pass.
    EXPECT_NEAR(cross(p - m, q - m), 0.0, 1e-9);
    EXPECT_LT(QPointF::dotProduct(p - m, q - m), 0.0);
    EXPECT_NEAR(dist(p, m), dp, 1e-12);
    EXPECT_NEAR(dist(q, m), dq, 1e-12);

    // A control before, a straight piece after: the control lines up with the straight piece.
    vCurve mixed(QVector<vNode>{vNode(0, 0, 1), vNode(1, 3, 4), vNode(3, 3, 4), vNode(4, 4, 1),
                                vNode(8, 6, 1)},
                 false);
    // Only the control may move here, since moving the corner (8, 6) would change the straight
    // piece. That piece leaves along (4, 2), so the control goes to the other side of (4, 4) at
    // its old distance, the square root of 2, about (2.735, 3.368).
    const double before = dist(mixed->nodes().at(2).position, QPointF(4, 4));
    mixed->setSmoothNode(3, true);
    const QPointF c = mixed->nodes().at(2).position;
    EXPECT_NEAR(cross(c - QPointF(4, 4), QPointF(8, 6) - QPointF(4, 4)), 0.0, 1e-9);
    EXPECT_LT(QPointF::dotProduct(c - QPointF(4, 4), QPointF(8, 6) - QPointF(4, 4)), 0.0);
    EXPECT_NEAR(dist(c, QPointF(4, 4)), before, 1e-12);

    mixed->setSmoothNode(3, false);
    EXPECT_EQ(mixed->nodes().at(3).state & vNode::Smooth, 0);
}

TEST(CurveEditing, CheckSmoothNodeFollowsAMovedControl)
{
    for (bool symmetric : {false, true}) {
        vCurve curve(QVector<vNode>{vNode(0, 0, 1), vNode(1, 3, 4), vNode(3, 3, 4), vNode(4, 4, 9),
                                    vNode(6, 5, 4), vNode(7, 1, 4), vNode(8, 0, 1)},
                     false);
        const double oldOpposite = dist(curve->nodes().at(4).position, QPointF(4, 4));
        // The control now lies at (-2, 1) seen from the node, so the opposite one has to point
        // along (2, -1).
        curve->moveNodeTo(2, QPointF(2, 5));
        curve->checkSmoothNode(2, symmetric);
        const QPointF moved = curve->nodes().at(2).position;
        const QPointF opposite = curve->nodes().at(4).position;
        const QPointF m(4, 4);
        EXPECT_NEAR(cross(moved - m, opposite - m), 0.0, 1e-9) << symmetric;
        EXPECT_LT(QPointF::dotProduct(moved - m, opposite - m), 0.0) << symmetric;
        // The flag decides the length of the opposite arm: with symmetric it takes over that of
        // the moved control, without it keeps its own.
        EXPECT_NEAR(dist(opposite, m), symmetric ? dist(moved, m) : oldOpposite, 1e-12) << symmetric;
    }
    // Without the smooth flag nothing moves.
    vCurve plain(QVector<vNode>{vNode(0, 0, 1), vNode(1, 3, 4), vNode(3, 3, 4), vNode(4, 4, 1),
                                vNode(6, 5, 4), vNode(7, 1, 4), vNode(8, 0, 1)},
                 false);
    plain->checkSmoothNode(2, true);
    EXPECT_EQ(plain->nodes().at(4).position, QPointF(6, 5));
}

TEST(CurveEditing, CheckSmoothNodesByTolerance)
{
    // Node 3 turns by a few degrees, node 6 by a right angle; 7 and 8 are adjacent corners.
    vCurve curve(QVector<vNode>{vNode(0, 0, 1), vNode(1, 1, 4), vNode(3, 1, 4), vNode(4, 1, 1),
                                vNode(5, 1.1, 4), vNode(6, 1, 4), vNode(7, 1, 1), vNode(7, 3, 4),
                                vNode(8, 5, 4), vNode(9, 5, 9), vNode(10, 5, 9)},
                 false);
    // The tolerance is in degrees. Node 3 is entered along (1, 0) and left along (1, 0.1), a turn
    // of about 5.7, so it becomes smooth; node 6 turns from (1, 0) to (0, 2), which is 90, and
    // stays as it is.
    curve->checkSmoothNodes(10.0);
    const QVector<vNode>& n = curve->nodes();
    EXPECT_NE(n.at(3).state & vNode::Smooth, 0);
    EXPECT_NEAR(cross(n.at(2).position - n.at(3).position, n.at(4).position - n.at(3).position), 0.0, 1e-9);
    EXPECT_EQ(n.at(6).state & vNode::Smooth, 0);
    EXPECT_EQ(n.at(6).position, QPointF(7, 1));
    // Nodes 9 and 10 start with the flag set and are joined by a straight piece. The flag has to
    // be removed, even though control 8 leads into node 9 in the very direction of that piece.
    EXPECT_EQ(n.at(9).state & vNode::Smooth, 0);
    EXPECT_EQ(n.at(10).state & vNode::Smooth, 0);
}

TEST(CurveEditing, FreeSmoothingHelpers)
{
    vNode p(0, 0, 4), m(5, 5, 1), q(10, 4, 4);
    vNode* pp = &p;
    vNode* mm = &m;
    vNode* qq = &q;
    // The path comes in along (5, 5) and leaves along (5, -1), a turn of about 56 degrees against
    // a limit of 5.
    _check_smooth_node(pp, mm, qq, 5.0); // a sharp turn: left alone
    EXPECT_EQ(q.position, QPointF(10, 4));
    _make_smooth_on(pp, mm, qq);
    EXPECT_NE(m.state & vNode::Smooth, 0);
    EXPECT_NEAR(cross(p.position - m.position, q.position - m.position), 0.0, 1e-9);
    // Parallel to P->Q as it was: direction (10, 4).
    EXPECT_NEAR(cross(q.position - m.position, QPointF(10, 4)), 0.0, 1e-9);

    vNode corner(10, 4, 1);
    vNode* cc = &corner;
    vNode m2(5, 5, 1);
    vNode* mm2 = &m2;
    // Unlike setSmoothNode, which can align a control with a straight piece, this helper needs a
    // control on the Q side and otherwise leaves the node without the flag.
    _make_smooth_on(pp, mm2, cc); // Q not a control node
    EXPECT_EQ(m2.state, 1);
}

// ---------------------------------------------------------------------------
// Queries

TEST(CurveEditing, QueriesOnNodes)
{
    // Orientation against the sign of the shoelace sum.
    const QVector<QVector<QPointF>> shapes = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
        {{0, 0}, {4, 1}, {6, 5}, {3, 8}, {-1, 4}},
    };
    for (const QVector<QPointF>& pts : shapes) {
        vCurve c(pts, true);
        double area = 0.0;
        // The modulo adds the edge from the last point back to the first. The first shape sums to
        // 200 and must give -1, the second to -200 and must give 1.
        for (int i = 0; i < pts.size(); ++i)
            area += cross(pts.at(i), pts.at((i + 1) % pts.size()));
        EXPECT_EQ(c->clockWise(), area > 0 ? -1 : 1);
    }
    // Two points enclose no area, so there is no orientation to report.
    EXPECT_EQ(polyline({{0, 0}, {1, 1}})->clockWise(), 0);

    vCurve a = polyline({{0, 0}, {1, 0}});
    EXPECT_FALSE(a->isLockedForTransform());
    // Writes through the mutable node list; one locked node is enough to lock the whole curve.
    a->nodesRef()[1].state |= vNode::TransformLock;
    EXPECT_TRUE(a->isLockedForTransform());

    // Compares the number of nodes and their kinds, not their positions. The lock bit set just
    // above is still on the second node and must not spoil the match.
    EXPECT_TRUE(a->isEqualNodes(cornerNodes({{5, 5}, {7, 9}})));
    EXPECT_FALSE(a->isEqualNodes({vNode(0, 0, 1), vNode(1, 0, 4)}));
    EXPECT_FALSE(a->isEqualNodes(cornerNodes({{5, 5}})));

    vCurve box = vCurve::createRect(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(box->contains(polyline({{1, 1}, {9, 9}})));
    EXPECT_FALSE(box->contains(polyline({{1, 1}, {19, 9}})));
    // An empty curve has no point that could lie outside, so it counts as contained.
    EXPECT_TRUE(box->contains(vCurve(0)));
}

TEST(CurveEditing, ShiftNodesRotatesAndCloses)
{
    vCurve outline = polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}); // A B C D A
    // All three shifts start at C. The repeated A is dropped before counting, which leaves 4
    // nodes, and -2 and 6 both reduce to 2 modulo 4; counting 5 nodes would send -2 to index 3
    // instead.
    for (int k : {2, -2, 6}) {
        // The result is a separate curve, so the outline serves unchanged for each shift.
        vCurve shifted = outline->shiftNodes(k);
        EXPECT_TRUE(shifted->isClosed());
        const QVector<QPointF> expected = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        ASSERT_EQ(shifted->nodesCount(), 4) << k;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shifted->nodes().at(i).position, expected.at(i)) << k;
    }
}

TEST(CurveEditing, SplineAtPassesThroughThePoints)
{
    const QVector<QPointF> pts = {{0, 0}, {3, 4}, {7, 1}, {12, 6}};
    vCurve s = vCurve::splineAt(pts);
    EXPECT_FALSE(s->isClosed());
    ASSERT_EQ(s->nodesCount(), 4);
    const QVector<vSegment> pieces = s.getSegments();
    ASSERT_EQ(pieces.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pieces.at(k).type, vSegment::Spline);
        // Checks that the spline interpolates: each piece starts and ends on the given points
        // rather than merely being pulled towards them.
        EXPECT_LT(dist(pieces.at(k).point(0), pts.at(k)), 1e-12);
        EXPECT_LT(dist(pieces.at(k).point(1), pts.at(k + 1)), 1e-12);
    }
    EXPECT_EQ(s->penColor(), QColor(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Arc length tables and re-sampling

TEST(CurveEditing, NormalizeParamInterpolatorTabulatesChordLength)
{
    vCurve line = polyline({{0, 0}, {10, 0}, {10, 10}});
    vLinearInterpolator table;
    line->getNormalizeParamInterpolator(table, 2, QTransform::fromScale(2, 2));
    // m = 2 * 3 nodes = 6 samples at parameters i * 2 / 6, lengths doubled.
    const QVector<QPointF> pts = table.points();
    ASSERT_EQ(pts.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // The step is 2 / 6, so the last sample is at 5 / 3 and not at the end of the curve.
        // Sample 3 falls exactly on the corner at parameter 1, so no chord cuts it and the summed
        // chords equal the true length.
        const double x = i * 2.0 / 6.0;
        EXPECT_NEAR(pts.at(i).x(), 2.0 * 10.0 * x, 1e-9);
        // The table runs from length to sample index: x is the distance covered, y the number of
        // the sample. Looking up a length therefore leads back to a curve parameter.
        EXPECT_EQ(pts.at(i).y(), double(i));
    }
}

TEST(CurveEditing, NormalizedCurveHasEqualChords)
{
    // A cubic whose speed varies a lot along it, and a spline curve.
    const QVector<QVector<vNode>> shapes = {
        {vNode(0, 0, 1), vNode(1, 0, 4), vNode(2, 0, 4), vNode(100, 0, 1)},
        {vNode(0, 0, 1), vNode(0, 40, 4), vNode(60, 40, 4), vNode(60, 0, 1), vNode(70, 10, 1)},
        splineCurveNodes(),
    };
    for (const QVector<vNode>& nodes : shapes) {
        vCurve curve(nodes, false);
        const int n = curve.getSegments().size();
        for (int k : {2, 8}) {
            vCurve even = curve->getNormalizedCurve(k, QTransform());
            // k steps for each piece plus the starting node: four spline pieces with k = 8 give 33
            // nodes.
            ASSERT_EQ(even->nodesCount(), k * n + 1);
            const QVector<QPointF> ref = samples(curve, 2000);
            EXPECT_LT(dist(even->nodes().first().position, ref.first()), 1e-9);
            EXPECT_LT(dist(even->nodes().last().position, ref.last()), 1e-9);
            QVector<QPointF> pts;
            for (const vNode& v : even->nodes()) {
                // The result is a plain polyline of corners, whatever kinds of nodes the source
                // had.
                EXPECT_EQ(v.state, 1);
                EXPECT_LT(distanceToPolyline(v.position, ref), 1e-3);
                pts.append(v.position);
            }
            // Equal steps of arc length, measured along a dense reference.
            const double total = polylineLength(ref);
            // One node fewer than there are points gives the number of steps. The step is shared
            // out over the whole curve, not piece by piece, so nodes needn't fall on the old
            // joints.
            const double step = total / (pts.size() - 1);
            double prevPos = 0.0;
            for (int i = 1; i < pts.size(); ++i) {
                const double pos = arcPosition(pts.at(i), ref);
                // The limit is one per cent of the step, not a fixed length, so it holds equally
                // for the small and the large shapes and for both values of k.
                EXPECT_NEAR(pos - prevPos, step, 0.01 * step) << i << " k=" << k;
                prevPos = pos;
            }
        }
    }
    // Zero steps and an empty source both give an empty curve, without even the starting node; the
    // last case is the normal count, 2 * 2 + 1 = 5.
    EXPECT_EQ(polyline({{0, 0}, {1, 0}})->getNormalizedCurve(0, QTransform())->nodesCount(), 0);
    EXPECT_EQ(vCurve(0)->getNormalizedCurve(2, QTransform())->nodesCount(), 0);
    EXPECT_EQ(polyline({{0, 0}, {1, 0}, {1, 1}})->getNormalizedCurve(2, QTransform())->nodesCount(), 5);
}
