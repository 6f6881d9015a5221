/*
 * Checks cubic, straight and degenerate curve pieces against reference results computed
 * independently of them. A typical test draws four control points, builds a vSegment from them
 * through fromCtrl, and compares its answers with values that casteljau, hodograph,
 * secondDerivative or a dense scan derive from the same points. Hand-picked shapes with known
 * answers cover the borders: zero derivatives, coincident ends, parallel lines, NaN and infinity.
 * Generators are local to each test and have fixed seeds, so no test depends on another having
 * run. The last group compares the ten-chord length comparison with plain hypot sums, for exact
 * agreement rather than within a tolerance.
 */
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Ctrl = std::array<QPointF, 4>;

// Deliberately not clamped: t below 0 or above 1 extrapolates, which the tests with t = -0.3, t =
// 1.4 and sub-pieces reaching past the ends rely on.
QPointF lerp(const QPointF& p, const QPointF& q, double t)
{
    return p + (q - p) * t;
}

// Reference evaluation straight from the control points.
QPointF casteljau(const Ctrl& b, double t)
{
    // Three rounds of interpolation reduce four points to three, two and one. The power
    // coefficients a, b, c, d are never formed here, so a mistake in converting to them cannot
    // cancel out in a comparison.
    const QPointF p01 = lerp(b[0], b[1], t), p12 = lerp(b[1], b[2], t), p23 = lerp(b[2], b[3], t);
    const QPointF q0 = lerp(p01, p12, t), q1 = lerp(p12, p23, t);
    return lerp(q0, q1, t);
}

// Derivatives through the hodograph (a quadratic, then a line, in Bezier form).
QPointF hodograph(const Ctrl& b, double t)
{
    // The factor 3 is the degree of the cubic. For the arch (0,0), (0,10), (10,10), (10,0) at t =
    // 0.5 the three vectors are (0,30), (30,0), (0,-30); they blend to (15,15) and (15,-15), then
    // to (15,0), the level tangent at the top of the arch.
    const QPointF h0 = 3.0 * (b[1] - b[0]), h1 = 3.0 * (b[2] - b[1]), h2 = 3.0 * (b[3] - b[2]);
    return lerp(lerp(h0, h1, t), lerp(h1, h2, t), t);
}

QPointF secondDerivative(const Ctrl& b, double t)
{
    // Differentiating twice gives the factor 3 * 2 = 6 on the second differences of the control
    // points; what is left is linear in t, so one lerp is enough.
    const QPointF k0 = 6.0 * (b[2] - 2.0 * b[1] + b[0]), k1 = 6.0 * (b[3] - 2.0 * b[2] + b[1]);
    return lerp(k0, k1, t);
}

double dist(const QPointF& p, const QPointF& q)
{
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Compares each axis separately, so the distance between the points may exceed tol by a factor of
// up to sqrt(2). These are EXPECT checks: a failure is recorded and the calling test goes on.
void expectNear(const QPointF& actual, const QPointF& expected, double tol, const char* what = "")
{
    EXPECT_NEAR(actual.x(), expected.x(), tol) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tol) << what;
}

// Source of control points with coordinates from -100 to 100. The fixed seed makes a failure
// repeatable with the same build, and the loop index k then identifies the case. Draws from coord,
// unit or a test's own distributions all advance the same rng, so adding a draw changes the cases
// after it.
struct RandomCubics {
    std::mt19937 rng{20240611};
    std::uniform_real_distribution<double> coord{-100.0, 100.0};
    std::uniform_real_distribution<double> unit{0.0, 1.0};

    Ctrl next()
    {
        Ctrl b;
        // The order in which the two constructor arguments are evaluated is left to the compiler,
        // so x and y may swap between builds. Expected values must therefore be computed from the
        // returned points, never recorded as numbers.
        for (auto& p : b)
            p = QPointF(coord(rng), coord(rng));
        return b;
    }
};

// Mind the order: type comes before index here, but fromBezier takes index before type. Both are
// ints, so a mix-up compiles silently.
vSegment fromCtrl(const Ctrl& b, int type = vSegment::Cubic, int index = 0)
{
    return vSegment::fromBezier(b[0], b[1], b[2], b[3], index, type);
}

// ---------------------------------------------------------------- evaluation

TEST(SegmentEvaluation, PointAndDerivativesMatchBezierForm)
{
    RandomCubics gen;
    for (int k = 0; k < 200; ++k) {
        const Ctrl b = gen.next();
        const vSegment s = fromCtrl(b);
        expectNear(s.bezier1(), b[1], 1e-9, "B1");
        expectNear(s.bezier2(), b[2], 1e-9, "B2");
        expectNear(s.endPoint(), b[3], 1e-9, "B3");
        // The last two values lie outside the piece: evaluation has to continue the polynomial
        // there instead of clamping t. The derivatives get a looser tolerance because the factors
        // 3 and 6 enlarge their values and rounding errors.
        for (double t : {0.0, 0.13, 0.5, 0.77, 1.0, -0.3, 1.4}) {
            expectNear(s.point(t), casteljau(b, t), 1e-9, "P");
            expectNear(s.d1(t), hodograph(b, t), 1e-8, "P'");
            expectNear(s.d2(t), secondDerivative(b, t), 1e-8, "P''");
        }
    }
}

