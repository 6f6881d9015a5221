// Node and piece editing: splitting, inserting and rewriting pieces,
// replacing and continuing parts, reversing, moving and smoothing nodes,
// queries and re-sampling by arc length.

#include "geometry/CurveOpsHelpers.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vLinearInterpolator.h"
#include "geometry/vSegment.h"

#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>

using curveops::length;

namespace {

const int TableSamplesPerPiece = 64;

bool isCorner(const vNode& node)
{
    return node.kind() == vNode::Corner;
}

bool isControl(const vNode& node)
{
    return node.kind() == vNode::Control;
}

// Both points on the line through M parallel to P->Q, each keeping its
// distance from M.
void alignThrough(QPointF& p, const QPointF& m, QPointF& q)
{
    const QPointF pq = q - p;
    const double len = length(pq);
    const QPointF u = pq / len;
    const double dq = length(m - q);
    const double dp = length(m - p);
    q = m + u * dq;
    p = m - u * dp;
}

// The node sequence of a piece written as nodes, for rebuilding node lists.
void appendBezier(QVector<vNode>& out, const vSegment& s, int startState)
{
    if (out.isEmpty())
        out.append(vNode(s.d, startState));
    out.append(vNode(s.bezier1(), vNode::Control));
    out.append(vNode(s.bezier2(), vNode::Control));
    out.append(vNode(s.endPoint(), vNode::Corner));
}

} // namespace

// ---------------------------------------------------------------------------
// Free smoothing helpers

void _make_smooth_on(vNode*& p, vNode*& m, vNode*& q)
{
    if (!isControl(*q) || length(q->position - p->position) < 1e-4)
        return;
    alignThrough(p->position, m->position, q->position);
    m->state |= vNode::Smooth;
}

void _check_smooth_node(vNode*& p, vNode*& m, vNode*& q, double tolerance)
{
    const double angle = QLineF(p->position, m->position).angleTo(QLineF(m->position, q->position));
    if (tolerance < angle && angle < 360.0 - tolerance)
        return;
    _make_smooth_on(p, m, q);
}

// ---------------------------------------------------------------------------
// vCurve

QPainterPath vCurve::getPath() const
{
    return data()->getPath();
}

void vCurve::align(const QRectF& rect, unsigned int flags) const
{
    data()->align(rect, flags);
}

vCurve vCurve::splineAt(const QVector<QPointF>& points)
{
    vCurve curve(points.size());
    QVector<vNode>& nodes = curve->nodesRef();
    for (const QPointF& p : points)
        nodes.append(vNode(p, vNode::SplineNode));
    curve->doChanged_s();
    return curve;
}

// ---------------------------------------------------------------------------
// Pieces

// A piece through two pass-through nodes: its nodes are no Bezier nodes, so
// writing a Bezier half over them would bend it.
static bool isPassThrough(const vSegment& s, const QVector<vNode>& nodes)
{
    return s.type == vSegment::Cubic && !nodes.isEmpty() && s.startIndex >= 0
           && nodes.at((s.startIndex + 1) % nodes.size()).kind() == vNode::PassThrough;
}

