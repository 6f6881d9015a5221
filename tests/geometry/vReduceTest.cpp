/*
 * Tests the reduction of curves and point lists to fewer cubic pieces, first by geometry and
 * counts, then bit for bit. The early tests build inputs with the arc helper, reduce them, and
 * measure the distance between input points and dense samples of the result. The merge test
 * predicts the points a single output cubic must pass through, using interpolation formulas of its
 * own. The last two tests need no geometric tolerance: one compares the reduction with a
 * step-by-step version written here, the other compares the point-list entry with the curve entry.
 * The helpers keep no shared state, so the tests can run in any order.
 */
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vReduce.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <QVector>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both end angles are included, so count must be at least 2, or the division by count - 1 is by
// zero. A full turn therefore repeats its first point at the end: 301 points over 2 pi give 300
// distinct ones, and callers building a closed ring remove the last.
QVector<QPointF> arc(const QPointF& centre, double r, double from, double to, int count)
{
    QVector<QPointF> pts;
    for (int i = 0; i < count; ++i) {
        const double a = from + (to - from) * i / (count - 1);
        pts.append(centre + r * QPointF(std::cos(a), std::sin(a)));
    }
    return pts;
}

// Both ends of a piece are sampled, so a joint between two pieces appears twice. The zero-length
// segment this leaves is handled in distToPolyline.
QVector<QPointF> densePoints(const vCurve& c, int perPiece = 50)
{
    QVector<QPointF> out;
    for (const vSegment& s : c.getSegments()) {
        for (int i = 0; i <= perPiece; ++i)
            out.append(s.point(double(i) / perPiece));
    }
    return out;
}

// Returns 1e300 when the line has fewer than two points, so a reduction that yields nothing fails
// a distance check instead of passing it.
double distToPolyline(const QPointF& p, const QVector<QPointF>& line)
{
    double best = 1e300;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], ab = line[i + 1] - line[i];
        const double m = QPointF::dotProduct(ab, ab);
        // The projection is clamped to the segment, so a point beyond an end is measured to that
        // end. A zero-length segment has m = 0 and is treated as its single point, which avoids a
        // division by zero.
        const double t = m > 0 ? std::max(0.0, std::min(1.0, QPointF::dotProduct(p - a, ab) / m)) : 0.0;
        const QPointF q = a + t * ab - p;
        best = std::min(best, std::hypot(q.x(), q.y()));
    }
    return best;
}

// The piece count of the greedy cut when every trial is accepted.
int acceptedPieces(int steps)
{
    int pieces = 0;
    // A trial grows to 25 steps and the cut then falls one step back, at 24, unless the trial
    // reached the end of the curve. With 60 steps the cuts are 24, 48 and 60, so 3 pieces; 25
    // steps make one piece, 26 make two.
    for (int s = 0; s < steps; ++pieces)
        s = s + 25 >= steps ? steps : s + 24;
    return pieces;
}

} // namespace

TEST(vReduceTest, SmallCurvesComeBackAsCopies)
{
    const vCurve c(QVector<QPointF>{{0, 0}, {5, 5}, {10, 0}}, false);
    const vCurve r = vReduce::reduceCurve(c, 0.1, 1.0);
    // The handles must point to different data, so changing the result can't change the input.
    // Three nodes are the largest count that is copied rather than refitted.
    EXPECT_NE(r.data(), c.data());
    EXPECT_EQ(r->nodes(), c->nodes());
    EXPECT_EQ(vReduce::reduceCurve(QVector<QPointF>{}, 0.1, 1.0)->nodesCount(), 0);
}

