// Dashes cut from the strokes by the dash picture, and sharp caps that taper
// the widths to a point at the ends of the strokes.

#include "templates/TStrokesTemplate.h"
#include "geometry/LengthUnits.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/SmoothPixelGetter.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vLinearInterpolator.h"
#include "rendering/RenderStrokesData.h"
#include "templates/StrokeRenderWork.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

using namespace TemplateSteps;

// Dash lengths are in finer parameter millimetres; cap lengths in the usual
// parameter millimetres.
const double DashPointsPerMillimetre = LengthUnits::FineParameterPointsPerMillimetre;
const double CapPointsPerMillimetre = LengthUnits::ParameterPointsPerMillimetre;
// The least advance of one dash or gap, which bounds the number of steps cutDashes() takes: a
// piece 100 long ends after about 10000 at worst.
const double ShortestDash = 0.01;
const int SharpCap = 2;
// An arc-length table of more entries than this would only exhaust memory:
// a length from a broken curve, not a drawing.
const double MaxLengthSamples = 1e6;

// Goes round from the top left corner. Both quads given to quadToQuad are built here, so each
// corner of the picture meets the same corner of the pixel rectangle.
QPolygonF corners(const QRectF& r)
{
    QPolygonF quad;
    quad << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return quad;
}

} // namespace

// Clips each stroke's dash set to what is visible and lets cutDashes() take the gaps out of it.
// The dash set must have been filled beforehand: an empty one stays empty, and there is nothing to
// cut.
void StrokesTemplateData::renderDashes(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    const TPict src = ctx->sourcePict;
    const TPict picture = dashes_pict.isNull() ? src : dashes_pict;
    StrokeRenderWork work(this);
    if (!picture.isNull())
        work.image = picture.image().copy();
    // Without a source picture the dash picture places itself.
    const TPict frame = src.isNull() ? picture : src;
    if (!frame.isNull() && !work.image.isNull()) {
        const QRectF bounds = frame->transformTo(TGraphicsBase()).mapRect(frame->boundingRect());
        const QRectF pixels(0.0, 0.0, work.image.width() - 1, work.image.height() - 1);
        QTransform toPixels;
        // When no mapping between the quads exists, the transform keeps the value it was
        // constructed with.
        if (QTransform::quadToQuad(corners(bounds), corners(pixels), toPixels))
            work.imageTransform = toPixels;
    }
    work.sampleRect = QRect(QPoint(0, 0), QPoint(work.image.width() - 2, work.image.height() - 2));

    for (const TGraphicsBase& child : children()) {
        if (!isCurve(child))
            continue;
        const vCurve stroke(child);
        if (stroke->nodesCount() <= 1)
            continue;
        const vIntervals visible = intervalSet(stroke, VisibleSet);
        if (!enbl_dotted || visible.isEmpty())
            continue;
        const TGraphFunc compensate = stroke->compensateFunc();
        work.hasCompensate = isCurve(compensate);
        // The work object serves all strokes in turn, so a stroke without compensation gets an
        // empty calculator instead of its predecessor's.
        work.compensateCalculator =
            work.hasCompensate ? vCurveCalculator(vCurve(TGraphicsBase(compensate))) : vCurveCalculator();
        work.calculator = vCurveCalculator(stroke);
        work.curve = stroke;
        vIntervals dashes = intervalSet(stroke, DashSet);
        if (!dashes.isEmpty())
            dashes &= visible;
        cutDashes(work, dashes);
        stroke->setAuxValues(DashSet, dashes);
    }
}

