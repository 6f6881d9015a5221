#pragma once

#include <QString>

class QPointF;
class QRectF;
class QTransform;

// Number formatting shared by the XML writers, and small plane-geometry
// helpers used all over the curve code.

// Rounds half away from zero to `decimals`, then substitutes the shortest
// general form (at most 6 significant digits) for "%1" in `pattern`.
QString fmtValue(double value, int decimals, const QString& pattern = QStringLiteral("%1"));

// Direction of a vector in radians, in (-pi/2, 3pi/2]; straight up or down
// for a zero x component (the zero vector counts as down).
double vectorAngle(const QPointF& v);

// Equality with Qt's relative tolerance (1e-12), absolute near zero.
bool fuzzyEquals(double u, double v);

// The largest rectangle with the source's aspect ratio that fits in the target, centred.
QRectF fitRectToRect(const QRectF& source, const QRectF& target);

// The rectangle whose corners are those of `r` scaled by `factor` about the origin.
QRectF mulRect(const QRectF& r, double factor);

// Maps the corners of `source` onto the corners of `target`; identity when impossible.
QTransform rectToRectTx(const QRectF& source, const QRectF& target);

// Parameters of the crossing of lines A1-A2 and B1-B2 (A1 + t dA = B1 + s dB).
// False for parallel lines, leaving the outputs alone.
bool getIntersectT(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2,
                   double* t, double* s);

// Real roots of a x^2 + b x + c = 0; returns their count.
int eq_2d(double a, double b, double c, double& x1, double& x2);

// Whether P lies on the segment A-B (within a small tolerance); t is its parameter.
bool point_on_line(const QPointF& p, const QPointF& a, const QPointF& b, double& t);

// Bilinear parameters (p, q) of P in the quadrilateral with edges A-B (p = 0),
// C-D (p = 1), A-C (q = 0) and B-D (q = 1).
bool get_point_in_rect_params(const QPointF& pt, const QPointF& a, const QPointF& b,
                              const QPointF& c, const QPointF& d, double& p, double& q);

// The segment S1-S2 through P interpolated between the segments A1-A2 and B1-B2.
bool getLineThroughPointBetween2Lines(const QPointF& p, const QPointF& a1, const QPointF& a2,
                                      const QPointF& b1, const QPointF& b2, QPointF& s1,
                                      QPointF& s2);

// Whole contents of a (usually resource) text file as Latin-1, up to the first zero byte.
QString getStyleFromResource(const QString& fileName);