TEST(SegmentEvaluation, CurvatureMatchesHodographFormula)
{
    RandomCubics gen;
    for (int k = 0; k < 100; ++k) {
        const Ctrl b = gen.next();
        const vSegment s = fromCtrl(b);
        for (double t : {0.1, 0.4, 0.9}) {
            const QPointF v = hodograph(b, t), w = secondDerivative(b, t);
            const double speed = std::hypot(v.x(), v.y());
            // Cross product of the first and second derivative over the cube of the speed. The
            // absolute value makes the expected curvature unsigned, whichever way the piece bends.
            const double expected = std::abs(v.x() * w.y() - v.y() * w.x()) / (speed * speed * speed);
            // Absolute tolerance for small curvatures, relative for large ones: where the speed is
            // low the curvature grows very large, and a fixed 1e-9 would then ask for more digits
            // than a double holds.
            EXPECT_NEAR(s.curvature(t), expected, 1e-9 * std::max(1.0, expected));
        }
    }
    // A circle-like arc: curvature of the unit quarter circle approximation is close to 1.
    const double k = 0.5522847498;
    // Derivatives at t = 0.5 are about (-1.086, 1.086) and (-1.657, -1.657), so the curvature is
    // 3.598 / 3.621, about 0.994. That deviation from 1 belongs to the approximation, hence the
    // tolerance of 1e-2.
    const vSegment arc = vSegment::fromBezier({1, 0}, {1, k}, {k, 1}, {0, 1});
    EXPECT_NEAR(arc.curvature(0.5), 1.0, 1e-2);
    EXPECT_EQ(vSegment::line({0, 0}, {5, 5}).curvature(0.3), 0.0);
    // The constructor takes the coefficients a, b, c, d, so this piece stays at (3, 3) for every
    // t. Its speed is 0 and the plain formula would give 0 / 0; a NaN would fail the comparison,
    // so an exact 0 is required.
    EXPECT_EQ(vSegment(QPointF(), QPointF(), QPointF(), QPointF(3, 3)).curvature(0.5), 0.0);
}

TEST(SegmentEvaluation, NormalIsTurnedDerivativeOfGivenLength)
{
    RandomCubics gen;
    for (int k = 0; k < 100; ++k) {
        const Ctrl b = gen.next();
        const vSegment s = fromCtrl(b);
        for (double t : {0.0, 0.25, 0.6, 1.0}) {
            const QPointF v = hodograph(b, t);
            const double len = std::hypot(v.x(), v.y());
            // Fixes the side as well as the length: the derivative (x, y) turns into (y, -x). For
            // a derivative of (10, 0) and length 2 that is (0, -2), which the straight line below
            // confirms.
            expectNear(s.getNormal(t, 3.0), QPointF(v.y(), -v.x()) * (3.0 / len), 1e-9);
        }
    }
    for (double t : {0.0, 0.3, 1.0})
        expectNear(vSegment::line({0, 0}, {10, 0}).getNormal(t, 2.0), QPointF(0, -2), 1e-12);
}

TEST(SegmentEvaluation, NormalFallsBackToShortChordWhereDerivativeVanishes)
{
    // A repeated control point makes the derivative zero at that end: P'(0) = 3 (B1 - B0) for the
    // first shape and P'(1) = 3 (B3 - B2) for the second. The normal has no direction to take from
    // it there.
    const Ctrl startCusp{QPointF(0, 0), QPointF(0, 0), QPointF(4, 7), QPointF(9, 1)};
    const Ctrl endCusp{QPointF(0, 0), QPointF(2, 5), QPointF(9, 1), QPointF(9, 1)};
    // Expected fallback: the direction of the chord over a parameter step of 0.001, turned and
    // scaled just like the derivative.
    auto chordNormal = [](const Ctrl& b, double t0, double length) {
        const QPointF ch = casteljau(b, t0 + 0.001) - casteljau(b, t0);
        return QPointF(ch.y(), -ch.x()) * (length / std::hypot(ch.x(), ch.y()));
    };
    expectNear(fromCtrl(startCusp).getNormal(0.0, 1.5), chordNormal(startCusp, 0.0, 1.5), 1e-9);
    // At t = 1 the chord runs from 0.999 to 1, so it stays on the piece and still points forwards.
    // A chord from 1 to 1.001 would use the curve beyond its end.
    expectNear(fromCtrl(endCusp).getNormal(1.0, 1.5), chordNormal(endCusp, 0.999, 1.5), 1e-9);
    // Here the short chord has no length either, so there is nothing to normalize and the answer
    // is the zero vector.
    const vSegment dot(QPointF(), QPointF(), QPointF(), QPointF(2, 2));
    EXPECT_EQ(dot.getNormal(0.5, 1.0), QPointF(0, 0));
}

// ---------------------------------------------------------------- length and bounds

