#pragma once

#include <QPointF>
#include <QtCore/qcontainerfwd.h>

class QRectF;

// One piece of a curve as a cubic in power form:
// P(t) = ((a t + b) t + c) t + d for t in 0..1 (outside, the same polynomial extrapolates).
// A plain value: curve walkers build, copy and discard millions of these, so
// evaluation is inline and allocates nothing.
class vSegment
{
public:
    enum Type { Straight = 1, Spline = 2, Cubic = 3 };

    QPointF a;              // cubic coefficient
    QPointF b;              // quadratic coefficient
    QPointF c;              // linear coefficient, the derivative at t = 0
    QPointF d;              // constant term, the start point
    int startIndex = -1;    // curve node the piece starts at; -1 when derived, -2 past the last piece
    int type = Straight;    // how the piece was formed (Type)

    vSegment() = default;
    vSegment(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d,
             int startIndex = -1, int type = Cubic)
        : a(a), b(b), c(c), d(d), startIndex(startIndex), type(type)
    {
    }

    // A straight piece from p0 to p1.
    static vSegment line(const QPointF& p0, const QPointF& p1, int startIndex = -1)
    {
        return vSegment(QPointF(), QPointF(), p1 - p0, p0, startIndex, Straight);
    }

    // A cubic piece from its four Bezier control points.
    static vSegment fromBezier(const QPointF& p0, const QPointF& p1, const QPointF& p2,
                               const QPointF& p3, int startIndex = -1, int type = Cubic)
    {
        return vSegment(-p0 + 3.0 * p1 - 3.0 * p2 + p3, 3.0 * (p0 - 2.0 * p1 + p2),
                        3.0 * (p1 - p0), p0, startIndex, type);
    }

    QPointF point(double t) const
    {
        return QPointF(((a.x() * t + b.x()) * t + c.x()) * t + d.x(),
                       ((a.y() * t + b.y()) * t + c.y()) * t + d.y());
    }
    QPointF startPoint() const { return d; }
    QPointF endPoint() const { return a + b + c + d; }

    // Bezier view of the coefficients.
    QPointF bezier1() const { return d + c / 3.0; }
    QPointF bezier2() const { return d + (2.0 * c + b) / 3.0; }

    QPointF d1(double t) const
    {
        return QPointF((3.0 * a.x() * t + 2.0 * b.x()) * t + c.x(),
                       (3.0 * a.y() * t + 2.0 * b.y()) * t + c.y());
    }
    QPointF d2(double t) const { return QPointF(6.0 * a.x() * t + 2.0 * b.x(), 6.0 * a.y() * t + 2.0 * b.y()); }

    // Control-polygon length when n is exactly 4, otherwise the polyline through
    // P(i/n) for i = 0 .. floor(n).
    double getLength(double n) const;

    // Whether the cubic and quadratic coefficients are exactly zero.
    bool isLinear() const { return a.x() == 0.0 && a.y() == 0.0 && b.x() == 0.0 && b.y() == 0.0; }

    // Exact bounds: the ends and every interior zero of a derivative coordinate.
    QRectF boundingRect() const;

    // Appends the parameters (plus `offset`) where ten chords of the piece cross the
    // border of `rect`; true when `params` is non-empty afterwards.
    bool getIntersections(const QRectF& rect, QList<double>& params, double offset) const;

    // The part from t0 to t1 re-parametrised to 0..1 (t0 > t1 runs backwards).
    vSegment subSeg(double t0, double t1) const;
    vSegment reversed() const;

    // Distance from p by refined sampling down to `precision` in t; writes the
    // parameter and the nearest point found.
    double getDistance(const QPointF& p, double& t, QPointF& nearest, double precision) const;

    int countPoints() const;
    int validateType();

    // Crossing of the two pieces taken as the straight lines d + c t; true when
    // both parameters lie in 0..1. Parallel lines write nothing.
    bool intersectLL(const vSegment& other, QPointF& point, double& t, double& otherT) const;

    // Curved crossings are not computed here; always false, fills nothing.
    bool intersections(const vSegment& other, QVector<QPointF>* points, QList<double>* params,
                       QList<double>* otherParams) const;

    double curvature(double t) const;

    // Whether `next` starts where this piece ends with a tangent angle within
    // `tolerance` radians. Angles lie in -pi/2 .. 3pi/2 and are compared unwrapped.
    bool canSmooth(const vSegment& next, double tolerance) const;

    // Normal (derivative turned clockwise) of the given length; where the
    // derivative vanishes, the direction of a short chord stands in.
    QPointF getNormal(double t, double length) const;

    bool isNan() const;
};

// Length of the ten chords through P(i/10): the measure that flattening and
// the short-piece tests share. Unlike getLength(10) each chord is taken with
// std::hypot, so it stays finite for coordinates whose squares overflow.
double tenChordLength(const vSegment& s);
// Whether factor x tenChordLength(a) < tenChordLength(b), answered exactly
// as those two lengths compare; the chords are first taken with plain square
// roots, and with hypot only when the answer could come out otherwise.
bool tenChordLengthLess(double factor, const vSegment& a, const vSegment& b);
