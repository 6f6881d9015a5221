#pragma once

// Curves and independent geometric oracles shared by the boolean, shape and
// vector-mask tests: dense polygons of curves, winding numbers, shoelace
// areas and distances to sampled outlines.

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "geometry/vSegment.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <limits>

namespace oracle {

// The curves as a list of object handles, the form the curve operations take.
inline QList<TGraphicsBase> handles(std::initializer_list<vCurve> curves)
{
    QList<TGraphicsBase> out;
    for (const vCurve& c : curves)
        out.append(c);
    return out;
}

inline vCurve circle(const QPointF& c, double radius)
{
    return vCurve::createCircle(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius));
}

inline vCurve polygon(const QVector<QPointF>& points, int kind = vNode::Corner)
{
    QVector<vNode> nodes;
    for (const QPointF& p : points)
        nodes.append(vNode(p, kind));
    vCurve curve(nodes, false);
    curve->setClosed(true);
    return curve;
}

// Points along every piece, `steps` per piece, closed back to the start.
inline QVector<QPointF> dense(const vCurve& curve, int steps = 400)
{
    QVector<QPointF> out;
    const QVector<vSegment> pieces = curve.getSegments();
    for (const vSegment& s : pieces) {
        for (int i = out.isEmpty() ? 0 : 1; i <= steps; ++i)
            out.append(s.point(double(i) / steps));
    }
    return out;
}

inline double signedArea(const QVector<QPointF>& p)
{
    double sum = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF& a = p[i];
        const QPointF& b = p[(i + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2.0;
}

// Signed area enclosed by all curves together (holes run the other way).
inline double area(const QList<TGraphicsBase>& curves)
{
    double sum = 0.0;
    for (const TGraphicsBase& c : curves)
        sum += signedArea(dense(vCurve(c)));
    return std::fabs(sum);
}

inline int winding(const QVector<QPointF>& poly, const QPointF& p)
{
    int w = 0;
    for (int i = 0; i < poly.size(); ++i) {
        const QPointF& a = poly[i];
        const QPointF& b = poly[(i + 1) % poly.size()];
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= p.y()) {
            if (b.y() > p.y() && cross > 0)
                ++w;
        } else if (b.y() <= p.y() && cross < 0) {
            --w;
        }
    }
    return w;
}

inline int winding(const QList<QVector<QPointF>>& polys, const QPointF& p)
{
    int w = 0;
    for (const auto& poly : polys)
        w += winding(poly, p);
    return w;
}

inline double distanceToPolyline(const QVector<QPointF>& poly, const QPointF& p, bool closed = true)
{
    double best = std::numeric_limits<double>::max();
    const int edges = closed ? poly.size() : poly.size() - 1;
    for (int i = 0; i < edges; ++i) {
        const QPointF a = poly[i];
        const QPointF b = poly[(i + 1) % poly.size()];
        const QPointF ab = b - a;
        const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
        double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        const QPointF q = a + t * ab - p;
        best = std::min(best, std::hypot(q.x(), q.y()));
    }
    return best;
}

// The larger of the two directed distances between closed polylines: how
// far a point of either outline lies from the other. The vertices of `b`
// are walked in steps of at most `step` so that its edges count as well.
inline double hausdorff(const QVector<QPointF>& a, const QVector<QPointF>& b, double step = 0.25)
{
    auto walked = [step](const QVector<QPointF>& poly) {
        QVector<QPointF> out;
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF p = poly[i];
            const QPointF q = poly[(i + 1) % poly.size()];
            const int n = std::max(1, int(std::ceil(std::hypot(q.x() - p.x(), q.y() - p.y()) / step)));
            for (int k = 0; k < n; ++k)
                out.append(p + (q - p) * (double(k) / n));
        }
        return out;
    };
    double worst = 0.0;
    for (const QPointF& p : walked(a))
        worst = std::max(worst, distanceToPolyline(b, p));
    for (const QPointF& p : walked(b))
        worst = std::max(worst, distanceToPolyline(a, p));
    return worst;
}

// Distance from p to the nearest piece of any of the curves, by Newton
// refinement of the nearest of many samples.
inline double distanceToCurves(const QList<vCurve>& curves, const QPointF& p)
{
    double best = std::numeric_limits<double>::max();
    for (const vCurve& c : curves) {
        for (const vSegment& s : c.getSegments()) {
            double bt = 0.0, bd = std::numeric_limits<double>::max();
            for (int i = 0; i <= 200; ++i) {
                const QPointF q = s.point(i / 200.0) - p;
                const double d = std::hypot(q.x(), q.y());
                if (d < bd) {
                    bd = d;
                    bt = i / 200.0;
                }
            }
            double t = bt;
            for (int it = 0; it < 30; ++it) {
                const QPointF f = s.point(t) - p;
                const QPointF d1 = s.d1(t);
                const QPointF d2 = s.d2(t);
                const double g = f.x() * d1.x() + f.y() * d1.y();
                const double h = d1.x() * d1.x() + d1.y() * d1.y() + f.x() * d2.x() + f.y() * d2.y();
                if (!(std::fabs(h) > 1e-15))
                    break;
                t = std::max(0.0, std::min(1.0, t - g / h));
            }
            const QPointF q = s.point(t) - p;
            best = std::min({best, bd, std::hypot(q.x(), q.y())});
        }
    }
    return best;
}

} // namespace oracle
