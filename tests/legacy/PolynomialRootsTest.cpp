// Roots of polynomials of degree 2 to 5: cases worked by hand, then
// polynomials multiplied out in the test from roots chosen at random.

#include "legacy/PolynomialRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

// Coefficients after the leading 1 of the monic polynomial with these roots.
std::vector<double> monicFromRoots(const std::vector<Complex>& roots)
{
    std::vector<Complex> p{1.0};
    for (const Complex& z : roots) {
        std::vector<Complex> q(p.size() + 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i) {
            q[i] += p[i];
            q[i + 1] -= z * p[i];
        }
        p = q;
    }
    std::vector<double> c;
    for (size_t i = 1; i < p.size(); ++i)
        c.push_back(p[i].real());
    return c;
}

// |p(z)| relative to the size of its terms.
double relativeResidual(const std::vector<double>& c, const Complex& z)
{
    Complex value = 1.0;
    double scale = 1.0;
    const double size = std::max(1.0, std::abs(z));
    for (double a : c) {
        value = value * z + a;
        scale = scale * size + std::fabs(a);
    }
    return std::abs(value) / scale;
}

// The roots a result stands for, read by the conventions of its degree:
// real entries first, then each complex (re, im) as the pair re +- i*im.
std::vector<Complex> expandQuartic(int count, const double* x)
{
    std::vector<Complex> out;
    if (count == 4) {
        for (int i = 0; i < 4; ++i)
            out.emplace_back(x[i]);
    } else if (count == 2) {
        out.emplace_back(x[0]);
        out.emplace_back(x[1]);
        out.emplace_back(x[2], x[3]);
        out.emplace_back(x[2], -x[3]);
    } else {
        out.emplace_back(x[0], x[1]);
        out.emplace_back(x[0], -x[1]);
        out.emplace_back(x[2], x[3]);
        out.emplace_back(x[2], -x[3]);
    }
    return out;
}

struct Solved
{
    int count = 0;
    std::vector<Complex> roots;
    int realRoots = 0;
};

Solved solve(const std::vector<double>& c)
{
    double x[5] = {0, 0, 0, 0, 0};
    Solved s;
    switch (c.size()) {
    case 2:
        s.count = SolveP2(x, c[0], c[1]);
        if (s.count == 2)
            s.roots = {x[0], x[1]};
        else
            s.roots = {Complex(x[0], x[1]), Complex(x[0], -x[1])};
        s.realRoots = s.count;
        break;
    case 3:
        s.count = SolveP3(x, c[0], c[1], c[2]);
        if (s.count >= 2)
            s.roots = {x[0], x[1], x[2]};
        else
            s.roots = {x[0], Complex(x[1], x[2]), Complex(x[1], -x[2])};
        s.realRoots = s.count == 1 ? 1 : 3;
        break;
    case 4:
        s.count = SolveP4(x, c[0], c[1], c[2], c[3]);
        s.roots = expandQuartic(s.count, x);
        s.realRoots = s.count;
        break;
    case 5: {
        s.count = SolveP5(x, c[0], c[1], c[2], c[3], c[4]);
        s.roots = {x[0]};
        const std::vector<Complex> rest = expandQuartic(s.count - 1, x + 1);
        s.roots.insert(s.roots.end(), rest.begin(), rest.end());
        s.realRoots = s.count;
        break;
    }
    default:
        break;
    }
    return s;
}

// The largest distance from a known root to the found root paired with it
// (each found root used once); infinite when a found root is not a number.
double worstMatch(std::vector<Complex> known, std::vector<Complex> found)
{
    if (known.size() != found.size())
        return INFINITY;
    double worst = 0;
    for (const Complex& k : known) {
        size_t best = found.size();
        double distance = INFINITY;
        for (size_t i = 0; i < found.size(); ++i) {
            const double d = std::abs(found[i] - k);
            if (d < distance) {
                distance = d;
                best = i;
            }
        }
        if (best == found.size())
            return INFINITY;
        worst = std::max(worst, distance);
        found.erase(found.begin() + long(best));
    }
    return worst;
}

