#include "geometry/clipper/ClipperUtils.h"
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"

#include "ClipperTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace ClipperLib;
using namespace clippertest;

namespace {

TEST(ClipperUtils, AreaAndOrientation)
{
    struct Case {
        Path p;
        double area;
        bool orientation;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}}, 50, true},
        {{{0, 10}, {10, 0}, {0, 0}}, -50, false},
        {{{0, 0}, {10, 0}}, 0, true},
        {{}, 0, true},
        {rect(0, 0, 4, 3), 12, true},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.area, Area(c.p));
        EXPECT_DOUBLE_EQ(shoelace(c.p), Area(c.p)) << "independent shoelace";
        EXPECT_EQ(c.orientation, Orientation(c.p));
    }
}

TEST(ClipperUtils, PointInPolygonAgainstWindingOracle)
{
    const Path square = rect(0, 0, 10, 10);
    struct Case {
        IntPoint pt;
        int expected;
    };
    const Case cases[] = {{{0, 0}, -1}, {{10, 10}, -1}, {{5, 0}, -1}, {{10, 5}, -1}, {{5, 5}, 1},
                          {{11, 5}, 0}, {{-1, -1}, 0}, {{5, 11}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PointInPolygon(c.pt, square)) << c.pt;
    EXPECT_EQ(0, PointInPolygon(IntPoint(0, 0), Path{{0, 0}, {1, 1}}));

    // Random polygons, compared with an independent crossing count (even-odd
    // inside) at points off the boundary.
    std::mt19937_64 rng(5);
    for (int k = 0; k < 50; ++k) {
        const Path p = randomPolygon(rng, 7, 0, 100);
        for (cInt x = 1; x < 100; x += 7)
            for (cInt y = 1; y < 100; y += 7) {
                if (distanceToPaths({p}, double(x), double(y)) < 1e-9)
                    continue;
                const int inside = windingNumber(p, double(x), double(y)) & 1;
                EXPECT_EQ(inside, PointInPolygon(IntPoint(x, y), p));
            }
    }
}

TEST(ClipperUtils, ReverseKeepsZ)
{
    Path p{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    ReversePath(p);
    EXPECT_EQ(9, p[0].Z);
    EXPECT_EQ(3, p[2].Z);
    Paths ps{p, p};
    ReversePaths(ps);
    EXPECT_EQ(3, ps[1][0].Z);
}

TEST(ClipperUtils, CleanPolygon)
{
    // A vertex 1 unit off the line through its neighbours goes with distance 2.
    const Path offLine{{0, 0, 1}, {50, 1, 2}, {100, 0, 3}, {100, 100, 4}, {0, 100, 5}};
    Path out;
    CleanPolygon(offLine, out, 2);
    ASSERT_EQ(4u, out.size());
    EXPECT_DOUBLE_EQ(10000.0, std::fabs(Area(out)));
    for (const IntPoint& pt : out)
        EXPECT_NE(2, pt.Z);

    // Of two vertices 1 unit apart one goes; the others keep their Z.
    const Path close{{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {101, 100, 4}, {0, 100, 5}};
    CleanPolygon(close, out, 2);
    ASSERT_EQ(4u, out.size());
    EXPECT_NEAR(10000.0, std::fabs(Area(out)), 100.0);
    for (const IntPoint& pt : out) {
        const auto it = std::find(close.begin(), close.end(), pt);
        ASSERT_NE(close.end(), it);
        EXPECT_EQ(it->Z, pt.Z);
    }
    Path p = offLine;

    Path tiny{{0, 0}, {1, 0}, {1, 1}};
    CleanPolygon(tiny, 2);
    EXPECT_TRUE(tiny.empty());
    Path none;
    CleanPolygon(none, 2);
    EXPECT_TRUE(none.empty());

    // The two-list form replaces only as many paths as it reads.
    Paths in{p};
    Paths outs{Path{}, rect(0, 0, 1, 1)};
    CleanPolygons(in, outs, 2);
    EXPECT_EQ(4u, outs[0].size());
    EXPECT_EQ(rect(0, 0, 1, 1), outs[1]);
    Paths shortOut;
    CleanPolygons(Paths{p, p}, shortOut, 2);
    ASSERT_EQ(2u, shortOut.size());
    EXPECT_EQ(4u, shortOut[1].size());
}

TEST(ClipperUtils, SimplifyFigureEight)
{
    const Path eight{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    Paths out;
    ASSERT_TRUE(SimplifyPolygon(eight, out, pftNonZero));
    ASSERT_EQ(2u, out.size());
    EXPECT_DOUBLE_EQ(50.0, totalArea(out));
    Paths inPlace{eight, rect(20, 20, 30, 30)};
    ASSERT_TRUE(SimplifyPolygons(inPlace, pftNonZero));
    EXPECT_EQ(3u, inPlace.size());
    EXPECT_DOUBLE_EQ(150.0, totalArea(inPlace));
}

TEST(ClipperUtils, MinkowskiSumAndDifference)
{
    // Sum of a square pattern along a segment: a rectangle.
    const Path pattern = rect(-1, -1, 1, 1);
    Paths out;
    ASSERT_TRUE(MinkowskiSum(pattern, Path{{0, 0}, {10, 0}}, out, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_DOUBLE_EQ(12.0 * 2.0, Area(out[0]));
    for (const IntPoint& pt : out[0])
        EXPECT_EQ(0, pt.Z);

    // Along a closed square path the quads make a frame and the path moved by
    // the pattern's first point fills its inside: a square of side 12.
    ASSERT_TRUE(MinkowskiSum(pattern, Paths{rect(0, 0, 10, 10)}, out, true));
    EXPECT_DOUBLE_EQ(144.0, totalArea(out));

    // Difference of a 4-square along a 2-square: the quads are swept by the
    // edges only, so the covered region is a 6-square less the 2-square in
    // its middle that no edge reaches.
    ASSERT_TRUE(MinkowskiDiff(rect(0, 0, 4, 4), rect(0, 0, 2, 2), out));
    ASSERT_EQ(2u, out.size());
    EXPECT_DOUBLE_EQ(36.0 - 4.0, totalArea(out));
    EXPECT_EQ(-2 * 2 * 1.0, std::min(Area(out[0]), Area(out[1])));

    ASSERT_TRUE(MinkowskiSum(Path{}, Path{{0, 0}}, out, true));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(MinkowskiSum(pattern, Path{}, out, true));
    EXPECT_TRUE(out.empty());
}

TEST(ClipperUtils, TranslatePathZeroesZ)
{
    Path out{{9, 9}};
    TranslatePath(Path{{1, 2, 5}, {3, 4, 6}}, out, IntPoint(10, 20, 7));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(IntPoint(11, 22), out[0]);
    EXPECT_EQ(IntPoint(13, 24), out[1]);
    EXPECT_EQ(0, out[0].Z);
    EXPECT_EQ(0, out[1].Z);
}

TEST(ClipperUtils, TreeConversions)
{
    Clipper c;
    c.AddPath(rect(0, 0, 100, 100), ptSubject, true);
    c.AddPath(rect(20, 20, 80, 80), ptClip, true);
    c.AddPath(rect(40, 40, 60, 60), ptSubject, true);
    c.AddPath(Path{{-50, 10, 3}, {150, 10, 4}}, ptSubject, false);
    PolyTree tree;
    ASSERT_TRUE(c.Execute(ctXor, tree, pftEvenOdd, pftEvenOdd));

    Paths all, closed, open;
    PolyTreeToPaths(tree, all);
    ClosedPathsFromPolyTree(tree, closed);
    OpenPathsFromPolyTree(tree, open);
    EXPECT_EQ(all.size(), closed.size() + open.size());
    ASSERT_EQ(3u, closed.size());
    // Pre-order: outer, its hole, the island inside the hole.
    EXPECT_DOUBLE_EQ(10000.0, Area(closed[0]));
    EXPECT_DOUBLE_EQ(-3600.0, Area(closed[1]));
    EXPECT_DOUBLE_EQ(400.0, Area(closed[2]));
    // The polyline passes outside the clip square: kept whole, ends with their Z.
    ASSERT_EQ(1u, open.size());
    ASSERT_EQ(2u, open[0].size());
    const IntPoint a = std::min(open[0][0], open[0][1], [](const IntPoint& u, const IntPoint& v) { return u.X < v.X; });
    const IntPoint b = std::max(open[0][0], open[0][1], [](const IntPoint& u, const IntPoint& v) { return u.X < v.X; });
    EXPECT_EQ(IntPoint(-50, 10), a);
    EXPECT_EQ(3, a.Z);
    EXPECT_EQ(IntPoint(150, 10), b);
    EXPECT_EQ(4, b.Z);
    Paths none{rect(0, 0, 1, 1)};
    PolyTree closedOnly;
    Clipper c2;
    c2.AddPath(rect(0, 0, 5, 5), ptSubject, true);
    ASSERT_TRUE(c2.Execute(ctUnion, closedOnly));
    OpenPathsFromPolyTree(closedOnly, none);
    EXPECT_TRUE(none.empty());

    Paths viaNode;
    AddPolyNodeToPaths(tree, ntOpen, viaNode);
    EXPECT_TRUE(viaNode.empty());
    AddPolyNodeToPaths(*tree.GetFirst(), ntAny, viaNode);
    EXPECT_FALSE(viaNode.empty());
}

TEST(ClipperUtils, StreamOutput)
{
    std::ostringstream s;
    s << IntPoint(1, -2, 99);
    EXPECT_EQ("(1,-2)", s.str());
    s.str("");
    s << Path{{1, 2}, {3, 4}};
    EXPECT_EQ("(1,2), (3,4)\n", s.str());
    s.str("");
    s << Paths{Path{{1, 2}}, Path{}, Path{{5, 6}}};
    EXPECT_EQ("(1,2)\n(5,6)\n\n", s.str());
}

} // namespace