TEST(vReduceTest, StepCountsAndPieceLengths)
{
    struct Case
    {
        double tolerance;
        double density;
        double radius;
    };
    // Every trial accepted: pieces of 24 steps, the last up to 25. None
    // accepted: pieces of two steps. A short curve still takes 10 steps.
    for (const Case& k : {Case{10.0, 1.0, 200.0}, Case{10.0, 0.37, 500.0}, Case{0.0, 0.001, 50.0}}) {
        const vCurve c(arc(QPointF(0, 0), k.radius, 0.2, 2.0, 400), false);
        const double length = c->getDraftLength();
        const int steps = std::max(10, int(std::floor(length * k.density)));
        const vCurve r = vReduce::reduceCurve(c, k.tolerance, k.density);
        // With nothing accepted, a piece starts with a trial of three steps and falls back to two.
        // For the 10 steps used here the cuts are 2, 4, 6, 8 and 10, which is 5 pieces; the last
        // trial is cut short by the end and kept whole.
        const int expected = k.tolerance > 0 ? acceptedPieces(steps) : (steps + 1) / 2;
        EXPECT_EQ(r.getSegments().size(), expected) << k.radius;
        for (const vSegment& s : r.getSegments())
            EXPECT_EQ(s.type, vSegment::Cubic);
        EXPECT_EQ(r->nodes().first().position, c->nodes().first().position);
        EXPECT_FALSE(r->isClosed());
    }
}

TEST(vReduceTest, ReducedCurveFollowsTheInput)
{
    const QVector<QPointF> pts = arc(QPointF(100, 100), 80, 0.0, 4.0, 2000);
    const vCurve c(pts, false);
    const vCurve r = vReduce::reduceCurve(c, 0.02, 1.0);
    EXPECT_LT(r.getSegments().size(), 40);
    EXPECT_GT(r.getSegments().size(), 1);
    // The samples are checked against the true circle rather than the input points, so a bulge
    // between two input points is caught too.
    for (const QPointF& p : densePoints(r))
        EXPECT_LT(std::abs(std::hypot(p.x() - 100, p.y() - 100) - 80), 0.1);
    const QPointF end = r.getSegments().last().endPoint();
    EXPECT_NEAR(end.x(), pts.last().x(), 1e-6);
    EXPECT_NEAR(end.y(), pts.last().y(), 1e-6);
}

TEST(vReduceTest, ClosedCurveStaysClosedWithItsClosingStretch)
{
    QVector<QPointF> pts = arc(QPointF(0, 0), 60, 0.0, 2 * kPi, 301);
    // The last point repeats the first; the closed flag supplies the closing stretch instead.
    pts.removeLast();
    const vCurve c(pts, true);
    const vCurve r = vReduce::reduceCurve(c, 0.05, 1.0);
    EXPECT_TRUE(r->isClosed());
    const QVector<QPointF> dense = densePoints(r);
    // The outline goes all the way round: every input point is near it.
    for (const QPointF& p : pts)
        EXPECT_LT(distToPolyline(p, dense), 0.2);
    // Being near the input points doesn't prove that the outline meets itself, so the two ends of
    // the sampled result are compared directly.
    EXPECT_NEAR(dense.first().x(), dense.last().x(), 1e-6);
    EXPECT_NEAR(dense.first().y(), dense.last().y(), 1e-6);
}

