/*
 * Runs ClipperBase through the Clipper class: which paths AddPath keeps, which it refuses with an
 * error, and how coordinate size switches the slope tests to full range. Input that is merely too
 * degenerate returns false with an empty LastError, whereas open clip paths and coordinates out of
 * range also set a message. Since the stored edges are not visible, several tests execute a union
 * or intersection and judge the input by the area, vertex count and Z values of the result.
 */
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperUtils.h"

#include "ClipperTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ClipperLib;
using namespace clippertest;

namespace {

// One path with the return value expected from AddPath in kept.
struct AddCase {
    const char* name;
    Path path;
    bool closed;
    bool kept;
};

TEST(ClipperBaseAddPath, KeepsOnlyPathsWithEnoughDistinctVertices)
{
    // A closed path needs three vertices that do not all lie on one line, so the flat one
    // collapses although it has four points. An open path needs just two distinct vertices and may
    // even run back over itself.
    const AddCase cases[] = {
        {"empty closed", {}, true, false},
        {"two vertices closed", {{0, 0}, {10, 0}}, true, false},
        {"collinear closed", {{0, 0}, {5, 5}, {10, 10}}, true, false},
        {"duplicates closed", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {0, 0}}, true, false},
        {"flat closed", {{0, 0}, {10, 0}, {20, 0}, {5, 0}}, true, false},
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, true, true},
        {"one vertex open", {{3, 3}}, false, false},
        {"repeated vertex open", {{3, 3}, {3, 3}}, false, false},
        {"segment open", {{0, 0}, {10, 5}}, false, true},
        {"flat open", {{0, 0}, {10, 0}, {4, 0}}, false, true},
        {"collinear open", {{0, 0}, {5, 5}, {10, 10}}, false, true},
        {"closed-looking open", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false, true},
    };
    for (const AddCase& c : cases) {
        Clipper clipper;
        EXPECT_EQ(c.kept, clipper.AddPath(c.path, ptSubject, c.closed)) << c.name;
        EXPECT_TRUE(clipper.LastError().empty()) << c.name;
    }

    Clipper clipper;
    // AddPaths answers true as soon as one of its paths is kept: two degenerate paths give false,
    // and a degenerate one beside a rectangle gives true.
    EXPECT_FALSE(clipper.AddPaths(Paths{{{0, 0}, {1, 1}}, {}}, ptSubject, true));
    EXPECT_TRUE(clipper.AddPaths(Paths{{{0, 0}, {1, 1}}, rect(0, 0, 5, 5)}, ptSubject, true));
}

TEST(ClipperBaseAddPath, OpenClipPathsAreRefused)
{
    Clipper clipper;
    // Even an empty path gets the error, so the open clip check comes before the test for enough
    // vertices.
    EXPECT_FALSE(clipper.AddPath(Path{}, ptClip, false));
    EXPECT_EQ("AddPath: Open paths must be subject.", clipper.LastError());
    EXPECT_FALSE(clipper.AddPath(Path{{0, 0}, {10, 10}}, ptClip, false));
    EXPECT_EQ("AddPath: Open paths must be subject.", clipper.LastError());
    // Nothing was kept: the clipper still executes into paths.
    clipper.AddPath(rect(0, 0, 10, 10), ptSubject, true);
    Paths result;
    EXPECT_TRUE(clipper.Execute(ctUnion, result));
    EXPECT_EQ(1u, result.size());
}

struct RangeCase {
    cInt x;
    bool accepted;
    bool fullRange;
};

