#include "geometry/vSegment.h"

#include "geometry/GeometryUtils.h"

#include <QList>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {


double norm(const QPointF& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

double norm2(const QPointF& v)
{
    return v.x() * v.x() + v.y() * v.y();
}

bool isZero(const QPointF& v)
{
    return std::abs(v.x()) + std::abs(v.y()) <= 1e-12;
}

bool isExactlyZero(const QPointF& v)
{
    return v.x() == 0.0 && v.y() == 0.0;
}

// Zeros of A t^2 + B t + C. The stable form q = -(B + sign(B) sqrt(D)) / 2 with
// roots q / A and C / q degrades smoothly as A shrinks, so a cubic whose leading
// coefficient is rounding noise (a raised quadratic) still gets its true root
// C / q instead of a cancellation artefact. Returns the number of roots written.
int quadraticRoots(double A, double B, double C, double roots[2])
{
    const double D = B * B - 4.0 * A * C;
    if (D < 0.0)
        return 0;
    const double q = -0.5 * (B + std::copysign(std::sqrt(D), B));
    if (q == 0.0)
        return 0; // B = 0 and AC = 0: a constant derivative, or a double root at t = 0
    int n = 0;
    if (A != 0.0)
        roots[n++] = q / A;
    roots[n++] = C / q;
    return n;
}

// Whether the inner control values of one coordinate, d + c / 3 and
// d + (2c + b) / 3, lie between its start value d and its end value e. Taken
// three times over from the start, so that no division is needed: the
// controls sit at c and 2c + b.
bool controlsWithinEnds(double b, double c, double d, double e)
{
    const double low = 3.0 * (std::min(d, e) - d);
    const double high = 3.0 * (std::max(d, e) - d);
    const double second = 2.0 * c + b;
    return c >= low && c <= high && second >= low && second <= high;
}

} // namespace

double vSegment::getLength(double n) const
{
    if (n == 4.0) {
        const QPointF p1 = bezier1();
        const QPointF p2 = bezier2();
        return norm(p1 - d) + norm(p2 - p1) + norm(endPoint() - p2);
    }
    // An unbounded step count would never finish.
    if (!std::isfinite(n))
        return 0.0;
    double length = 0.0;
    QPointF prev = d;
    for (double i = 1.0; i <= n; i += 1.0) {
        const QPointF cur = point(i / n);
        length += norm(cur - prev);
        prev = cur;
    }
    return length;
}

QRectF vSegment::boundingRect() const
{
    const QPointF p0 = d;
    const QPointF p1 = endPoint();
    double left = std::min(p0.x(), p1.x());
    double right = std::max(p0.x(), p1.x());
    double top = std::min(p0.y(), p1.y());
    double bottom = std::max(p0.y(), p1.y());
    // A straight piece has no turning point inside: its ends bound it.
    if (isLinear())
        return QRectF(left, top, right - left, bottom - top);

    double roots[2];
    auto include = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const double t = roots[i];
            if (t > 0.0 && t < 1.0) {
                const QPointF p = point(t);
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
        }
    };
    // On an axis where both inner control values lie between the end values
    // the piece stays between its ends (it is a weighted mean of its control
    // values), so the ends bound it there and no turning point is sought.
    // Long curves are mostly such pieces on at least one axis.
    if (!controlsWithinEnds(b.y(), c.y(), p0.y(), p1.y()))
        include(quadraticRoots(3.0 * a.y(), 2.0 * b.y(), c.y(), roots));
    if (!controlsWithinEnds(b.x(), c.x(), p0.x(), p1.x()))
        include(quadraticRoots(3.0 * a.x(), 2.0 * b.x(), c.x(), roots));
    return QRectF(left, top, right - left, bottom - top);
}