// Walks every piece of the set by arc length, alternating dash and gap and starting with a dash.
// The picture is read where each one begins and sets its length.
void StrokesTemplateData::cutDashes(StrokeRenderWork& work, vIntervals& set)
{
    const double k = DashPointsPerMillimetre;
    const double Bmax = black_max_len * k;
    const double Bmin = black_min_constlen * k;
    const double Wmax = white_max_len * k;
    const double Wmin = white_min_const_len * k;
    // A piece must hold the longest dash and the shortest gap, otherwise it stays solid: with Bmax
    // 12 and Wmin 3, a piece 14 long is not cut.
    const double threshold = Bmax + Wmin;
    SmoothPixelGetter getter(&work.image, 0);
    vCurveCalculator& calc = work.calculator;
    const double n = calc.count();
    if (n == 0)
        return;
    const double nc = work.compensateCalculator.count();

    // The set shrinks as gaps are removed, so the loop runs over a copy.
    const vIntervals pieces = set;
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const double g = pieces.at(i);
        const double h = pieces.at(i + 1);
        const double L = curveLengthBetween(calc, 5, g, h);
        // About one sample per unit of length, held as a double until it is bounded, because a
        // huge value would overflow the int.
        const double samples = std::round(L);
        if (!std::isfinite(L) || L < threshold || samples < 2.0)
            continue;
        const int N = int(std::min(samples, MaxLengthSamples));

        // Maps the length run from the start of the piece to the curve parameter. The samples are
        // even in the parameter but not in length, so a dash length cannot be turned into a
        // parameter directly.
        vLinearInterpolator table;
        table << QPointF(0.0, g);
        double S = 0.0;
        QPointF previous = calc.getFuncXY(g);
        for (int j = 1; j <= N; ++j) {
            const double t = g + j * (h - g) / N;
            const QPointF point = calc.getFuncXY(t);
            S += distanceBetween(previous, point);
            previous = point;
            table << QPointF(S, t);
        }
        if (!(S > 0.0) || !std::isfinite(S))
            continue;

        // p is the parameter where the current dash or gap begins, and a is the length run so far.
        double p = g;
        double a = 0.0;
        vIntervals gaps;
        for (int c = 0;; ++c) {
            double blend = 0.0;
            if (work.hasCompensate)
                blend = work.compensateCalculator.getFuncXY(p * nc / n).y();
            const double b = dashPictureValue(work, calc.getFuncXY(p), getter, blend);
            // A dark spot gives long dashes and short gaps, a bright one the reverse. With b =
            // 0.25, Bmin 2 and Bmax 10 the dash is 2 + 8 * 0.75 = 8; with Wmin 1 and Wmax 5 the
            // gap is 1 + 4 * 0.25 = 2.
            double length = c % 2 == 0 ? Bmin + (Bmax - Bmin) * (1.0 - b) : Wmin + (Wmax - Wmin) * b;
            // Also when the lengths are no numbers: every step must move on.
            if (!(length >= ShortestDash))
                length = ShortestDash;
            a += length;
            const double q = table.getT(a);
            if (c % 2 == 1)
                gaps += vInterval(std::min(p, q), std::max(p, q));
            p = q;
            if (a >= S)
                break;
        }
        set -= gaps;
    }
}

// Scales the nodes of the width curve down to zero towards the ends of the stroke. The width curve
// is edited in place, so a stroke without one is skipped.
void StrokesTemplateData::renderSharpCups(RenderStrokesData*)
{
    const double L = null_tails_count;
    if (!(std::abs(L) > 1e-12))
        return;
    const double e = L * CapPointsPerMillimetre;
    const bool front = curve_cup_front == SharpCap;
    const bool back = curve_cup_back == SharpCap;
    if (!front && !back)
        return;

    for (const TGraphicsBase& child : children()) {
        if (!isCurve(child))
            continue;
        const vCurve stroke(child);
        const vCurve function = thicknessCurveOf(stroke);
        if (function.isNull())
            continue;
        vCurveCalculator C(stroke);
        const double n = C.count();
        if (n == 0)
            continue;
        // With a mask the caps sit at its first and last bound instead of the ends of the stroke,
        // and widths outside them become 0.
        const vIntervals M = intervalSet(stroke, VectorMaskSet);
        const double nw = vCurveCalculator(function).count();
        QVector<vNode>& W = function->nodesRef();
        if (W.isEmpty())
            continue;

        // Where a cap cannot advance (its length reaches no further than its
        // start) the taper has no length; its point gets width 0, the limit
        // of the taper at its start, instead of a division by zero.
        if (front) {
            const double g = M.isEmpty() ? 0.0 : M.first();
            double T = g;
            C.getIndentT(g, e, T, 0.01);
            // Stroke parameters become node indices of the width curve. With n = 4, nw = 100, g =
            // 0 and T = 0.8 the taper ends at node 20, and node 5 keeps 5/20 of its width.
            const double m = g * nw / n;
            const double o = T * nw / n;
            for (int k = 0; k < W.size(); ++k) {
                QPointF& node = W[k].position;
                if (k < m)
                    node.setY(0.0);
                else if (k <= o)
                    node.setY(o > m ? node.y() * (k - m) / (o - m) : 0.0);
            }
        }
        if (back) {
            const double g = M.isEmpty() ? n : M.last();
            double T = g;
            // The negative length steps back from the end. With h = 80 and t = 100, node 90 keeps
            // half its width. Where both caps overlap, this factor multiplies the front one.
            C.getIndentT(g, -e, T, 0.01);
            const double t = g * nw / n;
            const double h = T * nw / n;
            // The first node beyond the cap's tip: t = 80.5 gives 81, so nodes from 81 on get
            // width 0.
            const double cut = std::floor(t) + 1.0;
            for (int k = 0; k < W.size(); ++k) {
                QPointF& node = W[k].position;
                if (k >= cut)
                    node.setY(0.0);
                else if (h <= k && k <= t)
                    node.setY(t > h ? node.y() * (t - k) / (t - h) : 0.0);
            }
        }
        // The nodes were changed through a direct reference, so the curve has to be told before it
        // is used again.
        function->doChanged_s();
        function->updateCurve();
    }
}
