#include "geometry/vLinearInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Reference: the straight line through the two table points around x, or the
// first / last pair outside the table.
double reference(const QVector<QPointF>& sorted, double x)
{
    int i = 0;
    while (i < sorted.size() - 2 && x > sorted.at(i + 1).x())
        ++i;
    const QPointF p = sorted.at(i), q = sorted.at(i + 1);
    return p.y() + (x - p.x()) * (q.y() - p.y()) / (q.x() - p.x());
}

} // namespace

TEST(LinearInterpolator, AnyOrderGivesTheSameAnswers)
{
    const QVector<QPointF> pts = {{0, 1}, {1, 3}, {2.5, 2}, {4, 7}, {7, -1}};
    vLinearInterpolator up, down;
    for (const QPointF& p : pts)
        up << p;
    for (int i = pts.size() - 1; i >= 0; --i)
        down << pts.at(i);
    for (double x = -3.0; x <= 10.0; x += 0.37) {
        EXPECT_NEAR(up.getY(x), reference(pts, x), 1e-12) << x;
        EXPECT_NEAR(down.getY(x), reference(pts, x), 1e-12) << x;
    }
    // Back and forth, so the remembered segment is left in both directions.
    for (double x : {6.0, 0.5, 3.0, -1.0, 8.0, 1.2})
        EXPECT_NEAR(up.getT(x), reference(pts, x), 1e-12) << x;
}

TEST(LinearInterpolator, EdgeCases)
{
    vLinearInterpolator t;
    EXPECT_EQ(t.getY(3), 0.0);
    EXPECT_FALSE(t.isValid());
    t << QPointF(2, 5);
    EXPECT_EQ(t.getY(-100), 5.0);
    EXPECT_FALSE(t.isValid());
    t << QPointF(4, 5);
    EXPECT_FALSE(t.isValid());
    t << QPointF(6, 9);
    EXPECT_TRUE(t.isValid());
    EXPECT_EQ(t.minY(), 5.0);
    EXPECT_EQ(t.maxY(), 9.0);
    EXPECT_EQ(t.getY(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_NEAR(t.getY(8), 13.0, 1e-12);

    // Two points at one x: a step, never a division by zero.
    vLinearInterpolator step;
    step << QPointF(0, 0) << QPointF(1, 1) << QPointF(1, 5) << QPointF(2, 6);
    for (double x : {0.5, 1.0, 1.5})
        EXPECT_TRUE(std::isfinite(step.getY(x))) << x;

    t.init();
    EXPECT_EQ(t.size(), 0);
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.getY(1), 0.0);
}