std::string describe(const std::vector<Complex>& roots)
{
    std::string s;
    for (const Complex& z : roots)
        s += "(" + std::to_string(z.real()) + ", " + std::to_string(z.imag()) + ") ";
    return s;
}

} // namespace

TEST(PolynomialRoots, CasesWorkedByHand)
{
    EXPECT_DOUBLE_EQ(root3(27), 3);
    EXPECT_DOUBLE_EQ(root3(-0.001), -0.1);
    EXPECT_EQ(root3(0), 0);
    EXPECT_EQ(root3(NAN), 0);

    double x[5];
    ASSERT_EQ(SolveP2(x, 0, 1), 0);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 1);

    ASSERT_EQ(SolveP3(x, -6, 11, -6), 3);
    EXPECT_NEAR(x[0], 1, 1e-14);
    EXPECT_NEAR(x[1], 3, 1e-14);
    EXPECT_NEAR(x[2], 2, 1e-14);

    // (x - 1)^2 (x + 2): r^2 = q^3 = 1, the branch of three real roots.
    ASSERT_EQ(SolveP3(x, 0, -3, 2), 3);
    EXPECT_NEAR(x[0], -2, 1e-14);
    EXPECT_NEAR(x[1], 1, 1e-14);
    EXPECT_NEAR(x[2], 1, 1e-14);

    ASSERT_EQ(SolveP3(x, 0, 0, -8), 1);
    EXPECT_NEAR(x[0], 2, 1e-14);
    EXPECT_NEAR(x[1], -1, 1e-14);
    EXPECT_NEAR(std::fabs(x[2]), std::sqrt(3.0), 1e-14);

    ASSERT_EQ(SolveP4Bi(x, -5, 4), 4);
    EXPECT_NEAR(x[0], -2, 1e-15);
    EXPECT_NEAR(x[1], 2, 1e-15);
    EXPECT_NEAR(x[2], -1, 1e-15);
    EXPECT_NEAR(x[3], 1, 1e-15);

    // A c below eps * (|b| + |d|) is the biquadratic's case, to the bit.
    double y[4];
    ASSERT_EQ(SolveP4De(x, -5, 1e-15, 4), SolveP4Bi(y, -5, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(x[i], y[i]);

    EXPECT_EQ(SolveP5_1(1, 2, 3, 4, 0), 0);
}

// Each row a case where the plain formulas give a wrong answer, a NaN, an
// infinity or never end; `roots` is the true answer.
TEST(PolynomialRoots, HardCasesGiveTheirTrueRoots)
{
    const Complex i(0, 1);
    auto p = [](std::vector<double> c) { return c; };
    struct Case
    {
        const char* name;
        std::vector<double> coefficients;
        std::vector<Complex> roots;
        double tolerance;
        int realRoots; // -1: a double real root may show as a pair with a tiny imaginary part
    };
    const Case cases[] = {
        // r = q = 0: r / sqrt(q^3) is 0 / 0.
        {"(x - 2)^3", p({-6, 12, -8}), {2.0, 2.0, 2.0}, 1e-12, 3},
        // Rounding leaves q a hair below 0 where r^2 <= q^3 + eps: sqrt(q) of a negative.
        {"(x + 1.82)^3", monicFromRoots({-1.82, -1.82, -1.82}), {-1.82, -1.82, -1.82}, 1e-4, -1},
        {"(x + 1.99)^3", monicFromRoots({-1.99, -1.99, -1.99}), {-1.99, -1.99, -1.99}, 1e-4, -1},
        // An absolute margin calls r^2 ~ 1e-19 and q = 0 three real roots at 0.
        {"x^3 - 1e-9", p({0, 0, -1e-9}),
         {1e-3, 1e-3 * Complex(-0.5, std::sqrt(0.75)), 1e-3 * Complex(-0.5, -std::sqrt(0.75))}, 1e-15, 1},
        // x + r cancels to 0 in the complex square root: an infinite imaginary part.
        {"x^4 + 2x^2 + 1 + 2^-52", p({0, 2, 0, 1 + std::ldexp(1.0, -52)}),
         {std::ldexp(1.0, -27) + i, std::ldexp(1.0, -27) - i, -std::ldexp(1.0, -27) + i, -std::ldexp(1.0, -27) - i},
         1e-12, 0},
        {"(x - 1)^2 (x^2 + 9)", p({-2, 10, -18, 9}), {1.0, 1.0, 3.0 * i, -3.0 * i}, 1e-6, -1},
        {"(x - 1)^2 (x^2 + 9) (x + 3)", p({1, 4, 12, -45, 27}), {1.0, 1.0, 3.0 * i, -3.0 * i, -3.0}, 1e-6, -1},
        // The quartic's two complex pairs are -p +- iq and p +- iq, not one pair twice.
        {"x^4 + 1", p({0, 0, 0, 1}),
         {Complex(1, 1) / std::sqrt(2.0), Complex(1, -1) / std::sqrt(2.0), Complex(-1, 1) / std::sqrt(2.0),
          Complex(-1, -1) / std::sqrt(2.0)},
         1e-14, 0},
        {"x^4 + 6x^2 + 25", p({0, 6, 0, 25}), {1.0 + 2.0 * i, 1.0 - 2.0 * i, -1.0 + 2.0 * i, -1.0 - 2.0 * i}, 1e-13, 0},
        // A double complex pair: the resolvent's middle root rounds above 0.
        {"(x^2 - 3.4x + 7.3)^2", p({-6.8, 26.16, -49.64, 53.29}),
         {1.7 + 2.1 * i, 1.7 + 2.1 * i, 1.7 - 2.1 * i, 1.7 - 2.1 * i}, 1e-6, 0},
        // An exact double root thrown off by a Newton step where f' = 0.
        {"(x - 5.053)^2 (x - 2)(x + 1)", monicFromRoots({5.053, 5.053, 2.0, -1.0}), {5.053, 5.053, 2.0, -1.0}, 1e-6,
         -1},
        {"(x - 5.053)^2 (x - 1)(x + 1)", monicFromRoots({5.053, 5.053, 1.0, -1.0}), {5.053, 5.053, 1.0, -1.0}, 1e-6,
         -1},
        // A depressed quartic whose resolvent has a double root: 1 is a double root.
        {"(x - 1)^2 (x - 2)(x + 4)", monicFromRoots({1.0, 1.0, 2.0, -4.0}), {1.0, 1.0, 2.0, -4.0}, 1e-6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Solved s = solve(c.coefficients);
        EXPECT_LE(worstMatch(c.roots, s.roots), c.tolerance) << describe(s.roots);
        if (c.realRoots >= 0) {
            EXPECT_EQ(s.realRoots, c.realRoots);
        }
        for (const Complex& z : s.roots)
            EXPECT_LE(relativeResidual(c.coefficients, z), 1e-12);
    }
}

TEST(PolynomialRoots, TheQuinticSearchEndsOnARoot)
{
    // (x - 1)^3 (x^2 + 682) + 2^-20: the derivative vanishes near the root, and
    // a stop test that read the step before it was taken returned 1e99.
    const double e = -682 + std::ldexp(1.0, -20);
    const double root = SolveP5_1(-3, 685, -2047, 2046, e);
    EXPECT_NEAR(root, 1 - std::cbrt(std::ldexp(1.0, -20) / 683), 1e-6);
    EXPECT_LE(relativeResidual({-3, 685, -2047, 2046, e}, root), 1e-14);

    // Unbounded input does not loop: the cube root of an infinity is that infinity.
    EXPECT_EQ(root3(INFINITY), INFINITY);
    EXPECT_EQ(root3(-INFINITY), -INFINITY);
}

// Polynomials multiplied out from random roots, real and in conjugate pairs.
TEST(PolynomialRoots, SeparatedRootsComeBackWithinOneBillionth)
{
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    for (int degree = 2; degree <= 5; ++degree) {
        for (int trial = 0; trial < 400; ++trial) {
            std::vector<Complex> roots;
            int reals = 0;
            while (int(roots.size()) < degree) {
                const bool pair = degree - int(roots.size()) >= 2 && rng() % 2 == 0;
                const Complex z = pair ? Complex(coordinate(rng), 0.3 + std::fabs(coordinate(rng)))
                                       : Complex(coordinate(rng), 0);
                bool apart = true;
                for (const Complex& w : roots)
                    apart = apart && std::abs(w - z) >= 0.3 && std::abs(w - std::conj(z)) >= 0.3;
                if (!apart)
                    continue;
                roots.push_back(z);
                if (pair)
                    roots.push_back(std::conj(z));
                else
                    ++reals;
            }
            const std::vector<double> c = monicFromRoots(roots);
            const Solved s = solve(c);
            SCOPED_TRACE(describe(roots));
            EXPECT_EQ(s.realRoots, reals) << "degree " << degree;
            EXPECT_LE(worstMatch(roots, s.roots), 1e-9) << "degree " << degree << ": " << describe(s.roots);
        }
    }
}

// Double and triple roots, real or a double complex pair, among separated
// ones: rounding may split them, so the found roots are judged by how near
// they are and by the polynomial's value there.
TEST(PolynomialRoots, MultipleRootsLeaveSmallResiduals)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    for (int multiplicity = 2; multiplicity <= 3; ++multiplicity) {
        for (int degree = 3; degree <= 5; ++degree) {
            for (int trial = 0; trial < 300; ++trial) {
                std::vector<Complex> roots;
                if (multiplicity == 2 && degree >= 4 && trial % 3 == 0) {
                    const Complex z(coordinate(rng), 0.5 + std::fabs(coordinate(rng)));
                    roots = {z, z, std::conj(z), std::conj(z)};
                } else {
                    const double m = coordinate(rng);
                    roots.assign(size_t(multiplicity), m);
                }
                while (int(roots.size()) < degree) {
                    const bool pair = degree - int(roots.size()) >= 2 && rng() % 2 == 0;
                    const Complex z = pair ? Complex(coordinate(rng), 0.5 + std::fabs(coordinate(rng)))
                                           : Complex(coordinate(rng), 0);
                    bool apart = true;
                    for (const Complex& w : roots)
                        apart = apart && std::abs(w - z) >= 0.5 && std::abs(w - std::conj(z)) >= 0.5;
                    if (!apart)
                        continue;
                    roots.push_back(z);
                    if (pair)
                        roots.push_back(std::conj(z));
                }
                const std::vector<double> c = monicFromRoots(roots);
                const Solved s = solve(c);
                SCOPED_TRACE(describe(roots));
                EXPECT_LE(worstMatch(roots, s.roots), 1e-3) << describe(s.roots);
                for (const Complex& z : s.roots)
                    EXPECT_LE(relativeResidual(c, z), 1e-9) << z;
            }
        }
    }
}

// Cubics whose coefficients are far from 1 in size, either way: every root
// is finite and true. Judged in long double, whose range holds the cubes of
// these roots: the residual and Vieta's sums against the coefficients' size
// (the largest of |a|, |b|^1/2 and |c|^1/3), the known roots against it too.
TEST(PolynomialRoots, CubicsOfHugeAndTinyCoefficientsGiveFiniteTrueRoots)
{
    using LComplex = std::complex<long double>;
    const double r3 = std::sqrt(3.0) / 2;
    struct Case
    {
        const char* name;
        double a, b, c;
        std::vector<Complex> roots; // empty: judged by residual and sums alone
        int realRoots;
    };
    auto scaled = [](std::vector<Complex> roots, double s) {
        for (Complex& z : roots)
            z *= s;
        return roots;
    };
    const std::vector<Complex> cubeRootsOfMinusOne{-1.0, Complex(0.5, r3), Complex(0.5, -r3)};
    const double huge = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"x^3 + 1e300", 0, 0, 1e300, scaled(cubeRootsOfMinusOne, 1e100), 1},
        {"x^3 + 3e154", 0, 0, 3e154, scaled(cubeRootsOfMinusOne, std::cbrt(3e154)), 1},
        {"x^3 - 1e300", 0, 0, -1e300, scaled(cubeRootsOfMinusOne, -1e100), 1},
        {"x^3 + 1e120 x", 0, 1e120, 0, {0.0, Complex(0, 1e60), Complex(0, -1e60)}, 1},
        {"x^3 - 1e200 x", 0, -1e200, 0, {0.0, 1e100, -1e100}, 3},
        {"x^3 + 1e300 x^2", 1e300, 0, 0, {0.0, 0.0, -1e300}, -1},
        {"x^3 - max x^2", -huge, 0, 0, {0.0, 0.0, huge}, -1},
        {"x^3 + max", 0, 0, huge, scaled(cubeRootsOfMinusOne, std::cbrt(huge)), 1},
        {"(x - 1e100)(x - 2e100)(x - 3e100)", -6e100, 11e200, -6e300, {1e100, 2e100, 3e100}, 3},
        {"(x - 1e-100)(x - 2e-100)(x - 3e-100)", -6e-100, 11e-200, -6e-300, {1e-100, 2e-100, 3e-100}, 3},
        {"x^3 + 1e-300", 0, 0, 1e-300, scaled(cubeRootsOfMinusOne, 1e-100), 1},
        {"x^3 + 1e-320", 0, 0, 1e-320, scaled(cubeRootsOfMinusOne, std::cbrt(1e-320)), 1},
        {"x^3 - 1e-300 x", 0, -1e-300, 0, {0.0, 1e-150, -1e-150}, 3},
        {"(x - 1e90)(x^2 - 2e90 x + 5e180)", -3e90, 7e180, -5e270,
         {1e90, Complex(1e90, 2e90), Complex(1e90, -2e90)}, 1},
        {"(x + 1e-90)(x^2 + 4e-180)", 1e-90, 4e-180, 4e-270, {-1e-90, Complex(0, 2e-90), Complex(0, -2e-90)}, 1},
        {"1e150-spread coefficients", 1e150, -1e100, 1e-200, {}, -1},
        {"x^3 + x^2 + 1e-300", 1, 0, 1e-300, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Solved s = solve({c.a, c.b, c.c});
        ASSERT_EQ(s.roots.size(), 3u);
        for (const Complex& z : s.roots)
            ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag())) << describe(s.roots);
        if (c.realRoots >= 0) {
            EXPECT_EQ(s.realRoots, c.realRoots) << describe(s.roots);
        }

        const long double a = c.a;
        const long double b = c.b;
        const long double k = c.c;
        const long double size = std::max({std::fabs(a), std::sqrt(std::fabs(b)), std::cbrt(std::fabs(k))});
        for (const Complex& root : s.roots) {
            const LComplex z(root.real(), root.imag());
            const LComplex value = ((z + a) * z + b) * z + k;
            const long double reach = size + std::abs(z);
            EXPECT_LE(std::abs(value), 1e-12L * reach * reach * reach) << root;
        }
        const LComplex z0(s.roots[0].real(), s.roots[0].imag());
        const LComplex z1(s.roots[1].real(), s.roots[1].imag());
        const LComplex z2(s.roots[2].real(), s.roots[2].imag());
        EXPECT_LE(std::abs(z0 + z1 + z2 + a), 1e-12L * size);
        EXPECT_LE(std::abs(z0 * z1 + z0 * z2 + z1 * z2 - b), 1e-12L * size * size);
        EXPECT_LE(std::abs(z0 * z1 * z2 + k), 1e-12L * size * size * size);
        if (!c.roots.empty()) {
            EXPECT_LE(worstMatch(c.roots, s.roots), 1e-12 * double(size)) << describe(s.roots);
        }
    }
}
