// Whole-curve transforms, building curves from pieces, opening, and cutting
// by rectangles.

#include "geometry/CurveOpsHelpers.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vSegment.h"
#include "model/PartPasses.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

using curveops::padded;

namespace {

const int LowStateBits = 0xFF;

bool isExactlyZero(const QPointF& p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

// The chords that find a curved piece's crossings with the border cut the
// bulge between their ends; the parameter is moved onto the piece itself, by
// bisection between the neighbouring chord ends, so that cut parts end on the
// border instead of up to a sagitta beyond it.
double refineOnCurve(const vSegment& s, const QRectF& r, double t)
{
    const QPointF p = s.point(t);
    const double borders[4] = {r.left(), r.right(), r.top(), r.bottom()};
    int best = 0;
    double bestGap = std::abs(p.x() - borders[0]);
    for (int k = 1; k < 4; ++k) {
        const double gap = std::abs((k < 2 ? p.x() : p.y()) - borders[k]);
        if (gap < bestGap) {
            bestGap = gap;
            best = k;
        }
    }
    auto f = [&](double u) {
        const QPointF q = s.point(u);
        return (best < 2 ? q.x() : q.y()) - borders[best];
    };
    const double ft = f(t);
    if (ft == 0.0)
        return t;
    double lo = std::max(0.0, t - 0.1);
    double hi = std::min(1.0, t + 0.1);
    const double flo = f(lo);
    const double fhi = f(hi);
    double a, b, fa;
    if ((flo < 0.0) != (ft < 0.0) && flo != 0.0) {
        a = lo; b = t; fa = flo;
    } else if ((fhi < 0.0) != (ft < 0.0) && fhi != 0.0) {
        a = t; b = hi; fa = ft;
    } else {
        return t;
    }
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (a + b);
        const double fm = f(mid);
        if (fm == 0.0)
            return mid;
        if ((fm < 0.0) == (fa < 0.0)) {
            a = mid;
            fa = fm;
        } else {
            b = mid;
        }
    }
    const double u = 0.5 * (a + b);
    // Keep the refined place only where it lies on the border's own stretch.
    const QPointF q = s.point(u);
    const double slack = 1e-9 * (1.0 + std::abs(r.width()) + std::abs(r.height()));
    if (q.x() < r.left() - slack || q.x() > r.right() + slack || q.y() < r.top() - slack
        || q.y() > r.bottom() + slack)
        return t;
    return u;
}

// Local crossing parameters of a piece with a rectangle's border, plus offset.
bool pieceCrossings(const vSegment& s, const QRectF& r, QList<double>& params, double offset)
{
    const int before = params.size();
    s.getIntersections(r, params, offset);
    if (!(isExactlyZero(s.a) && isExactlyZero(s.b))) {
        for (int k = before; k < params.size(); ++k)
            params[k] = refineOnCurve(s, r, params.at(k) - offset) + offset;
    }
    return !params.isEmpty();
}

// A stretch of one piece between consecutive crossings, in local parameters.
struct Stretch
{
    double from;
    double to;
    bool inside;
};

// Crossing parameters this close count as one: a joint on the border is
// reported by one piece near 1 and by the next at 0, or by only one of them.
const double JointTolerance = 1e-9;

// The stretches of a piece that meets the rectangle, each judged inside or
// outside by its middle point rather than by counting crossings, so that a
// crossing repeated or dropped at a joint, a touch without crossing, or a run
// along a side cannot flip what is kept.
QVector<Stretch> pieceStretches(const vSegment& s, const QRectF& r)
{
    QList<double> values;
    pieceCrossings(s, r, values, 0.0);
    std::sort(values.begin(), values.end());
    QVector<double> cuts{0.0};
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        if (v - cuts.last() > JointTolerance && 1.0 - v > JointTolerance)
            cuts.append(v);
    }
    cuts.append(1.0);
    const double slack = 1e-9
                         * (1.0 + std::max({std::abs(r.left()), std::abs(r.right()), std::abs(r.top()),
                                            std::abs(r.bottom())}));
    QVector<Stretch> out;
    for (int k = 1; k < cuts.size(); ++k) {
        const QPointF mid = s.point(0.5 * (cuts.at(k - 1) + cuts.at(k)));
        const bool in = mid.x() >= r.left() - slack && mid.x() <= r.right() + slack
                        && mid.y() >= r.top() - slack && mid.y() <= r.bottom() + slack;
        if (!out.isEmpty() && out.last().inside == in)
            out.last().to = cuts.at(k);
        else
            out.append(Stretch{cuts.at(k - 1), cuts.at(k), in});
    }
    return out;
}

} // namespace

