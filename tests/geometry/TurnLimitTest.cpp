/*
 * Compares TurnLimit, which tells whether the turn between two vectors is below a tolerance, with
 * a plain atan2 calculation. Both the prepared object's below and the static belowByHeadings must
 * give the same answer as that reference, first for pairs of special vectors and then for random
 * pairs, many of them placed right at a tolerance.
 */
#include "geometry/TurnLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Headings from atan2, their difference taken modulo a full turn and folded.
bool plainBelow(const QPointF& u, const QPointF& v, double tolerance)
{
    const double a = std::atan2(u.y(), u.x());
    const double b = std::atan2(v.y(), v.x());
    double d = std::fmod(std::abs(a - b), 2.0 * kPi);
    // The shorter way round counts: headings 3 and -3 differ by 6, which folds to about 0.283. A
    // NaN heading fails both comparisons, so the answer is false.
    if (d > kPi)
        d = 2.0 * kPi - d;
    return d < tolerance;
}

QPointF rotated(const QPointF& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y());
}

const double Tolerances[] = {0.001, 0.0174533, 0.1, 0.5, 1.0, 1.3, 3.0, 4.0, 0.0, -0.1, 1e-12, 1e-9};

void expectSame(const QPointF& u, const QPointF& v)
{
    for (double tolerance : Tolerances) {
        const TurnLimit limit(tolerance);
        ASSERT_EQ(limit.below(u, v), plainBelow(u, v, tolerance))
            << u.x() << ',' << u.y() << "  " << v.x() << ',' << v.y() << "  tolerance " << tolerance;
        ASSERT_EQ(TurnLimit::belowByHeadings(u, v, tolerance), plainBelow(u, v, tolerance));
    }
}

} // namespace

TEST(TurnLimitTest, SpecialVectorsAnswerAsTheHeadings)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Signed zeros matter to atan2: (-1, 0) has heading pi and (-1, -0.0) has -pi, and the modulo
    // makes their difference zero.
    const std::vector<QPointF> vectors = {
        {1, 0},      {-1, 0},      {-1, -0.0},    {0, 1},           {0, -1},          {0, 0},
        {-0.0, 0},   {-0.0, -0.0}, {1, 1e-300},   {-1, 1e-17},      {-1, -1e-17},     {1e-160, 1e-160},
        {1e200, 1},  {-1e200, 3},  {inf, 0},      {inf, inf},       {nan, 1},         {1, nan},
        {3, 4},      {-3, 4},      {1e-70, -2e-70}, {5e69, 5e69},   {1e-75, 0},       {1, -1}};
    for (const QPointF& u : vectors) {
        for (const QPointF& v : vectors)
            expectSame(u, v);
    }
}

TEST(TurnLimitTest, RandomPairsAndPairsAtTheToleranceAnswerAsTheHeadings)
{
    // The fixed seed repeats the same engine sequence on each run, so a failing pair can be met
    // again.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> exponent(-60.0, 60.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int nearTolerance = 0;
    for (int i = 0; i < 200000; ++i) {
        const double length = std::pow(2.0, exponent(random));
        const QPointF u = rotated(QPointF(length, 0.0), angle(random));
        QPointF v;
        switch (i % 4) {
        case 0: v = rotated(QPointF(std::pow(2.0, exponent(random)), 0.0), angle(random)); break;
        case 1: {
            // Within a few units in the last place of a tolerance, either side.
            const double tolerance = Tolerances[(i / 4) % 6];
            // Of the indices that reach this case, i % 8 is 1 or 5, giving offsets up to 1e-15 or
            // up to 1e-9.
            const double offset = unit(random) * 1e-15 * (i % 8 == 1 ? 1.0 : 1e6);
            v = rotated(u, (i % 3 == 0 ? 1.0 : -1.0) * (tolerance + offset)) * std::pow(2.0, exponent(random));
            ++nearTolerance;
            break;
        }
        case 2: v = rotated(u, unit(random) * 1e-6); break;
        default: v = QPointF(unit(random), unit(random)); break;
        }
        expectSame(u, v);
    }
    EXPECT_GT(nearTolerance, 1000);
}
