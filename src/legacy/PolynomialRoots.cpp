#include "legacy/PolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double Eps = 1e-14;
const double TwoPi = 6.28318530717958648;

double quartic(double x, double a, double b, double c, double d)
{
    return (((x + a) * x + b) * x + c) * x + d;
}

double quintic(double x, double a, double b, double c, double d, double e)
{
    return ((((x + a) * x + b) * x + c) * x + d) * x + e;
}

// A Newton step helps a root found in closed form only where it brings the
// polynomial nearer to 0; at a double root it can throw an exact root far off.
double polish(double x, double a, double b, double c, double d)
{
    const double next = N4Step(x, a, b, c, d);
    return std::fabs(quartic(next, a, b, c, d)) < std::fabs(quartic(x, a, b, c, d)) ? next : x;
}

// The closed form for coefficients of at most 1 in size, where neither q^3
// nor r^2 can overflow or lose the cubic to underflow; its margins are thus
// relative to the size of the roots.
int solveScaledCubic(double* x, double a, double b, double c)
{
    const double a2 = a * a;
    const double q = (a2 - 3.0 * b) / 9.0;
    const double r = (a * (2.0 * a2 - 9.0 * b) + 27.0 * c) / 54.0;
    const double r2 = r * r;
    const double q3 = q * q * q;
    const double shift = a / 3.0;
    // The test is relative: an absolute margin would call x^3 - 1e-9, whose
    // r and q are tiny, a cubic of three real roots.
    if (r2 <= q3 + Eps * std::max(r2, std::fabs(q3))) {
        // Only q = r = 0 reaches here with q <= 0: a triple root, where
        // r / sqrt(q^3) would be 0 / 0.
        if (q3 <= 0.0) {
            x[0] = x[1] = x[2] = -shift;
            return 3;
        }
        double t = r / std::sqrt(q3);
        t = std::max(-1.0, std::min(1.0, t));
        const double theta = std::acos(t);
        const double m = -2.0 * std::sqrt(q);
        x[0] = m * std::cos(theta / 3.0) - shift;
        x[1] = m * std::cos((theta + TwoPi) / 3.0) - shift;
        x[2] = m * std::cos((theta - TwoPi) / 3.0) - shift;
        return 3;
    }
    double A = root3(std::fabs(r) + std::sqrt(r2 - q3));
    if (r >= 0.0)
        A = -A;
    const double B = A == 0.0 ? 0.0 : q / A;
    x[0] = (A + B) - shift;
    x[1] = -0.5 * (A + B) - shift;
    x[2] = 0.5 * std::sqrt(3.0) * (A - B);
    if (std::fabs(x[2]) < Eps) {
        x[2] = x[1];
        return 2;
    }
    return 1;
}

} // namespace

double root3(double x)
{
    if (std::isnan(x) || x == 0.0)
        return 0.0;
    // Scaling by 8 never brings an infinity into range.
    if (std::isinf(x))
        return x;
    if (x < 0.0)
        return -root3(-x);
    double s = 1.0;
    while (x < 1.0) {
        x *= 8.0;
        s *= 0.5;
    }
    while (x > 8.0) {
        x /= 8.0;
        s *= 2.0;
    }
    double r = 1.5;
    for (int i = 0; i < 6; ++i)
        r -= (r - x / (r * r)) / 3.0;
    return r * s;
}

int SolveP2(double* x, double a, double b)
{
    const double D = 0.25 * a * a - b;
    if (D >= 0.0) {
        const double s = std::sqrt(D);
        x[0] = -0.5 * a + s;
        x[1] = -0.5 * a - s;
        return 2;
    }
    x[0] = -0.5 * a;
    x[1] = std::sqrt(-D);
    return 0;
}

int SolveP3(double* x, double a, double b, double c)
{
    // With x = 2^e * y the cubic becomes y^3 + (a / 2^e) y^2 + (b / 4^e) y +
    // c / 8^e, whose coefficients are below 1 for the e taken here. Unscaled,
    // huge coefficients overflow r^2 or q^3 (x^3 + 1e300 read as a triple
    // root 0) and tiny ones underflow. A power of two scales without rounding.
    const double size = std::max({std::fabs(a), std::sqrt(std::fabs(b)), std::cbrt(std::fabs(c))});
    int e = 0;
    if (std::isfinite(size) && size > 0.0)
        std::frexp(size, &e);
    const int count = solveScaledCubic(x, std::ldexp(a, -e), std::ldexp(b, -2 * e), std::ldexp(c, -3 * e));
    // The roots of finite coefficients lie within the doubles; one that a
    // rounding carries past the largest is the largest.
    for (int i = 0; i < 3; ++i) {
        const double scaledRoot = x[i];
        x[i] = std::ldexp(scaledRoot, e);
        if (std::isinf(x[i]) && std::isfinite(scaledRoot))
            x[i] = std::copysign(std::numeric_limits<double>::max(), scaledRoot);
    }
    return count;
}