TEST(SegmentMeasure, LengthIsControlPolygonOrPolyline)
{
    RandomCubics gen;
    for (int k = 0; k < 100; ++k) {
        const Ctrl b = gen.next();
        const vSegment s = fromCtrl(b);
        // The argument 4 is a special case: it yields the length of the control polygon B0 B1 B2
        // B3, not a polyline of four chords. The other positive finite counts tried below are
        // treated as chord counts.
        EXPECT_NEAR(s.getLength(4), dist(b[0], b[1]) + dist(b[1], b[2]) + dist(b[2], b[3]), 1e-9);
        for (double n : {1.0, 5.0, 10.0, 7.5}) {
            double expected = 0.0;
            // A fractional n gives steps of 1 / n and leaves out the incomplete last one: with n =
            // 7.5 the loop ends at i = 7, so the polyline stops at t = 7 / 7.5, about 0.933, short
            // of the end point.
            for (int i = 1; i <= n; ++i)
                expected += dist(casteljau(b, (i - 1) / n), casteljau(b, i / n));
            EXPECT_NEAR(s.getLength(n), expected, 1e-8) << n;
        }
        // Dense sampling gives the arc length; a fine polyline approaches it from below.
        double arc = 0.0;
        // A multiple of 500, so the points of the 500-chord polyline are among the dense ones
        // (each 40th). By the triangle inequality its length cannot exceed arc except by rounding.
        const int dense = 20000;
        for (int i = 1; i <= dense; ++i)
            arc += dist(casteljau(b, (i - 1.0) / dense), casteljau(b, double(i) / dense));
        // An inscribed polyline is no longer than the arc, and the arc no longer than its control
        // polygon, so ten chords must stay below the special result for 4.
        EXPECT_LE(s.getLength(10), s.getLength(4) + 1e-9);
        EXPECT_LE(s.getLength(500), arc + 1e-9);
        EXPECT_NEAR(s.getLength(500), arc, 1e-3 * arc);
    }
    const vSegment line = vSegment::line({1, 2}, {4, 6});
    EXPECT_DOUBLE_EQ(line.getLength(4), 5.0);
    // Counts that describe no polyline must give 0. For 0.5 and NaN the condition 1 <= n already
    // fails, but with infinity a loop counting up to n would have no end.
    EXPECT_EQ(line.getLength(0.5), 0.0);
    EXPECT_EQ(line.getLength(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(line.getLength(std::numeric_limits<double>::infinity()), 0.0);
}

// Bounds of points on the curve, both ends included. Apart from rounding they can only be too
// small, never too large. Inside, t and bt stand for top and bottom, not for curve parameters.
QRectF sampledBounds(const Ctrl& b, int samples)
{
    double l = 1e300, r = -1e300, t = 1e300, bt = -1e300;
    for (int i = 0; i <= samples; ++i) {
        const QPointF p = casteljau(b, double(i) / samples);
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        bt = std::max(bt, p.y());
    }
    return QRectF(l, t, r - l, bt - t);
}

// Compares the four edges instead of position and size, so a failure names the edge that is off. A
// tol of 0 demands equal values.
void expectRectNear(const QRectF& a, const QRectF& e, double tol)
{
    EXPECT_NEAR(a.left(), e.left(), tol);
    EXPECT_NEAR(a.right(), e.right(), tol);
    EXPECT_NEAR(a.top(), e.top(), tol);
    EXPECT_NEAR(a.bottom(), e.bottom(), tol);
}

TEST(SegmentMeasure, BoundsAreExactAgainstDenseSampling)
{
    RandomCubics gen;
    for (int k = 0; k < 100; ++k) {
        const Ctrl b = gen.next();
        // Sampling misses an extreme by at most |P''| h^2 / 8, far below the tolerance.
        expectRectNear(fromCtrl(b).boundingRect(), sampledBounds(b, 100000), 1e-6);
    }
    const QRectF arch = vSegment::fromBezier({0, 0}, {0, 10}, {10, 10}, {10, 0}).boundingRect();
    // On this arch y = 30 t (1 - t), which peaks at t = 0.5 with 7.5, well below the control
    // points' 10. The y axis points down in QRectF, so the largest y is the bottom.
    EXPECT_DOUBLE_EQ(arch.bottom(), 7.5);
    EXPECT_DOUBLE_EQ(arch.top(), 0.0);
    // The line runs towards smaller x, yet the rectangle must come out with its left edge at -2
    // and a positive width of 7.
    expectRectNear(vSegment::line({5, 1}, {-2, 3}).boundingRect(), QRectF(-2, 1, 7, 2), 0);
}

// Pieces whose inner controls stay between the end values on an axis are
// bounded there by their ends alone; the others bulge. Each row is checked
// against dense sampling, and the rows that stay within their ends must
// give exactly the ends' rectangle on that axis.
TEST(SegmentMeasure, BoundsAgainstDenseSamplingOnATableOfShapes)
{
    struct Row
    {
        const char* name;
        Ctrl b;
        // Within includes equality: x values 0, 0, 9, 9 count as within, while y values 0, 5, 5, 0
        // do not. A new row needs these flags set by hand, since they switch on the exact checks
        // at the end of the loop.
        bool xWithinEnds;
        bool yWithinEnds;
    };
    const Row rows[] = {
        {"monotone on both axes", {{{0, 0}, {2, 1}, {5, 3}, {9, 7}}}, true, true},
        {"s-shape inside the ends", {{{0, 0}, {3, 6}, {6, 1}, {9, 7}}}, true, true},
        {"controls on the end values", {{{0, 0}, {0, 5}, {9, 5}, {9, 0}}}, true, false},
        {"control on the far end value", {{{1, 2}, {4, 8}, {9, 8}, {10, 8}}}, true, true},
        {"arch over the ends", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, true, false},
        {"one control past the end", {{{0, 0}, {12, 1}, {8, 2}, {10, 3}}}, false, true},
        {"one control before the start", {{{0, 0}, {-3, 1}, {8, 2}, {10, 3}}}, false, true},
        {"controls past opposite sides", {{{0, 0}, {-4, 6}, {14, -6}, {10, 0}}}, false, false},
        {"loop", {{{0, 0}, {12, 8}, {-2, 8}, {10, 0}}}, false, false},
        {"ends level, controls above", {{{0, 3}, {2, 7}, {6, 7}, {8, 3}}}, true, false},
        {"ends level, controls level", {{{0, 3}, {2, 3}, {6, 3}, {8, 3}}}, true, true},
        {"one point", {{{4, 4}, {4, 4}, {4, 4}, {4, 4}}}, true, true},
        {"backwards, inside", {{{9, 7}, {6, 5}, {2, 1}, {0, 0}}}, true, true},
        {"backwards, past the start", {{{9, 7}, {11, 9}, {2, 1}, {0, 0}}}, false, false},
        {"tiny coordinates", {{{1e-9, 0}, {3e-9, 2e-9}, {-1e-9, 1e-9}, {2e-9, 3e-9}}}, false, true},
        {"large coordinates", {{{1e7, 1e7}, {1.5e7, 0.9e7}, {1.2e7, 1.3e7}, {2e7, 1.2e7}}}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ctrl& b = row.b;
        const vSegment piece = fromCtrl(b);
        const QRectF got = piece.boundingRect();
        const QRectF sampled = sampledBounds(b, 200000);
        // Sampling misses an extreme by at most |P''| h^2 / 8, about 2e-11 of
        // the extent here; rounding adds a few units of the last place.
        const double extent = std::max(sampled.width(), sampled.height());
        // Rounding error follows the size of the coordinates, not the size of the shape, so it
        // gets a term of its own. For the one-point row the extent is 0 and the tolerance is just
        // 1e-14 * 4.
        const double scale = std::max({std::abs(sampled.left()), std::abs(sampled.right()),
                                       std::abs(sampled.top()), std::abs(sampled.bottom())});
        const double tol = 1e-9 * extent + 1e-14 * scale;
        expectRectNear(got, sampled, tol);
        // Never smaller than the sampled points.
        EXPECT_LE(got.left(), sampled.left() + 1e-14 * scale);
        EXPECT_GE(got.right(), sampled.right() - 1e-14 * scale);
        EXPECT_LE(got.top(), sampled.top() + 1e-14 * scale);
        EXPECT_GE(got.bottom(), sampled.bottom() - 1e-14 * scale);
        // The ends are read back from the piece instead of taken from b: the end point is computed
        // from the coefficients and may differ from b[3] in the last digits, which the exact
        // comparisons below would not forgive.
        const QPointF p0 = piece.startPoint(), p3 = piece.endPoint();
        if (row.xWithinEnds) {
            EXPECT_EQ(got.left(), std::min(p0.x(), p3.x()));
            EXPECT_EQ(got.right(), std::max(p0.x(), p3.x()));
        }
        if (row.yWithinEnds) {
            EXPECT_EQ(got.top(), std::min(p0.y(), p3.y()));
            EXPECT_EQ(got.bottom(), std::max(p0.y(), p3.y()));
        }
    }
}

// A quadratic raised to a cubic has a leading coefficient that is only rounding
// noise; its bounds must still be those of the quadratic.
TEST(SegmentMeasure, BoundsOfRaisedQuadraticsAreExact)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    int noisyLeading = 0;
    for (int k = 0; k < 2000; ++k) {
        const QPointF q0(coord(rng), coord(rng)), q1(coord(rng), coord(rng)), q2(coord(rng), coord(rng));
        // Raising the degree puts the inner controls at (q0 + 2 q1) / 3 and (2 q1 + q2) / 3. The
        // leading coefficient -B0 + 3 B1 - 3 B2 + B3 then cancels to zero on paper, but not always
        // in doubles.
        const vSegment s = vSegment::fromBezier(q0, q0 / 3.0 + q1 * (2.0 / 3.0),
                                                q1 * (2.0 / 3.0) + q2 / 3.0, q2);
        if (s.a.x() != 0.0 || s.a.y() != 0.0)
            ++noisyLeading;

        // Closed form: a quadratic Bezier coordinate peaks at t = (q0 - q1) / (q0 - 2 q1 + q2).
        auto quad = [&](double t) { return lerp(lerp(q0, q1, t), lerp(q1, q2, t), t); };
        double l = std::min(q0.x(), q2.x()), r = std::max(q0.x(), q2.x());
        double top = std::min(q0.y(), q2.y()), bottom = std::max(q0.y(), q2.y());
        // If the denominator is zero the coordinate has no turning point and the quotient is
        // infinite or NaN. Both fail the range tests below, so the end values stand as the bounds.
        const double tx = (q0.x() - q1.x()) / (q0.x() - 2 * q1.x() + q2.x());
        const double ty = (q0.y() - q1.y()) / (q0.y() - 2 * q1.y() + q2.y());
        if (tx > 0 && tx < 1) {
            l = std::min(l, quad(tx).x());
            r = std::max(r, quad(tx).x());
        }
        if (ty > 0 && ty < 1) {
            top = std::min(top, quad(ty).y());
            bottom = std::max(bottom, quad(ty).y());
        }
        expectRectNear(s.boundingRect(), QRectF(l, top, r - l, bottom - top), 1e-9);
    }
    // Guards the test itself: if the residues were all exactly zero, the loop would pass without
    // ever touching the case it is meant for.
    EXPECT_GT(noisyLeading, 100) << "the cases must exercise a nonzero rounding residue";
}

// ---------------------------------------------------------------- rectangle crossings

// Crossing parameters of one chord with the rectangle's four sides, ascending.
std::vector<double> chordCrossings(const QPointF& p, const QPointF& q, const QRectF& r)
{
    std::vector<double> us;
    // Listed in order around the rectangle, so that each corner and its successor, wrapping from
    // the last to the first, span one side.
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF dp = q - p;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i], e = corners[(i + 1) % 4] - corners[i];
        // Zero when the chord is parallel to the side or has no length. Such a side is skipped
        // even if the chord runs along it; only the adjoining sides can then report a crossing.
        const double den = dp.x() * e.y() - dp.y() * e.x();
        if (den == 0.0)
            continue;
        const QPointF w = a - p;
        // Solves p + u dp = a + v e with cross products: crossing with e removes v, crossing with
        // dp removes u. Both must lie in 0..1 for the point to be on the chord and on the side.
        const double u = (w.x() * e.y() - w.y() * e.x()) / den;
        const double v = (w.x() * dp.y() - w.y() * dp.x()) / den;
        if (u >= 0 && u <= 1 && v >= 0 && v <= 1)
            us.push_back(u);
    }
    std::sort(us.begin(), us.end());
    // A chord through a corner meets two sides at the same u and should count once. The sort has
    // to come first, because unique compares neighbours only and the difference y - x must not be
    // negative.
    us.erase(std::unique(us.begin(), us.end(), [](double x, double y) { return y - x < 1e-9; }), us.end());
    return us;
}

