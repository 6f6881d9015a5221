/*
 * Turns a rendered stroke into point lists for painting: a centre line, or the two sides of a band
 * of varying width. The constructor reads the stroke once, keeping its pieces, its width function
 * and the visible intervals, with parameters running from 0 to the number of pieces. Callers go
 * through those intervals and pass one at a time to band or centre, and both leave the choice of
 * sample positions to walk.
 */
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
    // The calculator is built from the pieces, so they must exist before it is made.
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    _calc = vCurveCalculator(stroke);
    const int n = _calc.count();
    if (curve->hasThicknessFunc()) {
        _has_width = true;
        const TGraphFunc function = curve->thicknessFunc();
        if (!function.isNull() && dynamic_cast<CurveData*>(function.data()))
            _width = vCurveCalculator(vCurve(TGraphicsBase(function)));
    }
    if (n <= 0)
        return;

    const QVector<QVector<double>>& sets = curve->allAuxValues();
    if (sets.size() <= FinalSet) {
        _parts.append(vInterval(0.0, n));
        return;
    }
    const vIntervals visible(sets.at(FinalSet));
    // Bounds come in pairs, start then end; an odd one left over is ignored.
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
    // 300 units over 4 pieces give 75 steps, 20 units over 4 give the minimum of 10.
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
    // With 10 steps, a part from 1.25 to 2.5 visits piece 1 at 0.25, 0.3 to 0.9 and 1, then piece
    // 2 at 0, 0.1 to 0.4 and 0.5. A part starting at n falls on the end of the last piece.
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

void StrokeSampler::band(const vInterval& part, int steps, QVector<QPointF>& plus, QVector<QPointF>& minus)
{
    plus.clear();
    minus.clear();
    const int n = _calc.count();
    const int m = _width.count();
    if (n <= 0 || m <= 0)
        return;
    // The width function may have another number of pieces: with n = 4 and m = 2, parameter 3.5 of
    // the stroke reads 1.75.
    const double scale = double(m) / n;
    walk(part, steps, [&](const vSegment& piece, int k, double t) {
        // Of length 1, or zero where the piece does not move.
        const QPointF unit = piece.getNormal(t, 1.0);
        if (unit.isNull() || !finite(unit))
            return;
        const QPointF function = _width.getFuncXY((k + t) * scale);
        // x shifts the centre along the normal and y is the full width: (2, 6) puts the sides at 5
        // and -1.
        const QPointF centre = piece.point(t) + function.x() * unit;
        const QPointF side = 0.5 * function.y() * unit;
        const QPointF a = centre + side;
        const QPointF b = centre - side;
        if (!finite(a) || !finite(b))
            return;
        // Dropped only when both sides repeat, so the lists stay equally long and pair up by
        // index.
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
