#include "CurveOpsTestSupport.h"

#include "geometry/vCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace curvetest;

namespace {

vCurve fromYs(const QVector<double>& ys)
{
    QVector<vNode> nodes;
    for (int i = 0; i < ys.size(); ++i)
        nodes.append(vNode(QPointF(i, ys.at(i)), vNode::Corner));
    return vCurve(nodes, false);
}

} // namespace

TEST(CurveAveraging, SpikeSpreadsOverItsCentredWindow)
{
    // The spike at node 3 is shared by nodes 2, 3 and 4 (a centred window of 3).
    vCurve curve = fromYs({0, 0, 0, 30, 0, 0, 0, 0});
    curve->averanging(3, AverangingY);
    const double expected[] = {0, 0, 10, 10, 10, 0, 0, 0};
    ASSERT_EQ(curve->nodesCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(curve->nodes().at(i).position.y(), expected[i], 1e-12) << i;
        EXPECT_EQ(curve->nodes().at(i).position.x(), double(i));
    }

    // Both coordinates: every node stays, the first two stay apart.
    vCurve both = fromYs({0, 0, 0, 30, 0, 0, 0, 0});
    both->averanging(3, AverangingXY);
    ASSERT_EQ(both->nodesCount(), 8);
    EXPECT_EQ(both->nodes().at(0).position, QPointF(0, 0));
    EXPECT_EQ(both->nodes().at(1).position, QPointF(1, 0));
    EXPECT_EQ(both->nodes().at(7).position, QPointF(7, 0));
}

// Evenly spaced nodes on a line are a fixed point of a centred average away
// from the ends, for odd and even windows alike: an off-centre window would
// shift them along the line.
TEST(CurveAveraging, CentredWindowKeepsEvenlySpacedNodes)
{
    for (int window : {2, 3, 4, 5, 8}) {
        QVector<vNode> nodes;
        for (int i = 0; i < 30; ++i)
            nodes.append(vNode(QPointF(2.0 * i + 1, 3.0 * i - 4), vNode::Corner));
        vCurve curve(nodes, false);
        curve->averanging(window, AverangingXY);
        for (int i = window; i < 30 - window; ++i) {
            EXPECT_NEAR(curve->nodes().at(i).position.x(), nodes.at(i).position.x(), 1e-12) << window;
            EXPECT_NEAR(curve->nodes().at(i).position.y(), nodes.at(i).position.y(), 1e-12) << window;
        }
        EXPECT_EQ(curve->nodes().first().position, nodes.first().position);
        EXPECT_EQ(curve->nodes().last().position, nodes.last().position);
    }
}

TEST(CurveAveraging, RangesAndSmallWindows)
{
    const QVector<double> ys = {0, 5, -3, 8, 1, 9, -2, 4};
    vCurve one = fromYs(ys);
    one->averanging(1, AverangingXY);
    EXPECT_EQ(one->nodes(), fromYs(ys)->nodes());
    vCurve single = fromYs(ys);
    single->averanging(3, 3, 5, false, AverangingXY);
    EXPECT_EQ(single->nodes(), fromYs(ys)->nodes());

    // A sub-range: nodes outside it and its ends stay; inside, a window of 3
    // gives each node the mean of itself and its two neighbours.
    vCurve part = fromYs(ys);
    part->averanging(2, 6, 3, false, AverangingY);
    for (int i : {0, 1, 2, 6, 7})
        EXPECT_EQ(part->nodes().at(i).position.y(), ys.at(i)) << i;
    for (int i = 3; i <= 5; ++i)
        EXPECT_NEAR(part->nodes().at(i).position.y(), (ys.at(i - 1) + ys.at(i) + ys.at(i + 1)) / 3.0, 1e-12);

    // A window wider than the range is cut to the range and padded with its ends.
    vCurve wide = fromYs({0, 6, 0, 0});
    wide->averanging(0, 3, 9, false, AverangingY);
    // Range 3 -> window 3: node 1 = (0 + 6 + 0) / 3, node 2 = (6 + 0 + 0) / 3.
    EXPECT_NEAR(wide->nodes().at(1).position.y(), 2.0, 1e-12);
    EXPECT_NEAR(wide->nodes().at(2).position.y(), 2.0, 1e-12);
}