TEST(SegmentCrossings, RandomCubicsMatchChordSideIntersections)
{
    RandomCubics gen;
    std::uniform_real_distribution<double> corner(-80.0, 40.0), size(10.0, 100.0);
    int total = 0;
    for (int k = 0; k < 300; ++k) {
        const Ctrl b = gen.next();
        const QRectF rect(corner(gen.rng), corner(gen.rng), size(gen.rng), size(gen.rng));
        std::vector<double> expected;
        double t = 0.1;
        // Walks ten chords of width 0.1. A crossing at fraction u of a chord is at t - 0.1 + 0.1 u
        // on the piece, and 5.0 is the offset handed to getIntersections: t = 0.3 and u = 0.5 give
        // 5.25.
        for (int i = 0; i < 10; ++i, t += 0.1) {
            for (double u : chordCrossings(casteljau(b, t - 0.1), casteljau(b, t), rect))
                expected.push_back(t - 0.1 + 0.1 * u + 5.0);
        }
        // The entry already present shows that results are appended and nothing is cleared; they
        // start at index 1. It also makes the return value true for a piece that misses the
        // rectangle.
        QList<double> params{-1.0};
        const bool any = fromCtrl(b).getIntersections(rect, params, 5.0);
        EXPECT_TRUE(any);
        // Has to be an ASSERT: the loop below indexes params by the expected count and would run
        // past its end if there were fewer entries.
        ASSERT_EQ(params.size(), int(expected.size()) + 1) << k;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(params[int(i) + 1], expected[i], 1e-9);
        total += int(expected.size());
    }
    EXPECT_GT(total, 200);
}