TEST(vReduceTest, PolylinesKeepStraightRunsStraight)
{
    // Five collinear points, then an arc that leaves the line smoothly.
    QVector<QPointF> pts{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    for (const QPointF& p : arc(QPointF(40, 50), 50, -kPi / 2 + 0.02, 0.0, 100))
        pts.append(p);
    // The points are passed bare, not wrapped in a vCurve. That matters for straight runs: a
    // wholly straight vCurve in the bit-for-bit test below must come out as plain cubics.
    const vCurve r = vReduce::reduceCurve(pts, 0.05, 1.0);
    ASSERT_GE(r->nodesCount(), 3);
    EXPECT_EQ(r->nodes()[0].position, QPointF(0, 0));
    // The straight piece is expected to stop at (30, 0), one point before the last collinear point
    // (40, 0), so the stretch leading into the arc belongs to the curved part.
    EXPECT_EQ(r->nodes()[1].position, QPointF(30, 0));
    EXPECT_EQ(r.getSegments().first().type, vSegment::Straight);
    for (const QPointF& p : pts)
        EXPECT_LT(distToPolyline(p, densePoints(r)), 0.2);

    // Three collinear points (two segments) are no run.
    const QVector<QPointF> three{{0, 0}, {10, 0}, {20, 0}, {25, 8}, {27, 20}};
    const vCurve r3 = vReduce::reduceCurve(three, 0.05, 1.0);
    // A run over these points would, by the same rule, end one point early at (10, 0), so a second
    // node there would show that one was wrongly found.
    EXPECT_NE(r3->nodes()[1].position, QPointF(10, 0));
    EXPECT_EQ(r3->nodes()[0].position, QPointF(0, 0));
}

TEST(vReduceTest, SegmentsMirroredInTheDiagonalAreNoRun)
{
    // Slopes 1/2 and 2 alternate: they share a slope key but not a line.
    QVector<QPointF> zig{{0, 0}};
    for (int i = 0; i < 8; ++i)
        zig.append(zig.last() + (i % 2 ? QPointF(10, 20) : QPointF(20, 10)));
    const vCurve r = vReduce::reduceCurve(zig, 0.05, 1.0);
    const QVector<QPointF> dense = densePoints(r);
    // The bound is looser than in the other tests because a smooth cubic may round the sharp
    // corners a little. Joining the zig-zag into one straight line would still exceed it.
    for (const QPointF& p : zig)
        EXPECT_LT(distToPolyline(p, dense), 1.0);
    // A polyline that runs back over itself is no run either.
    const QVector<QPointF> back{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 0}, {5, 0}};
    const QVector<QPointF> denseBack = densePoints(vReduce::reduceCurve(back, 0.05, 1.0));
    EXPECT_LT(distToPolyline(QPointF(30, 0), denseBack), 1.0);
}

namespace {

// The cubic through four points at t = 0, 1/3, 2/3 and 1, by Lagrange's form.
QPointF throughFour(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    // A weight is 1 at its own parameter and 0 at the other three, so the curve passes through the
    // four points. This never forms Bezier control points, which makes it an independent check on
    // the reduction's conversion to them.
    const double a = 1.0 / 3.0, b = 2.0 / 3.0;
    const double l0 = (t - a) * (t - b) * (t - 1) / ((0 - a) * (0 - b) * (0 - 1));
    const double l1 = t * (t - b) * (t - 1) / (a * (a - b) * (a - 1));
    const double l2 = t * (t - a) * (t - 1) / (b * (b - a) * (b - 1));
    const double l3 = t * (t - a) * (t - b) / (1 * (1 - a) * (1 - b));
    return l0 * p0 + l1 * p1 + l2 * p2 + l3 * p3;
}

QPointF casteljau(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    // Evaluates the result from its node positions alone, so the merge test doesn't depend on the
    // segment code to read the fitted cubic.
    const QPointF a = p0 + t * (p1 - p0), b = p1 + t * (p2 - p1), c = p2 + t * (p3 - p2);
    const QPointF d = a + t * (b - a), e = b + t * (c - b);
    return d + t * (e - d);
}

// Sum of the ten chords between the points at t = 0, 0.1, ..., 1.
double tenChords(const vSegment& s)
{
    double sum = 0;
    for (int k = 1; k <= 10; ++k) {
        const QPointF d = s.point(k / 10.0) - s.point((k - 1) / 10.0);
        sum += std::hypot(d.x(), d.y());
    }
    return sum;
}

} // namespace