bool vSegment::getIntersections(const QRectF& rect, QList<double>& params, double offset) const
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = left + rect.width();
    const double bottom = top + rect.height();

    auto outCode = [&](double x, double y) {
        int code = 0;
        if (x < left)
            code |= 8;
        if (x > right)
            code |= 4;
        if (y < top)
            code |= 2;
        if (y > bottom)
            code |= 1;
        return code;
    };
    auto onBorder = [&](double x, double y) {
        if ((std::abs(x - left) < 1e-10 || std::abs(x - right) < 1e-8) && top <= y && y <= bottom)
            return true;
        return (std::abs(y - top) < 1e-10 || std::abs(y - bottom) < 1e-8) && left <= x && x <= right;
    };

    QPointF prev = d;
    for (double t = 0.1; t <= 1.0; t += 0.1) {
        const QPointF cur = point(t);
        double x1 = prev.x(), y1 = prev.y();
        double x2 = cur.x(), y2 = cur.y();
        int c1 = outCode(x1, y1);
        int c2 = outCode(x2, y2);
        // Each move clears a bit in exact arithmetic; the bound only stops rounding
        // from bouncing an end between two borders at a corner.
        for (int guard = 0; (c1 | c2) != 0 && (c1 & c2) == 0 && guard < 16; ++guard) {
            const bool first = c1 != 0;
            const int code = first ? c1 : c2;
            double x, y;
            if (code & 8) {
                x = left;
                y = y1 + (y2 - y1) * (left - x1) / (x2 - x1);
            } else if (code & 4) {
                x = right;
                y = y1 + (y2 - y1) * (right - x1) / (x2 - x1);
            } else if (code & 2) {
                y = top;
                x = x1 + (x2 - x1) * (top - y1) / (y2 - y1);
            } else {
                y = bottom;
                x = x1 + (x2 - x1) * (bottom - y1) / (y2 - y1);
            }
            if (first) {
                x1 = x;
                y1 = y;
                c1 = outCode(x1, y1);
            } else {
                x2 = x;
                y2 = y;
                c2 = outCode(x2, y2);
            }
        }
        if ((c1 & c2) == 0) {
            // A chord whose ends coincide has no direction to interpolate along;
            // its crossing is reported at the chord's start.
            const double chord = norm(cur - prev);
            const double tStart = t - 0.1;
            if (onBorder(x1, y1)) {
                const double ratio = chord > 0.0 ? 0.1 * norm(QPointF(x1, y1) - prev) / chord : 0.0;
                params.append(tStart + ratio + offset);
            }
            if (onBorder(x2, y2)) {
                const double ratio = chord > 0.0 ? 0.1 * norm(QPointF(x2, y2) - prev) / chord : 0.0;
                params.append(tStart + ratio + offset);
            }
        }
        prev = cur;
    }
    return !params.isEmpty();
}

vSegment vSegment::subSeg(double t0, double t1) const
{
    const double h = t1 - t0;
    const double h2 = h * h;
    vSegment s;
    s.a = a * (h2 * h);
    s.b = (3.0 * a * t0 + b) * h2;
    s.c = (3.0 * a * t0 * t0 + 2.0 * b * t0 + c) * h;
    s.d = point(t0);
    s.startIndex = -1;
    s.type = isExactlyZero(a) && isExactlyZero(b) ? Straight : Cubic;
    return s;
}

vSegment vSegment::reversed() const
{
    if (type == Straight) {
        const QPointF end = endPoint();
        return vSegment(QPointF(), QPointF(), d - end, end, startIndex, Straight);
    }
    return fromBezier(endPoint(), bezier2(), bezier1(), d, startIndex, Cubic);
}

double vSegment::getDistance(const QPointF& p, double& t, QPointF& nearest, double precision) const
{
    // Below this the steps no longer move the sample parameter and the search
    // would never end.
    if (precision < 1e-12)
        precision = 1e-12;

    t = 0.0;
    nearest = d;
    double best2 = norm2(d - p);
    double step = 0.1;
    double lo = 0.1;
    double hi = 1.0;
    while (step >= precision) {
        for (double s = lo; s <= hi; s += step) {
            const QPointF q = point(s);
            const double dist2 = norm2(q - p);
            if (dist2 <= best2) {
                best2 = dist2;
                t = s;
                nearest = q;
            }
        }
        hi = std::min(1.0, t + step);
        lo = std::max(0.0, t - step);
        step /= 10.0;
    }
    return std::sqrt(best2);
}

