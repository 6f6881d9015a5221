#include "geometry/clipper/ClipperOffset.h"
#include "geometry/clipper/ClipperUtils.h"
#include "geometry/clipper/PolyTree.h"

#include "ClipperTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ClipperLib;
using namespace clippertest;

namespace {

const double kPi = 3.14159265358979323846;

Paths offsetPaths(const Paths& in, JoinType jt, EndType et, double delta, double miter = 2.0, double arc = 0.25)
{
    ClipperOffset co(miter, arc);
    co.AddPaths(in, jt, et);
    Paths out;
    EXPECT_TRUE(co.Execute(out, delta));
    return out;
}

struct AreaCase {
    const char* name;
    Paths input;
    JoinType jt;
    EndType et;
    double delta;
    double expected;   // closed form
    double tolerance;  // arc tolerance times arc length plus vertex rounding
};

TEST(ClipperOffset, AreasMatchClosedForms)
{
    const double s = 1000, d = 100;
    // A square join cuts a right corner d·tan(22.5°) beyond the offset edges;
    // rounding that length to an integer moves each corner by up to
    // half a unit along a cut of length about d.
    const double t = std::tan(kPi / 8);
    const double roundTol = 2 * kPi * d * 0.25 + 4 * s * 0.5 + 50;
    const Path square = rect(0, 0, cInt(s), cInt(s));
    const Path line{{0, 0}, {cInt(s), 0}};
    const AreaCase cases[] = {
        {"miter square", {square}, jtMiter, etClosedPolygon, d, (s + 2 * d) * (s + 2 * d), 1},
        {"round square", {square}, jtRound, etClosedPolygon, d, s * s + 4 * s * d + kPi * d * d, roundTol},
        {"square-join square", {square}, jtSquare, etClosedPolygon, d,
         s * s + 4 * s * d + 4 * (d * d - 0.5 * d * d * (1 - t) * (1 - t)), 4 * (d - d * t)},
        {"shrunk square", {square}, jtMiter, etClosedPolygon, -d, (s - 2 * d) * (s - 2 * d), 1},
        {"shrunk square, round", {square}, jtRound, etClosedPolygon, -d, (s - 2 * d) * (s - 2 * d), 1},
        {"butt line", {line}, jtRound, etOpenButt, d, 2 * d * s, 1},
        {"square-ended line", {line}, jtRound, etOpenSquare, d, 2 * d * (s + 2 * d), 1},
        {"round-ended line", {line}, jtRound, etOpenRound, d, 2 * d * s + kPi * d * d, 2 * kPi * d * 0.25 + 50},
        {"closed line", {square}, jtMiter, etClosedLine, d, (s + 2 * d) * (s + 2 * d) - (s - 2 * d) * (s - 2 * d), 1},
    };
    for (const AreaCase& c : cases) {
        const Paths out = offsetPaths(c.input, c.jt, c.et, c.delta);
        EXPECT_NEAR(c.expected, totalArea(out), c.tolerance) << c.name;
        for (const Path& p : out)
            for (const IntPoint& pt : p)
                EXPECT_EQ(0, pt.Z) << c.name;
    }
}

TEST(ClipperOffset, RoundCornersStayWithinTheArcTolerance)
{
    const cInt s = 1000;
    const double d = 200;
    for (double tol : {0.0, 0.25, 2.0, 10.0}) {
        const Paths out = offsetPaths({rect(0, 0, s, s)}, jtRound, etClosedPolygon, d, 2.0, tol);
        ASSERT_EQ(1u, out.size());
        // The step count of an arc is rounded, so its last chord may span up
        // to one and a half steps: sagitta up to 2.25 times the tolerance.
        const double limit = 2.25 * (tol <= 0 ? 0.25 : tol) + 1.0;
        // Distance from the square: on the arcs it is the distance to the corner.
        auto distance = [&](double x, double y) {
            const double dx = std::max({0.0, -x, x - double(s)});
            const double dy = std::max({0.0, -y, y - double(s)});
            return std::hypot(dx, dy);
        };
        int arcPoints = 0;
        const Path& ring = out[0];
        for (size_t i = 0; i < ring.size(); ++i) {
            const IntPoint& a = ring[i];
            const IntPoint& b = ring[(i + 1) % ring.size()];
            EXPECT_NEAR(d, distance(double(a.X), double(a.Y)), 1.0) << "tolerance " << tol;
            // Arc points lie on the arc; chords between them sag little.
            const double mid = distance((a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0);
            EXPECT_LE(mid, d + 1.0) << "tolerance " << tol;
            EXPECT_GE(mid, d - limit) << "tolerance " << tol;
            if (a.X < 0 && a.Y < 0)
                ++arcPoints;
        }
        EXPECT_GE(arcPoints, 1) << "tolerance " << tol;
    }
}

TEST(ClipperOffset, EdgeCases)
{
    // A square of side 10 offset by -6 vanishes.
    EXPECT_TRUE(offsetPaths({rect(0, 0, 10, 10)}, jtMiter, etClosedPolygon, -6).empty());

    // δ = 0 returns the closed polygons as they are, with their Z.
    Path labelled{{0, 0, 7}, {10, 0, 8}, {10, 10, 9}, {0, 10, 10}};
    Paths same = offsetPaths({labelled, Path{{0, 0}, {50, 50}}}, jtRound, etClosedPolygon, 0);
    // the open-looking path is a closed polygon of two points: dropped
    ASSERT_EQ(1u, same.size());
    EXPECT_DOUBLE_EQ(100.0, Area(same[0]));
    for (const IntPoint& pt : same[0]) {
        const auto it = std::find(labelled.begin(), labelled.end(), pt);
        ASSERT_NE(labelled.end(), it);
        EXPECT_EQ(it->Z, pt.Z);
    }

    // A single point: a square of half size δ, or ⌊steps⌋ points on a circle.
    const double d = 50;
    Paths sq = offsetPaths({Path{{100, 100}}}, jtSquare, etOpenSquare, d);
    ASSERT_EQ(1u, sq.size());
    EXPECT_DOUBLE_EQ(4 * d * d, std::fabs(Area(sq[0])));
    Paths circle = offsetPaths({Path{{100, 100}}}, jtRound, etOpenRound, d);
    ASSERT_EQ(1u, circle.size());
    const double steps = kPi / std::acos(1 - 0.25 / d);
    EXPECT_EQ(size_t(std::floor(steps)), circle[0].size());
    for (const IntPoint& pt : circle[0])
        EXPECT_NEAR(d, std::hypot(double(pt.X - 100), double(pt.Y - 100)), 1.0);

    // An L shape with a concave corner: an orthogonal polygon grown with
    // mitres gains perimeter × d plus (convex − concave corners) × d².
    const Path ell{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    const Paths grown = offsetPaths({ell}, jtMiter, etClosedPolygon, 10);
    ASSERT_EQ(1u, grown.size());
    EXPECT_DOUBLE_EQ(7500.0 + 400 * 10 + (5 - 1) * 100, std::fabs(Area(grown[0])));
}

TEST(ClipperOffset, OrientationIsFixedAndHolesShrinkTheRightWay)
{
    // An outer square listed clockwise and a hole listed either way: the
    // offsetter orients them by the lowest polygon, so growing by d makes
    // the outer bigger and the hole smaller.
    const Path outer = rect(0, 0, 100, 100);
    Path hole = rect(30, 30, 70, 70);
    ReversePath(hole);
    for (bool flip : {false, true}) {
        Paths in{outer, hole};
        if (flip)
            ReversePaths(in);
        const Paths out = offsetPaths(in, jtMiter, etClosedPolygon, 5);
        EXPECT_DOUBLE_EQ(110.0 * 110.0 - 30.0 * 30.0, totalArea(out)) << flip;
    }
}

TEST(ClipperOffset, TreeFormDropsTheFrame)
{
    const Path outer = rect(0, 0, 100, 100);
    Path hole = rect(30, 30, 70, 70);
    ReversePath(hole);
    ClipperOffset co;
    co.AddPaths(Paths{outer, hole}, jtMiter, etClosedPolygon);
    PolyTree tree;
    ASSERT_TRUE(co.Execute(tree, -5));
    ASSERT_EQ(1, tree.ChildCount());
    const PolyNode* n = tree.GetFirst();
    EXPECT_EQ(&tree, n->Parent);
    EXPECT_DOUBLE_EQ(90.0 * 90.0, Area(n->Contour));
    ASSERT_EQ(1, n->ChildCount());
    EXPECT_TRUE(n->Childs[0]->IsHole());
    EXPECT_DOUBLE_EQ(-50.0 * 50.0, Area(n->Childs[0]->Contour));
    EXPECT_EQ(2, tree.Total()) << "the frame stays owned but is not counted";

    // Shrinking to nothing leaves an empty tree.
    ClipperOffset small;
    small.AddPath(rect(0, 0, 10, 10), jtMiter, etClosedPolygon);
    ASSERT_TRUE(small.Execute(tree, -6));
    EXPECT_EQ(0, tree.ChildCount());
    EXPECT_EQ(0, tree.Total());

    ClipperOffset grow;
    grow.AddPath(rect(0, 0, 10, 10), jtMiter, etClosedPolygon);
    ASSERT_TRUE(grow.Execute(tree, 5));
    ASSERT_EQ(1, tree.ChildCount());
    EXPECT_DOUBLE_EQ(400.0, Area(tree.GetFirst()->Contour));
    grow.Clear();
    Paths none;
    ASSERT_TRUE(grow.Execute(none, 5));
    EXPECT_TRUE(none.empty());
}

TEST(ClipperOffset, TinyOffsetWithDefaultToleranceStaysFinite)
{
    // With |δ| far below the default tolerance the arc step would leave
    // acos' domain; the result must still be a sane square.
    for (double d : {0.01, 0.1}) {
        const Paths out = offsetPaths({rect(0, 0, 100, 100)}, jtRound, etClosedPolygon, d, 2.0, 0.0);
        ASSERT_EQ(1u, out.size()) << d;
        EXPECT_NEAR(10000.0, Area(out[0]), 500.0) << d;
        for (const IntPoint& pt : out[0]) {
            EXPECT_LE(std::llabs(pt.X - 50), 51) << d;
            EXPECT_LE(std::llabs(pt.Y - 50), 51) << d;
        }
    }
}

} // namespace