void curveops::bringUpToDate(CurveData* curve)
{
    checkPart(curve);
    updatePart(curve);
}

void CurveData::align(const QRectF& r, unsigned int flags)
{
    const QRectF b = boundingRect();
    double dx = 0.0;
    if (flags & 0x1)
        dx = r.left() - b.left();
    else if (flags & 0x2)
        dx = r.right() - b.right();
    else if (flags & 0x4)
        dx = (r.x() + r.width() / 2.0) - (b.x() + b.width() / 2.0);
    double dy = 0.0;
    if (flags & 0x20)
        dy = r.top() - b.top();
    else if (flags & 0x40)
        dy = r.bottom() - b.bottom();
    else if (flags & 0x80)
        dy = (r.y() + r.height() / 2.0) - (b.y() + b.height() / 2.0);
    const QPointF offset(dx, dy);
    for (vNode& node : _n())
        node.position += offset;
    doChanged_s();
}

void CurveData::rotate(const QPointF& c, double angle)
{
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    for (vNode& node : _n()) {
        const double x = node.position.x() - c.x();
        const double y = node.position.y() - c.y();
        node.position = QPointF(c.x() + x * cs - y * sn, c.y() + x * sn + y * cs);
    }
    doChanged_s();
}

void CurveData::resize(const QRectF& r)
{
    if (!(r.width() > 0.0) || !(r.height() > 0.0))
        return;
    const QRectF b = boundingRect();
    QPolygonF from;
    from << b.topLeft() << b.topRight() << b.bottomRight() << b.bottomLeft();
    QPolygonF to;
    to << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    QTransform t;
    if (QTransform::quadToQuad(from, to, t))
        applyTransform(t);
}

void CurveData::applyTransform(const QTransform& t)
{
    if (t.type() == QTransform::TxNone)
        return;
    for (vNode& node : _n())
        node.position = t.map(node.position);
    setTransform(QTransform());
    updateCurve();
    doChanged_s();
}

void CurveData::addDispersion(double k)
{
    if (k == 0.0)
        return;
    for (vNode& node : _n()) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        node.position += QPointF((1000 - r1 % 2000) * k / 1000.0, (1000 - r2 % 2000) * k / 1000.0);
    }
    doChanged_s();
}

void CurveData::addSeg(const vSegment& s)
{
    if (_n().isEmpty())
        _n().append(vNode(s.d, s.type == vSegment::Spline ? vNode::SplineNode : vNode::Corner));
    if (s.type >= 2 && s.type <= 4) {
        _n().append(vNode(s.bezier1(), vNode::Control));
        _n().append(vNode(s.bezier2(), vNode::Control));
    }
    if (s.type >= 1 && s.type <= 4)
        _n().append(vNode(s.endPoint(), vNode::Corner));
    doChanged_s();
}

void CurveData::addSegFrom(const vSegment& s, const QVector<vNode>& source)
{
    const int n = source.size();
    if (n == 0 || s.startIndex < 0)
        return;
    auto at = [&](int k) { return source.at(k % n); };
    if (_n().isEmpty())
        _n().append(at(s.startIndex));
    if (s.type == 1 || s.type == 2) {
        _n().append(at(s.startIndex + 1));
    } else if (s.type == 3 || s.type == 4) {
        _n().append(at(s.startIndex + 1));
        _n().append(at(s.startIndex + 2));
        _n().append(at(s.startIndex + 3));
    }
    doChanged_s();
}

void CurveData::breakNode(int k)
{
    const int n = _n().size();
    // An index off the node list names no node to open at.
    if (k < 0 || k >= n)
        return;
    _closed = false;
    if (k > 0)
        std::rotate(_n().begin(), _n().begin() + k, _n().end());
    if ((_n().last().state & 1) == 0) {
        vNode first = _n().first();
        first.state &= LowStateBits;
        _n().append(first);
    }
    _n().first().state &= ~int(vNode::Smooth);
    _n().last().state &= ~int(vNode::Smooth);
    doChanged_s();
}

bool CurveData::getRectIntersections(const QRectF& r, QList<double>& params, bool& startsInside)
{
    if (!r.intersects(padded(boundingRect())))
        return false;
    startsInside = !_n().isEmpty() && r.contains(_n().first().position);
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        if (r.intersects(padded(s.boundingRect())))
            pieceCrossings(s, r, params, s.startIndex);
    }
    return !params.isEmpty();
}