void CSqrt(double x, double y, double& a, double& b)
{
    const double r = std::hypot(x, y);
    if (y == 0.0) {
        const double s = std::sqrt(r);
        if (x >= 0.0) {
            a = s;
            b = 0.0;
        } else {
            a = 0.0;
            b = s;
        }
        return;
    }
    // For x < 0, x + r cancels to 0 when y is tiny; r - x does not.
    if (x >= 0.0) {
        a = std::sqrt(0.5 * (x + r));
        b = y / (2.0 * a);
    } else {
        b = std::sqrt(0.5 * (r - x));
        if (y < 0.0)
            b = -b;
        a = y / (2.0 * b);
    }
}

int SolveP4Bi(double* x, double b, double d)
{
    const double D = b * b - 4.0 * d;
    if (D >= 0.0) {
        const double sD = std::sqrt(D);
        const double y1 = 0.5 * (-b + sD);
        const double y2 = 0.5 * (-b - sD);
        if (y2 >= 0.0) {
            const double s1 = std::sqrt(y1);
            const double s2 = std::sqrt(y2);
            x[0] = -s1;
            x[1] = s1;
            x[2] = -s2;
            x[3] = s2;
            return 4;
        }
        if (y1 < 0.0) {
            x[0] = 0.0;
            x[1] = std::sqrt(-y1);
            x[2] = 0.0;
            x[3] = std::sqrt(-y2);
            return 0;
        }
        const double s1 = std::sqrt(y1);
        x[0] = -s1;
        x[1] = s1;
        x[2] = 0.0;
        x[3] = std::sqrt(-y2);
        return 2;
    }
    // x^2 = -b/2 +- i*h: the square roots of the one value are +-(p + i*q), of
    // its conjugate +-(p - i*q); the two pairs are p +- i*q and -p +- i*q.
    const double h = 0.5 * std::sqrt(-D);
    CSqrt(-0.5 * b, h, x[0], x[1]);
    x[2] = -x[0];
    x[3] = x[1];
    return 0;
}

int SolveP4De(double* x, double b, double c, double d)
{
    if (std::fabs(c) < Eps * (std::fabs(b) + std::fabs(d)))
        return SolveP4Bi(x, b, d);

    const int res3 = SolveP3(x, 2.0 * b, b * b - 4.0 * d, -c * c);
    if (res3 < 2) {
        const double s1 = x[0] > 0.0 ? std::sqrt(x[0]) : 0.0;
        double sr = 0.0;
        double si = 0.0;
        CSqrt(x[1], x[2], sr, si);
        if (c > 0.0) {
            x[0] = -0.5 * s1 - sr;
            x[1] = -0.5 * s1 + sr;
            x[2] = 0.5 * s1;
            x[3] = si;
        } else {
            x[0] = 0.5 * s1 - sr;
            x[1] = 0.5 * s1 + sr;
            x[2] = -0.5 * s1;
            x[3] = si;
        }
        return 2;
    }

    // A double root of the resolvent (res3 2) is real and takes this way too.
    double y[3] = {x[0], x[1], x[2]};
    std::sort(y, y + 3);
    const double y1 = y[0];
    const double y2 = y[1];
    const double y3 = y[2];
    // The product of the three is c^2 > 0, so y1 <= 0 < y2 only comes from
    // rounding: the one of y1 and y2 nearer to 0 stands for 0 (a double
    // real root makes y1 tiny, a double complex pair y2).
    double z1 = y1;
    double z2 = y2;
    if (y1 <= 0.0 && y2 > 0.0) {
        if (-y1 <= y2)
            z1 = 0.0;
        else
            z2 = 0.0;
    }
    if (z1 >= 0.0 && z2 > 0.0) {
        const double s1 = std::sqrt(z1);
        const double s2 = std::sqrt(z2);
        const double s3 = std::sqrt(y3);
        if (c > 0.0) {
            x[0] = 0.5 * (-s1 - s2 - s3);
            x[1] = 0.5 * (-s1 + s2 + s3);
            x[2] = 0.5 * (s1 - s2 + s3);
            x[3] = 0.5 * (s1 + s2 - s3);
        } else {
            x[0] = 0.5 * (-s1 - s2 + s3);
            x[1] = 0.5 * (-s1 + s2 - s3);
            x[2] = 0.5 * (s1 - s2 - s3);
            x[3] = 0.5 * (s1 + s2 + s3);
        }
        return 4;
    }
    const double s1 = std::sqrt(-z1);
    const double s2 = std::sqrt(-z2);
    const double s3 = y3 > 0.0 ? std::sqrt(y3) : 0.0;
    if (c > 0.0) {
        x[0] = -0.5 * s3;
        x[1] = 0.5 * (s1 - s2);
        x[2] = 0.5 * s3;
        x[3] = 0.5 * (-s1 - s2);
    } else {
        x[0] = 0.5 * s3;
        x[1] = 0.5 * (-s1 + s2);
        x[2] = -0.5 * s3;
        x[3] = 0.5 * (s1 + s2);
    }
    return 0;
}

