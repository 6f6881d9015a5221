/*
 * Checks the nodes and pieces that the circle and rectangle factories of vCurve produce. Each test
 * first fixes the stored node count, then reads the pieces built from those nodes, so a failure
 * shows which of the two stages moved. The circle is also measured against a true radius through
 * refPieces, which works from the nodes.
 */
#include "CurveOpsTestSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curvetest;

TEST(CurveShapes, CircleIsFourCubicsCloseToTheTrueCircle)
{
    vCurve c = vCurve::createCircle(QRectF(0, 0, 100, 50));
    EXPECT_TRUE(c->isClosed());
    ASSERT_EQ(c->nodesCount(), 12);
    // The half height is 25, so the first control sits 0.55197 * 25 = 13.79925 from the start
    // along the vertical tangent, at y = 11.20075.
    EXPECT_EQ(c->nodes().at(1).position, QPointF(0, 25 - 0.55197 * 25));
    const QVector<vSegment> pieces = c.getSegments();
    ASSERT_EQ(pieces.size(), 4);
    const QPointF ends[] = {{0, 25}, {50, 0}, {100, 25}, {50, 50}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pieces.at(k).type, vSegment::Cubic);
        EXPECT_EQ(pieces.at(k).startPoint(), ends[k]);
        EXPECT_LT(dist(pieces.at(k).endPoint(), ends[(k + 1) % 4]), 1e-12);
    }
    EXPECT_EQ(c->penColor(), QColor(0, 0, 0));
    EXPECT_EQ(c->brushColor().alpha(), 0);

    // Radial error of a round one, by de Casteljau on the stored nodes.
    vCurve round = vCurve::createCircle(QRectF(-40, -40, 80, 80));
    double worst = 0.0;
    for (const RefPiece& p : refPieces(round->nodes(), true)) {
        for (int j = 0; j <= 1000; ++j) {
            const QPointF q = p.at(j / 1000.0);
            worst = std::max(worst, std::abs(std::hypot(q.x(), q.y()) - 40.0) / 40.0);
        }
    }
    EXPECT_LT(worst, 3e-4);
    EXPECT_GT(worst, 1e-5); // an approximation, not a stand-in for a true circle
}

TEST(CurveShapes, RectangleIsFourStraightPieces)
{
    vCurve r = vCurve::createRect(QRectF(1, 2, 10, 20));
    EXPECT_TRUE(r->isClosed());
    ASSERT_EQ(r->nodesCount(), 4);
    const QPointF corners[] = {{1, 2}, {11, 2}, {11, 22}, {1, 22}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r->nodes().at(i), vNode(corners[i], vNode::Corner));
    const QVector<vSegment> pieces = r.getSegments();
    ASSERT_EQ(pieces.size(), 4);
    for (const vSegment& s : pieces)
        EXPECT_EQ(s.type, vSegment::Straight);

    // Zero width still gives four nodes in the same order, (5, 5), (5, 5), (5, 8), (5, 8), so
    // repeated corners are kept.
    vCurve thin = vCurve::createRect(QRectF(5, 5, 0, 3));
    ASSERT_EQ(thin->nodesCount(), 4);
    EXPECT_EQ(thin->nodes().at(0).position, thin->nodes().at(1).position);
    EXPECT_EQ(thin->nodes().at(2).position, thin->nodes().at(3).position);
}
