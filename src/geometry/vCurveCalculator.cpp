#include "geometry/vCurveCalculator.h"

#include "geometry/GeometryUtils.h"

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {


// Parameters beyond this cannot be a place on any curve; they would also
// overflow the piece index.
const double MaxParameter = 1e9;

// Below this a halved step of the arc-length walk no longer finds a place
// between the last point and the next: the walk is at a jump of the
// evaluation (the snap to the end) or at the resolution of the parameter.
const double MinIndentStep = 1e-12;

// Parameters this close to the end evaluate to the end point.
const double EndSnap = 1e-4;

// Refinement steps of one phase of the line-crossing search; a phase needs at
// most a handful, more means the side test cannot change (non-finite points).
const int MaxRefineSteps = 64;

// Most nodes a cut function curve gets.
const int MaxFunctionNodes = 1 << 20;

bool usable(double x)
{
    return std::isfinite(x) && std::abs(x) <= MaxParameter;
}

// Appends a piece as nodes: its start when the curve is empty, its Bezier
// control points unless it is straight, then its end.
void appendPiece(CurveData* curve, const vSegment& s)
{
    QVector<vNode>& nodes = curve->nodesRef();
    if (nodes.isEmpty())
        nodes.append(vNode(s.d, s.type == vSegment::Spline ? vNode::SplineNode : vNode::Corner));
    if (s.type >= 2 && s.type <= 4) {
        nodes.append(vNode(s.d + s.c / 3.0, vNode::Control));
        nodes.append(vNode(s.d + 2.0 * s.c / 3.0 + s.b / 3.0, vNode::Control));
    }
    if (s.type >= 1 && s.type <= 4)
        nodes.append(vNode(s.a + s.b + s.c + s.d, vNode::Corner));
    curve->doChanged_s();
}

} // namespace

vCurveCalculator::vCurveCalculator() = default;

vCurveCalculator::vCurveCalculator(const vCurve& curve)
{
    if (curve.isNull())
        return;
    CurveData* c = curve.data();
    _pieces = c->getSegments();
    _count = _pieces.size();
    _pen_color = c->penColor();
    _brush_color = c->brushColor();
    _thickness_func = c->thicknessFunc();
    _compensate_func = c->compensateFunc();
    _clone_source_id = c->cloneSourceId();
    _bounds = c->boundingRect();
    _thickness = c->thickness();
    _closed = c->isClosed();
    _round_caps = c->roundCups();
}

vCurveCalculator::vCurveCalculator(const QVector<vSegment>& pieces)
    : _pieces(pieces)
    , _count(pieces.size())
{
}

vCurveCalculator::~vCurveCalculator() = default;

vCurve vCurveCalculator::thicknessFunc() const
{
    return vCurve(TGraphicsBase(_thickness_func));
}

vCurve vCurveCalculator::compensateFunc() const
{
    return vCurve(TGraphicsBase(_compensate_func));
}

double vCurveCalculator::getAngle(double x)
{
    return vectorAngle(getDerivative(x));
}

double vCurveCalculator::curvature(double x)
{
    double t;
    return selectNormalised(x, t).curvature(t);
}

bool vCurveCalculator::getDistaceTo(const QPointF& p, double& distance, double& t, QPointF& nearest) const
{
    bool found = false;
    for (int i = 0; i < _count; ++i) {
        const vSegment& s = _pieces.at(i);
        const QRectF box = s.boundingRect().adjusted(-distance, -distance, distance, distance);
        if (!(p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom()))
            continue;
        double local = 0.0;
        QPointF point;
        const double d = s.getDistance(p, local, point, 0.01);
        if (d < distance) {
            distance = d;
            t = i + local;
            nearest = point;
            found = true;
        }
    }
    return found;
}

void vCurveCalculator::getIndentT(double t0, double length, double& t, double precision)
{
    t = t0;
    if (!std::isfinite(t0) || !std::isfinite(length))
        return;
    const double n = _count;
    const bool forward = length > 0.0;
    const double target = std::abs(length);
    if (!(target > precision))
        return;
    if (forward ? !(t0 < n) : !(t0 > 0.0))
        return;
    QPointF p = getFuncXY(t0);
    double step = forward ? 0.1 : -0.1;
    double acc = 0.0;
    auto advance = [&](double from) { return forward ? std::min(n, from + step) : std::max(0.0, from + step); };
    for (;;) {
        double u = advance(t);
        // A step that no longer moves the parameter ends the walk where it is.
        if (u == t)
            return;
        QPointF q = getFuncXY(u);
        double a = acc + QLineF(p, q).length();
        while (a > target) {
            step /= 2.0;
            const double rejected = u;
            u = advance(t);
            if (std::abs(step) < MinIndentStep || u == t) {
                // Stuck: no parameter between the last accepted one and the
                // next evaluates closer. Forward, what blocks the walk may be
                // the snap of the last stretch onto the end point, and then
                // the end is where the length runs out; otherwise the last
                // accepted parameter is the nearest place there is.
                if (forward && n - rejected < EndSnap)
                    t = n;
                return;
            }
            q = getFuncXY(u);
            a = acc + QLineF(p, q).length();
        }
        t = u;
        acc = a;
        p = q;
        const double r = std::abs(a - target);
        if (r <= precision || (forward ? u >= n : u <= 0.0))
            return;
    }
}

int vCurveCalculator::truncParamToNodeIx(double x) const
{
    if (!(x >= 0.0) || _count == 0)
        return 0;
    if (x < _count)
        return _pieces.at(int(x)).startIndex;
    return _pieces.last().startIndex;
}