// A first or last piece shorter than a third of its neighbour goes into one
// cubic with it; exactly a third is not shorter. With every trial accepted
// and only 10 steps the result is one cubic through the working curve at
// the calculator parameters 0, U/3, 2U/3 and U (U its piece count), so it
// shows which working curve the reduction followed.
TEST(vReduceTest, ShortEndPiecesMergeBelowAThirdOfTheirNeighbour)
{
    struct Case
    {
        const char* name;
        QVector<QPointF> corners;
        bool merged;
        QPointF at13, at23; // the working curve at U/3 and 2U/3
    };
    // Corners A, B, C, D of three straight pieces; a merged end cubic runs
    // through its own end and the neighbour's points at 1/3, 2/3 and 1.
    const double h = 1.9;
    const QPointF mergedFirst = throughFour({0, 0}, {2, h}, {4, h}, {6, h}, 2.0 / 3.0);
    const QPointF mergedLast = throughFour({0, 20}, {2, 20}, {4, 20}, {6, 20 + h}, 1.0 / 3.0);
    // Without a merge U is 3, so U/3 and 2U/3 are 1 and 2, the two inner corners. A merge leaves U
    // = 2 and the parameters 2/3 and 4/3. For a short first piece these are t = 2/3 on the merged
    // cubic and t = 1/3 on the last piece, which gives y = h + 20/3; for a short last piece the
    // roles swap.
    const Case cases[] = {
        {"first exactly a third", {{0, 0}, {0, 2}, {6, 2}, {6, 22}}, false, {0, 2}, {6, 2}},
        {"first shorter", {{0, 0}, {0, h}, {6, h}, {6, h + 20}}, true, mergedFirst, {6, h + 20.0 / 3.0}},
        {"last exactly a third", {{0, 0}, {0, 20}, {6, 20}, {6, 22}}, false, {0, 20}, {6, 20}},
        {"last shorter", {{0, 0}, {0, 20}, {6, 20}, {6, 20 + h}}, true, {0, 40.0 / 3.0}, mergedLast},
    };
    for (const Case& c : cases) {
        const vCurve input(c.corners, false);
        const QVector<vSegment> pieces = input.getSegments();
        ASSERT_EQ(pieces.size(), 3);
        // At the limit the measured lengths are exact: 3 x 2 == 6.
        if (!c.merged) {
            // The limit is a strict comparison, so a rounding error in the last bit could decide
            // it. This confirms exact equality before the case is used as evidence.
            ASSERT_TRUE(3 * tenChords(pieces.first()) == tenChords(pieces[1])
                        || 3 * tenChords(pieces.last()) == tenChords(pieces[1]))
                << c.name;
        }

        const vCurve r = vReduce::reduceCurve(input, 10.0, 0.001);
        const QVector<vNode>& n = r->nodes();
        // Four nodes are one cubic: two corners with two control points between them. The
        // assertion also guards the indexing below.
        ASSERT_EQ(n.size(), 4) << c.name;
        ASSERT_EQ(n[1].kind(), vNode::Control) << c.name;
        EXPECT_EQ(n[0].position, c.corners.first()) << c.name;
        EXPECT_NEAR(n[3].position.x(), c.corners.last().x(), 1e-9) << c.name;
        EXPECT_NEAR(n[3].position.y(), c.corners.last().y(), 1e-9) << c.name;
        for (double t : {1.0 / 3.0, 2.0 / 3.0}) {
            const QPointF got = casteljau(n[0].position, n[1].position, n[2].position, n[3].position, t);
            const QPointF want = t < 0.5 ? c.at13 : c.at23;
            EXPECT_NEAR(got.x(), want.x(), 1e-9) << c.name << " t=" << t;
            EXPECT_NEAR(got.y(), want.y(), 1e-9) << c.name << " t=" << t;
        }
    }
}

