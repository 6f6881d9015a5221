/*
 * Checks the polygon clipper by running boolean operations on generated and hand-made shapes and
 * comparing the output with independently computed facts. For the random shapes, winding numbers
 * sampled away from the edges serve as the oracle; for the small fixed ones, areas, vertex counts
 * and Z labels worked out by hand do. A test loads paths into a Clipper, optionally sets a Z
 * callback, then calls Execute for a flat list of rings or for a PolyTree, which is the form
 * required once open paths were added. Several tests execute one clipper repeatedly, so they also
 * depend on its inputs surviving a run. Generators have fixed seeds, which makes a failing
 * iteration repeatable.
 */
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"
#include "geometry/clipper/ClipperUtils.h"

#include "ClipperTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <set>

using namespace ClipperLib;
using namespace clippertest;

namespace {

// Turns a winding number into inside or outside under one fill rule. With w = -1, even-odd,
// non-zero and negative say inside, and positive says outside.
bool filled(int w, PolyFillType f)
{
    switch (f) {
    case pftEvenOdd:
        // Testing the low bit works for negative windings too: -3 & 1 is 1, so three clockwise
        // turns count as odd just like three counter-clockwise ones.
        return (w & 1) != 0;
    case pftNonZero:
        return w != 0;
    case pftPositive:
        return w > 0;
    case pftNegative:
        return w < 0;
    }
    // Reached only for a value outside the four enumerators; it gives the function a result on
    // that path.
    return false;
}

// The set operation for a single point, given whether it lies in the subject and in the clip.
// Difference is the one operation here where swapping s and c changes the answer.
bool expectedInside(ClipType op, bool s, bool c)
{
    switch (op) {
    case ctIntersection:
        return s && c;
    case ctUnion:
        return s || c;
    case ctDifference:
        return s && !c;
    case ctXor:
        return s != c;
    }
    return false;
}

const char* opName(ClipType op)
{
    // Indexed by the enumerator's value, so the order must follow ClipType, and op must be 0 to 3
    // as in the loops that call this.
    static const char* names[] = {"intersection", "union", "difference", "xor"};
    return names[op];
}

// Compares the result's covered region with the set operation evaluated by
// winding numbers at random points away from every boundary.
void checkRegion(const Paths& subj, const Paths& clip, const Paths& result, ClipType op, PolyFillType sf,
                 PolyFillType cf, std::mt19937_64& rng, const std::string& what)
{
    // The polygons of the calling test lie in 0 to 1000, so the extra margin of 10 also samples
    // points outside everything.
    std::uniform_real_distribution<double> coord(-10.0, 1010.0);
    int checked = 0;
    for (int i = 0; i < 400 && checked < 150; ++i) {
        const double x = coord(rng), y = coord(rng);
        // Crossings are rounded to integer coordinates, so the result's edges can shift slightly
        // from the exact ones. Points within 3 units of an input edge are dropped because the
        // oracle and the result could rightly disagree there.
        if (distanceToPaths(subj, x, y) < 3 || distanceToPaths(clip, x, y) < 3)
            continue;
        // Only points that pass the distance test count, so the loop ends at 150 useful samples or
        // 400 draws, whichever comes first.
        ++checked;
        const bool expect = expectedInside(op, filled(windingNumber(subj, x, y), sf), filled(windingNumber(clip, x, y), cf));
        const int w = windingNumber(result, x, y);
        // Result rings must not overlap: an outer contributes 1 and a hole inside it takes that 1
        // away again, so another winding means doubled or wrongly oriented rings. A failing ASSERT
        // leaves only this function; the calling test carries on.
        ASSERT_TRUE(w == 0 || w == 1) << what << " winding " << w << " at " << x << "," << y;
        ASSERT_EQ(expect, w == 1) << what << " at " << x << "," << y;
    }
}

// One fill rule for each input. Pairs with two different rules reveal a clipper that applies the
// subject's rule to the clip or the reverse.
struct FillCase {
    PolyFillType subj;
    PolyFillType clip;
};

// Runs 40 inputs through 6 fill pairs and 4 operations, each as flat paths and as a tree. The flat
// result is checked against the oracle; the tree is then tied to it by total area and by the
// orientation of its nodes.
TEST(ClipperBoolean, RandomSelfIntersectingPolygonsMatchWindingOracle)
{
    // checkRegion draws from this same generator, so changing how many points it samples also
    // changes the polygons of all later iterations.
    std::mt19937_64 rng(20261212);
    const FillCase fills[] = {{pftEvenOdd, pftEvenOdd}, {pftNonZero, pftNonZero}, {pftPositive, pftPositive},
                              {pftNegative, pftNegative}, {pftNonZero, pftEvenOdd}, {pftEvenOdd, pftPositive}};
    for (int iter = 0; iter < 40; ++iter) {
        Paths subj{randomPolygon(rng, 6 + iter % 9, 0, 1000)};
        Paths clip{randomPolygon(rng, 5 + iter % 7, 0, 1000)};
        // Every third iteration adds a second subject ring, so windings also build up between
        // separate rings and not just within one self-crossing ring.
        if (iter % 3 == 0)
            subj.push_back(randomPolygon(rng, 4, 0, 1000));
        for (const FillCase& f : fills) {
            for (int op = 0; op < 4; ++op) {
                const std::string what = std::string(opName(ClipType(op))) + " iter " + std::to_string(iter)
                                         + " fills " + std::to_string(f.subj) + "/" + std::to_string(f.clip);
                Clipper c;
                c.AddPaths(subj, ptSubject, true);
                c.AddPaths(clip, ptClip, true);
                Paths result;
                ASSERT_TRUE(c.Execute(ClipType(op), result, f.subj, f.clip)) << what;
                checkRegion(subj, clip, result, ClipType(op), f.subj, f.clip, rng, what);

                PolyTree tree;
                // Second run on the same clipper without adding the paths again; it must start
                // from the inputs, not from what the first run left.
                ASSERT_TRUE(c.Execute(ClipType(op), tree, f.subj, f.clip)) << what;
                Paths fromTree;
                PolyTreeToPaths(tree, fromTree);
                EXPECT_NEAR(totalArea(result), totalArea(fromTree), 1e-6) << what;
                // Holes are children of outers and vice versa, with the matching orientation.
                for (PolyNode* n = tree.GetFirst(); n; n = n->GetNext())
                    EXPECT_EQ(n->IsHole(), Area(n->Contour) < 0) << what;
            }
        }
    }
}

TEST(ClipperBoolean, MixedInputsWithEveryOptionSucceedWithSoundTrees)
{
    // Tiny, ordinary and full-range coordinates, open subjects, every option
    // set and every fill pairing: each execution succeeds, strictly simple
    // rings never pass twice through a point, open results are open nodes.
    std::mt19937_64 rng(99);
    for (int it = 0; it < 150; ++it) {
        // Cycles through half-widths of 10, 1000 and 2^61. The smallest forces many shared points
        // and collinear edges, and the largest makes products of coordinates overflow 64 bits.
        const cInt range = (it % 3 == 0) ? 10 : (it % 3 == 1 ? 1000 : (cInt(1) << 61));
        const Paths subj{randomPolygon(rng, 3 + it % 12, -range, range)};
        const Paths clip{randomPolygon(rng, 3 + it % 9, -range, range)};
        const Path open = randomPolygon(rng, 2 + it % 6, -range, range);
        // The values 0 to 7 are all the combinations of the three option bits: reverse solution,
        // strictly simple and preserve collinear.
        for (int options = 0; options < 8; ++options) {
            Clipper c(options);
            c.AddPaths(subj, ptSubject, true);
            c.AddPaths(clip, ptClip, true);
            c.AddPath(open, ptSubject, false);
            c.ZFillFunction([](IntPoint& a, IntPoint&, IntPoint&, IntPoint&, IntPoint& p) { p.Z = a.Z + 1; });
            for (int op = 0; op < 4; ++op) {
                for (int f = 0; f < 4; ++f) {
                    PolyTree tree;
                    // Pairs rule f with 3 - f: even-odd with negative, non-zero with positive, and
                    // the same two swapped. The result has to be a tree because an open path was
                    // added.
                    ASSERT_TRUE(c.Execute(ClipType(op), tree, PolyFillType(f), PolyFillType(3 - f)))
                        << it << " " << options << " " << op << " " << f;
                    for (PolyNode* n = tree.GetFirst(); n; n = n->GetNext()) {
                        if (n->IsOpen()) {
                            // Open pieces hang directly under the root and never nest. They may
                            // have just two points, whereas a closed ring needs three, hence the
                            // early continue.
                            EXPECT_EQ(&tree, n->Parent);
                            EXPECT_GE(n->Contour.size(), 2u);
                            continue;
                        }
                        EXPECT_GE(n->Contour.size(), 3u);
                        if (options & ioStrictlySimple) {
                            std::set<std::pair<cInt, cInt>> seen;
                            for (const IntPoint& pt : n->Contour)
                                EXPECT_TRUE(seen.insert({pt.X, pt.Y}).second);
                        }
                    }
                }
            }
        }
    }
}

// Cuts a 50 by 50 hole into a 100 by 100 square. Checks the signed areas of both rings in normal
// and reversed orientation, then the nesting in the tree.
TEST(ClipperBoolean, HoleOrientationTreeAndReverseSolution)
{
    const Paths outer{rect(0, 0, 100, 100)};
    const Paths inner{rect(25, 25, 75, 75)};

    for (bool reverse : {false, true}) {
        Clipper c(reverse ? ioReverseSolution : 0);
        c.AddPaths(outer, ptSubject, true);
        c.AddPaths(inner, ptClip, true);
        Paths result;
        ASSERT_TRUE(c.Execute(ctDifference, result, pftNonZero, pftNonZero));
        ASSERT_EQ(2u, result.size());
        // A multiset, so that the order of the two rings does not matter. Normal output gives
        // 10000 and -2500; the reversed one gives -10000 and 2500.
        std::multiset<double> areas{Area(result[0]), Area(result[1])};
        const double sign = reverse ? -1 : 1;
        EXPECT_EQ((std::multiset<double>{sign * 10000.0, sign * -2500.0}), areas);
    }

    Clipper c;
    c.AddPaths(outer, ptSubject, true);
    c.AddPaths(inner, ptClip, true);
    PolyTree tree;
    ASSERT_TRUE(c.Execute(ctDifference, tree, pftNonZero, pftNonZero));
    ASSERT_EQ(1, tree.ChildCount());
    const PolyNode* out = tree.Childs[0];
    EXPECT_FALSE(out->IsHole());
    EXPECT_DOUBLE_EQ(10000.0, Area(out->Contour));
    ASSERT_EQ(1, out->ChildCount());
    EXPECT_TRUE(out->Childs[0]->IsHole());
    EXPECT_DOUBLE_EQ(-2500.0, Area(out->Childs[0]->Contour));
    // Total counts nodes at all depths, so the outer and its hole make 2, while ChildCount on the
    // root sees just the outer.
    EXPECT_EQ(2, tree.Total());
}

TEST(ClipperBoolean, SharedSideUnionAndPreserveCollinear)
{
    for (bool preserve : {false, true}) {
        Clipper c(preserve ? ioPreserveCollinear : 0);
        c.AddPath(rect(0, 0, 10, 10), ptSubject, true);
        c.AddPath(rect(10, 0, 20, 10), ptSubject, true);
        Paths result;
        ASSERT_TRUE(c.Execute(ctUnion, result, pftNonZero, pftNonZero));
        ASSERT_EQ(1u, result.size());
        EXPECT_DOUBLE_EQ(200.0, Area(result[0]));
        // The squares merge into a 20 by 10 rectangle. The ends of the vanished side, (10,0) and
        // (10,10), now lie in the middle of straight edges: preserving keeps them for 6 vertices,
        // otherwise the 4 corners remain.
        EXPECT_EQ(preserve ? 6u : 4u, result[0].size());
    }

    // Collinear input vertices go unless preserved; a spike goes always.
    const Path withCollinear{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The path runs from (10,0) out to (15,0) and straight back, enclosing nothing. Without that
    // detour the 10 by 10 square with area 100 is left, whichever option is set.
    const Path withSpike{{0, 0}, {10, 0}, {15, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (bool preserve : {false, true}) {
        Clipper c(preserve ? ioPreserveCollinear : 0);
        c.AddPath(withCollinear, ptSubject, true);
        Paths result;
        ASSERT_TRUE(c.Execute(ctUnion, result));
        ASSERT_EQ(1u, result.size());
        EXPECT_EQ(preserve ? 5u : 4u, result[0].size());

        Clipper s(preserve ? ioPreserveCollinear : 0);
        s.AddPath(withSpike, ptSubject, true);
        ASSERT_TRUE(s.Execute(ctUnion, result));
        ASSERT_EQ(1u, result.size());
        EXPECT_EQ(4u, result[0].size());
        EXPECT_DOUBLE_EQ(100.0, Area(result[0]));
    }
}

TEST(ClipperBoolean, StrictlySimpleSplitsRingsThatTouch)
{
    // Two squares touching at one corner, plus a bow-tie.
    const Paths subj{rect(0, 0, 10, 10), rect(10, 10, 20, 20)};
    for (bool strict : {false, true}) {
        Clipper c(strict ? ioStrictlySimple : 0);
        c.AddPaths(subj, ptSubject, true);
        Paths result;
        ASSERT_TRUE(c.Execute(ctUnion, result, pftNonZero, pftNonZero));
        // Touching at a point shares no area, so both modes must cover 100 + 100. The number of
        // rings is checked only in strict mode.
        EXPECT_NEAR(200.0, totalArea(result), 1e-9);
        if (strict) {
            EXPECT_EQ(2u, result.size());
            for (const Path& p : result) {
                // A new set for each ring: (10,10) belongs to both squares and may appear once in
                // each, but not twice in one.
                std::set<std::pair<cInt, cInt>> seen;
                for (const IntPoint& pt : p)
                    EXPECT_TRUE(seen.insert({pt.X, pt.Y}).second) << "ring passes twice through a point";
            }
        }
    }
}

// Three separate clippers: one without input, one with an open subject, and one executed three
// times in a row.
TEST(ClipperInterface, ExecuteResultsAndErrors)
{
    {
        Clipper c;
        // Starts with a ring in it to show that a successful run with nothing to clip empties the
        // solution.
        Paths result{rect(0, 0, 1, 1)};
        EXPECT_TRUE(c.Execute(ctUnion, result));
        EXPECT_TRUE(result.empty());
    }
    {
        Clipper c;
        ASSERT_TRUE(c.AddPath(Path{{0, 0}, {10, 10}}, ptSubject, false));
        c.AddPath(rect(0, 0, 5, 5), ptClip, true);
        Paths result{rect(0, 0, 1, 1)};
        // A flat list of paths cannot mark a piece as open, so this call is refused before the
        // solution is touched. The same clipper then succeeds with a tree, and that success clears
        // the error text.
        EXPECT_FALSE(c.Execute(ctIntersection, result));
        EXPECT_EQ("Error: PolyTree struct is need for open path clipping.", c.LastError());
        EXPECT_EQ(1u, result.size()) << "the solution is untouched";
        PolyTree tree;
        EXPECT_TRUE(c.Execute(ctIntersection, tree));
        EXPECT_TRUE(c.LastError().empty());
        ASSERT_EQ(1, tree.ChildCount());
        EXPECT_TRUE(tree.Childs[0]->IsOpen());
    }
    {
        // The same clipper twice, with other operations in between.
        Clipper c;
        c.AddPath(rect(0, 0, 10, 10), ptSubject, true);
        c.AddPath(rect(5, 5, 15, 15), ptClip, true);
        Paths first, other, second;
        ASSERT_TRUE(c.Execute(ctXor, first));
        ASSERT_TRUE(c.Execute(ctUnion, other));
        ASSERT_TRUE(c.Execute(ctXor, second));
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i], second[i]);
        // Two 10 by 10 squares overlap in a 5 by 5 area: 100 + 100 - 25 = 175. Running the union
        // between the two xor runs would expose state that leaks from one execution into the next.
        EXPECT_DOUBLE_EQ(175.0, totalArea(other));
    }
}

// The callback runs while Execute is working on the clipper's own state, so a nested call must be
// turned away without disturbing the outer run, which still has to succeed.
TEST(ClipperInterface, ZFillFunctionCallingExecuteOnItsClipperGetsFalse)
{
    Clipper c;
    c.AddPath(rect(0, 0, 10, 10), ptSubject, true);
    c.AddPath(Path{{5, -3}, {13, 5}, {5, 13}, {-3, 5}}, ptClip, true);
    int nestedCalls = 0;
    bool nestedResult = true;
    c.ZFillFunction([&](IntPoint&, IntPoint&, IntPoint&, IntPoint&, IntPoint& pt) {
        Paths inner;
        // Starts true and turns false at the first refused call; after that the short-circuit
        // skips further nested calls, while nestedCalls goes on counting callbacks.
        nestedResult = nestedResult && c.Execute(ctUnion, inner);
        ++nestedCalls;
        pt.Z = 1;
    });
    Paths result;
    ASSERT_TRUE(c.Execute(ctIntersection, result));
    EXPECT_GT(nestedCalls, 0);
    EXPECT_FALSE(nestedResult);
}

// A copy of one callback's arguments: bottom and top of the first edge, bottom and top of the
// second, then the crossing. The callback receives references and changes pt afterwards, so the
// values have to be saved beforehand.
struct ZCall {
    IntPoint e1b, e1t, e2b, e2t, pt;
};

// Both edges passed to the function are input edges and the point lies on both.
bool onSegment(const IntPoint& p, const IntPoint& a, const IntPoint& b)
{
    // Rounding moves a crossing by at most half a unit on each axis, about 0.71 in total, so a
    // tolerance of 1 accepts a rounded point.
    return segDistance(double(p.X), double(p.Y), a, b) <= 1.0;
}

// Follows Z values through all four operations on a square and a diamond whose sides cross at 8
// points. Positive labels identify input vertices, negative ones lead back to the recorded
// callback, and 0 means nobody filled the point.
TEST(ClipperZ, LabelsTravelAndCrossingsGetFilled)
{
    // Every input vertex is labelled by its position; the function labels
    // crossings with a marker built from its arguments.
    auto label = [](const IntPoint& p) { return 1000 + (p.X + 100) * 100000 + (p.Y + 100); };
    Path subj{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    Path clip{{50, -30}, {130, 50}, {50, 130}, {-30, 50}};
    for (IntPoint& p : subj)
        p.Z = label(p);
    for (IntPoint& p : clip)
        p.Z = label(p);
    std::set<std::pair<cInt, cInt>> inputEdges;
    for (const Path* path : {&subj, &clip})
        for (size_t i = 0; i < path->size(); ++i) {
            // Both directions are stored because the callback gets an edge as bottom and top by Y,
            // which need not be the direction in which the path runs.
            inputEdges.insert({(*path)[i].Z, (*path)[(i + 1) % path->size()].Z});
            inputEdges.insert({(*path)[(i + 1) % path->size()].Z, (*path)[i].Z});
        }

    for (int op = 0; op < 4; ++op) {
        std::vector<ZCall> calls;
        Clipper c;
        c.AddPath(subj, ptSubject, true);
        c.AddPath(clip, ptClip, true);
        c.ZFillFunction([&](IntPoint& a, IntPoint& b, IntPoint& d, IntPoint& e, IntPoint& pt) {
            calls.push_back({a, b, d, e, pt});
            // The call is recorded first, so the first crossing gets -2, the second -3, and so on.
            // The lookup below reverses this: Z = -2 gives index 0.
            pt.Z = -1 - static_cast<cInt>(calls.size());
        });
        Paths result;
        ASSERT_TRUE(c.Execute(ClipType(op), result));
        // 8 crossings, each met once
        EXPECT_EQ(8u, calls.size()) << opName(ClipType(op));
        for (const ZCall& z : calls) {
            // Recorded before the callback wrote to it, so this shows that a new crossing arrives
            // with Z 0.
            EXPECT_EQ(0, z.pt.Z);
            EXPECT_TRUE(inputEdges.count({z.e1b.Z, z.e1t.Z})) << "first edge is an input edge";
            EXPECT_TRUE(inputEdges.count({z.e2b.Z, z.e2t.Z})) << "second edge is an input edge";
            EXPECT_GE(z.e1b.Y, z.e1t.Y) << "bottom has the larger Y";
            EXPECT_GE(z.e2b.Y, z.e2t.Y);
            EXPECT_TRUE(onSegment(z.pt, z.e1b, z.e1t));
            EXPECT_TRUE(onSegment(z.pt, z.e2b, z.e2t));
        }
        for (const Path& p : result)
            for (const IntPoint& pt : p) {
                if (pt.Z < 0) {
                    const ZCall& z = calls.at(size_t(-pt.Z - 2));
                    EXPECT_EQ(z.pt, pt) << "the filled Z belongs to this crossing";
                } else {
                    EXPECT_EQ(label(pt), pt.Z) << "an input vertex keeps its Z";
                }
            }
    }

    // Without a function created points have Z 0.
    Clipper c;
    c.AddPath(subj, ptSubject, true);
    c.AddPath(clip, ptClip, true);
    Paths result;
    ASSERT_TRUE(c.Execute(ctIntersection, result));
    ASSERT_EQ(1u, result.size());
    int zeros = 0;
    for (const IntPoint& pt : result[0]) {
        if (pt.Z == 0)
            ++zeros;
        else
            EXPECT_EQ(label(pt), pt.Z);
    }
    // The diamond cuts off all four square corners and its own tips lie outside the square. The
    // intersection is therefore an octagon made of nothing but crossings, such as (20,0) and
    // (80,0) on the top side.
    EXPECT_EQ(8, zeros);
}

// Z must come from an existing vertex when a crossing coincides with an edge end; the callback is
// only for points that are new on both edges.
TEST(ClipperZ, CrossingAtAnEdgeEndCopiesItsZWithoutACall)
{
    // The clip triangle's apex lies on the subject's bottom edge and its
    // side passes through the subject's vertex (100, 0).
    const Path subj{{0, 0, 11}, {100, 0, 12}, {100, 100, 13}, {0, 100, 14}};
    // The sides from (50,100) down to Y = -50 meet X = 100 and X = 0 at Y = 25. Those two points
    // are inside both edges and account for the two expected calls.
    const Path clip{{50, 100, 21}, {150, -50, 22}, {-50, -50, 23}};
    int calls = 0;
    Clipper c;
    c.AddPath(subj, ptSubject, true);
    c.AddPath(clip, ptClip, true);
    c.ZFillFunction([&](IntPoint&, IntPoint&, IntPoint&, IntPoint&, IntPoint& pt) {
        ++calls;
        pt.Z = 99;
    });
    Paths result;
    ASSERT_TRUE(c.Execute(ctIntersection, result));
    ASSERT_EQ(1u, result.size());
    std::map<std::pair<cInt, cInt>, cInt> zOf;
    for (const IntPoint& p : result[0])
        zOf[{p.X, p.Y}] = p.Z;
    // (50,100) is the clip apex, shared with the subject's bottom edge.
    EXPECT_EQ(21, zOf.at({50, 100}));
    // (100,0) is a subject vertex lying on the clip's side.
    EXPECT_EQ(12, zOf.at({100, 0}));
    // (0,0) likewise lies on the other clip side.
    EXPECT_EQ(11, zOf.at({0, 0}));
    // Each input vertex has a label and the callback writes 99, so a 0 would be a created point
    // that received neither.
    for (const auto& kv : zOf)
        EXPECT_NE(0, kv.second);
    EXPECT_EQ(2, calls) << "only the two crossings inside both edges call the function";
}

// The touching point is a vertex of both triangles, with Z 2 on the left and 6 on the right. Plain
// output keeps each ring's own value; strict output gives both rings 5, the Z of (20,20), the
// larger-Y end of the right triangle's edge.
TEST(ClipperZ, StrictlySimpleTouchTakesTheRightEdgesBottomZ)
{
    // Two triangles touching at (10,10); the right one's edge rises from (20,20).
    const Path left{{0, 0, 1}, {10, 10, 2}, {0, 20, 3}};
    const Path right{{20, 0, 4}, {20, 20, 5}, {10, 10, 6}};
    for (bool strict : {false, true}) {
        Clipper c(strict ? ioStrictlySimple : 0);
        c.AddPath(left, ptSubject, true);
        c.AddPath(right, ptSubject, true);
        c.ZFillFunction([](IntPoint&, IntPoint&, IntPoint&, IntPoint&, IntPoint& pt) { pt.Z = 99; });
        Paths result;
        ASSERT_TRUE(c.Execute(ctUnion, result, pftNonZero, pftNonZero));
        ASSERT_EQ(2u, result.size());
        for (const Path& p : result) {
            // X = 0 occurs only in the left triangle, so the rings can be told apart whatever
            // order they come out in.
            const bool isLeft = std::any_of(p.begin(), p.end(), [](const IntPoint& q) { return q.X == 0; });
            const auto touch = std::find(p.begin(), p.end(), IntPoint(10, 10));
            ASSERT_NE(p.end(), touch);
            EXPECT_EQ(strict ? 5 : (isLeft ? 2 : 6), touch->Z) << (strict ? "strict" : "plain");
        }
    }
}

// An exception from the callback must not escape Execute; it becomes a false return, for paths and
// for trees alike.
TEST(ClipperInterface, ThrowingZFillFunctionFailsTheExecution)
{
    Clipper c;
    c.AddPath(rect(0, 0, 10, 10), ptSubject, true);
    c.AddPath(Path{{5, -3}, {13, 5}, {5, 13}, {-3, 5}}, ptClip, true);
    c.ZFillFunction([](IntPoint&, IntPoint&, IntPoint&, IntPoint&, IntPoint&) { throw std::runtime_error("no"); });
    Paths result{rect(0, 0, 1, 1)};
    EXPECT_FALSE(c.Execute(ctIntersection, result));
    // Unlike the refusal for open paths, this failure happens after the run has begun, so the old
    // ring is gone and no partial result is left.
    EXPECT_TRUE(result.empty());
    PolyTree tree;
    EXPECT_FALSE(c.Execute(ctIntersection, tree));
    // The clipper stays usable.
    c.ZFillFunction(ZFillCallback());
    // With the callback removed, the same clipper and inputs work again. Each square corner loses
    // a right triangle with legs of 2 and area 2, which leaves 92.
    EXPECT_TRUE(c.Execute(ctIntersection, result));
    ASSERT_EQ(1u, result.size());
    EXPECT_DOUBLE_EQ(100.0 - 4 * 2.0, Area(result[0])) << "the diamond cuts a 2-by-2 corner off each side";
}

// A horizontal line from X = -50 to 150 passes through a square spanning 0 to 100. Intersection
// keeps the middle piece; the other three operations keep the two outer ones.
TEST(ClipperOpenPaths, PolylinesAreCutByTheClipRegion)
{
    const Path line{{-50, 50, 1}, {150, 50, 2}};
    const Path square = rect(0, 0, 100, 100);
    struct Case {
        ClipType op;
        std::vector<std::pair<cInt, cInt>> xRanges;
    };
    const Case cases[] = {
        {ctIntersection, {{0, 100}}},
        {ctDifference, {{-50, 0}, {100, 150}}},
        {ctXor, {{-50, 0}, {100, 150}}},
        {ctUnion, {{-50, 0}, {100, 150}}},
    };
    for (const Case& cs : cases) {
        Clipper c;
        ASSERT_TRUE(c.AddPath(line, ptSubject, false));
        // For union the square goes in as a closed subject, which shows that a filled subject area
        // removes the covered part of an open path just as a clip area does.
        ASSERT_TRUE(c.AddPath(square, cs.op == ctUnion ? ptSubject : ptClip, true));
        PolyTree tree;
        ASSERT_TRUE(c.Execute(cs.op, tree, pftNonZero, pftNonZero));
        Paths open;
        OpenPathsFromPolyTree(tree, open);
        std::set<std::pair<cInt, cInt>> got;
        for (const Path& p : open) {
            ASSERT_EQ(2u, p.size());
            // Pieces may run in either direction and come in any order, so each is stored as its
            // smaller and larger X in a set.
            got.insert({std::min(p[0].X, p[1].X), std::max(p[0].X, p[1].X)});
            for (const IntPoint& pt : p) {
                EXPECT_EQ(50, pt.Y);
                // Just the line's original ends have known labels here; the cuts at X = 0 and 100
                // are checked for position alone.
                if (pt.X == -50) {
                    EXPECT_EQ(1, pt.Z);
                }
                if (pt.X == 150) {
                    EXPECT_EQ(2, pt.Z);
                }
            }
        }
        EXPECT_EQ((std::set<std::pair<cInt, cInt>>(cs.xRanges.begin(), cs.xRanges.end())), got) << opName(cs.op);
    }
}

} // namespace