TEST(ClipperBaseAddPath, CoordinateRangesSwitchSlopeTestsAndLimitInput)
{
    // The first switch lies at 2^30: 1073741823 stays in the low range and 1073741824 needs the
    // full one. The last accepted magnitude is 2^62 - 1. A value of 2^62 is refused, yet the full
    // range flag is already set by then.
    const RangeCase cases[] = {
        {1073741823LL, true, false},
        {1073741824LL, true, true},
        {-1073741824LL, true, true},
        {4611686018427387903LL, true, true},
        {-4611686018427387903LL, true, true},
        {4611686018427387904LL, false, true},
        {-4611686018427387904LL, false, true},
    };
    for (const RangeCase& c : cases) {
        Clipper clipper;
        const bool added = clipper.AddPath(Path{{0, 0}, {c.x, 0}, {0, 7}}, ptSubject, true);
        EXPECT_EQ(c.accepted, added) << c.x;
        EXPECT_EQ(c.fullRange, clipper.UsesFullRange()) << c.x;
        EXPECT_EQ(c.accepted ? "" : "Coordinate outside allowed range", clipper.LastError()) << c.x;
        // Y is checked as well, and Z never.
        Clipper other;
        EXPECT_EQ(c.accepted, other.AddPath(Path{{0, 0, c.x}, {0, c.x}, {7, 0}}, ptSubject, true)) << c.x;
        Clipper zOnly;
        EXPECT_TRUE(zOnly.AddPath(Path{{0, 0, c.x}, {9, 0, c.x}, {0, 7}}, ptSubject, true));
        EXPECT_FALSE(zOnly.UsesFullRange());
        // Clear also resets the range flag, so a reused clipper starts in the low range again.
        clipper.Clear();
        EXPECT_FALSE(clipper.UsesFullRange());
    }

    // A failing path keeps the earlier ones.
    Clipper clipper;
    ASSERT_TRUE(clipper.AddPath(rect(0, 0, 10, 10), ptSubject, true));
    // The path out of range comes first and ends the whole call, so the valid rectangle behind it
    // is not added either. The result is therefore the single area of 100 from the earlier path.
    EXPECT_FALSE(clipper.AddPaths(Paths{{{0, 0}, {hiRange + 1, 0}, {0, 5}}, rect(20, 20, 30, 30)}, ptSubject, true));
    Paths result;
    ASSERT_TRUE(clipper.Execute(ctUnion, result));
    ASSERT_EQ(1u, result.size());
    EXPECT_DOUBLE_EQ(100.0, Area(result[0]));
}

TEST(ClipperBaseAddPath, FullRangeGivesExactResults)
{
    // Near the top of the full range doubles lose the last digits; the
    // 128-bit slope tests must still recognise collinear vertices.
    const cInt big = cInt(1) << 60;
    // The vertex (0, -big) lies in the middle of a side. Coordinate differences reach 2^61, so a
    // product of two of them can reach 2^122 and does not fit in 64 bits.
    const Path square{{-big, -big}, {0, -big}, {big, -big}, {big, big}, {-big, big}};
    Clipper clipper;
    ASSERT_TRUE(clipper.AddPath(square, ptSubject, true));
    EXPECT_TRUE(clipper.UsesFullRange());
    Paths result;
    ASSERT_TRUE(clipper.Execute(ctUnion, result));
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ(4u, result[0].size()) << "the collinear vertex on the top side is removed";

    // Two overlapping squares in full range: union and intersection areas.
    const cInt s = cInt(1) << 40;
    // With s = 2^40 the coordinates exceed the low range. The squares have area 4s² each and share
    // s², so the union is 4 + 4 - 1 = 7 times s². Both operations run on the same clipper, which
    // keeps its input between Execute calls.
    Clipper c2;
    c2.AddPath(rect(0, 0, 2 * s, 2 * s), ptSubject, true);
    c2.AddPath(rect(s, s, 3 * s, 3 * s), ptClip, true);
    ASSERT_TRUE(c2.Execute(ctIntersection, result));
    ASSERT_EQ(1u, result.size());
    EXPECT_DOUBLE_EQ(double(s) * double(s), Area(result[0]));
    ASSERT_TRUE(c2.Execute(ctUnion, result));
    ASSERT_EQ(1u, result.size());
    EXPECT_DOUBLE_EQ(7.0 * double(s) * double(s), Area(result[0]));
}