namespace {

// The reduction written plainly through the curve's own calls: a fresh
// working curve, its draft length, a calculator made from it and every
// point evaluated where it is used. The reduction must give exactly this.
vCurve plainReduction(const vCurve& curve, double tolerance, double density)
{
    // Solves for the two inner control points of the cubic that passes through q1 at t = 1/3 and
    // q2 at t = 2/3. With one coordinate of 0, 2, 2, 0 both control values are 18 / 6 = 3, and the
    // cubic at 1/3 is 4/3 + 2/3 = 2, as required.
    const auto interpolate = [](const QPointF& p0, const QPointF& q1, const QPointF& q2, const QPointF& p3) {
        const QPointF b1 = (-5.0 * p0 + 18.0 * q1 - 9.0 * q2 + 2.0 * p3) / 6.0;
        const QPointF b2 = (2.0 * p0 - 9.0 * q1 + 18.0 * q2 - 5.0 * p3) / 6.0;
        return vSegment::fromBezier(p0, b1, b2, p3, -1, vSegment::Cubic);
    };
    const auto angleOf = [](const QPointF& v) { return std::atan2(v.y(), v.x()); };
    // Gives the smaller angle between two directions, from 0 to pi. Directions 3.0 and -3.0 differ
    // by 6.0 numerically, but the turn is 2 pi - 6, about 0.28; without the wrap, a curve crossing
    // the negative x axis would seem to turn sharply.
    const auto turn = [](double a, double b) {
        const double d = std::fmod(std::abs(a - b), 2.0 * kPi);
        return d > kPi ? 2.0 * kPi - d : d;
    };
    const bool closed = curve->isClosed();
    QVector<vNode> nodes = curve->nodes();
    // The start is repeated as a corner and the working curve is left open, so the closing stretch
    // is reduced like the rest. The closed flag is put back on the result at the end.
    if (closed && !nodes.isEmpty())
        nodes.append(vNode(nodes.first().position, vNode::Corner));
    vCurve work(nodes, false);
    work->updateCurve();
    QVector<vSegment> pieces = work.getSegments();
    if (pieces.size() >= 3) {
        bool merged = false;
        if (3.0 * tenChordLength(pieces.at(0)) < tenChordLength(pieces.at(1))) {
            const vSegment second = pieces.at(1);
            // The new cubic keeps the outer end of the short piece and three points of its
            // neighbour. The old joint is not one of the four, so the curve need not pass through
            // it.
            pieces[1] = interpolate(pieces.at(0).point(0.0), second.point(1.0 / 3.0), second.point(2.0 / 3.0),
                                    second.point(1.0));
            pieces.removeFirst();
            merged = true;
        }
        // The count is taken again after the first merge. With three pieces and a short first one,
        // the last piece is then measured against the merged cubic, not the original middle piece.
        const int n = pieces.size();
        if (n >= 2 && 3.0 * tenChordLength(pieces.at(n - 1)) < tenChordLength(pieces.at(n - 2))) {
            const vSegment before = pieces.at(n - 2);
            pieces[n - 2] = interpolate(before.point(0.0), before.point(1.0 / 3.0), before.point(2.0 / 3.0),
                                        pieces.at(n - 1).point(1.0));
            pieces.removeLast();
            merged = true;
        }
        if (merged) {
            vCurve rebuilt(0);
            for (const vSegment& s : qAsConst(pieces))
                rebuilt->addSeg(s);
            rebuilt->updateCurve();
            work = rebuilt;
        }
    }
    // The count includes the node added for closing, so a closed triangle has four nodes here and
    // is reduced, while an open curve of three points is copied.
    if (work->nodesCount() <= 3) {
        vCurve copy = work->clone();
        copy->setClosed(closed);
        copy->updateCurve();
        return copy;
    }
    const double wanted = std::floor(work->getDraftLength() * density);
    // The limits are applied while the value is still a double, because converting one outside the
    // range of int is undefined. A length that isn't finite falls back to the minimum of 10 steps.
    const int n = int(std::max(10.0, std::min(std::isfinite(wanted) ? wanted : 10.0, 1e7)));
    vCurveCalculator calc(work);
    const int count = calc.count();
    // Spreads the n steps evenly over the calculator's range from 0 to its piece count: with 3
    // pieces and 10 steps, step 5 is parameter 1.5. The minimum keeps rounding from passing the
    // end.
    const auto param = [n, count](int i) { return std::min(double(i) * count / n, double(count)); };
    const auto f = [&calc](double u) { return calc.getFuncXY(u); };
    vCurve result(0);
    for (int s = 0; s < n;) {
        const double us = param(s);
        const double startAngle = angleOf(f(us + 0.001) - f(us));
        int k = std::min(n, s + 3);
        int lastTrial = k;
        for (;;) {
            lastTrial = k;
            const double uk = param(k);
            const double h = (uk - us) / 3.0;
            const vSegment trial = interpolate(f(us), f(us + h), f(us + 2.0 * h), f(uk));
            // Directions are compared at both ends of the trial. At the start its derivative is
            // set against a short forward chord of the working curve; at the end, short backward
            // chords are used on both, so nothing is evaluated past the end of either.
            const bool accepted =
                turn(angleOf(trial.d1(0.0)), startAngle) < tolerance
                && turn(angleOf(trial.point(1.0) - trial.point(0.999)), angleOf(f(uk) - f(uk - 0.001))) < tolerance;
            if (!accepted || k == n || (k - s) == 25)
                break;
            ++k;
        }
        // A failed trial falls back one step to the previous accepted length, but after a failed
        // first trial the two-step piece is used untested. A trial that reaches n is kept even if
        // it failed, which leaves no tail of one step. The cut advances by at least two steps or
        // reaches n, so the loop ends.
        const int d = lastTrial == n ? n : lastTrial - 1;
        const double h = (param(d) - us) / 3.0;
        // The piece is fitted afresh because its sample points depend on its length; the last
        // trial usually spans one step more.
        result->addSeg(interpolate(f(us), f(us + h), f(us + 2.0 * h), f(param(d))));
        s = d;
    }
    if (closed)
        result->setClosed(true);
    result->updateCurve();
    return result;
}

bool sameBits(double a, double b)
{
    // Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count
    // as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The reduction takes the pieces of its working curve once and keeps the
// trials it has computed; the curve it returns is the plain one to the bit.
TEST(vReduceTest, GivesThePlainReductionToTheBit)
{
    std::mt19937 random(1213);
    std::normal_distribution<double> noise(0.0, 0.05);
    QVector<QPointF> wobbly;
    for (int i = 0; i < 3000; ++i)
        wobbly.append(QPointF(i * 0.31 + noise(random), 40.0 * std::sin(i * 0.013) + noise(random)));
    QVector<QPointF> shortFirst{{0, 0}, {0, 0.5}};
    for (const QPointF& p : arc(QPointF(0, 60.5), 60, -kPi / 2, kPi / 2, 200))
        shortFirst.append(p);
    QVector<QPointF> shortLast = arc(QPointF(0, 0), 60, 0.0, 2.5, 150);
    // The added stretch is about 0.02 long against a neighbour of about 1, so the merge at the end
    // of the curve is exercised.
    shortLast.append(shortLast.last() + QPointF(0.01, 0.02));
    QVector<QPointF> ring = arc(QPointF(5, 5), 30, 0.0, 2 * kPi, 121);
    ring.removeLast();
    // Mixes a cubic, a straight piece and a spline stretch, so the comparison isn't limited to
    // curves built from plain points.
    vCurve bezier(QVector<vNode>{vNode(0, 0, vNode::Corner), vNode(30, 80, vNode::Control),
                                 vNode(70, -40, vNode::Control), vNode(100, 20, vNode::Corner),
                                 vNode(130, 40, vNode::Corner), vNode(160, 90, vNode::SplineNode),
                                 vNode(190, 20, vNode::SplineNode), vNode(220, 60, vNode::Corner)},
                  false);
    // Chords of exactly 1: the draft length is a whole number, right on a
    // step count's edge.
    QVector<QPointF> ruler;
    for (int i = 0; i <= 40; ++i)
        ruler.append(QPointF(3.0 * i, i % 2 ? 1e-9 : 0.0));
    QVector<QPointF> straightRuler;
    for (int i = 0; i <= 40; ++i)
        straightRuler.append(QPointF(0.0, 3.0 * i));
    // The arc of radius 1e-160 has squared coordinates near 1e-320, below the normal range of a
    // double, so lengths computed in different ways can disagree there. The last two entries have
    // four nodes once closed, just above the number that is merely copied.
    const vCurve curves[] = {vCurve(wobbly, false),
                             vCurve(ruler, false),
                             vCurve(straightRuler, false),
                             vCurve(arc(QPointF(0, 0), 1e-160, 0.0, 3.0, 40), false),
                             vCurve(shortFirst, false),
                             vCurve(shortLast, false),
                             vCurve(ring, true),
                             bezier,
                             vCurve(arc(QPointF(0, 0), 1e-3, 0.0, 3.0, 40), false),
                             vCurve(QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false),
                             vCurve(QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}}, true)};
    // Pairs of tolerance and density. The last tolerance accepts trials of any angle and the first
    // is tight, so both long and short pieces occur.
    const double settings[][2] = {{0.001, 1.0}, {0.02, 1.0}, {0.1, 0.3}, {0.5, 4.0}, {10.0, 1.0}};
    int index = 0;
    for (const vCurve& curve : curves) {
        for (const auto& setting : settings) {
            const vCurve got = vReduce::reduceCurve(curve, setting[0], setting[1]);
            const vCurve want = plainReduction(curve, setting[0], setting[1]);
            ASSERT_EQ(got->nodesCount(), want->nodesCount()) << index << " " << setting[0];
            EXPECT_EQ(got->isClosed(), want->isClosed()) << index;
            for (int i = 0; i < want->nodesCount(); ++i) {
                const vNode& a = got->nodes().at(i);
                const vNode& b = want->nodes().at(i);
                ASSERT_TRUE(sameBits(a.position.x(), b.position.x()) && sameBits(a.position.y(), b.position.y())
                            && a.kind() == b.kind())
                    << index << " node " << i;
            }
        }
        ++index;
    }
}

