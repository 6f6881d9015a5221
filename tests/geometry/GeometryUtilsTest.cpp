/*
 * Checks number formatting, rectangle fitting, line and quadrilateral solvers and two rounding
 * tables against results worked out by hand or built forwards. The solver tests mostly pick the
 * parameters first, compute the point they lead to, and ask the function to find them again.
 * Degenerate input such as parallel lines, empty rectangles or zero-length segments must be
 * answered by a return value, and in some cases with the outputs untouched.
 */
#include "geometry/GeometryUtils.h"
#include "geometry/RoundM.h"
#include "geometry/RoundZ.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <random>

namespace {

struct FmtCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(FmtValue, RoundsHalfAwayAndUsesShortGeneralForm)
{
    // Rounding goes in two steps, first to the given decimals and then to six significant digits:
    // 1234.56789 becomes 1234.5679 and then 1234.57. Below 1e-4 the short form turns to an
    // exponent, as for 0.0000123.
    const FmtCase cases[] = {
        {0.123456, 4, "0.1235"},   {2.5, 0, "3"},         {-2.5, 0, "-3"},
        {1234.56789, 4, "1234.57"}, {1234567.0, 4, "1.23457e+06"},
        {0.00001, 4, "0"},          {0.00005, 4, "0.0001"}, {-0.00005, 4, "-0.0001"},
        {12.0, 2, "12"},            {0.000123, 6, "0.000123"}, {0.0000123, 8, "1.23e-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmtValue(c.value, c.decimals).toStdString(), c.expected) << c.value;
    EXPECT_EQ(fmtValue(1.5, 1, QStringLiteral("x=%1;")), QStringLiteral("x=1.5;"));
}

TEST(RectHelpers, FitKeepsAspectAndCentres)
{
    // The smaller of the two side ratios is the scale and the slack is split evenly. In the third
    // case min(20/100, 100/400) = 0.2 gives 20 by 80, and the 20 left in height moves y from 10 to
    // 20.
    struct Case {
        QRectF source, target, expected;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {{0, 0, 100, 200}, {0, 0, 100, 100}, {25, 0, 50, 100}},
        {{0, 0, 100, 400}, {10, 10, 20, 100}, {10, 20, 20, 80}},  // tall source, narrow target
        {{0, 0, 400, 100}, {0, 0, 100, 10}, {30, 0, 40, 10}},     // wide source, flat target
    };
    for (const auto& c : cases) {
        const QRectF r = fitRectToRect(c.source, c.target);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

TEST(RectHelpers, RectToRectMapsCornersOrGivesIdentity)
{
    // The sides go from 10 to 30 and from 20 to 4, so x needs the scale 3 and y 0.2; a single
    // shared scale would miss the corners.
    const QRectF src(1, 2, 10, 20);
    const QRectF dst(-5, 7, 30, 4);
    const QTransform t = rectToRectTx(src, dst);
    for (auto [a, b] : {std::pair{src.topLeft(), dst.topLeft()}, {src.topRight(), dst.topRight()},
                        {src.bottomRight(), dst.bottomRight()}, {src.bottomLeft(), dst.bottomLeft()}}) {
        const QPointF m = t.map(a);
        EXPECT_NEAR(m.x(), b.x(), 1e-9);
        EXPECT_NEAR(m.y(), b.y(), 1e-9);
    }
    // An empty source has no size to divide by, so the answer is the identity.
    EXPECT_TRUE(rectToRectTx(QRectF(0, 0, 0, 0), dst).isIdentity());
}

TEST(LineHelpers, IntersectionParameters)
{
    // Odd start values show that parallel lines leave both outputs unwritten.
    double t = 42, s = 43;
    EXPECT_FALSE(getIntersectT({0, 0}, {1, 1}, {0, 1}, {2, 3}, &t, &s));
    EXPECT_EQ(t, 42);
    EXPECT_EQ(s, 43);
    ASSERT_TRUE(getIntersectT({0, 0}, {2, 0}, {1, -1}, {1, 1}, &t, &s));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);

    // Random lines: both parameters must reach the same point.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int i = 0; i < 200; ++i) {
        const QPointF a1(u(rng), u(rng)), a2(u(rng), u(rng)), b1(u(rng), u(rng)), b2(u(rng), u(rng));
        // Random lines may come out parallel, and then there are no parameters to compare.
        if (!getIntersectT(a1, a2, b1, b2, &t, &s))
            continue;
        // t runs along the first line and s along the second, so each is applied to its own line.
        const QPointF pa = a1 + t * (a2 - a1);
        const QPointF pb = b1 + s * (b2 - b1);
        EXPECT_NEAR(pa.x(), pb.x(), 1e-6);
        EXPECT_NEAR(pa.y(), pb.y(), 1e-6);
    }
}

TEST(LineHelpers, QuadraticRoots)
{
    double x1 = 0, x2 = 0;
    // With two roots the larger comes first here.
    ASSERT_EQ(eq_2d(1, -3, 2, x1, x2), 2);
    EXPECT_DOUBLE_EQ(x1, 2);
    EXPECT_DOUBLE_EQ(x2, 1);
    // A zero leading coefficient leaves the linear equation 2x - 4 = 0, whose root goes to x1.
    ASSERT_EQ(eq_2d(0, 2, -4, x1, x2), 1);
    EXPECT_DOUBLE_EQ(x1, 2);
    EXPECT_EQ(eq_2d(1, 0, 1, x1, x2), 0);
    EXPECT_EQ(eq_2d(0, 0, 1, x1, x2), 0);
    // The discriminant is 4 - 4 = 0, and the double root counts once.
    ASSERT_EQ(eq_2d(1, -2, 1, x1, x2), 1);
    EXPECT_DOUBLE_EQ(x1, 1);
}

TEST(LineHelpers, PointOnSegment)
{
    // Points slightly past an end still count, with t pulled back to 0 or 1. At (2.01, 0) the
    // answer is no, yet t holds the raw 2.01 / 2 = 1.005, while a point too far to the side leaves
    // t unwritten at -1.
    struct Case {
        QPointF p;
        bool on;
        double t;
    } cases[] = {
        {{1, 0.0004}, true, 0.5},
        {{2.001, 0}, true, 1.0},
        {{2.01, 0}, false, 1.005},
        {{1, 0.01}, false, -1},
        {{-0.0005, 0}, true, 0.0},
    };
    for (const auto& c : cases) {
        double t = -1;
        EXPECT_EQ(point_on_line(c.p, {0, 0}, {2, 0}, t), c.on) << c.p.x() << "," << c.p.y();
        EXPECT_NEAR(t, c.t, 1e-9);
    }
    double t = 0;
    // Equal end points give no direction to measure along.
    EXPECT_FALSE(point_on_line({0, 0}, {1, 1}, {1, 1}, t));
}

TEST(LineHelpers, BilinearParametersInvertTheMap)
{
    const QPointF a(0, 0), b(0, 10), c(20, 3), d(25, 14);
    // p runs from a to c and q from a to b, so (0, 1) is b, (1, 0) is c and (1, 1) is d.
    auto map = [&](double p, double q) {
        return (1 - p) * ((1 - q) * a + q * b) + p * ((1 - q) * c + q * d);
    };
    double p = -1, q = -1;
    ASSERT_TRUE(get_point_in_rect_params(map(0.5, 0.5), a, b, c, d, p, q));
    EXPECT_NEAR(p, 0.5, 1e-9);
    EXPECT_NEAR(q, 0.5, 1e-9);
    ASSERT_TRUE(get_point_in_rect_params(d, a, b, c, d, p, q));
    EXPECT_DOUBLE_EQ(p, 1.0);
    EXPECT_DOUBLE_EQ(q, 1.0);

    std::mt19937 rng(11);
    // Staying off the edges keeps rounding from pushing a parameter out of 0..1, which would be
    // refused.
    std::uniform_real_distribution<double> u(0.01, 0.99);
    for (int i = 0; i < 200; ++i) {
        const double pp = u(rng), qq = u(rng);
        ASSERT_TRUE(get_point_in_rect_params(map(pp, qq), a, b, c, d, p, q));
        EXPECT_NEAR(p, pp, 1e-7);
        EXPECT_NEAR(q, qq, 1e-7);
    }
    EXPECT_FALSE(get_point_in_rect_params(map(1.5, 0.5), a, b, c, d, p, q));
}

// Quadrilaterals whose edge A-C runs straight up or down have no x extent
// along p: p must then come from the y equation.
TEST(LineHelpers, BilinearParametersWhenPRunsVertically)
{
    struct Quad
    {
        QPointF a, b, c, d;
    };
    const Quad quads[] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 0}, {10, 0}, {0, 20}, {10, 20}},
        {{5, 5}, {5, 0}, {0, 5}, {0, 0}},
        {{0, 0}, {10, 0}, {2, 10}, {8, 10}},
    };
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0.02, 0.98);
    for (const Quad& k : quads) {
        auto map = [&](double p, double q) {
            return (1 - p) * ((1 - q) * k.a + q * k.b) + p * ((1 - q) * k.c + q * k.d);
        };
        for (int i = 0; i < 50; ++i) {
            // The midpoint is tried on purpose: in the last quadrilateral q = 0.5 gives x = 5 for
            // each p, so x says nothing about p there, and random draws would hardly hit that
            // value.
            const double pp = i == 0 ? 0.5 : u(rng);
            const double qq = i == 0 ? 0.5 : u(rng);
            double p = -1, q = -1;
            ASSERT_TRUE(get_point_in_rect_params(map(pp, qq), k.a, k.b, k.c, k.d, p, q))
                << pp << "," << qq;
            EXPECT_NEAR(p, pp, 1e-7);
            EXPECT_NEAR(q, qq, 1e-7);
        }
    }
}