// A spline piece reads its neighbours' nodes, so nodes cannot be inserted
// into it, or into the pieces beside it, without changing it. Every piece is
// written again in a form that reads only its own nodes: spline and
// pass-through pieces as Bezier pieces (spline interior nodes smooth, as
// Catmull-Rom joints are), the others with their own nodes.
static void splinesToBezier(CurveData* curve)
{
    const QVector<vSegment> pieces = curve->getSegments();
    const QVector<vNode> source = curve->nodes();
    bool any = false;
    for (const vSegment& s : pieces)
        any = any || s.type == vSegment::Spline || isPassThrough(s, source);
    if (!any)
        return;
    const int n = source.size();
    QVector<vNode> out;
    out.reserve(n * 3 + 1);
    for (int k = 0; k < pieces.size(); ++k) {
        const vSegment& s = pieces.at(k);
        const vNode& start = source.at(s.startIndex % n);
        if (s.type == vSegment::Spline) {
            int state = start.kind() == vNode::SplineNode ? (vNode::Corner | vNode::Smooth) : start.state;
            if (k == 0 && !curve->isClosed())
                state = vNode::Corner;
            if (!out.isEmpty() && start.kind() == vNode::SplineNode)
                out.last().state = vNode::Corner | vNode::Smooth;
            appendBezier(out, s, state);
        } else if (isPassThrough(s, source)) {
            if (out.isEmpty())
                out.append(start);
            out.append(vNode(s.bezier1(), vNode::Control));
            out.append(vNode(s.bezier2(), vNode::Control));
            out.append(source.at((s.startIndex + 3) % n));
        } else {
            if (out.isEmpty())
                out.append(start);
            const int count = s.type == vSegment::Straight ? 1 : 3;
            for (int j = 1; j <= count; ++j)
                out.append(source.at((s.startIndex + j) % n));
        }
    }
    if (curve->isClosed() && out.size() > 1) {
        // The closing piece ends on the first node again.
        const vNode last = out.takeLast();
        if (source.first().kind() == vNode::SplineNode && last.kind() == vNode::Corner)
            out.first().state = vNode::Corner | vNode::Smooth;
    }
    curve->nodesRef() = out;
}

void CurveData::divideSegment(int i, double t)
{
    if (i < 0 || !std::isfinite(t))
        return;
    QVector<vSegment> pieces = getSegments();
    if (i >= pieces.size())
        return;
    // The halves are written as Bezier nodes: a spline or pass-through piece
    // cannot take them, and a spline piece beside the divided one reads the
    // nodes that change.
    const int count = pieces.size();
    const auto isSpline = [&](int k) { return pieces.at(k).type == vSegment::Spline; };
    const bool before = i > 0 ? isSpline(i - 1) : (_closed && isSpline(count - 1));
    const bool after = i + 1 < count ? isSpline(i + 1) : (_closed && isSpline(0));
    if (isSpline(i) || isPassThrough(pieces.at(i), _n()) || before || after) {
        splinesToBezier(this);
        pieces = getSegments();
        if (i >= pieces.size())
            return;
    }
    const vSegment& s = pieces.at(i);
    // The halves keep the piece's own kind: a Bezier piece that happens to be
    // straight still has control nodes that the halves must rewrite.
    const int kind = s.type == vSegment::Straight ? vSegment::Straight : vSegment::Cubic;
    vSegment first = s.subSeg(0.0, t);
    vSegment second = s.subSeg(t, 1.0);
    first.type = kind;
    second.type = kind;
    insertSegment(i, first);
    updateSegment(i + 1, second);
    updateCurve();
    doChanged_s();
}

void CurveData::insertSegment(int i, const vSegment& s)
{
    const QVector<vSegment> pieces = getSegments();
    if (i < 0 || i >= pieces.size())
        return;
    const int b = pieces.at(i).startIndex;
    if (s.type == vSegment::Straight) {
        _n().insert(b + 1, vNode(s.endPoint(), vNode::Corner));
    } else if (s.type == vSegment::Cubic) {
        _n().insert(b + 1, vNode(s.endPoint(), vNode::Corner));
        _n().insert(b + 1, vNode(s.bezier2(), vNode::Control));
        _n().insert(b + 1, vNode(s.bezier1(), vNode::Control));
    }
}

void CurveData::updateSegment(int i, const vSegment& s)
{
    const QVector<vSegment> pieces = getSegments();
    if (i < 0 || i >= pieces.size() || pieces.at(i).type != s.type)
        return;
    const int n = _n().size();
    const int b = pieces.at(i).startIndex;
    if (s.type == vSegment::Straight) {
        _n()[b % n].position = s.d;
        _n()[(b + 1) % n].position = s.endPoint();
    } else if (s.type == vSegment::Cubic) {
        _n()[b % n].position = s.d;
        _n()[(b + 1) % n].position = s.bezier1();
        _n()[(b + 2) % n].position = s.bezier2();
        _n()[(b + 3) % n].position = s.endPoint();
    }
}

void CurveData::toCurveSegment(int i)
{
    const QVector<vSegment> pieces = getSegments();
    if (i < 0 || i >= pieces.size())
        return;
    const vSegment& s = pieces.at(i);
    if (s.type != vSegment::Straight)
        return;
    const int b = s.startIndex;
    _n().insert(b + 1, vNode(s.point(2.0 / 3.0), vNode::Control));
    _n().insert(b + 1, vNode(s.point(1.0 / 3.0), vNode::Control));
}

