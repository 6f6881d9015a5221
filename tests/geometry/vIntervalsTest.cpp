/*
 * Checks the interval set vIntervals, a flat list of start and end bounds, against hand-written
 * tables and against simple reference operations on sorted pairs. In the random tests one drawn
 * set goes both into a vIntervals and into the reference form, the same operation runs on both,
 * and the two flat bound lists are compared. The reference functions return new sets and leave the
 * caller's alone, so one drawn set serves several checks. Most comparisons ask for identical
 * doubles. The table tests fix the edge cases: touching ends, single points, reversed pieces,
 * empty sets and non-finite numbers.
 */
#include "geometry/vIntervals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- tiny reference

using Piece = std::pair<double, double>;
using Ref = std::vector<Piece>;

// Takes bounds two at a time as stored, without sorting: 9, 8, 5, 3 becomes (9, 8) and (5, 3). An
// unpaired last bound is dropped.
Ref toRef(const QVector<double>& bounds)
{
    Ref r;
    for (int i = 0; i + 1 < bounds.size(); i += 2)
        r.push_back({bounds[i], bounds[i + 1]});
    return r;
}

std::vector<double> flat(const Ref& r)
{
    std::vector<double> v;
    for (const auto& p : r) {
        v.push_back(p.first);
        v.push_back(p.second);
    }
    return v;
}

