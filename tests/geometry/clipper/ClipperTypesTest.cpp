/*
 * Checks that point equality ignores Z and that Int128Mul agrees with the compiler's own 128-bit
 * product.
 */
#include "geometry/clipper/ClipperTypes.h"

#include <gtest/gtest.h>

#include <random>

using namespace ClipperLib;

namespace {

TEST(ClipperTypes, PointsCompareByXAndYOnly)
{
    EXPECT_EQ(IntPoint(1, 2, 3), IntPoint(1, 2, 4));
    EXPECT_NE(IntPoint(1, 2, 3), IntPoint(2, 2, 3));
    const IntPoint p(5);
    EXPECT_EQ(0, p.Y);
    EXPECT_EQ(0, p.Z);
}

TEST(ClipperTypes, Int128MulMatchesNativeProducts)
{
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<cInt> wide(-hiRange, hiRange);
    auto check = [](cInt a, cInt b) {
        // The high half is compared as signed and the low half as unsigned, so -1 must come out as
        // hi = -1 with all bits of lo set.
        const __int128 p = static_cast<__int128>(a) * b;
        const Int128 r = Int128Mul(a, b);
        EXPECT_EQ(static_cast<cInt>(p >> 64), r.hi) << a << " * " << b;
        EXPECT_EQ(static_cast<cUInt>(p), r.lo) << a << " * " << b;
    };
    // Pairs of these cover zero, mixed signs and carries between halves: 2^32 times 2^32 must give
    // hi = 1, lo = 0.
    const cInt edges[] = {0, 1, -1, hiRange, -hiRange, loRange, -loRange, cInt(1) << 32, -(cInt(1) << 32)};
    for (cInt a : edges)
        for (cInt b : edges)
            check(a, b);
    for (int i = 0; i < 2000; ++i)
        check(wide(rng), wide(rng));
    EXPECT_EQ(Int128Mul(6, 7), Int128Mul(-6, -7));
    EXPECT_NE(Int128Mul(6, 7), Int128Mul(-6, 7));
}

} // namespace
