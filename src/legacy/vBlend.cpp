/*
 * Resamples two curves at one merged list of parameters, so that node k of one matches node k of
 * the other, and then mixes the pairs. The constructor does the sampling once and fills both node
 * arrays; a default-built object, or one given fewer than two parameters, stays empty. getBlended
 * goes through appendBlended to writeBlended, which holds the arithmetic, so all three yield the
 * same nodes.
 */
#include "legacy/vBlend.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "legacy/CubicParam.h"

#include <algorithm>

namespace {

int piecesOf(const vCurve& curve)
{
    if (curve.isNull())
        return 0;
    CurveData* data = curve.data();
    if (data->segmentsCount() < 1)
        data->updateCurve();
    return std::max(0, data->segmentsCount());
}

} // namespace

vBlend::vBlend(const vCurve& a, const vCurve& b)
{
    QList<CubicParam> params;
    append_cubic_params(a, params);
    append_cubic_params(b, params);
    std::sort(params.begin(), params.end(),
              [](const CubicParam& l, const CubicParam& r) { return l.t < r.t; });
    // Each interval adds three nodes after the first one: parameters 0, 0.5 and 1 give 2 intervals
    // and 1 + 3 * 2 = 7 nodes.
    const int intervals = params.size() - 1;
    if (intervals < 1)
        return;

    const int na = piecesOf(a);
    const int nb = piecesOf(b);
    vCurveCalculator ca = a.isNull() ? vCurveCalculator() : vCurveCalculator(a);
    vCurveCalculator cb = b.isNull() ? vCurveCalculator() : vCurveCalculator(b);
    _a.reserve(1 + 3 * intervals);
    _b.reserve(1 + 3 * intervals);
    auto put = [&](double t, int kind) {
        _a.append(vNode(ca.getFuncXY(t * na), kind));
        _b.append(vNode(cb.getFuncXY(t * nb), kind));
    };
    put(params.first().t, vNode::Corner);
    for (int i = 0; i < intervals; ++i) {
        const double t0 = params.at(i).t;
        const double t1 = params.at(i + 1).t;
        put(t0 + (t1 - t0) / 3.0, vNode::PassThrough);
        put(t0 + 2.0 * (t1 - t0) / 3.0, vNode::PassThrough);
        put(t1, vNode::Corner);
    }
}

vCurve vBlend::getBlended(double x, const QPointF& start, int spread) const
{
    vCurve result;
    QVector<vNode> nodes;
    appendBlended(x, start, spread, nodes);
    if (nodes.isEmpty())
        return result;
    result->appendNodes(nodes);
    // The pieces, path and bounds are read at once by the layout.
    result->updateCurve();
    return result;
}

void vBlend::appendBlended(double x, const QPointF& start, int spread, QVector<vNode>& nodes) const
{
    const int n = nodesCount();
    if (n == 0)
        return;
    const int at = nodes.size();
    // The pointer is taken after the resize, which may move the storage.
    nodes.resize(at + n);
    writeBlended(x, start, spread, nodes.data() + at);
}

int vBlend::writeBlended(double x, const QPointF& start, int spread, vNode* out) const
{
    const int n = nodesCount();
    if (n == 0)
        return 0;
    // With 7 nodes and spread 2 the step is 1/14, so the last node is mixed at x + 6/14; a spread
    // below 1 keeps x throughout.
    const double d = spread < 1 ? 0.0 : 1.0 / (double(n) * double(spread));
    const double sx = _scale.x();
    const double sy = _scale.y();
    const vNode* a = _a.constData();
    const vNode* b = _b.constData();
    auto mix = [&](int k, double f) {
        const QPointF& pa = a[k].position;
        const QPointF& pb = b[k].position;
        return QPointF((pa.x() * (1.0 - f) + pb.x() * f) * sx, (pa.y() * (1.0 - f) + pb.y() * f) * sy);
    };
    out[0] = vNode(start, a[0].state);
    // Taking off the scaled mix of node 0 moves the curve without scaling start itself.
    const QPointF base = start - mix(0, x);
    for (int k = 1; k < n; ++k)
        out[k] = vNode(base + mix(k, x + k * d), a[k].state);
    return n;
}