vCurve CurveData::cloneAt(double t0, double t1) const
{
    vCurve out(0);
    if (!std::isfinite(t0) || !std::isfinite(t1) || std::abs(t0) > 1e9 || std::abs(t1) > 1e9)
        return out;
    CurveData* c = out.data();
    const int e = int(t0);
    int l = int(t1);
    if (double(l) == t1)
        l -= 1;
    vSegment s;
    int index = e;
    if (!getSegment(index, s))
        return out;
    auto cubic = [](vSegment piece) {
        piece.type = vSegment::Cubic;
        return piece;
    };
    if (l == e) {
        c->addSeg(cubic(s.subSeg(t0 - e, t1 - e)));
        return out;
    }
    const double u0 = t0 - e;
    if (u0 < 0.99)
        c->addSeg(cubic(s.subSeg(u0, 1.0)));
    while (getSegment(index, s)) {
        // A piece that starts past the end parameter (a cubic curve's node
        // indices advance by three) lies wholly beyond it.
        if (t1 >= t0 && s.startIndex > l)
            break;
        if (s.startIndex == l) {
            const double u1 = t1 - l;
            if (u1 > 0.01)
                c->addSeg(cubic(s.subSeg(0.0, u1)));
            break;
        }
        c->addSeg(cubic(s));
    }
    return out;
}

int CurveData::cutByRect(const QRectF& r, vIntervals& intervals)
{
    curveops::bringUpToDate(this);
    // The piece count, without a handle on this object.
    const int m = getSegments().size();
    const QRectF bounds = padded(boundingRect());
    if (r.contains(bounds)) {
        intervals += vInterval(0.0, double(m));
        return 1;
    }
    if (!r.intersects(bounds))
        return 0;
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        const QRectF pb = padded(s.boundingRect());
        const double start = s.startIndex;
        const double end = std::min(double(m), start + 1.0);
        if (r.contains(pb)) {
            intervals += vInterval(std::min(start, end), std::max(start, end));
        } else if (r.intersects(pb)) {
            for (const Stretch& part : pieceStretches(s, r)) {
                if (!part.inside)
                    continue;
                const double to = part.to >= 1.0 ? end : start + part.to;
                intervals += vInterval(std::min(start + part.from, to), std::max(start + part.from, to));
            }
        }
    }
    return intervals.isEmpty() ? 0 : 2;
}

int CurveData::cutByRect(const QRectF& r, QList<TGraphicsBase>& out)
{
    curveops::bringUpToDate(this);
    const QRectF bounds = padded(boundingRect());
    if (r.contains(bounds)) {
        out.append(vCurve(this));
        return 1;
    }
    if (!r.intersects(bounds))
        return 0;
    const int before = out.size();
    vCurve current(0);
    // Whether the part being collected ends where the next piece starts.
    bool open = false;
    auto finish = [&]() {
        if (current->nodesCount() >= 2) {
            current->balanceSpline();
            out.append(current);
        }
        current = vCurve(0);
        open = false;
    };
    // A spline piece drawn from copied nodes would take other neighbours in
    // the part; it goes in as its exact Bezier form.
    auto appendWhole = [&](const vSegment& piece) {
        if (piece.type == vSegment::Spline)
            current->addSeg(piece);
        else
            current->addSegFrom(piece, _n());
        open = true;
    };
    // The first node itself starts the first part, keeping its own state.
    if (!_n().isEmpty() && r.contains(_n().first().position)) {
        current->nodesRef().append(_n().first());
        open = true;
    }
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        const QRectF pb = padded(s.boundingRect());
        if (r.contains(pb)) {
            if (!open)
                finish();
            appendWhole(s);
            continue;
        }
        if (!r.intersects(pb)) {
            finish();
            continue;
        }
        const int kind = isExactlyZero(s.a) && isExactlyZero(s.b) ? vSegment::Straight : vSegment::Cubic;
        for (const Stretch& part : pieceStretches(s, r)) {
            if (!part.inside) {
                finish();
                continue;
            }
            if (part.from > 0.0 || !open)
                finish();
            if (part.from == 0.0 && part.to >= 1.0) {
                appendWhole(s);
            } else {
                vSegment piece = s.subSeg(part.from, part.to);
                piece.type = kind;
                current->addSeg(piece);
                open = part.to >= 1.0;
            }
        }
    }
    finish();
    return out.size() > before ? 2 : 0;
}
