#pragma once

// Roots of real monic polynomials of degree 2 to 5: closed forms up to
// degree 4, a safeguarded Newton search for one real root of degree 5.
//
// Results go into the caller's array x; the return value counts the leading
// entries that are real roots. A complex root is stored as (real part,
// imaginary part) and stands for the conjugate pair re +- i*im.

// Real cube root; 0 for 0 and for a value that is not a number.
double root3(double x);

// x^2 + a*x + b = 0. 2: x[0], x[1] real; 0: x[0] +- i*x[1].
int SolveP2(double* x, double a, double b);

// x^3 + a*x^2 + b*x + c = 0. 3: x[0..2] real; 2: x[0], x[1] real with x[1]
// double (x[2] = x[1]); 1: x[0] real and x[1] +- i*x[2].
int SolveP3(double* x, double a, double b, double c);

// (a + i*b)^2 = x + i*y, the root with a >= 0.
void CSqrt(double x, double y, double& a, double& b);

// Quartics. 4: x[0..3] real; 2: x[0], x[1] real and x[2] +- i*x[3];
// 0: x[0] +- i*x[1] and x[2] +- i*x[3].
// x^4 + b*x^2 + d = 0
int SolveP4Bi(double* x, double b, double d);
// x^4 + b*x^2 + c*x + d = 0
int SolveP4De(double* x, double b, double c, double d);
// One Newton step for x^4 + a*x^3 + b*x^2 + c*x + d from x.
double N4Step(double x, double a, double b, double c, double d);
// x^4 + a*x^3 + b*x^2 + c*x + d = 0
int SolveP4(double* x, double a, double b, double c, double d);

// One real root of x^5 + a*x^4 + b*x^3 + c*x^2 + d*x + e.
double SolveP5_1(double a, double b, double c, double d, double e);
// All roots of the same quintic: x[0] the real root of SolveP5_1, x[1..4]
// the roots of the deflated quartic in the quartic's convention; returns 1
// + the quartic's count.
int SolveP5(double* x, double a, double b, double c, double d, double e);