TEST(SegmentCrossings, BorderEndsInsidePiecesAndDegenerateChords)
{
    const QRectF rect(0, 0, 3.5, 10);
    // P(0.5) lies exactly on the left side: both chords meeting there report it, the
    // chord arriving from outside once for each end of its clipped part.
    QList<double> params;
    EXPECT_TRUE(vSegment::line({-5, 5}, {5, 5}).getIntersections(rect, params, 0.0));
    ASSERT_EQ(params.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(params[i], 0.5);
    // On this line x = -5 + 10 t, so the right side at 3.5 is reached at t = 0.85, in the chord
    // from 0.8 to 0.9.
    EXPECT_NEAR(params[3], 0.85, 1e-12);

    // Wholly inside: nothing is added; the result tells whether the list had entries.
    const vSegment inside = vSegment::fromBezier({1, 1}, {2, 3}, {1, 5}, {2, 8});
    QList<double> empty;
    // All four control points are inside the rectangle, and a Bezier curve never leaves their
    // convex hull, so no chord can touch a side.
    EXPECT_FALSE(inside.getIntersections(rect, empty, 0.0));
    EXPECT_TRUE(empty.isEmpty());
    QList<double> held{0.25};
    EXPECT_TRUE(inside.getIntersections(rect, held, 0.0));
    EXPECT_EQ(held.size(), 1);

    // A piece that stays at one point on the border: every chord has coincident ends.
    QList<double> still;
    const vSegment dot(QPointF(), QPointF(), QPointF(), QPointF(0, 5));
    EXPECT_TRUE(dot.getIntersections(rect, still, 2.0));
    // Ten chords with two entries each. Both ends of a chord coincide, so both entries carry the
    // parameter at which the chord starts.
    ASSERT_EQ(still.size(), 20);
    double t = 0.1;
    for (int i = 0; i < 10; ++i, t += 0.1) {
        // Turning a clipped point back into a parameter by dividing by the chord length would be 0
        // / 0 here; the result has to be a number nonetheless.
        ASSERT_TRUE(std::isfinite(still[2 * i]));
        EXPECT_DOUBLE_EQ(still[2 * i], t - 0.1 + 2.0);
        EXPECT_DOUBLE_EQ(still[2 * i + 1], t - 0.1 + 2.0);
    }
}

// ---------------------------------------------------------------- sub-pieces and reversal

TEST(SegmentPieces, SubSegmentFollowsTheSameCurve)
{
    RandomCubics gen;
    for (int k = 0; k < 200; ++k) {
        const Ctrl b = gen.next();
        const vSegment s = fromCtrl(b, vSegment::Spline, 4);
        // Both limits range from -0.1 to 1.1 and come in either order, so the cases include
        // sub-pieces that run backwards and ones that reach beyond the ends.
        const double t0 = gen.unit(gen.rng) * 1.2 - 0.1, t1 = gen.unit(gen.rng) * 1.2 - 0.1;
        const vSegment sub = s.subSeg(t0, t1);
        // A sub-piece no longer stands for a whole element of its source: the index 4 becomes -1
        // and Spline becomes Cubic. The full range 0..1 further down is no exception.
        EXPECT_EQ(sub.startIndex, -1);
        EXPECT_EQ(sub.type, vSegment::Cubic);
        for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
            expectNear(sub.point(u), casteljau(b, t0 + (t1 - t0) * u), 1e-8);
    }
    const vSegment spline = fromCtrl(gen.next(), vSegment::Spline, 2);
    const vSegment whole = spline.subSeg(0, 1);
    EXPECT_EQ(whole.type, vSegment::Cubic);
    EXPECT_EQ(whole.startIndex, -1);
    for (const auto& [x, y] : {std::pair{whole.a, spline.a}, {whole.b, spline.b}, {whole.c, spline.c},
                               {whole.d, spline.d}})
        expectNear(x, y, 1e-12);

    // Equal limits give a piece that stays at one point: u no longer matters and the length is
    // exactly 0.
    const vSegment still = spline.subSeg(0.5, 0.5);
    EXPECT_EQ(still.getLength(10), 0.0);
    expectNear(still.point(0.7), spline.point(0.5), 1e-12);

    const vSegment line = vSegment::line({0, 0}, {4, 2}, 7);
    // Straight pieces keep their type. A quarter of the way to (4, 2) is (1, 0.5) and three
    // quarters is (3, 1.5).
    const vSegment part = line.subSeg(0.25, 0.75);
    EXPECT_EQ(part.type, vSegment::Straight);
    expectNear(part.point(0), QPointF(1, 0.5), 1e-12);
    expectNear(part.point(1), QPointF(3, 1.5), 1e-12);
}

TEST(SegmentPieces, ReversalRunsBackwards)
{
    RandomCubics gen;
    for (int k = 0; k < 200; ++k) {
        const Ctrl b = gen.next();
        const int type = k % 2 ? vSegment::Cubic : vSegment::Spline;
        const vSegment s = fromCtrl(b, type, 9);
        const vSegment r = s.reversed();
        EXPECT_EQ(r.type, vSegment::Cubic);
        // Unlike subSeg, reversal keeps the start index, since the piece still covers the same
        // stretch. Spline turns into Cubic in both.
        EXPECT_EQ(r.startIndex, 9);
        for (double u : {0.0, 0.3, 0.5, 1.0})
            expectNear(r.point(u), casteljau(b, 1.0 - u), 1e-8);
        // Reversing twice restores the coefficients up to rounding. The type is left out of the
        // comparison, because a Spline comes back as Cubic.
        const vSegment rr = r.reversed();
        expectNear(rr.a, s.a, 1e-9);
        expectNear(rr.b, s.b, 1e-9);
        expectNear(rr.c, s.c, 1e-9);
        expectNear(rr.d, s.d, 1e-9);
    }
    const vSegment r = vSegment::line({1, 2}, {7, -4}, 3).reversed();
    EXPECT_EQ(r.type, vSegment::Straight);
    EXPECT_EQ(r.startIndex, 3);
    // EXPECT_EQ on points uses the QPointF equality operator, which compares fuzzily, so a minute
    // rounding residue would still pass here.
    EXPECT_EQ(r.a, QPointF(0, 0));
    EXPECT_EQ(r.b, QPointF(0, 0));
    EXPECT_EQ(r.d, QPointF(7, -4));
    EXPECT_EQ(r.endPoint(), QPointF(1, 2));
}

// ---------------------------------------------------------------- distance

// Nearest point by brute force: a dense scan, then golden-section refinement
// around the best sample.
double bruteDistance(const Ctrl& b, const QPointF& p)
{
    const int n = 20000;
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double dd = dist(casteljau(b, double(i) / n), p);
        if (dd < bestD) {
            bestD = dd;
            best = i;
        }
    }
    // One sample spacing on each side of the best sample brackets the minimum; clamping keeps the
    // search on the piece when the best sample is an end.
    double lo = std::max(0.0, (best - 1.0) / n), hi = std::min(1.0, (best + 1.0) / n);
    const double g = (std::sqrt(5.0) - 1) / 2;
    // Each round keeps about 0.618 of the interval by cutting off the part beyond the worse probe.
    // A hundred rounds shrink it by roughly 1e-21, beyond what a double can resolve.
    for (int it = 0; it < 100; ++it) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (dist(casteljau(b, m1), p) < dist(casteljau(b, m2), p))
            hi = m2;
        else
            lo = m1;
    }
    // Taking the smaller value means the refinement can never make the result worse than the scan.
    return std::min(bestD, dist(casteljau(b, (lo + hi) / 2), p));
}

