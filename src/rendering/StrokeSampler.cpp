#include "rendering/StrokeSampler.h"

#include "geometry/vIntervals.h"
#include "geometry/vSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// The set the group painters draw: dashes, crossings and masks are in it.
const int FinalSet = 6;
// Closer than this to a piece's end, a grid sample would repeat the end.
const double SameParameter = 1e-9;

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

StrokeSampler::StrokeSampler(const vCurve& stroke)
{
    if (stroke.isNull())
        return;
    CurveData* curve = stroke.data();
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    _calc = vCurveCalculator(stroke);
    const int n = _calc.count();
    if (curve->hasThicknessFunc()) {
        _has_width = true;
        const TGraphFunc function = curve->thicknessFunc();
        if (!function.isNull() && dynamic_cast<CurveData*>(function.data())) {
            _function = vCurve(TGraphicsBase(function));
            _width = vCurveCalculator(_function);
        }
    }
    if (n <= 0)
        return;

    const QVector<QVector<double>>& sets = curve->allAuxValues();
    if (sets.size() <= FinalSet) {
        _parts.append(vInterval(0.0, n));
        return;
    }
    const vIntervals visible(sets.at(FinalSet));
    for (int i = 0; i + 1 < visible.size(); i += 2) {
        double s = visible.at(i);
        double e = visible.at(i + 1);
        if (!std::isfinite(s) || !std::isfinite(e))
            continue;
        if (s > e)
            std::swap(s, e);
        s = std::max(0.0, s);
        e = std::min(double(n), e);
        if (e > s)
            _parts.append(vInterval(s, e));
    }
}

bool StrokeSampler::isWhole() const
{
    return _parts.size() == 1 && _parts.first().start <= SameParameter
           && _parts.first().end >= _calc.count() - SameParameter;
}

int StrokeSampler::stepsFor(double length, int pieces)
{
    if (!(length > 0.0) || pieces <= 0)
        return 0;
    const double perPiece = length / pieces;
    if (!(perPiece >= 10.0))
        return 10;
    return std::max(1, int(std::min(perPiece, double(MaxSteps))));
}

template <class Visit>
void StrokeSampler::walk(const vInterval& part, int steps, Visit&& visit) const
{
    const QVector<vSegment>& pieces = _calc.segments();
    const int n = pieces.size();
    const int grid = std::max(1, std::min(steps, int(MaxSteps)));
    const double s = std::max(0.0, part.start);
    const double e = std::min(double(n), part.end);
    if (!(e >= s))
        return;
    for (int k = std::min(int(s), n - 1); k < n && k < e; ++k) {
        const double lo = std::max(0.0, s - k);
        const double hi = std::min(1.0, e - k);
        if (hi < lo)
            continue;
        const vSegment& piece = pieces.at(k);
        visit(piece, k, lo);
        for (int j = int(lo * grid) + 1; double(j) / grid < hi - SameParameter; ++j)
            visit(piece, k, double(j) / grid);
        if (hi > lo)
            visit(piece, k, hi);
    }
}

bool StrokeSampler::sampleAt(int k, double t, Sample& out)
{
    const int n = _calc.count();
    const int m = _width.count();
    if (k < 0 || k >= n || m <= 0)
        return false;
    const vSegment& piece = _calc.segments().at(k);
    // Of length 1, or zero where the piece does not move.
    const QPointF unit = piece.getNormal(t, 1.0);
    if (unit.isNull() || !finite(unit))
        return false;
    const QPointF function = _width.getFuncXY((k + t) * double(m) / n);
    out.point = piece.point(t);
    out.normal = unit;
    out.centre = out.point + function.x() * unit;
    out.half = 0.5 * function.y();
    return finite(out.centre) && std::isfinite(out.half);
}

void StrokeSampler::closeWidthUp()
{
    // A closed function has no last node of its own to close up.
    if (_function.isNull() || _function->nodesCount() < 2 || _function->isClosed())
        return;
    QVector<vNode> nodes = _function->nodes();
    nodes.last() = nodes.first();
    const vCurve closed(nodes, false);
    closed->updateCurve();
    _width = vCurveCalculator(closed);
}

double StrokeSampler::deviceScale(const QTransform& transform)
{
    const double scale = std::sqrt(std::abs(transform.determinant()));
    return std::isfinite(scale) && scale > 1.0 ? scale : 1.0;
}

void StrokeSampler::band(const vInterval& part, int steps, QVector<QPointF>& plus, QVector<QPointF>& minus)
{
    plus.clear();
    minus.clear();
    if (_calc.count() <= 0 || _width.count() <= 0)
        return;
    Sample sample;
    walk(part, steps, [&](const vSegment&, int k, double t) {
        if (!sampleAt(k, t, sample))
            return;
        const QPointF a = sample.plus();
        const QPointF b = sample.minus();
        if (!finite(a) || !finite(b))
            return;
        if (!plus.isEmpty() && plus.last() == a && minus.last() == b)
            return;
        plus.append(a);
        minus.append(b);
    });
}

void StrokeSampler::centre(const vInterval& part, int steps, QVector<QPointF>& points) const
{
    points.clear();
    walk(part, steps, [&](const vSegment& piece, int, double t) {
        const QPointF p = piece.point(t);
        if (!finite(p) || (!points.isEmpty() && points.last() == p))
            return;
        points.append(p);
    });
}
