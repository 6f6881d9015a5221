#include "CurveOpsTestSupport.h"
#include "support/CurveOracles.h"

#include "geometry/MergePoint.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace curvetest;
using oracle::handles;

TEST(CurveMerging, JoinsNearEndsWithoutDirectionCheck)
{
    struct Case
    {
        const char* name;
        vCurve second;
    };
    const Case cases[] = {
        {"forward", polyline({{10, 0.05}, {20, 0}})},
        {"stored backwards", polyline({{20, 0}, {10, 0.05}})},
    };
    for (const Case& c : cases) {
        const QList<TGraphicsBase> out =
            vCurveCalculator::mergeCurves(handles({polyline({{0, 0}, {10, 0}}), c.second}), false, false);
        ASSERT_EQ(out.size(), 1) << c.name;
        const vCurve merged(out.first());
        ASSERT_EQ(merged->nodesCount(), 3) << c.name;
        // The joint is the midpoint of the two ends, whichever curve was reversed.
        EXPECT_LT(dist(merged->nodes().at(1).position, QPointF(10, 0.025)), 1e-12) << c.name;
        const QPointF a = merged->nodes().first().position, b = merged->nodes().last().position;
        EXPECT_TRUE((a == QPointF(0, 0) && b == QPointF(20, 0)) || (a == QPointF(20, 0) && b == QPointF(0, 0)))
            << c.name;
    }
}

TEST(CurveMerging, WhatIsNeverJoined)
{
    // A curve's own ends, ends too far apart, and closed curves.
    vCurve loop = polyline({{0, 0}, {10, 0}, {10, 10}, {0.05, 0}});
    vCurve far1 = polyline({{20, 0}, {30, 0}});
    vCurve far2 = polyline({{30.2, 0}, {40, 0}});
    vCurve closed = polyline({{50, 0}, {60, 0}, {60, 10}}, true);
    const QList<TGraphicsBase> out = vCurveCalculator::mergeCurves(handles({loop, far1, closed, far2}), false, false);
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out.first().data(), closed.data()); // closed curves first, the same object
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(vCurve(out.at(i))->isClosed());
    EXPECT_EQ(vCurve(out.at(1))->nodesCount(), 4);
    // The input is not changed in the ungrouped mode.
    EXPECT_EQ(far1->nodesCount(), 2);
    EXPECT_TRUE(vCurveCalculator::mergeCurves(QList<TGraphicsBase>(), false, true).isEmpty());
}

TEST(CurveMerging, AGapEqualToTheJoinDistanceIsJoined)
{
    // 0.1 - 0 is the double 0.1 exactly, so the gap equals the join distance,
    // lying wholly along the sorting axis; one step more is beyond it.
    const double beyond = std::nextafter(0.1, 1.0);
    struct Case
    {
        const char* name;
        double start;
        bool directionCheck;
        int curves;
    };
    const Case cases[] = {
        {"at the distance", 0.1, false, 1},
        {"at the distance, direction checked", 0.1, true, 1},
        {"just beyond", beyond, false, 2},
        {"just beyond, direction checked", beyond, true, 2},
    };
    for (const Case& c : cases) {
        const QList<TGraphicsBase> out = vCurveCalculator::mergeCurves(
            handles({polyline({{-10, 0}, {0, 0}}), polyline({{c.start, 0}, {10, 0}})}), false, c.directionCheck);
        EXPECT_EQ(out.size(), c.curves) << c.name;
        if (c.curves == 1) {
            // The joint is the midpoint of the two ends.
            ASSERT_EQ(vCurve(out.first())->nodesCount(), 3) << c.name;
            EXPECT_LT(dist(vCurve(out.first())->nodes().at(1).position, QPointF(c.start / 2, 0)), 1e-15) << c.name;
        }
    }
}

TEST(CurveMerging, ChainOfPiecesBecomesOneCurve)
{
    const QList<TGraphicsBase> out = vCurveCalculator::mergeCurves(
        handles({polyline({{20, 0}, {30, 5}}), polyline({{0, 0}, {10, 0}}), polyline({{10, 0}, {20, 0}})}), false,
        false);
    ASSERT_EQ(out.size(), 1);
    const vCurve merged(out.first());
    EXPECT_EQ(merged->nodesCount(), 4);
}

TEST(CurveMerging, DirectionCheckAcceptsOnlyContinuations)
{
    // Continuing 0.05 beyond the end on the same line: joined.
    QList<TGraphicsBase> on =
        vCurveCalculator::mergeCurves(handles({polyline({{0, 0}, {10, 0}}), polyline({{10.05, 0}, {20, 0}})}), false, true);
    EXPECT_EQ(on.size(), 1);
    // Starting 0.05 back inside the other piece: not joined.
    QList<TGraphicsBase> back =
        vCurveCalculator::mergeCurves(handles({polyline({{0, 0}, {10, 0}}), polyline({{9.95, 0}, {20, 0}})}), false, true);
    EXPECT_EQ(back.size(), 2);
    // Meeting at the very same point and turning there: joined.
    QList<TGraphicsBase> same =
        vCurveCalculator::mergeCurves(handles({polyline({{0, 0}, {10, 0}}), polyline({{10, 0}, {15, 20}})}), false, true);
    EXPECT_EQ(same.size(), 1);
}