TEST(LineHelpers, LineThroughPointBetweenTwoLines)
{
    QPointF s1, s2;
    // The point lies on the first line itself, so the result is that line's own two ends.
    ASSERT_TRUE(getLineThroughPointBetween2Lines({5, 0}, {0, 0}, {10, 0}, {0, 10}, {12, 10}, s1, s2));
    EXPECT_EQ(s1, QPointF(0, 0));
    EXPECT_EQ(s2, QPointF(10, 0));

    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.05, 0.95);
    const QPointF a1(0, 0), a2(10, 1), b1(1, 10), b2(12, 13);
    for (int i = 0; i < 100; ++i) {
        const double s = u(rng), r = u(rng);
        // The same share s is taken on both sides, a1 to b1 and a2 to b2, and p lies on the
        // segment between them. The function has to recover both ends from p alone.
        const QPointF e1 = a1 + s * (b1 - a1), e2 = a2 + s * (b2 - a2);
        const QPointF p = e1 + r * (e2 - e1);
        ASSERT_TRUE(getLineThroughPointBetween2Lines(p, a1, a2, b1, b2, s1, s2));
        EXPECT_NEAR(s1.x(), e1.x(), 1e-6);
        EXPECT_NEAR(s1.y(), e1.y(), 1e-6);
        EXPECT_NEAR(s2.x(), e2.x(), 1e-6);
        EXPECT_NEAR(s2.y(), e2.y(), 1e-6);
    }
    // The point lies beyond the second line, outside the strip between the two.
    EXPECT_FALSE(getLineThroughPointBetween2Lines({5, 30}, a1, a2, b1, b2, s1, s2));
}

TEST(RoundTables, Profiles)
{
    const RoundM& m = RoundM::instance();
    const RoundZ& z = RoundZ::instance();
    EXPECT_EQ(&m, &RoundM::instance());
    EXPECT_DOUBLE_EQ(m[0], 1.0);
    // Entry 4 is taken at 48/64 and not at 4/8, so RoundM's entries are not evenly spaced.
    EXPECT_DOUBLE_EQ(m[4], std::sqrt(1.0 - (48.0 / 64.0) * (48.0 / 64.0)));
    EXPECT_DOUBLE_EQ(m[8], 0.0);
    EXPECT_DOUBLE_EQ(z[50], std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(z[100], 0.0);
    for (int i = 1; i < RoundZ::Size; ++i)
        EXPECT_LT(z[i], z[i - 1]);
}

} // namespace