TEST(SegmentDistance, RefinedSearchFindsTheNearestPoint)
{
    // Control points with increasing x make y a function of x, so a point near
    // the piece has one basin of attraction.
    std::mt19937 rng(5150);
    std::uniform_real_distribution<double> y(-40.0, 40.0), off(-0.5, 0.5), unit(0.0, 1.0);
    for (int k = 0; k < 200; ++k) {
        Ctrl b;
        double x = 0;
        for (auto& p : b) {
            p = QPointF(x, y(rng));
            x += 10 + 30 * unit(rng);
        }
        const vSegment s = fromCtrl(b);
        const double ts = unit(rng);
        const QPointF tangent = hodograph(b, ts);
        // The division cannot fail: x grows by at least 10 from one control point to the next, so
        // the x part of the derivative is at least 30 everywhere on the piece.
        const QPointF normal = QPointF(-tangent.y(), tangent.x()) / std::hypot(tangent.x(), tangent.y());
        const QPointF p = casteljau(b, ts) + normal * off(rng);

        // Zero and negative precision can never be reached by a shrinking step, so the search
        // needs another way to stop, and it must still be as accurate as with 1e-6.
        for (double precision : {1e-6, 0.0, -1.0}) {
            // Starts outside 0..1, so a search that forgot to write t would fail the range check
            // below.
            double t = -1;
            QPointF nearest;
            const double d = s.getDistance(p, t, nearest, precision);
            EXPECT_NEAR(d, bruteDistance(b, p), 1e-6) << k;
            EXPECT_GE(t, 0.0);
            EXPECT_LE(t, 1.0);
            expectNear(nearest, casteljau(b, t), 1e-9);
            EXPECT_NEAR(d, dist(nearest, p), 1e-9);
        }
        // The coarse precision stops within a sample spacing of 0.01.
        double t;
        QPointF nearest;
        const double coarse = s.getDistance(p, t, nearest, 0.01);
        EXPECT_GE(coarse, bruteDistance(b, p) - 1e-9);
        // An error of 0.01 in t moves the point by about 0.01 times the speed. The speed is taken
        // at ts only, so the factor 3 leaves room for its change nearby.
        EXPECT_LE(coarse, bruteDistance(b, p) + 0.01 * std::hypot(tangent.x(), tangent.y()) * 3);
    }
}