namespace {

// The window of every node added up directly: weight 1 inside, 1/2 at both
// outer places of an even window, places beyond the range read as its ends.
QVector<QPointF> directAverage(const QVector<QPointF>& p, int first, int last, int window, bool x, bool y)
{
    QVector<QPointF> out = p;
    const int lo = std::max(first, 0);
    const int hi = std::min(last, p.size() - 1);
    const int w = std::min(hi - lo, window);
    if (hi - lo < 2 || w < 2)
        return out;
    for (int j = lo + 1; j < hi; ++j) {
        long double sx = 0.0L, sy = 0.0L;
        for (int k = j - w / 2; k <= j + w / 2; ++k) {
            const QPointF q = p.at(std::min(std::max(k, lo), hi));
            const long double weight = w % 2 == 0 && std::abs(k - j) == w / 2 ? 0.5L : 1.0L;
            sx += weight * q.x();
            sy += weight * q.y();
        }
        if (x)
            out[j].setX(double(sx / w));
        if (y)
            out[j].setY(double(sy / w));
    }
    return out;
}

} // namespace

// Running the window's sum along the curve gives the direct sums: odd and even
// windows, windows wider than the range, sub-ranges, ranges reaching past the
// nodes, one coordinate or both, a closed curve (its node list is averaged as
// it stands), and long curves far from the origin where a running sum drifts.
TEST(CurveAveraging, RunningWindowEqualsDirectSums)
{
    struct Case
    {
        int nodes;
        int first;
        int last;
        int window;
        Averanging which;
        double offset;
        bool closed;
    };
    const Case cases[] = {
        {40, 0, 39, 2, AverangingXY, 0, false},       {40, 0, 39, 3, AverangingY, 0, false},
        {40, 0, 39, 20, AverangingY, 0, false},       {40, 0, 39, 21, AverangingX, 0, false},
        {7018, 0, 7017, 20, AverangingY, 0, false},   {7018, 0, 7017, 2, AverangingX, 0, false},
        {12, 0, 11, 50, AverangingXY, 0, false},      {12, 0, 11, 11, AverangingXY, 0, false},
        {12, 0, 11, 12, AverangingXY, 0, false},      {5, 0, 4, 4, AverangingY, 0, false},
        {3, 0, 2, 9, AverangingXY, 0, false},         {60, 10, 40, 7, AverangingXY, 0, false},
        {60, 10, 40, 8, AverangingY, 0, false},       {60, 13, 19, 30, AverangingXY, 0, false},
        {60, -5, 80, 9, AverangingXY, 0, false},      {30, 0, 29, 6, AverangingXY, 0, true},
        {100000, 0, 99999, 37, AverangingXY, 1e5, false}, {100000, 0, 99999, 64, AverangingY, -3e4, false},
    };
    std::mt19937 random(20240613);
    std::uniform_real_distribution<double> noise(-50.0, 50.0);
    for (const Case& c : cases) {
        QVector<QPointF> points;
        for (int i = 0; i < c.nodes; ++i)
            points.append(QPointF(c.offset + noise(random), noise(random) - c.offset));
        vCurve curve(points, c.closed);
        curve->averanging(c.first, c.last, c.window, false, c.which);
        const QVector<QPointF> expected = directAverage(points, c.first, c.last, c.window,
                                                        c.which & AverangingX, c.which & AverangingY);
        ASSERT_EQ(curve->nodesCount(), c.nodes);
        const double scale = 50.0 + std::abs(c.offset);
        for (int i = 0; i < c.nodes; ++i) {
            const vNode& node = curve->nodes().at(i);
            ASSERT_LE(std::abs(node.position.x() - expected.at(i).x()), 1e-9 * scale)
                << "window " << c.window << " of " << c.nodes << " node " << i;
            ASSERT_LE(std::abs(node.position.y() - expected.at(i).y()), 1e-9 * scale)
                << "window " << c.window << " of " << c.nodes << " node " << i;
            ASSERT_EQ(node.state, int(vNode::Corner));
        }
        // The ends and everything outside the range stay exactly.
        const int lo = std::max(c.first, 0);
        const int hi = std::min(c.last, c.nodes - 1);
        for (int i = 0; i < c.nodes; ++i) {
            if (i <= lo || i >= hi) {
                ASSERT_EQ(curve->nodes().at(i).position.x(), points.at(i).x()) << i;
                ASSERT_EQ(curve->nodes().at(i).position.y(), points.at(i).y()) << i;
            }
        }
    }
}