double N4Step(double x, double a, double b, double c, double d)
{
    const double fxs = ((4.0 * x + 3.0 * a) * x + 2.0 * b) * x + c;
    if (fxs == 0.0)
        return x;
    const double fx = quartic(x, a, b, c, d);
    return x - fx / fxs;
}

int SolveP4(double* x, double a, double b, double c, double d)
{
    const double b1 = b - 0.375 * a * a;
    const double c1 = c + 0.5 * a * (0.25 * a * a - b);
    const double d1 = d + 0.25 * a * (0.25 * a * b - (3.0 / 64.0) * a * a * a - c);
    const int res = SolveP4De(x, b1, c1, d1);
    const double shift = 0.25 * a;
    if (res == 4) {
        x[0] -= shift;
        x[1] -= shift;
        x[2] -= shift;
        x[3] -= shift;
    } else if (res == 2) {
        x[0] -= shift;
        x[1] -= shift;
        x[2] -= shift;
    } else {
        x[0] -= shift;
        x[2] -= shift;
    }
    if (res > 0) {
        x[0] = polish(x[0], a, b, c, d);
        x[1] = polish(x[1], a, b, c, d);
    }
    if (res > 2) {
        x[2] = polish(x[2], a, b, c, d);
        x[3] = polish(x[3], a, b, c, d);
    }
    return res;
}

double SolveP5_1(double a, double b, double c, double d, double e)
{
    if (std::fabs(e) < Eps)
        return 0.0;
    const double brd = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d), std::fabs(e)}) + 1.0;

    double x0;
    double f0;
    double x1;
    double f1;
    if (e < 0.0) {
        x0 = 0.0;
        f0 = e;
        x1 = brd;
        f1 = quintic(x1, a, b, c, d, e);
    } else {
        x0 = -brd;
        f0 = quintic(x0, a, b, c, d, e);
        x1 = 0.0;
        f1 = e;
    }
    if (std::fabs(f0) < Eps)
        return x0;
    if (std::fabs(f1) < Eps)
        return x1;

    double x2 = 0.0;
    double f2 = 0.0;
    for (int i = 0; i < 10; ++i) {
        x2 = 0.5 * (x0 + x1);
        f2 = quintic(x2, a, b, c, d, e);
        if (std::fabs(f2) < Eps)
            return x2;
        if (f2 > 0.0)
            x1 = x2;
        else
            x0 = x2;
    }

    // Newton steps inside the bracket; a step that leaves it, or a flat
    // spot, falls back to halving.
    bool halve = false;
    for (int i = 0; i < 41; ++i) {
        if (halve || !(x0 < x2 && x2 < x1))
            x2 = 0.5 * (x0 + x1);
        halve = false;
        f2 = quintic(x2, a, b, c, d, e);
        if (std::fabs(f2) < Eps)
            return x2;
        if (f2 > 0.0)
            x1 = x2;
        else
            x0 = x2;
        const double fs = (((5.0 * x2 + 4.0 * a) * x2 + 3.0 * b) * x2 + 2.0 * c) * x2 + d;
        // No step was taken, so there is nothing to judge convergence by.
        if (std::fabs(fs) < Eps) {
            halve = true;
            continue;
        }
        const double dx = f2 / fs;
        x2 -= dx;
        if (std::fabs(dx) <= Eps)
            break;
    }
    if (halve || !std::isfinite(x2))
        x2 = 0.5 * (x0 + x1);
    return x2;
}

int SolveP5(double* x, double a, double b, double c, double d, double e)
{
    const double r = x[0] = SolveP5_1(a, b, c, d, e);
    const double a1 = a + r;
    const double b1 = b + r * a1;
    const double c1 = c + r * b1;
    const double d1 = d + r * c1;
    return 1 + SolveP4(x + 1, a1, b1, c1, d1);
}