// ---------------------------------------------------------------------------
// Replacing and continuing

void CurveData::insertCurveTo(const vCurve& other, double from, double to, bool)
{
    if (other.isNull() || !std::isfinite(from) || !std::isfinite(to))
        return;
    if (from > to) {
        other->reverse();
        std::swap(from, to);
    }
    const QVector<vNode> o = other->nodes();
    vCurveCalculator k(getSegments());
    const int n = k.count();
    double total = 0.0;
    for (const vSegment& s : k.segments())
        total += s.getLength(5);
    const bool farEnds = _n().isEmpty()
                         || !(length(_n().last().position - _n().first().position) < total / 10.0);
    QVector<vNode> result;
    if (from < n / 3.0 && to > 2.0 * n / 3.0 && !farEnds) {
        vCurve kept = k.clone(from, to);
        kept->reverse();
        result = kept->nodes();
        if (o.size() > 2)
            result += o.mid(1, o.size() - 2);
        _n() = result;
        setClosed(true);
    } else {
        const vCurve head = k.clone(0.0, from);
        const vCurve tail = k.clone(to, double(n));
        const bool useHead = head->nodesCount() > 1;
        const bool useTail = tail->nodesCount() > 1;
        if (useHead)
            result = head->nodes();
        int firstO = useHead ? 1 : 0;
        int endO = useTail ? o.size() - 1 : o.size();
        for (int j = firstO; j < endO; ++j)
            result.append(o.at(j));
        if (useTail)
            result += tail->nodes();
        _n() = result;
    }
    doChanged_s();
}

void CurveData::appendCurveTo(const vCurve& other, double x, AppendCurveDirection direction)
{
    if (other.isNull() || !std::isfinite(x))
        return;
    const QVector<vNode> o = other->nodes();
    vCurveCalculator k(getSegments());
    int n = k.count();
    int delta = direction;
    if (delta == AppendCurveAuto) {
        const QPointF t1 = k.getDerivative(x);
        QPointF t2;
        const QVector<vSegment> op = other->getSegments();
        if (!op.isEmpty()) {
            const vSegment& s = op.first();
            t2 = 3.0 * s.a * 0.01 + 2.0 * s.b * 0.1 + s.c;
        }
        const double alpha = QLineF(QPointF(), t1).angleTo(QLineF(QPointF(), t2));
        delta = std::cos(alpha * M_PI / 180.0) > 0.0 ? AppendCurveForward : AppendCurveReversed;
    }
    if (delta == AppendCurveForward || delta == AppendCurveReversed) {
        // A closed curve is opened at the start node of the piece that holds x;
        // x then lies at its local parameter in the opened curve's first piece.
        const bool wasClosed = _closed && n > 0;
        double local = 0.0;
        if (wasClosed) {
            const int piece = std::max(0, std::min(n - 1, int(x)));
            local = x - piece;
            breakNode(k.segments().at(piece).startIndex);
        }
        vCurve head;
        if (delta == AppendCurveForward) {
            head = k.clone(0.0, x);
        } else {
            reverse();
            k = vCurveCalculator(getSegments());
            n = k.count();
            head = k.clone(0.0, n - (wasClosed ? local : x));
        }
        QVector<vNode> result = head->nodes();
        const int firstO = result.isEmpty() ? 0 : 1;
        for (int j = firstO; j < o.size(); ++j)
            result.append(o.at(j));
        _n() = result;
    }
    doChanged_s();
}

void CurveData::reverse()
{
    std::reverse(_n().begin(), _n().end());
    // Only a closed curve may start at another node; an open one would be redrawn.
    // A control or pass-through node starts no piece, so then the node that
    // was first comes first again.
    if (_closed && _n().size() > 1 && !isCorner(_n().first())
        && (isCorner(_n().last()) || _n().first().kind() != vNode::SplineNode))
        _n().prepend(_n().takeLast());
}

// ---------------------------------------------------------------------------
// Nodes

