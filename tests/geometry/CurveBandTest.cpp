#include "geometry/CurveBand.h"
#include "geometry/vCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

vCurve function(const QVector<QPointF>& points)
{
    return vCurve(points, false);
}

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

TEST(CurveBandTest, StepsPerPiece)
{
    struct Case
    {
        QVector<QPointF> curve;
        int functionPieces;
        bool forGl;
        int samples;
    };
    const Case cases[] = {
        // OpenGL: 10 steps, or ten per function piece over the curve's pieces.
        {{{0, 0}, {10, 0}, {20, 5}, {30, 0}}, 6, true, 3 * 20 + 1},
        {{{0, 0}, {10, 0}, {20, 5}, {30, 0}}, 2, true, 3 * 10 + 1},
        // QPainter: about one step per unit of length, at least 10 a piece.
        {{{0, 0}, {200, 0}}, 1, false, 201},
        {{{0, 0}, {5, 0}}, 1, false, 11},
        // Coincident nodes add no samples.
        {{{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 1, true, 21},
    };
    for (const Case& k : cases) {
        vCurve c(k.curve, false);
        QVector<QPointF> f;
        for (int i = 0; i <= k.functionPieces; ++i)
            f.append(QPointF(i, 2.0));
        c.setThicknesFunc(function(f));
        CurveBand band;
        ASSERT_TRUE(sampleCurveBand(c.data(), k.forGl, band));
        EXPECT_EQ(band.left.size(), k.samples);
        EXPECT_EQ(band.right.size(), k.samples);
        for (int i = 0; i < band.left.size(); ++i) {
            EXPECT_NEAR(dist(band.left[i], band.right[i]), 2.0, 1e-9);
            if (i > 0) {
                EXPECT_NE(band.left[i], band.left[i - 1]);
            }
        }
    }
}

TEST(CurveBandTest, WidthFollowsTheFunctionBySampleIndex)
{
    // y = 2 + u over two pieces: the full width at parameter u.
    vCurve c(QPointF(0, 0), QPointF(100, 0));
    c.setThicknesFunc(function({{0, 2}, {1, 3}, {2, 4}}));
    CurveBand band;
    ASSERT_TRUE(sampleCurveBand(c.data(), true, band));
    const int h = 20;  // one curve piece, two function pieces
    ASSERT_EQ(band.left.size(), h + 1);
    for (int e = 0; e <= h; ++e) {
        const double u = e * 2.0 / h;
        EXPECT_NEAR(dist(band.left[e], band.right[e]), 2.0 + u, 1e-9) << e;
        // Left of the direction of travel, which in y-down coordinates is up.
        EXPECT_NEAR(band.left[e].y(), -(2.0 + u) / 2.0, 1e-9);
        EXPECT_NEAR(band.left[e].x(), 100.0 * e / h, 1e-9);
    }
}

TEST(CurveBandTest, NoBandWithoutAFunction)
{
    vCurve c(QPointF(0, 0), QPointF(100, 0));
    CurveBand band;
    EXPECT_FALSE(sampleCurveBand(c.data(), true, band));
    c.setThicknesFunc(function({{0, 2}, {1, 2}}));
    c.setThicknessFuncEnbl(false);
    EXPECT_FALSE(sampleCurveBand(c.data(), false, band));
    // A curve of no length has no band for the painter.
    vCurve dot(QPointF(5, 5), QPointF(5, 5));
    dot.setThicknesFunc(function({{0, 2}, {1, 2}}));
    EXPECT_FALSE(sampleCurveBand(dot.data(), false, band));
}