TEST(CurveAveraging, BalanceSplineDropsShortEndPieces)
{
    vCurve a = polyline({{0, 0}, {0.1, 0}, {10, 0}, {20, 0}});
    a->balanceSpline();
    ASSERT_EQ(a->nodesCount(), 3);
    EXPECT_EQ(a->nodes().at(1).position, QPointF(10, 0));

    vCurve b = polyline({{0, 0}, {1, 0}, {5, 0}});
    b->balanceSpline();
    EXPECT_EQ(b->nodesCount(), 3);

    vCurve end = polyline({{0, 0}, {10, 0}, {20, 0}, {20.1, 0}});
    end->balanceSpline();
    ASSERT_EQ(end->nodesCount(), 3);
    EXPECT_EQ(end->nodes().last().position, QPointF(20.1, 0));

    // Repeated node at the start, and a control node that must stay.
    vCurve rep = polyline({{0, 0}, {0, 0}, {5, 0}, {9, 0}});
    rep->balanceSpline();
    EXPECT_EQ(rep->nodesCount(), 3);
    vCurve ctrl(QVector<vNode>{vNode(0, 0, 1), vNode(0.01, 0, 4), vNode(9, 0, 4), vNode(10, 0, 1)}, false);
    ctrl->balanceSpline();
    EXPECT_EQ(ctrl->nodesCount(), 4);
}

TEST(CurveAveraging, GetOptimizedSmoothsBetweenCorners)
{
    for (int n : {1, 2}) {
        QVector<QPointF> pts;
        for (int i = 0; i < n; ++i)
            pts.append(QPointF(i * 3.0, i * 1.0));
        vCurve tiny(pts, false);
        EXPECT_EQ(tiny->getOptimized(5)->nodes(), tiny->nodes());
    }

    // An L with zigzag noise across each leg; the corner node is at index 50.
    QVector<QPointF> pts;
    for (int i = 0; i <= 50; ++i)
        pts.append(QPointF(i, (i % 2 ? 0.3 : -0.3) * (i > 0 && i < 50)));
    for (int i = 1; i <= 50; ++i)
        pts.append(QPointF(50 + (i % 2 ? 0.3 : -0.3) * (i < 50), i));
    vCurve noisy(pts, false);
    vCurve smooth = noisy->getOptimized(6);
    ASSERT_EQ(smooth->nodesCount(), pts.size());
    EXPECT_EQ(smooth->nodes().at(50).position, QPointF(50, 0));
    double before = 0.0, after = 0.0;
    for (int i = 10; i <= 40; ++i) {
        before += std::abs(pts.at(i).y());
        after += std::abs(smooth->nodes().at(i).position.y());
    }
    EXPECT_LT(after, 0.2 * before);
    EXPECT_GT(noisy->cachedLength(), 100.0);
    // The original is left alone.
    EXPECT_EQ(noisy->nodes().at(11).position, pts.at(11));
}

TEST(CurveAveraging, ChangeSegmentLaysScaledCopies)
{
    vCurve flat = polyline({{2, 0}, {2, 5}});
    EXPECT_TRUE(polyline({{0, 0}, {10, 0}})->changeSegment(flat, 1.0, 1).isNull());
    EXPECT_TRUE(polyline({{0, 0}, {10, 0}})->changeSegment(polyline({{0, 0}, {1, 0}}), 1.0, 0).isNull());

    // A tent of width 1 and height 1 laid along a leg of length 10 in +y with
    // amplitude 0.5: scaled by 10, its height by 5 more; the peak (5, 5) turned
    // by +90 degrees is (-5, 5) from the leg's start.
    vCurve tent = polyline({{0, 0}, {0.5, 1}, {1, 0}});
    vCurve path = polyline({{3, 4}, {3, 14}});
    vCurve laid = path->changeSegment(tent, 0.5, 1);
    ASSERT_FALSE(laid.isNull());
    ASSERT_EQ(laid->nodesCount(), 3);
    EXPECT_FALSE(laid->isClosed());
    const QPointF expected[] = {{3, 4}, {3 - 5, 9}, {3, 14}};
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(dist(laid->nodes().at(i).position, expected[i]), 1e-9) << i;

    // A straight function along a polyline reproduces its legs, one copy per step.
    vCurve line = polyline({{0, 0}, {1, 0}});
    vCurve zig = polyline({{0, 0}, {4, 3}, {4, 8}, {-2, 8}, {-2, 2}});
    vCurve copies = zig->changeSegment(line, 1.0, 2);
    ASSERT_EQ(copies->nodesCount(), 4);
    EXPECT_LT(dist(copies->nodes().at(0).position, QPointF(0, 0)), 1e-9);
    EXPECT_LT(dist(copies->nodes().at(1).position, QPointF(4, 8)), 1e-9);
    EXPECT_LT(dist(copies->nodes().at(2).position, QPointF(4, 8)), 1e-9);
    EXPECT_LT(dist(copies->nodes().at(3).position, QPointF(-2, 2)), 1e-9);
}