TEST(ReducePoints, NodesAreThoseOfTheReducedCurveOfThePoints)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    // Inputs of up to three points take the copying path, the next two have a very short first or
    // last stretch, and five equal points give a curve of zero length.
    std::vector<QVector<QPointF>> inputs = {{}, {{1, 2}}, {{0, 0}, {3, 4}}, {{0, 0}, {1, 0}, {2, 0}},
                                            {{0, 0}, {0.01, 0}, {5, 0}, {10, 1}},
                                            {{0, 0}, {5, 0}, {10, 1}, {10.01, 1}},
                                            {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    for (int count : {4, 5, 9, 40, 300}) {
        inputs.push_back(arc(QPointF(10, 20), 30.0, 0.2, 2.9, count));
        QVector<QPointF> wobbly = arc(QPointF(0, 0), 5.0, -1.0, 4.0, count);
        for (QPointF& p : wobbly)
            p += QPointF(jitter(random), jitter(random));
        inputs.push_back(wobbly);
        // A short first and last stretch, merged into their neighbours.
        QVector<QPointF> ends = arc(QPointF(0, 0), 50.0, 0.0, 1.0, count);
        // Even with 300 points the neighbouring stretch is about 0.17 long, far more than three
        // times 0.001, so the merge applies at each count used.
        ends.prepend(ends.first() - QPointF(0.001, 0.0));
        ends.append(ends.last() + QPointF(0.0, 0.001));
        inputs.push_back(ends);
    }
    const double settings[][2] = {{0.001, 1.0}, {0.01, 300.0}, {0.1, 10.0}, {1.5, 3.0}};
    for (const QVector<QPointF>& points : inputs) {
        for (const auto& setting : settings) {
            const QVector<vNode> expected =
                vReduce::reduceCurve(vCurve(points, false), setting[0], setting[1])->nodes();
            const QVector<vNode> nodes = vReduce::reducePoints(points, setting[0], setting[1]);
            ASSERT_EQ(nodes.size(), expected.size()) << points.size() << " points";
            for (int i = 0; i < nodes.size(); ++i) {
                EXPECT_EQ(nodes.at(i).state, expected.at(i).state) << i;
                // Compares the raw bytes of both coordinates, so a difference in the last bit or
                // in the sign of zero fails.
                EXPECT_EQ(std::memcmp(&nodes.at(i).position, &expected.at(i).position, sizeof(QPointF)), 0) << i;
            }
        }
    }
}