TEST(SegmentDistance, PrecisionAboveATenthTakesTheStartPoint)
{
    const vSegment s = vSegment::line({0, 0}, {10, 0});
    double t = -1;
    QPointF nearest;
    // The nearest point to (10, 1) is the far end, at distance 1. With precision 0.5 the search
    // does not advance and reports the start, sqrt(101) away; 0.1 is still fine enough to find the
    // end.
    EXPECT_DOUBLE_EQ(s.getDistance({10, 1}, t, nearest, 0.5), std::hypot(10.0, 1.0));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(nearest, QPointF(0, 0));
    EXPECT_NEAR(s.getDistance({10, 1}, t, nearest, 0.1), 1.0, 1e-9);
}

// ---------------------------------------------------------------- classification and joints

TEST(SegmentShape, CountPointsAndValidateType)
{
    // a, b and c are power coefficients; d is fixed at (3, 4) because position plays no part. The
    // count is 4 when a is nonzero, else 3 for b, 2 for c and 1 when all vanish, and coefficients
    // up to 1e-12 count as zero. In these rows only a count of 2 changes the type, to 1; a count
    // of 1 keeps it.
    struct Case {
        QPointF a, b, c;
        int points;
        int typeBefore, typeAfter;
    } cases[] = {
        {{1, 0}, {0, 0}, {0, 0}, 4, 3, 3},
        {{0, 1e-13}, {0, 0}, {1, 1}, 2, 3, 1},
        {{0, 0}, {2, 0}, {1, 1}, 3, 2, 2},
        {{0, 0}, {0, 0}, {0, 0}, 1, 3, 3},
        {{0, 0}, {0, 0}, {0, 1e-13}, 1, 2, 2},
        {{1e-12, 0}, {0, 0}, {5, 0}, 2, 2, 1},
    };
    for (const auto& c : cases) {
        vSegment s(c.a, c.b, c.c, QPointF(3, 4), 0, c.typeBefore);
        EXPECT_EQ(s.countPoints(), c.points);
        EXPECT_EQ(s.validateType(), c.typeAfter);
        // validateType has to store the new type in the piece as well as return it.
        EXPECT_EQ(s.type, c.typeAfter);
    }
}

TEST(SegmentShape, StraightIntersection)
{
    struct Case {
        QPointF p0, p1, q0, q1;
        bool within;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {{0, 0}, {2, 0}, {5, -1}, {5, 1}, false},    // crossing beyond this piece's end
        {{0, 0}, {10, 0}, {10, 5}, {10, -5}, true},  // at the very end, ends included
        {{1, 1}, {3, 7}, {-4, 2}, {9, 3}, true},
    };
    for (const auto& c : cases) {
        QPointF pt;
        // Values no row produces. The point and both parameters are checked even when the answer
        // is false: in the second row the crossing at (5, 0) lies at t = 2.5 and still has to be
        // written.
        double t = -7, u = -7;
        const vSegment s = vSegment::line(c.p0, c.p1), o = vSegment::line(c.q0, c.q1);
        EXPECT_EQ(s.intersectLL(o, pt, t, u), c.within);
        // Independent check: both parameters give the same point.
        expectNear(c.p0 + (c.p1 - c.p0) * t, c.q0 + (c.q1 - c.q0) * u, 1e-9);
        expectNear(pt, c.q0 + (c.q1 - c.q0) * u, 1e-9);
    }
    // Parallel lines write nothing; curved coefficients are ignored.
    QPointF pt(42, 42);
    double t = 42, u = 42;
    EXPECT_FALSE(vSegment::line({0, 0}, {1, 1}).intersectLL(vSegment::line({0, 1}, {2, 3}), pt, t, u));
    EXPECT_EQ(pt, QPointF(42, 42));
    EXPECT_EQ(t, 42);
    // Without its a and b terms this piece is the line from (0, 0) to (10, 0), so the crossing at
    // x = 5 is halfway along.
    const vSegment bent({50, 50}, {-20, 9}, {10, 0}, {0, 0});
    EXPECT_TRUE(bent.intersectLL(vSegment::line({5, -1}, {5, 1}), pt, t, u));
    EXPECT_DOUBLE_EQ(t, 0.5);

    QVector<QPointF> pts;
    QList<double> ta, tb;
    EXPECT_FALSE(bent.intersections(bent, &pts, &ta, &tb));
    EXPECT_TRUE(pts.isEmpty() && ta.isEmpty() && tb.isEmpty());
}

TEST(SegmentShape, SmoothJoints)
{
    // Builds a piece of length 5 that starts where first ends and leaves at the given angle in
    // radians, so the turn at the joint equals that angle.
    auto turned = [](double angle) {
        return vSegment::line({10, 0}, QPointF(10, 0) + 5.0 * QPointF(std::cos(angle), std::sin(angle)));
    };
    const vSegment first = vSegment::line({0, 0}, {10, 0});
    struct Case {
        vSegment next;
        // The largest turn in radians that still counts as smooth: a turn of 0.1 passes with 0.11
        // and fails with 0.09. No tolerance helps when the ends do not meet, as the row 1e-6 apart
        // shows.
        double tolerance;
        bool smooth;
    } cases[] = {
        {vSegment::line({10, 0}, {20, 0}), 0.0, true},
        {turned(0.1), 0.11, true},
        {turned(0.1), 0.09, false},
        {turned(-0.3), 0.31, true},
        {vSegment::line({10, 1e-6}, {20, 0}), 1.0, false},      // ends apart
        {vSegment::line({10 + 1e-12, 0}, {20, 0}), 0.0, true},  // equal within the fuzzy compare
    };
    for (const auto& c : cases)
        EXPECT_EQ(first.canSmooth(c.next, c.tolerance), c.smooth) << c.tolerance;

    // Directions on either side of straight down compare unwrapped: almost 2 pi apart.
    const vSegment down({0, 0}, {0, 0}, {1e-9, -1}, {0, 0}, 0, vSegment::Straight);
    // Starts exactly at the end of down, so the joint is closed and the angle alone decides.
    const vSegment onward({0, 0}, {0, 0}, {-1e-9, -1}, down.endPoint(), 0, vSegment::Straight);
    // The two angles differ by about 2 pi - 2e-9: more than 6.0, less than 2 pi.
    EXPECT_FALSE(down.canSmooth(onward, 6.0));
    EXPECT_TRUE(down.canSmooth(onward, 2 * kPi));
}