// Also serves the vIntervals values in the tests, which are accepted as a QVector<double>.
std::vector<double> flat(const QVector<double>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

// Union of closed pieces: sort and join whatever overlaps or touches.
Ref refUnion(Ref r, Piece p)
{
    if (p.first > p.second)
        std::swap(p.first, p.second);
    r.push_back(p);
    std::sort(r.begin(), r.end());
    Ref out;
    // After sorting, only the last output piece can meet the next one. The <= joins touching
    // pieces, so {1, 2} and {2, 3} give {1, 3}; the max keeps the end 5 when {2, 3} lies inside
    // {1, 5}.
    for (const auto& q : r) {
        if (!out.empty() && q.first <= out.back().second)
            out.back().second = std::max(out.back().second, q.second);
        else
            out.push_back(q);
    }
    return out;
}

// Closure of the set minus the open interval, after dropping pieces lying within
// the interval widened by 0.01.
Ref refDifference(const Ref& r, Piece p)
{
    const double s = p.first, e = p.second;
    // Needs ascending pieces, since front and back stand for the whole span. This exit comes
    // before the 0.01 rule: {1, 1.005} minus {1.006, 2} stays as it is, though the widened
    // interval would cover it.
    if (r.empty() || s > r.back().second || e < r.front().first)
        return r;
    Ref out;
    for (const auto& q : r) {
        // Drops slivers: {0, 10} minus {0.005, 10.005} gives nothing instead of {0, 0.005}.
        if (q.first > s - 0.01 && q.second < e + 0.01)
            continue;
        // Pieces beside the interval or touching it pass unchanged. Without this, one ending
        // before s would be stretched up to s by the step below.
        if (q.second <= s || q.first >= e) {
            out.push_back(q);
            continue;
        }
        // Both conditions can hold, which splits the piece: {0, 10} minus {2, 3} gives {0, 2} and
        // {3, 10}. With s equal to e at 5, the halves {0, 5} and {5, 10} touch.
        if (q.first < s)
            out.push_back({q.first, s});
        if (q.second > e)
            out.push_back({e, q.second});
    }
    return out;
}

// Expects p in ascending order. Because lo may equal hi, {1, 2} and {2, 3} meet in the point piece
// {2, 2}.
Ref refIntersection(const Ref& r, Piece p)
{
    Ref out;
    for (const auto& q : r) {
        const double lo = std::max(q.first, p.first), hi = std::min(q.second, p.second);
        if (lo <= hi)
            out.push_back({lo, hi});
    }
    return out;
}

// Clips r by one piece of other at a time and gathers the fragments with refUnion, so the pieces
// of other may come in any order and with their ends exchanged.
Ref refIntersection(const Ref& r, const Ref& other)
{
    Ref out;
    for (auto p : other) {
        if (p.first > p.second)
            std::swap(p.first, p.second);
        for (const auto& q : refIntersection(r, p))
            out = refUnion(out, q);
    }
    return out;
}

bool refContains(const Ref& r, double x)
{
    return std::any_of(r.begin(), r.end(), [x](const Piece& q) { return q.first <= x && x <= q.second; });
}

// Removes the first two neighbouring bounds at most d apart and searches again from the start
// until none are left. With d = 2, {0, 1, 5, 6, 20, 30} loses 0, 1, then 5, 6, and ends as {20,
// 30}.
std::vector<double> refMergePairs(std::vector<double> v, double d)
{
    for (;;) {
        size_t i = 0;
        while (i + 1 < v.size() && v[i + 1] - v[i] > d)
            ++i;
        if (i + 1 >= v.size())
            return v;
        // One erase covers both cases: at an even index it deletes a short piece, at an odd index
        // it closes a gap, as {0, 20, 25, 40} with d = 10 becomes {0, 40}.
        v.erase(v.begin() + long(i), v.begin() + long(i) + 2);
    }
}

// Random valid sets: sorted distinct values paired up. A coarse grid makes
// touching and shared bounds common.
struct RandomSets {
    // The fixed seed makes each test that creates its own generator start from the same random
    // sequence.
    std::mt19937 rng{424242};

    double value(bool grid)
    {
        std::uniform_real_distribution<double> u(0.0, 50.0);
        const double v = u(rng);
        // Rounds to quarters, which doubles hold exactly: 12.3 becomes 12.25.
        return grid ? std::round(v * 4) / 4 : v;
    }

    Ref set(bool grid)
    {
        std::uniform_int_distribution<int> count(0, 8);
        std::vector<double> v;
        const int n = 2 * count(rng);
        for (int i = 0; i < n; ++i)
            v.push_back(value(grid));
        std::sort(v.begin(), v.end());
        // Removing duplicates keeps pieces and gaps wider than zero, but may leave an odd count,
        // so the last value is then dropped to keep the bounds paired.
        v.erase(std::unique(v.begin(), v.end()), v.end());
        if (v.size() % 2)
            v.pop_back();
        return toRef(QVector<double>(v.begin(), v.end()));
    }

    Piece interval(bool grid)
    {
        double a = value(grid), b = value(grid);
        if (a > b)
            std::swap(a, b);
        return {a, b};
    }
};

vIntervals make(const Ref& r)
{
    const std::vector<double> v = flat(r);
    return vIntervals(QVector<double>(v.begin(), v.end()));
}

// Ascending bounds, start <= end, neighbours apart by a gap wider than zero.
bool isNormal(const vIntervals& s)
{
    if (s.size() % 2)
        return false;
    for (int i = 0; i + 1 < s.size(); ++i) {
        // An even index compares a start with its own end, where equality is a valid point piece;
        // an odd index compares an end with the next start, where equality would mean pieces that
        // should have been joined.
        if (i % 2 == 0 ? s[i] > s[i + 1] : s[i] >= s[i + 1])
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- tables

struct SetCase {
    std::vector<double> set;
    vInterval interval;
    std::vector<double> expected;
};

vIntervals fromStd(const std::vector<double>& v)
{
    return vIntervals(QVector<double>(v.begin(), v.end()));
}

TEST(IntervalsTables, Union)
{
    const SetCase cases[] = {
        {{}, {1, 2}, {1, 2}},
        {{1, 2}, {2, 3}, {1, 3}},
        {{2, 3}, {1, 2}, {1, 3}},
        {{1, 5}, {2, 3}, {1, 5}},
        {{1, 2, 4, 5, 11, 12}, {0, 10}, {0, 10, 11, 12}},
        {{1, 2, 9, 10}, {6, 7}, {1, 2, 6, 7, 9, 10}},
        {{3, 4}, {0, 1}, {0, 1, 3, 4}},
        {{3, 4}, {6, 7}, {3, 4, 6, 7}},
        {{1, 2, 4, 5}, {1.5, 4.5}, {1, 5}},
        {{1, 2, 4, 5}, {2, 4}, {1, 5}},
    };
    for (const auto& c : cases) {
        vIntervals s = fromStd(c.set);
        s += c.interval;
        EXPECT_EQ(flat(s), c.expected);
    }
}

TEST(IntervalsTables, Difference)
{
    const SetCase cases[] = {
        {{0, 10}, {2, 3}, {0, 2, 3, 10}},
        {{0, 10}, {0.005, 10.005}, {}},
        {{1, 2}, {2, 3}, {1, 2}},
        {{1, 2}, {3, 4}, {1, 2}},
        {{5, 6}, {1, 2}, {5, 6}},
        {{0, 4, 6, 10}, {3, 7}, {0, 3, 7, 10}},
        {{0, 4, 6, 10}, {2, 4}, {0, 2, 6, 10}},
        {{0, 1, 2, 3, 5, 9}, {-1, 6}, {6, 9}},
        {{0, 10}, {5, 5}, {0, 5, 5, 10}},
        {{}, {0, 1}, {}},
    };
    for (const auto& c : cases) {
        vIntervals s = fromStd(c.set);
        s -= c.interval;
        EXPECT_EQ(flat(s), c.expected);
    }
}

TEST(IntervalsTables, Intersection)
{
    const SetCase cases[] = {
        {{1, 5, 7, 9}, {4, 8}, {4, 5, 7, 8}},
        {{1, 5, 7, 9}, {10, 11}, {}},
        {{1, 5, 7, 9}, {-3, 0}, {}},
        {{1, 5}, {2, 3}, {2, 3}},
        {{1, 5, 7, 9}, {0, 20}, {1, 5, 7, 9}},
        // A piece meeting the interval only at an end keeps just that point.
        {{1, 2}, {2, 3}, {2, 2}},
        {{}, {0, 1}, {}},
    };
    for (const auto& c : cases) {
        vIntervals s = fromStd(c.set);
        s &= c.interval;
        EXPECT_EQ(flat(s), c.expected);
    }
    vIntervals s{1, 5, 7, 9};
    s &= vIntervals();
    EXPECT_TRUE(s.isEmpty());
    vIntervals t{1, 5, 7, 9};
    t &= vIntervals({8, 6, 0, 2});  // pieces ordered before use
    EXPECT_EQ(flat(t), (std::vector<double>{1, 2, 7, 8}));
}

TEST(IntervalsTables, ContainsAndFindIndex)
{
    // Between the outer bounds, findIndex gives the index of the last bound not above x: 1.5 gives
    // 0 and 3 gives 1. At or before the first bound it gives -1, at or past the last the size,
    // here 4. Its parity does not settle membership: 2 is inside yet gives 1.
    const vIntervals s{1, 2, 4, 5};
    EXPECT_FALSE(vIntervals().contains(0));
    EXPECT_EQ(vIntervals().findIndex(3), 0);
    struct Case {
        double x;
        bool inside;
        int index;
    } cases[] = {
        {0.5, false, -1}, {1, true, -1}, {1.5, true, 0}, {2, true, 1}, {3, false, 1},
        {4, true, 2},     {4.5, true, 2}, {5, true, 4},  {6, false, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.contains(c.x), c.inside) << c.x;
        EXPECT_EQ(s.findIndex(c.x), c.index) << c.x;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(s.contains(nan));
    EXPECT_EQ(s.findIndex(nan), -1);
}

TEST(IntervalsTables, MappingsKeepStoredOrder)
{
    const vIntervals s{1, 2, 5, 7};
    // Each bound x turns into 10 - x in place, so the pieces come out descending with their ends
    // exchanged. Adding them to an empty set puts them in order.
    EXPECT_EQ(flat(s.reversed(0, 10)), (std::vector<double>{9, 8, 5, 3}));
    vIntervals sum;
    sum += s.reversed(0, 10);
    EXPECT_EQ(flat(sum), (std::vector<double>{3, 5, 8, 9}));
    vIntervals inPlace = s;
    inPlace.reverse(0, 10);
    EXPECT_EQ(inPlace, s.reversed(0, 10));

    EXPECT_EQ(flat(vIntervals{0.1, 0.2}.scaled(0, 1, 0, 100)), (std::vector<double>{10, 20}));
    EXPECT_EQ(flat(s.scaled(0, 10, 10, 0)), (std::vector<double>{9, 8, 5, 3}));
    EXPECT_EQ(flat(s.shifted(-1)), (std::vector<double>{0, 1, 4, 6}));
    vIntervals moved = s;
    moved.shift(0.5);
    EXPECT_EQ(flat(moved), (std::vector<double>{1.5, 2.5, 5.5, 7.5}));
    EXPECT_EQ(flat(s), (std::vector<double>{1, 2, 5, 7})) << "copies must not touch the source";

    // An empty source range has no linear map: everything collapses onto the target start.
    const vIntervals collapsed = s.scaled(3, 3, 10, 20);
    EXPECT_EQ(flat(collapsed), (std::vector<double>{10, 10, 10, 10}));
}

TEST(IntervalsTables, GapsMergingAndExpansion)
{
    // Only gaps between pieces count; nothing before the first or after the last is returned, so a
    // single piece gives an empty set.
    EXPECT_EQ(flat(vIntervals{1, 2, 4, 5}.inverted()), (std::vector<double>{2, 4}));
    EXPECT_EQ(flat(vIntervals{0, 1, 3, 4, 8, 9}.inverted()), (std::vector<double>{1, 3, 4, 8}));
    EXPECT_TRUE((vIntervals{1, 2}.inverted().isEmpty()));
    EXPECT_TRUE(vIntervals().inverted().isEmpty());

    struct MergeCase {
        std::vector<double> set;
        double d;
        std::vector<double> expected;
    } merges[] = {
        {{0, 20, 25, 40}, 10, {0, 40}},
        {{0, 1, 5, 6, 20, 30}, 2, {20, 30}},  // a short first piece left behind is examined again
        {{0, 20, 25, 28, 60, 70}, 4, {0, 20, 60, 70}},
        {{0, 5, 4, 9}, 0, {0, 9}},            // overlap: a negative gap closes
        {{3}, 10, {3}},
        {{0, 10, 12, 20}, 2, {0, 20}},                 // a gap exactly d wide closes
        {{0, 2, 10, 20}, 2, {10, 20}},                 // a piece exactly d long goes
        {{0, 10, 12.5, 20}, 2, {0, 10, 12.5, 20}},     // wider gaps and longer pieces stay
    };
    for (const auto& c : merges) {
        vIntervals s = fromStd(c.set);
        s.mergePairs(c.d);
        EXPECT_EQ(flat(s), c.expected);
    }

    vIntervals grown{0, 1, 3, 4};
    // Each piece grows on its own, so neighbours may overlap: {0, 1} and {3, 4} become {-2, 3} and
    // {1, 6}. Merging at 0 then removes the pair 3, 1, whose difference is negative.
    grown.expand(2);
    EXPECT_EQ(flat(grown), (std::vector<double>{-2, 3, 1, 6}));
    grown.mergePairs(0);
    EXPECT_EQ(flat(grown), (std::vector<double>{-2, 6}));

    vIntervals shrunk{0, 1, 3, 10, 12, 12.5};
    // Each start moves up by 1 and each end down by 1. {0, 1} and {12, 12.5} cross over and
    // vanish, while {3, 10} becomes {4, 9}.
    shrunk.expand(-1);
    EXPECT_EQ(flat(shrunk), (std::vector<double>{4, 9}));  // the last piece goes too
    vIntervals single{0, 1};
    single.expand(-1);
    EXPECT_TRUE(single.isEmpty());
}

TEST(IntervalsTables, NonFiniteInputIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const vIntervals base{1, 2, 4, 5};
    const std::vector<double> expected = flat(base);
    for (double bad : {nan, inf, -inf}) {
        // The refused calls run one after another on the same set, so the single comparison after
        // them fails if any of them leaves a change.
        vIntervals s = base;
        s += vInterval(bad, 3);
        s += vInterval(0, bad);
        s += vIntervals{bad, bad};
        s -= vInterval(bad, 4.5);
        s -= vIntervals{1.5, bad};
        s &= vInterval(bad, 4.5);
        s.shift(bad);
        s.expand(bad);
        s.reverse(bad, 1);
        s.mergePairs(nan);
        EXPECT_EQ(flat(s), expected) << bad;
        EXPECT_EQ(flat(base.shifted(bad)), expected);
        EXPECT_EQ(flat(base.reversed(0, bad)), expected);
        EXPECT_EQ(flat(base.scaled(0, bad, 0, 1)), expected);
        EXPECT_EQ(flat(base.scaled(0, 1, bad, 1)), expected);

        vIntervals cut = base;
        // Only the non-finite piece is ignored; {0, 1.5} still cuts, leaving {1, 1.5}.
        cut &= vIntervals{bad, 3, 0, 1.5};
        EXPECT_EQ(flat(cut), (std::vector<double>{1, 1.5}));
    }
    // A map steep enough to overflow counts as degenerate.
    const vIntervals steep = base.scaled(0, 1e-310, 0, 1e300);
    // The factor 1e300 / 1e-310 exceeds the largest double, about 1.8e308. Only finite results are
    // required here, not particular values.
    for (double v : steep)
        EXPECT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------- random sets

TEST(IntervalsRandom, UnionDifferenceIntersectionMatchReference)
{
    RandomSets gen;
    for (int k = 0; k < 3000; ++k) {
        const bool grid = k % 2;
        const Ref r = gen.set(grid);
        const Piece p = gen.interval(grid);

        vIntervals u = make(r);
        u += vInterval(p.first, p.second);
        // Exact equality is fair because the reference copies bounds and never computes new ones.
        EXPECT_EQ(flat(u), flat(refUnion(r, p)));
        EXPECT_TRUE(isNormal(u));

        vIntervals d = make(r);
        d -= vInterval(p.first, p.second);
        EXPECT_EQ(flat(d), flat(refDifference(r, p)));
        // A single point cuts a piece in two touching halves.
        EXPECT_TRUE(isNormal(d) || p.first == p.second);

        vIntervals i = make(r);
        i &= vInterval(p.first, p.second);
        EXPECT_EQ(flat(i), flat(refIntersection(r, p)));
        EXPECT_TRUE(isNormal(i));

        for (int j = 0; j < 5; ++j) {
            const double x = gen.value(grid);
            EXPECT_EQ(make(r).contains(x), refContains(r, x)) << x;
        }
    }
}

TEST(IntervalsRandom, SetOperationsFoldPieceByPiece)
{
    RandomSets gen;
    for (int k = 0; k < 1500; ++k) {
        const bool grid = k % 2;
        const Ref a = gen.set(grid);
        const Ref b = gen.set(grid);

        // The argument arrives mirrored (pieces descending, ends exchanged) half of the time.
        vIntervals arg = make(b);
        Ref argRef = b;
        // k % 2 picks the grid and k % 4 the mirroring, so grid and free values both occur
        // mirrored and unmirrored. argRef is read back from arg so that both sides hold the same
        // rounded doubles.
        if (k % 4 < 2) {
            arg = arg.reversed(0, 50);
            argRef = toRef(arg);
        }

        Ref expectUnion = a, expectDiff = a;
        // Follows the stored order, which can matter for the difference: from {0, 10}, taking
        // {0.005, 5} and then {5.001, 10.005} leaves {0, 0.005}, while the opposite order leaves
        // nothing.
        for (auto p : argRef) {
            if (p.first > p.second)
                std::swap(p.first, p.second);
            expectUnion = refUnion(expectUnion, p);
            expectDiff = refDifference(expectDiff, p);
        }
        vIntervals u = make(a);
        u += arg;
        EXPECT_EQ(flat(u), flat(expectUnion));
        vIntervals d = make(a);
        d -= arg;
        EXPECT_EQ(flat(d), flat(expectDiff));
        vIntervals i = make(a);
        i &= arg;
        EXPECT_EQ(flat(i), flat(refIntersection(a, argRef)));
        EXPECT_TRUE(isNormal(u) && isNormal(d) && isNormal(i));

        vIntervals self = make(a);
        // The argument is the very set being changed, so the result must not depend on reading it
        // after the first write.
        self += self;
        EXPECT_EQ(flat(self), flat(a));
    }
}

TEST(IntervalsRandom, FindIndexGapsMergeAndExpandMatchReference)
{
    RandomSets gen;
    for (int k = 0; k < 1500; ++k) {
        const Ref r = gen.set(k % 2);
        const vIntervals s = make(r);
        const std::vector<double> b = flat(r);

        for (int j = 0; j < 5; ++j) {
            const double x = gen.value(k % 2);
            int expected;
            // The outer cases must come first, as upper_bound alone would give size - 1 at the
            // last bound. In between it counts the bounds not above x: for 1, 2, 4, 5 and x = 3
            // that is 2, so the index is 1.
            if (b.empty())
                expected = 0;
            else if (x <= b.front())
                expected = -1;
            else if (x >= b.back())
                expected = int(b.size());
            else
                expected = int(std::upper_bound(b.begin(), b.end(), x) - b.begin()) - 1;
            EXPECT_EQ(s.findIndex(x), expected) << x;
        }

        // Gaps wider than the 0.01 of the difference come back exactly.
        bool wideGaps = true;
        Ref gaps;
        for (size_t i = 1; i < r.size(); ++i) {
            wideGaps = wideGaps && r[i].first - r[i - 1].second > 0.02;
            gaps.push_back({r[i - 1].second, r[i].first});
        }
        if (wideGaps) {
            EXPECT_EQ(flat(s.inverted()), flat(gaps));
        }

        std::uniform_real_distribution<double> amount(-3.0, 3.0);
        const double d = amount(gen.rng);
        // The distance is made non-negative for merging, while expand below takes d with its sign
        // and so both grows and shrinks sets.
        vIntervals m = s;
        m.mergePairs(std::abs(d));
        EXPECT_EQ(flat(m), refMergePairs(b, std::abs(d)));

        vIntervals e = s;
        e.expand(d);
        // Repeats the expansion piece by piece, leaving out pieces whose ends cross; one shrunk to
        // a single point stays.
        Ref widened;
        for (const auto& p : r)
            if (p.first - d <= p.second + d)
                widened.push_back({p.first - d, p.second + d});
        EXPECT_EQ(flat(e), flat(widened));
        e.mergePairs(0);
        EXPECT_TRUE(isNormal(e) || e.isEmpty());

        const vIntervals mapped = s.scaled(0, 50, 100, 0);
        // Stops the test on a size mismatch before the loop indexes mapped by the size of s. The
        // map sends x to 100 - 2x, and a small tolerance allows for rounding.
        ASSERT_EQ(mapped.size(), s.size());
        for (int i = 0; i < s.size(); ++i)
            EXPECT_NEAR(mapped[i], 100 - 2 * s[i], 1e-12);
    }
}

} // namespace