int vSegment::countPoints() const
{
    if (!isZero(a))
        return 4;
    if (!isZero(b))
        return 3;
    if (!isZero(c))
        return 2;
    return 1;
}

int vSegment::validateType()
{
    if (isZero(a) && isZero(b) && !isZero(c))
        type = Straight;
    return type;
}

bool vSegment::intersectLL(const vSegment& other, QPointF& pt, double& t, double& otherT) const
{
    const QPointF& c1 = c;
    const QPointF& c2 = other.c;
    const double det = c1.y() * c2.x() - c1.x() * c2.y();
    if (det == 0.0)
        return false;
    const QPointF delta = other.d - d;
    t = (c2.x() * delta.y() - c2.y() * delta.x()) / det;
    otherT = (c1.x() * delta.y() - c1.y() * delta.x()) / det;
    pt = d + c1 * t;
    return t >= 0.0 && t <= 1.0 && otherT >= 0.0 && otherT <= 1.0;
}

bool vSegment::intersections(const vSegment&, QVector<QPointF>*, QList<double>*, QList<double>*) const
{
    return false;
}

double vSegment::curvature(double t) const
{
    const QPointF v = d1(t);
    const QPointF w = d2(t);
    const double s = v.x() * v.x() + v.y() * v.y();
    if (s == 0.0)
        return 0.0;
    return std::abs(v.x() * w.y() - v.y() * w.x()) / (s * std::sqrt(s));
}

bool vSegment::canSmooth(const vSegment& next, double tolerance) const
{
    const QPointF end = endPoint();
    if (!fuzzyEquals(end.x(), next.d.x()) || !fuzzyEquals(end.y(), next.d.y()))
        return false;
    const QPointF t1 = 3.0 * a + 2.0 * b + c;
    return std::abs(vectorAngle(t1) - vectorAngle(next.c)) <= tolerance;
}

QPointF vSegment::getNormal(double t, double length) const
{
    QPointF dir = d1(t);
    if (isExactlyZero(dir)) {
        if (t == 1.0)
            t = 1.0 - 0.001;
        dir = point(t + 0.001) - point(t);
        if (isExactlyZero(dir))
            return QPointF();
    }
    double len = norm(dir);
    if (!(len > 0.0) || std::isinf(len))
        len = std::hypot(dir.x(), dir.y()); // tiny or huge derivatives over- or underflow the squares
    return QPointF(dir.y(), -dir.x()) * (length / len);
}

bool vSegment::isNan() const
{
    return std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y())
           || std::isnan(c.x()) || std::isnan(c.y()) || std::isnan(d.x()) || std::isnan(d.y());
}

double tenChordLength(const vSegment& s)
{
    double length = 0.0;
    QPointF prev = s.point(0.0);
    for (int i = 1; i <= 10; ++i) {
        const QPointF p = s.point(i / 10.0);
        length += std::hypot(p.x() - prev.x(), p.y() - prev.y());
        prev = p;
    }
    return length;
}

namespace {

double quickTenChordLength(const vSegment& s)
{
    double length = 0.0;
    QPointF prev = s.point(0.0);
    for (int i = 1; i <= 10; ++i) {
        const QPointF p = s.point(i / 10.0);
        const double x = p.x() - prev.x();
        const double y = p.y() - prev.y();
        length += std::sqrt(x * x + y * y);
        prev = p;
    }
    return length;
}

} // namespace

bool tenChordLengthLess(double factor, const vSegment& a, const vSegment& b)
{
    // Each square-root chord is within a few units in the last place of its
    // hypot, and so are the sums: far inside the relative slack; the
    // absolute slack covers squares lost below the smallest double. An
    // overflow leaves NaN and both quick answers false.
    const double qa = factor * quickTenChordLength(a);
    const double qb = quickTenChordLength(b);
    const double slack = 1e-12 * (std::abs(qa) + std::abs(qb)) + 1e-140;
    if (std::isfinite(factor) && factor >= 0.0 && factor <= 1e6) {
        if (qa + slack < qb)
            return true;
        if (qa - slack > qb)
            return false;
    }
    return factor * tenChordLength(a) < tenChordLength(b);
}