TEST(SegmentShape, NanDetection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(vSegment::line({0, 0}, {1, 1}).isNan());
    EXPECT_TRUE(vSegment::line({0, nan}, {1, 1}).isNan());
    // A NaN in B2 reaches only the coefficients a and b, since c and d depend on B0 and B1 alone,
    // so looking at the linear part would not be enough.
    EXPECT_TRUE(vSegment::fromBezier({0, 0}, {1, 1}, {nan, 2}, {3, 3}).isNan());
}

} // namespace

namespace {

// The ten chords through P(i/10), each with hypot.
double plainTenChords(const vSegment& s)
{
    double length = 0.0;
    QPointF prev = s.point(0.0);
    for (int i = 1; i <= 10; ++i) {
        const QPointF p = s.point(i / 10.0);
        // hypot avoids overflow and underflow of the squares. The order of summation matters too:
        // callers compare these sums exactly, and at a tie the last bit decides.
        length += std::hypot(p.x() - prev.x(), p.y() - prev.y());
        prev = p;
    }
    return length;
}

} // namespace

// tenChordLengthLess(factor, a, b) must give the same answer as factor * length(a) < length(b) on
// the plain sums, in every case tried. A faster way of comparing is acceptable only if it settles
// close calls just as these sums do.
TEST(SegmentMeasure, TenChordComparisonAnswersAsTheHypotSums)
{
    std::mt19937_64 random(1213);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> exponent(-200.0, 200.0);
    // 3.0 puts the constructed pairs at their tie and the others fall clearly to one side. With
    // 0.0 the question becomes whether the second piece has any length at all.
    const double factors[] = {3.0, 1.0, 0.0, 2.5};
    auto randomPoint = [&](double scale) { return QPointF(coordinate(random) * scale, coordinate(random) * scale); };
    int ties = 0;
    for (int i = 0; i < 20000; ++i) {
        // Every fifth case is scaled by a power of ten between 1e-200 and 1e200. Squared lengths
        // then leave the range of a double at both ends, while the lengths themselves stay inside
        // it.
        const double scale = i % 5 == 0 ? std::pow(10.0, exponent(random)) : 1.0;
        const vSegment a = vSegment::fromBezier(randomPoint(scale), randomPoint(scale), randomPoint(scale),
                                                randomPoint(scale));
        vSegment b;
        switch (i % 3) {
        case 0:
            b = vSegment::fromBezier(randomPoint(scale), randomPoint(scale), randomPoint(scale), randomPoint(scale));
            break;
        case 1: {
            // b three times a: the comparison at its tie.
            b = a;
            b.a *= 3.0;
            b.b *= 3.0;
            b.c *= 3.0;
            b.d *= 3.0;
            ++ties;
            break;
        }
        default:
            // A tie between different shapes: a straight piece whose length is three times the
            // chord sum of a, so rounding falls differently from the case of scaled coefficients.
            b = vSegment::line(QPointF(0, 0), QPointF(3.0 * plainTenChords(a), 0.0));
            ++ties;
            break;
        }
        for (double factor : factors) {
            // ASSERT stops at the first mismatch instead of reporting thousands, and i identifies
            // the case. Both orders are asked because strict comparison is not symmetric at a tie.
            ASSERT_EQ(tenChordLengthLess(factor, a, b), factor * plainTenChords(a) < plainTenChords(b)) << i;
            ASSERT_EQ(tenChordLengthLess(factor, b, a), factor * plainTenChords(b) < plainTenChords(a)) << i;
        }
    }
    EXPECT_GT(ties, 1000);

    // Squares that overflow or vanish, and pieces that are not finite.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Squares of 1e300 overflow and squares of 1e-170 vanish, and each of these sizes has a
    // partner three times as long. The infinite and NaN pieces both have a NaN chord sum, as
    // infinity minus infinity is NaN; comparisons with NaN are false, and the function has to
    // agree.
    const vSegment odd[] = {vSegment::line(QPointF(0, 0), QPointF(1e300, 1e300)),
                            vSegment::line(QPointF(0, 0), QPointF(3e300, 3e300)),
                            vSegment::line(QPointF(0, 0), QPointF(1e-170, 2e-170)),
                            vSegment::line(QPointF(0, 0), QPointF(3e-170, 6e-170)),
                            vSegment::line(QPointF(0, 0), QPointF(0, 0)),
                            vSegment::line(QPointF(0, 0), QPointF(inf, 0)),
                            vSegment::line(QPointF(0, 0), QPointF(nan, 1))};
    for (const vSegment& a : odd) {
        for (const vSegment& b : odd) {
            for (double factor : factors)
                EXPECT_EQ(tenChordLengthLess(factor, a, b), factor * plainTenChords(a) < plainTenChords(b));
        }
    }
}