bool CurveData::getNodeAt(int i, vNode*& node)
{
    const int n = _n().size();
    if (n == 0)
        return false;
    if (_closed) {
        i %= n;
        if (i < 0)
            i += n;
    } else if (i < 0 || i >= n) {
        return false;
    }
    node = &_n()[i];
    return true;
}

void CurveData::moveNode(int i, const QPointF& v)
{
    vNode* node = nullptr;
    if (!getNodeAt(i, node))
        return;
    node->position += v;
    vNode* before = nullptr;
    vNode* after = nullptr;
    // On tiny closed curves a neighbour may be the node itself or the other neighbour.
    if (getNodeAt(i - 1, before) && before != node && isControl(*before))
        before->position += v;
    if (getNodeAt(i + 1, after) && after != node && after != before && isControl(*after))
        after->position += v;
}

void CurveData::moveNodeTo(int i, const QPointF& p)
{
    vNode* node = nullptr;
    if (!getNodeAt(i, node))
        return;
    moveNode(i, p - node->position);
}

void CurveData::appendNodes(const QVector<vNode>& nodes)
{
    _n() += nodes;
}

void CurveData::checkSmoothNode(int i, bool symmetric)
{
    vNode* moved = nullptr;
    if (!getNodeAt(i, moved))
        return;
    vNode* m = nullptr;
    vNode* s = nullptr;
    vNode* a = nullptr;
    vNode* b = nullptr;
    if (getNodeAt(i + 1, a) && isCorner(*a) && getNodeAt(i + 2, b) && isControl(*b)) {
        m = a;
        s = b;
    } else if (getNodeAt(i - 1, a) && isCorner(*a) && getNodeAt(i - 2, b) && isControl(*b)) {
        m = a;
        s = b;
    } else {
        return;
    }
    if (!(m->state & vNode::Smooth) || s == moved)
        return;
    const QPointF away = m->position - moved->position;
    const double len = length(away);
    const double dist = symmetric ? len : length(m->position - s->position);
    s->position = len > 0.0 ? m->position + away * (dist / len) : m->position;
    doChanged_s();
}

void CurveData::setSmoothNode(int i, bool on)
{
    vNode* node = nullptr;
    if (!getNodeAt(i, node) || !isCorner(*node))
        return;
    if (!on) {
        node->state &= ~int(vNode::Smooth);
        doChanged_s();
        return;
    }
    vNode* p = nullptr;
    vNode* q = nullptr;
    if (!getNodeAt(i - 1, p) || !getNodeAt(i + 1, q) || p == node || q == node)
        return;
    if (isCorner(*q) && isControl(*p)) {
        node->state |= vNode::Smooth;
        checkSmoothNode(i + 1, false);
    } else if (isControl(*q) && isCorner(*p)) {
        node->state |= vNode::Smooth;
        checkSmoothNode(i - 1, false);
    } else if (isControl(*q) && isControl(*p) && p != q) {
        if (length(q->position - p->position) > 0.0)
            alignThrough(p->position, node->position, q->position);
        node->state |= vNode::Smooth;
        doChanged_s();
    }
}

void CurveData::checkSmoothNodes(double tolerance)
{
    const int n = _n().size();
    if (n < 4)
        return;
    for (int j = _closed ? 0 : 1; j <= n - 2; ++j) {
        vNode* p = nullptr;
        vNode* q = nullptr;
        vNode* m = &_n()[j];
        if (!isCorner(*m) || !getNodeAt(j - 1, p) || !getNodeAt(j + 1, q))
            continue;
        const double angle = QLineF(p->position, m->position).angleTo(QLineF(m->position, q->position));
        if (!(angle <= tolerance || angle >= 360.0 - tolerance))
            continue;
        if (!isControl(*q) || length(q->position - p->position) < 1e-4)
            continue;
        alignThrough(p->position, m->position, q->position);
        m->state |= vNode::Smooth;
    }
    for (int j = 0; j <= n - 2; ++j) {
        if (isCorner(_n().at(j)) && isCorner(_n().at(j + 1))) {
            _n()[j].state &= ~int(vNode::Smooth);
            _n()[j + 1].state &= ~int(vNode::Smooth);
        }
    }
}

// ---------------------------------------------------------------------------
// Queries