void vCurveCalculator::getDerivativeGapsT(QVector<double>& gaps, double tolerance) const
{
    for (int i = 0; i + 1 < _count; ++i) {
        const vSegment& s = _pieces.at(i);
        const double end = vectorAngle(3.0 * s.a + 2.0 * s.b + s.c);
        const double start = vectorAngle(_pieces.at(i + 1).c);
        if (std::abs(end - start) > tolerance)
            gaps.append(i + 1);
    }
}

bool vCurveCalculator::getLineIntersections(const QPointF& a, const QPointF& b, QList<double>& params)
{
    const QRectF probe(a - QPointF(0.01, 0.01), QSizeF(b.x() - a.x() + 0.02, b.y() - a.y() + 0.02));
    if (!probe.intersects(_bounds.adjusted(-1e-5, -1e-5, 1e-5, 1e-5)))
        return false;
    const QPointF dir = b - a;
    auto side = [&](const QPointF& p) {
        const QPointF v = p - a;
        return dir.x() * v.y() - dir.y() * v.x() >= 0.0 ? 1 : -1;
    };
    const double n = _count;
    const double h = 0.25;
    int s = side(getFuncXY(0.0));
    double x = 0.0;
    while (x < n) {
        double xp = std::min(n, x + h);
        if (side(getFuncXY(xp)) == s) {
            x = xp;
            continue;
        }
        double step = -h / 4.0;
        for (;;) {
            for (int i = 0; i < MaxRefineSteps && side(getFuncXY(xp)) != s; ++i)
                xp += step;
            step = -step / 2.0;
            for (int i = 0; i < MaxRefineSteps && side(getFuncXY(xp)) == s; ++i)
                xp += step;
            if (std::abs(step) <= h * 1e-5)
                break;
            step = -step / 2.0;
        }
        params.append(xp);
        s = -s;
        // The refined place always lies past the last one, so the search moves on.
        x = std::max(xp, x + h * 1e-5);
    }
    return !params.isEmpty();
}

vCurve vCurveCalculator::clone(double from, double to) const
{
    vCurve curve(0);
    if (fuzzyEquals(from, to) || !usable(from) || !usable(to))
        return curve;
    if (_clone_source_id != 0)
        curve->setCloneSourceId(_clone_source_id);
    if (_count == 0)
        return curve;
    CurveData* out = curve.data();
    const long long n = _count;
    double s = from + 1e-10;
    double e = to - 1e-10;
    if (std::trunc(s) != std::trunc(e)) {
        s = from;
        e = to;
    }
    const double si = std::trunc(s);
    if (si == std::trunc(e)) {
        const long long i = static_cast<long long>(si);
        appendPiece(out, _pieces.at(wrap(i)).subSeg(s - si, e - si));
        return curve;
    }
    if (!(s < e))
        return curve;
    const long long i = static_cast<long long>(std::ceil(s));
    if (s != double(i))
        appendPiece(out, _pieces.at(wrap(n + i - 1)).subSeg(s - double(i - 1), 1.0));
    const long long last = static_cast<long long>(std::floor(e));
    for (long long j = i; j < last; ++j)
        appendPiece(out, _pieces.at(wrap(n + j)));
    if (e != double(last))
        appendPiece(out, _pieces.at(wrap(n + last)).subSeg(0.0, e - double(last)));
    return curve;
}

bool vCurveCalculator::clone(const vIntervals& intervals, QList<TGraphicsBase>& out, bool plain) const
{
    const int pairs = intervals.size() / 2;
    if (plain || (_thickness_func.isNull() && _compensate_func.isNull())) {
        for (int k = 0; k < pairs; ++k) {
            vCurve cut = clone(intervals.at(2 * k), intervals.at(2 * k + 1));
            if (cut->nodesCount() <= 1)
                continue;
            cut->setPenColor(_pen_color);
            cut->setBrushColor(_brush_color);
            cut->setThickness(_thickness);
            cut->setRoundCups(_round_caps);
            out.append(cut);
        }
        return !out.isEmpty();
    }

    struct Function
    {
        vCurveCalculator calculator;
        double ratio;
        bool thickness;
    };
    QVector<Function> functions;
    const double n = _count;
    // Only a curve has pieces to evaluate; a bare line attribute object is passed over.
    if (auto* f = dynamic_cast<CurveData*>(_thickness_func.data())) {
        vCurveCalculator c{vCurve(f)};
        functions.append({c, n > 0 ? c.count() / n : 0.0, true});
    }
    if (auto* f = dynamic_cast<CurveData*>(_compensate_func.data())) {
        vCurveCalculator c{vCurve(f)};
        functions.append({c, n > 0 ? c.count() / n : 0.0, false});
    }
    for (int k = 0; k < pairs; ++k) {
        const double s = intervals.at(2 * k);
        const double e = intervals.at(2 * k + 1);
        vCurve cut = clone(s, e);
        if (cut->nodesCount() <= 1)
            continue;
        cut->setPenColor(_pen_color);
        cut->setBrushColor(_brush_color);
        for (Function& f : functions) {
            const double fs = f.ratio * s;
            const double fe = f.ratio * e;
            const double span = std::round(fe - fs);
            const int m = span < 6.0 ? 5 : int(std::min(span, double(MaxFunctionNodes)));
            QVector<vNode> nodes;
            nodes.reserve(m + 1);
            for (int j = 0; j <= m; ++j)
                nodes.append(vNode(f.calculator.getFuncXY(fs + j * (fe - fs) / m), vNode::SplineNode));
            vCurve part(nodes, false);
            if (part->nodesCount() <= 1)
                continue;
            part->updateCurve();
            if (f.thickness)
                cut.setThicknesFunc(part);
            else
                cut.setCompensateFunc(part);
        }
        out.append(cut);
    }
    return true;
}