// Random polylines far apart, each chopped into pieces at random parameters
// and shuffled, come back as one curve each that draws the original line.
TEST(CurveMerging, ChoppedRandomPolylinesComeBackWhole)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0, 40);
    for (bool directionCheck : {false, true}) {
        const int lines = 25;
        QVector<vCurve> originals;
        QList<TGraphicsBase> pieces;
        for (int l = 0; l < lines; ++l) {
            const QPointF cell((l % 5) * 100.0, (l / 5) * 100.0);
            QVector<QPointF> pts;
            for (int k = 0; k < 6; ++k)
                pts.append(cell + QPointF(u(rng), u(rng)));
            vCurve line(pts, false);
            originals.append(line);
            vCurveCalculator calc(line);
            const int n = calc.count();
            QVector<double> cuts = {0.0, double(n)};
            for (int k = 0; k < 4; ++k)
                cuts.append(std::uniform_real_distribution<double>(0.2, n - 0.2)(rng));
            std::sort(cuts.begin(), cuts.end());
            // Cuts closer than a twentieth of a piece are one cut.
            QVector<double> kept = {cuts.first()};
            for (int k = 1; k < cuts.size(); ++k) {
                if (cuts.at(k) - kept.last() > 0.05)
                    kept.append(cuts.at(k));
            }
            kept.last() = double(n);
            for (int k = 0; k + 1 < kept.size(); ++k)
                pieces.append(calc.clone(kept.at(k), kept.at(k + 1)));
        }
        std::shuffle(pieces.begin(), pieces.end(), rng);
        const QList<TGraphicsBase> out = vCurveCalculator::mergeCurves(pieces, false, directionCheck);
        ASSERT_EQ(out.size(), lines) << directionCheck;
        for (const TGraphicsBase& item : out) {
            const vCurve merged(item);
            const QPointF start = merged->nodes().first().position;
            const int l = int(start.x() / 100.0) + 5 * int(start.y() / 100.0);
            const QVector<QPointF> ref = samples(originals.at(l), 1);
            const QVector<QPointF> drawn = samples(merged, 16);
            for (const QPointF& p : drawn)
                EXPECT_LT(distanceToPolyline(p, ref), 1e-6);
            EXPECT_NEAR(polylineLength(drawn), polylineLength(ref), 1e-6);
        }
    }
}

TEST(CurveMerging, GroupedModeJoinsWithinACloneSourceInPlace)
{
    vCurve a = polyline({{0, 0}, {10, 0}});
    vCurve b = polyline({{10, 0}, {20, 0}});
    vCurve c = polyline({{20, 0}, {30, 0}});
    a->setCloneSourceId(1);
    b->setCloneSourceId(1);
    c->setCloneSourceId(2);
    const QList<TGraphicsBase> out = vCurveCalculator::mergeCurves(handles({a, b, c}), true, true);
    ASSERT_EQ(out.size(), 2);
    // One of a and b received the other in place; the consumed one is marked.
    const bool aKept = out.contains(a);
    const vCurve kept = aKept ? a : b;
    const vCurve gone = aKept ? b : a;
    EXPECT_EQ(kept->nodesCount(), 3);
    EXPECT_TRUE(gone->dynamicProperty("__removed").toBool());
    EXPECT_FALSE(kept->dynamicProperty("__removed").toBool());
    EXPECT_FALSE(kept->dynamicProperty("__used").toBool());
    EXPECT_TRUE(out.contains(c));
    EXPECT_EQ(c->nodesCount(), 2);
}

TEST(CurveMerging, AppendCurveJoinsCornerEnds)
{
    vCurve a = polyline({{0, 0}, {10, 0}});
    vCurve b = polyline({{10, 1}, {20, 0}});
    vCurveCalculator::appendCurve(a, b);
    ASSERT_EQ(a->nodesCount(), 3);
    EXPECT_EQ(a->nodes().at(1).position, QPointF(10, 0.5));

    vCurve locked(QVector<vNode>{vNode(0, 0, 1), vNode(10, 0, 1 | vNode::TransformLock)}, false);
    vCurveCalculator::appendCurve(locked, polyline({{10, 1}, {20, 0}}));
    EXPECT_EQ(locked->nodes().at(1).position, QPointF(10, 0));
    EXPECT_EQ(locked->nodesCount(), 3);

    // A spline end: the joint point occurs twice.
    vCurve spline(QVector<vNode>{vNode(0, 0, 3), vNode(10, 0, 3)}, false);
    vCurveCalculator::appendCurve(spline, polyline({{10, 0}, {20, 0}}));
    EXPECT_EQ(spline->nodesCount(), 4);
}

TEST(CurveMerging, MergePointOrders)
{
    const MergePoint a(0, QPointF(1, 5), QLineF()), b(1, QPointF(2, 3), QLineF());
    EXPECT_TRUE(MergePoint::__sort_by_x(a, b));
    EXPECT_FALSE(MergePoint::__sort_by_y(a, b));
}
