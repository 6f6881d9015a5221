/*
 * Formats rounded numbers as text and solves small plane-geometry problems: line crossings,
 * quadratics, and positions inside quadrilaterals. The functions share no state; those that can
 * fail return a bool or a root count, which callers must check before using the output arguments.
 * The cross product below supplies the parallel test, the line distances and the coefficients of
 * both geometric quadratics. The quadrilateral solver tries point_on_line on its four edges before
 * it solves anything.
 */
#include "geometry/GeometryUtils.h"

#include <QFile>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <cmath>

namespace {

// Signed area of the parallelogram on u and v; zero when they are parallel or one of them is zero.
double cross(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

double roundHalfAway(double v)
{
    return std::round(v); // std::round already takes halves away from zero
}

} // namespace

QString fmtValue(double value, int decimals, const QString& pattern)
{
    const double f = std::pow(10.0, decimals);
    // Rounding comes before the 'g' form, which then drops trailing zeros: 2.345678 with 2
    // decimals goes 234.5678, 235, "2.35". Large values still lose digits to the 6 significant
    // ones, so 1234567 becomes "1.23457e+06".
    const double r = roundHalfAway(value * f) / f;
    return pattern.arg(r, 0, 'g', -1, QLatin1Char(' '));
}

double vectorAngle(const QPointF& v)
{
    constexpr double pi = 3.14159265358979323846;
    if (v.x() != 0.0) {
        // The ratio is the same for opposite vectors, so the left half-plane needs a half turn
        // added: (-1, 1) gives -pi/4, then 3pi/4.
        double a = std::atan(v.y() / v.x());
        if (v.x() < 0.0)
            a += pi;
        return a;
    }
    return v.y() > 0.0 ? pi / 2.0 : -pi / 2.0;
}

bool fuzzyEquals(double u, double v)
{
    // The relative test below would scale its tolerance to nothing against a zero, and 1e-13 would
    // then differ from 0.
    if (u == 0.0 || v == 0.0)
        return std::abs(u - v) <= 1e-12;
    return std::abs(u - v) * 1e12 <= std::min(std::abs(u), std::abs(v));
}

QRectF mulRect(const QRectF& r, double factor)
{
    return QRectF(QPointF(r.x() * factor, r.y() * factor),
                  QPointF((r.x() + r.width()) * factor, (r.y() + r.height()) * factor));
}

QRectF fitRectToRect(const QRectF& source, const QRectF& target)
{
    double w;
    double h;
    if (source.height() > source.width()) {
        w = target.height() * source.width() / source.height();
        if (w <= target.width()) {
            h = target.height();
        } else {
            // Uses the too-large w from above, so w may be overwritten only afterwards. A 100x200
            // source in a 10x50 target first gets w = 25, then h = 10 * 50 / 25 = 20 and w = 10.
            h = target.width() * target.height() / w;
            w = target.width();
        }
    } else {
        h = target.width() * source.height() / source.width();
        if (h <= target.height()) {
            w = target.width();
        } else {
            w = target.width() * target.height() / h;
            h = target.height();
        }
    }
    QRectF r(0, 0, w, h);
    r.moveCenter(target.center());
    return r;
}

QTransform rectToRectTx(const QRectF& source, const QRectF& target)
{
    // quadToQuad pairs corners by index, so both lists must run round the rectangle in the same
    // order.
    const QPolygonF from({source.topLeft(), source.topRight(), source.bottomRight(), source.bottomLeft()});
    const QPolygonF to({target.topLeft(), target.topRight(), target.bottomRight(), target.bottomLeft()});
    QTransform tx;
    if (!QTransform::quadToQuad(from, to, tx))
        return QTransform();
    return tx;
}

bool getIntersectT(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2,
                   double* t, double* s)
{
    const QPointF d1 = a2 - a1;
    const QPointF d2 = b2 - b1;
    const double den = cross(d1, d2);
    if (den == 0.0)
        return false;
    // Crossing A1 + t d1 = B1 + s d2 with d2 removes s, and with d1 removes t. For (0,0)-(4,0) and
    // (1,-1)-(1,1), den = 8, t = 2/8 and s = 4/8. Values outside 0..1 mean a crossing beyond the
    // segment's ends.
    const QPointF w = b1 - a1;
    if (t)
        *t = cross(w, d2) / den;
    if (s)
        *s = cross(w, d1) / den;
    return true;
}

// x2 is written only when 2 is returned. With a zero the equation is solved as linear, and a = b =
// 0 counts as no root even if c is zero too.
int eq_2d(double a, double b, double c, double& x1, double& x2)
{
    if (a != 0.0) {
        const double d = b * b - 4.0 * a * c;
        if (d < 0.0)
            return 0;
        if (d == 0.0) {
            x1 = -b / (2.0 * a);
            return 1;
        }
        const double sd = std::sqrt(d);
        x1 = (sd - b) / (2.0 * a);
        x2 = (-b - sd) / (2.0 * a);
        return 2;
    }
    if (b == 0.0)
        return 0;
    x1 = -c / b;
    return 1;
}

bool point_on_line(const QPointF& p, const QPointF& a, const QPointF& b, double& t)
{
    if (a == b)
        return false;
    // This is the distance from the line times the length of A-B, so the tolerance tightens with
    // length: a segment 100 long accepts only 0.00001 off the line.
    const double cr = (p.x() - a.x()) * (b.y() - a.y()) - (b.x() - a.x()) * (p.y() - a.y());
    if (std::fabs(cr) > 0.001)
        return false;
    // Dividing by the longer extent keeps horizontal and vertical segments away from a zero
    // divisor.
    if (std::fabs(b.x() - a.x()) > std::fabs(b.y() - a.y()))
        t = (p.x() - a.x()) / (b.x() - a.x());
    else
        t = (p.y() - a.y()) / (b.y() - a.y());
    // A slight overshoot at either end is accepted and then clamped; t has already been written
    // when this fails.
    if (t < -0.001 || t > 1.001)
        return false;
    t = std::clamp(t, 0.0, 1.0);
    return true;
}

bool get_point_in_rect_params(const QPointF& pt, const QPointF& a, const QPointF& b,
                              const QPointF& c, const QPointF& d, double& p, double& q)
{
    double t = 0.0;
    if (point_on_line(pt, a, b, t)) {
        p = 0.0;
        q = t;
        return true;
    }
    if (point_on_line(pt, c, d, t)) {
        p = 1.0;
        q = t;
        return true;
    }
    if (point_on_line(pt, a, c, t)) {
        p = t;
        q = 0.0;
        return true;
    }
    if (point_on_line(pt, b, d, t)) {
        p = t;
        q = 1.0;
        return true;
    }

    // d = q e1 + p (f + q g); eliminating p gives (e1 x g) q^2 + (e1 x f - dd x g) q - dd x f = 0.
    const QPointF e1 = b - a;
    const QPointF f = c - a;
    // Zero for a parallelogram, which makes the equation linear. In the unit square with B = (1,0)
    // and C = (0,1), the point (0.25, 0.5) gives qb = 1, qc = -0.25, so q = 0.25, and then p = 0.5
    // from y.
    const QPointF g = d - c - b + a;
    const QPointF dd = pt - a;
    const double qa = cross(e1, g);
    const double qb = cross(e1, f) - cross(dd, g);
    const double qc = -cross(dd, f);

    double roots[2];
    int count = 0;
    if (qa == 0.0) {
        if (qb == 0.0)
            return false;
        roots[0] = -qc / qb;
        count = 1;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return false;
        if (disc == 0.0) {
            roots[0] = -qb / (2.0 * qa);
            count = 1;
        } else {
            const double sd = std::sqrt(disc);
            roots[0] = (sd - qb) / (2.0 * qa);
            roots[1] = (-qb - sd) / (2.0 * qa);
            count = 2;
        }
    }
    int chosen = -1;
    // The root with the plus sign is looked at first and wins if both fit.
    for (int i = 0; i < count; ++i) {
        if (roots[i] > -0.001 && roots[i] < 1.001) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return false;
    q = roots[chosen];
    // Both coordinate equations give p; where the p-direction has no x
    // extent (an edge A-C straight up or down) only y can.
    const double denX = f.x() + g.x() * q;
    const double denY = f.y() + g.y() * q;
    if (std::fabs(denX) >= std::fabs(denY))
        p = (dd.x() - e1.x() * q) / denX;
    else
        p = (dd.y() - e1.y() * q) / denY;
    // Written as a negated range test so that a NaN from 0/0 is rejected as well.
    if (!(p >= -0.001 && p <= 1.001))
        return false;
    p = std::clamp(p, 0.0, 1.0);
    q = std::clamp(q, 0.0, 1.0);
    return true;
}

bool getLineThroughPointBetween2Lines(const QPointF& p, const QPointF& a1, const QPointF& a2,
                                      const QPointF& b1, const QPointF& b2, QPointF& s1,
                                      QPointF& s2)
{
    // Distance to the endless line, not to the segment. Coinciding ends give NaN, which fails the
    // comparisons below.
    auto lineDistance = [&p](const QPointF& u, const QPointF& v) {
        const QPointF uv = u - v;
        return std::fabs(cross(u - p, v - p)) / std::hypot(uv.x(), uv.y());
    };
    if (lineDistance(a1, a2) < 1e-5) {
        s1 = a1;
        s2 = a2;
        return true;
    }
    if (lineDistance(b1, b2) < 1e-5) {
        s1 = b1;
        s2 = b2;
        return true;
    }

    // S1(s) = A1 + s dB1, S2(s) = A2 + s dB2; (S2 - S1) x (P - S1) = 0 is quadratic in s.
    const QPointF u0 = a2 - a1;           // S2 - S1 at s = 0
    const QPointF u1 = (b2 - a2) - (b1 - a1); // its growth per unit s
    const QPointF w0 = p - a1;            // P - S1 at s = 0
    const QPointF w1 = -(b1 - a1);
    // With A1 = (0,0), A2 = (4,0), B1 = (0,2), B2 = (4,2) and P = (1,1), qa = 0, qb = -8 and qc =
    // 4, so s = 0.5 and the result is (0,1)-(4,1).
    const double qa = cross(u1, w1);
    const double qb = cross(u0, w1) + cross(u1, w0);
    const double qc = cross(u0, w0);

    double s = 0.0;
    // A nearly vanishing square term is dropped, since dividing by it would blow up rounding
    // errors.
    if (qa == 0.0 || std::fabs(2.0 * qa) <= 1e-5) {
        if (std::fabs(qb) <= 1e-12)
            return false;
        s = -qc / qb;
        if (!(s > 0.0 && s < 1.0))
            return false;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return false;
        const double sd = std::sqrt(disc);
        const double r1 = (sd - qb) / (2.0 * qa);
        const double r2 = (-qb - sd) / (2.0 * qa);
        if (r1 > 0.0 && r1 < 1.0)
            s = r1;
        else if (r2 > 0.0 && r2 < 1.0)
            s = r2;
        else
            return false;
    }
    // The same s on both sides keeps the two ends at matching fractions of A1-B1 and A2-B2.
    s1 = a1 + s * (b1 - a1);
    s2 = a2 + s * (b2 - a2);
    return true;
}

QString getStyleFromResource(const QString& fileName)
{
    QFile file(fileName);
    // A file that can't be opened yields an empty string, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.readAll();
    const int zero = data.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? data : data.left(zero));
}
