// Conversions of any double to int stay defined and inside the range.
#include "geometry/SaturatingInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SaturatingInt, EveryDoubleLandsInsideTheIntRange)
{
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int truncated;
        int rounded;
    };
    // Halves go up, not away from zero, so 2.5 gives 3 but -2.5 gives -2. Finite values out of
    // range stop at the nearer limit in both functions. For the infinities they differ: truncation
    // gives the limit, rounding gives 0. NaN gives 0 in both.
    const Case cases[] = {
        {0.0, 0, 0},           {2.5, 2, 3},         {-2.5, -2, -2},        {2.49, 2, 2},
        {-0.5, 0, 0},          {-0.51, 0, -1},      {1e300, hi, hi},       {-1e300, lo, lo},
        {2147483647.4, hi, hi}, {2147483647.6, hi, hi}, {-2147483648.6, lo, lo}, {std::nan(""), 0, 0},
        {inf, hi, 0},          {-inf, lo, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncatedInt(c.value), c.truncated) << c.value;
        EXPECT_EQ(roundedHalfUpInt(c.value), c.rounded) << c.value;
    }
}