TEST(ClipperBaseAddPath, DuplicateVerticesKeepTheRightZ)
{
    // Inside a path the later of two equal vertices is kept with its Z;
    // trailing repeats, also of the first vertex, are dropped.
    const Path p{{0, 0, 1}, {10, 0, 2}, {10, 0, 3}, {10, 10, 4}, {0, 10, 5}, {0, 10, 6}, {0, 0, 7}, {0, 0, 8}};
    Clipper clipper;
    ASSERT_TRUE(clipper.AddPath(p, ptSubject, true));
    Paths result;
    ASSERT_TRUE(clipper.Execute(ctUnion, result));
    ASSERT_EQ(1u, result.size());
    // Looking Z up by position keeps the checks independent of the vertex at which the output
    // starts.
    std::map<std::pair<cInt, cInt>, cInt> z;
    for (const IntPoint& pt : result[0])
        z[{pt.X, pt.Y}] = pt.Z;
    EXPECT_EQ(1, z.at({0, 0}));
    EXPECT_EQ(3, z.at({10, 0}));
    EXPECT_EQ(4, z.at({10, 10}));
    EXPECT_EQ(5, z.at({0, 10})) << "a trailing repeat is dropped, the earlier vertex kept";
}

TEST(ClipperBaseAddPath, HorizontalEdgesKeepZWithEachEnd)
{
    // Bound building turns some horizontal edges round; each end keeps its Z.
    const Path p{{0, 10, 1}, {5, 0, 2}, {10, 0, 3}, {20, 0, 4}, {20, 10, 5}, {15, 10, 6}};
    // Walking the outline both ways makes each horizontal run occur in either direction.
    for (bool reversed : {false, true}) {
        Path input = p;
        if (reversed)
            ReversePath(input);
        Clipper clipper;
        ASSERT_TRUE(clipper.AddPath(input, ptSubject, true));
        // The clip rectangle encloses the whole subject, so the intersection returns the subject's
        // own outline without new vertices.
        clipper.AddPath(rect(-5, -5, 30, 30), ptClip, true);
        Paths result;
        ASSERT_TRUE(clipper.Execute(ctIntersection, result));
        ASSERT_EQ(1u, result.size());
        EXPECT_EQ(4u, result[0].size()) << "(10,0) and (15,10) lie on straight horizontal runs";
        for (const IntPoint& pt : result[0]) {
            // Points compare by X and Y alone, so the search finds the input vertex whatever its
            // Z, and the check below it has something to prove.
            const auto it = std::find(p.begin(), p.end(), pt);
            ASSERT_NE(p.end(), it);
            EXPECT_EQ(it->Z, pt.Z) << pt.X << "," << pt.Y;
        }
    }
}

TEST(ClipperBaseBounds, BoundsOfAddedVertices)
{
    Clipper clipper;
    IntRect r = clipper.GetBounds();
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(0, r.right);
    EXPECT_EQ(0, r.bottom);
    // Subject and clip both count: left and top come from the triangle, right and bottom from the
    // rectangle.
    clipper.AddPath(Path{{-3, 4}, {10, -7}, {5, 20}}, ptSubject, true);
    clipper.AddPath(rect(100, 100, 110, 105), ptClip, true);
    r = clipper.GetBounds();
    EXPECT_EQ(-3, r.left);
    EXPECT_EQ(-7, r.top);
    EXPECT_EQ(110, r.right);
    EXPECT_EQ(105, r.bottom);
    clipper.Clear();
    r = clipper.GetBounds();
    EXPECT_EQ(0, r.right);
    Paths result;
    // Executing without input succeeds and gives an empty result.
    EXPECT_TRUE(clipper.Execute(ctUnion, result));
    EXPECT_TRUE(result.empty());
}

} // namespace