bool CurveData::isLockedForTransform() const
{
    for (const vNode& node : _n()) {
        if (node.state & vNode::TransformLock)
            return true;
    }
    return false;
}

int CurveData::clockWise() const
{
    const int n = _n().size();
    if (n < 3)
        return 0;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF u = _n().at((i + 1) % n).position - _n().at(i).position;
        const QPointF v = _n().at((i + 2) % n).position - _n().at((i + 1) % n).position;
        const double cross = u.x() * v.y() - u.y() * v.x();
        sum += (cross > 0.0) - (cross < 0.0);
    }
    return sum < 0 ? 1 : (sum > 0 ? -1 : 0);
}

bool CurveData::isEqualNodes(const QVector<vNode>& nodes) const
{
    if (nodes.size() != _n().size())
        return false;
    for (int j = 0; j < nodes.size(); ++j) {
        if (nodes.at(j).kind() != _n().at(j).kind())
            return false;
    }
    return true;
}

bool CurveData::contains(const vCurve& other)
{
    if (other.isNull())
        return true;
    const QPainterPath path = getPath();
    for (const vNode& node : other->nodes()) {
        if (!path.contains(node.position))
            return false;
    }
    return true;
}

vCurve CurveData::shiftNodes(int k) const
{
    const int n = _n().size();
    if (n == 0)
        return vCurve(QVector<vNode>(), false);
    k = std::abs(k);
    const bool repeated = n > 1 && curveops::fuzzyEqual(_n().first().position, _n().last().position)
                          && _n().first().state == _n().last().state;
    const int count = repeated ? n - 1 : n;
    // A shift of a whole turn or more starts where the remainder does.
    k %= count;
    QVector<vNode> list = _n().mid(k, count - k);
    list += _n().mid(0, k);
    vCurve curve(list, false);
    curve->nodesRef().append(vNode(list.first().position, vNode::Corner));
    curve->setClosed(true);
    return curve;
}

// ---------------------------------------------------------------------------
// Re-sampling by arc length

void CurveData::getNormalizeParamInterpolator(vLinearInterpolator& table, int perNode,
                                              const QTransform& transform) const
{
    vCurveCalculator k(getSegments());
    const int n = k.count();
    table.init();
    const int m = perNode * _n().size();
    if (m <= 0 || n == 0)
        return;
    table << QPointF(0.0, 0.0);
    QPointF prev = transform.map(k.getFuncXY(0.0));
    double acc = 0.0;
    for (int i = 1; i < m; ++i) {
        const QPointF p = transform.map(k.getFuncXY(double(i) * n / m));
        acc += length(p - prev);
        table << QPointF(acc, double(i));
        prev = p;
    }
}

// The table is sampled densely over the whole curve, its end included, so that
// sample numbers map back onto parameters with the scale they were taken at:
// the points come out at equal steps of arc length right to the curve's end.
vCurve CurveData::getNormalizedCurve(int perPiece, const QTransform& transform)
{
    vCurve curve(QVector<vNode>(), false);
    vCurveCalculator k(getSegments());
    const int n = k.count();
    if (perPiece < 1 || n == 0)
        return curve;
    const int steps = perPiece * n;
    // Dense enough that the table's straight stretches follow the speed
    // along every piece.
    const int m = std::max({steps, perPiece * int(_n().size()), TableSamplesPerPiece * n});
    vLinearInterpolator table;
    table << QPointF(0.0, 0.0);
    QPointF prev = k.getFuncXY(0.0);
    double acc = 0.0;
    for (int i = 1; i <= m; ++i) {
        const QPointF p = k.getFuncXY(double(i) * n / m);
        acc += length(p - prev);
        table << QPointF(acc, double(i));
        prev = p;
    }
    QVector<vNode>& nodes = curve->nodesRef();
    nodes.reserve(steps + 1);
    const double x1 = acc;
    for (int h = 0; h <= steps; ++h) {
        const double y = table.getY(x1 * h / steps);
        const double p = std::min(y, double(m)) * n / m;
        nodes.append(vNode(transform.map(k.getFuncXY(p)), vNode::Corner));
    }
    curve->doChanged_s();
    return curve;
}
