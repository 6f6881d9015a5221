// The free template's norm, level-line, mask and dots modes, and its strokes mask.

#include "templates/advanced/TFreeStrokesTemplate.h"

#include "geometry/ScanlinesQImage.h"
#include "geometry/SmoothPixelGetter.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "model/PartPasses.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/FormCalculator.h"
#include "templates/TPict.h"
#include "templates/TemplateStepSupport.h"
#include "templates/advanced/FreeTemplateLimits.h"
#include "templates/advanced/Trace.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

using namespace freetemplate;

namespace {

using TemplateSteps::distanceBetween;
using TemplateSteps::isCurve;

const QRectF UnitSquare(0.0, 0.0, 1.0, 1.0);
// getStrokesMask returns nothing unless this property is set to true on the template.
const char* const StrokesMaskName = "__strokes_mask";
// A rung at fraction 0 is kept as this, so that negating it marks it used.
const double ZeroRung = 1e-7;
// Points a ladder line gets per station it crosses.
const int PointsPerStation = 10;
// Stations of one ladder; a station comes every ten points of curve.
const double MaxStations = 100000.0;
// Pixels per point of the level-line raster.
const double RasterScale = 10.0;
// Samples per piece of a template curve drawn into that raster.
const int RasterSamples = 25;

// ---------------------------------------------------------------- ladders

// One pair of neighbouring working curves, with the fractions across the gap
// at which lines cross each station.
struct Ladder
{
    vCurveCalculator c0, c1;
    int stations = 0; // C: stations 0..C
    // One list per station, rising from about 0 to 1, or empty where the gap is too narrow for a
    // line. A rung turns negative once a line has passed it; its size stays readable, so code that
    // wants the fraction has to take the absolute value.
    QVector<QVector<double>> rungs;

    QPointF point(double u, double fraction)
    {
        // u counts stations and may be fractional. It is scaled to each curve separately, so
        // curves with different piece counts are paired by relative parameter: at station 5 of 10,
        // four pieces give t = 2 and six give t = 3. At least one station is required.
        const QPointF a = c0.getFuncXY(u * c0.count() / stations);
        const QPointF b = c1.getFuncXY(u * c1.count() / stations);
        return (1.0 - fraction) * a + fraction * b;
    }
};

// A traced line: points and their weights (x the point count when it was
// added, y the weight), and the rung indices it met.
struct LadderLine
{
    // Points and weights grow together, one weight for each point, at the front as well as at the
    // back. The compensation curve cut from the weights depends on this.
    QVector<QPointF> points;
    QVector<QPointF> weights;
    int odd = 0;
    int even = 0;
    int firstRung = 0;
    int lastRung = 0;
    bool reachedEnd = false;
    bool stoppedOnUsed = false;
    int stopStation = 0;
    double lastFraction = 0.0;
};

// Follows one line from an unused rung, station by station, to the nearest rung each time. It
// stops at the last station, at a rung another line has used, or at a station without rungs. The
// passed rungs are marked in the ladder, so the order in which lines are traced affects the
// result.
LadderLine traceLadder(Ladder& ladder, int s0, int r0)
{
    LadderLine line;
    line.firstRung = r0;
    int s = s0;
    int r = r0;
    double previous = 0.0;
    for (;;) {
        QVector<double>& rungs = ladder.rungs[s];
        if (r < 0 || r >= rungs.size())
            break;
        // Counted before the test for a used rung, so the rung that stops a line also takes part
        // in the odd and even count.
        if (r % 2 != 0)
            ++line.odd;
        else
            ++line.even;
        const double f = rungs.at(r);
        if (f < 0.0) {
            line.stoppedOnUsed = true;
            line.stopStation = s;
            break;
        }
        if (s > s0) {
            // The first step includes its starting station; later steps begin at k = 1, since that
            // point was already added. A line crossing three steps therefore has 31 points. The
            // fraction moves linearly between the two rungs, so the line does not jump when the
            // number of rungs changes.
            for (int k = s == s0 + 1 ? 0 : 1; k <= PointsPerStation; ++k) {
                const double u = (s - 1) + double(k) / PointsPerStation;
                const double fraction = previous + (double(k) / PointsPerStation) * (f - previous);
                line.weights.append(QPointF(line.points.size(), 1.0));
                line.points.append(ladder.point(u, fraction));
            }
        }
        rungs[r] = -f;
        line.lastRung = r;
        line.lastFraction = f;
        previous = f;
        if (s + 1 > ladder.stations) {
            line.reachedEnd = true;
            break;
        }
        ++s;
        // The rung nearest in fraction; a tie goes to the later one only below f.
        const QVector<double>& next = ladder.rungs.at(s);
        // Used rungs remain candidates through their absolute value. A line whose nearest rung is
        // taken thus ends there and does not swerve to a free one. If the next station is empty,
        // best stays -1 and the loop ends at its range test.
        int best = -1;
        double bestDistance = 0.0;
        for (int k = 0; k < next.size(); ++k) {
            const double value = std::abs(next.at(k));
            const double distance = std::abs(value - f);
            if (best < 0 || distance < bestDistance || (distance == bestDistance && value < f)) {
                best = k;
                bestDistance = distance;
            }
        }
        r = best;
    }

    // The starting rung was made negative by the loop above, hence the absolute value. A line that
    // begins inside the ladder gets a lead-in of up to 1.4 stations at constant fraction, its
    // weight rising from 1/15 at the tip to 1 at the start, so that it fades in. The lead-in is
    // cut short at station 0.
    const double startFraction = std::abs(ladder.rungs.at(s0).value(r0, 0.0));
    if (s0 > 0 && startFraction > 0.0) {
        for (int k = 15; k >= 1; --k) {
            const double u = s0 - 1.5 + k / 10.0;
            if (u < 0.0)
                break;
            line.points.prepend(ladder.point(u, startFraction));
            line.weights.prepend(QPointF(15 - k, k / 15.0));
        }
    }
    // The counterpart at the far end: the line goes on at its last fraction from the station
    // before the used rung, with the weight falling from 0.9. It stops at the last station if that
    // comes first.
    if (line.stoppedOnUsed && line.lastFraction > 0.0) {
        for (int k = 0; k <= 14; ++k) {
            const double u = (line.stopStation - 1) + k / 10.0;
            if (u > ladder.stations)
                break;
            line.points.append(ladder.point(u, line.lastFraction));
            line.weights.append(QPointF(15 - k, 0.9 - k / 15.0));
        }
    }
    return line;
}

// Whether the parity setting keeps the line.
bool keeps(const LadderLine& line, int parity, bool startsAtZero)
{
    // Setting 1 keeps odd lines and 2 keeps even ones; other values keep all. A line that reached
    // the end is judged by its last rung, one that started at station 0 by its first, and the rest
    // by the majority of rungs met. A tie is kept under both settings.
    if (parity != 1 && parity != 2)
        return true;
    auto byIndex = [parity](int index) {
        const bool even = index % 2 == 0;
        return parity == 1 ? !even : even;
    };
    if (line.reachedEnd)
        return byIndex(line.lastRung);
    if (startsAtZero)
        return byIndex(line.firstRung);
    return parity == 1 ? !(line.odd < line.even) : !(line.even < line.odd);
}

} // namespace

// ----------------------------------------------------------- mode "norm"

void FreeStrokesTemplateData::_create_norm(FormCalculator* form)
{
    QList<TGraphicsBase> working = curveList();
    if (working.isEmpty() || !form)
        return;
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    // Ordering comes before expansion here, so the added curves stand at the two ends of the chain
    // and form the outer pairs.
    _order_curves(working);
    if (is_expand_curves)
        _do_expand_curves(working);

    QList<TGraphicsBase> made;
    long long nodes = 0;
    for (int pair = 0; pair + 1 < working.size(); ++pair) {
        const vCurve first(working.at(pair));
        const vCurve second(working.at(pair + 1));
        Ladder ladder;
        ladder.c0 = vCurveCalculator(first);
        ladder.c1 = vCurveCalculator(second);
        const double longest = std::max(form->getDraftLength(first), form->getDraftLength(second));
        // One station for every ten points of the longer curve, plus one: a length of 95 gives 10
        // stations and 250 gives 26. The cap bounds the rung lists.
        ladder.stations = int(std::min(std::trunc(longest / 10.0 + 1.0), MaxStations));
        if (!(ladder.stations >= 1))
            ladder.stations = 1;
        ladder.rungs.resize(ladder.stations + 1);
        for (int k = 0; k <= ladder.stations; ++k) {
            const QPointF a = ladder.c0.getFuncXY(double(k) * ladder.c0.count() / ladder.stations);
            const QPointF b = ladder.c1.getFuncXY(double(k) * ladder.c1.count() / ladder.stations);
            const QPointF p = form->getNewXY(a.x(), a.y());
            const QPointF q = form->getNewXY(b.x(), b.y());
            // The gap is measured in the form, so the density of lines follows what is drawn. A
            // distance of 48 at interval 10 rounds to 5 and gives rungs at 0, 0.2, up to 1. An
            // interval of 0 makes the quotient infinite or NaN, which yields no rungs.
            const double across = distanceBetween(p, q) / interval;
            const long long v = std::isfinite(across) ? std::min((long long)std::floor(across + 0.5), (long long)MaxLines) : 0;
            if (v <= 0)
                continue;
            QVector<double>& rungs = ladder.rungs[k];
            rungs.reserve(int(v + 1));
            rungs.append(ZeroRung);
            for (long long r = 1; r <= v; ++r)
                rungs.append(double(r) / double(v));
        }

        for (int s = 0; s <= ladder.stations && nodes <= MaxBlendNodes; ++s) {
            // Fraction 0 of a later pair is the same curve as fraction 1 of the pair before it, so
            // it is skipped there to avoid drawing that curve twice. Stations are taken in order:
            // full-length lines come first, then those that begin where the gap widens and new
            // rungs appear.
            for (int r = pair > 0 ? 1 : 0; r < ladder.rungs.at(s).size() && nodes <= MaxBlendNodes; ++r) {
                if (!(ladder.rungs.at(s).at(r) > 0.0))
                    continue;
                const LadderLine line = traceLadder(ladder, s, r);
                // The rungs of a rejected line stay marked, so it is not traced again from its
                // next station.
                if (!keeps(line, parity, s == 0) || line.points.size() < 2)
                    continue;
                vCurve curve(line.points, false, QColor(Qt::black), QColor(0, 0, 0, 0));
                if (averaning >= 1)
                    curve->averanging(averaning, AverangingXY);
                curve->updateCurve();
                const vCurve weights(line.weights, false);
                vCurveCalculator shape(curve);
                vCurveCalculator taper(weights);
                const double lineCount = shape.count();
                const double weightCount = taper.count();
                vIntervals inside;
                curve->cutByRect(UnitSquare, inside);
                // The crossings come in pairs, the parameters where the curve enters and leaves
                // the square; each pair makes one piece.
                for (int i = 0; i + 1 < inside.size(); i += 2) {
                    const double t0 = inside.at(i);
                    const double t1 = inside.at(i + 1);
                    vCurve piece = shape.clone(t0, t1);
                    if (piece->nodesCount() < 2)
                        continue;
                    piece->setPenColor(QColor(Qt::black));
                    piece->setBrushColor(QColor(0, 0, 0, 0));
                    if (lineCount > 0.0) {
                        // The two curves can have different parameter ranges, so the cut is scaled
                        // by their ratio: with 40 pieces in the line and 20 in the weights, a cut
                        // from 10 to 20 takes weights from 5 to 10. Each piece thus keeps the
                        // taper that belongs to its place on the whole line.
                        const vCurve w = taper.clone(t0 * weightCount / lineCount, t1 * weightCount / lineCount);
                        piece.setCompensateFunc(w);
                    }
                    if (nodes + piece->nodesCount() > MaxBlendNodes) {
                        // A value above the budget serves as the stop signal. The conditions of
                        // both outer loops and the test after them read it, and the pieces made so
                        // far are kept.
                        nodes = MaxBlendNodes + 1;
                        break;
                    }
                    nodes += piece->nodesCount();
                    made.append(piece);
                }
            }
        }
        if (nodes > MaxBlendNodes) {
            qWarning() << "free template: norm lines stopped at the node budget";
            break;
        }
    }
    appendSources(made);
}

// ------------------------------------------------ level lines (modes 3-5)

void FreeStrokesTemplateData::_create_convolution(const QRectF& rect, FormCalculator* form,
                                                  const QTransform& templateTx)
{
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    // A spacing that is no positive number has no place for a line.
    if (!form || !(rect.width() > 0.0) || !(rect.height() > 0.0) || !(interval > 0.0))
        return;
    // Ten pixels a point, fewer for a form whose raster would not fit in memory.
    double scale = RasterScale;
    const double area = rect.width() * rect.height();
    if (!(area * scale * scale <= double(MaxRasterPixels))) {
        // At this scale the raster has exactly the permitted number of pixels before rounding. A
        // form of 500 by 400 points would need 20 million pixels at full scale.
        scale = std::sqrt(double(MaxRasterPixels) / area);
        qWarning() << "free template: level-line raster limited to" << MaxRasterPixels << "pixels,"
                   << scale << "pixels a point";
    }
    const double w = rect.width() * scale;
    const double h = rect.height() * scale;
    QTransform toRaster;
    QPolygonF from;
    from << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
    QPolygonF to;
    to << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, h) << QPointF(0, h);
    if (!QTransform::quadToQuad(from, to, toRaster))
        return;
    // A very thin form can round to zero columns or rows, and no image can be made from that.
    const int columns = int(std::lround(w));
    const int rows = int(std::lround(h));
    if (columns <= 0 || rows <= 0)
        return;
    QImage image(columns, rows, QImage::Format_ARGB32);
    if (image.isNull()) {
        qWarning() << "free template: no memory for the level-line raster";
        return;
    }
    image.fill(0xffffffffu);
    {
        // The inner block ends the painter before the scan lines are taken from the image;
        // painting has to be finished by then.
        QPainter painter(&image);
        painter.setTransform(toRaster);
        QPen pen(QColor(Qt::black), 1.0);
        // A cosmetic pen stays one pixel wide whatever the transform. Otherwise the line would be
        // widened by the raster scale.
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (const TGraphicsBase& item : curveList()) {
            vCurveCalculator calc{vCurve(item)};
            const int pieces = calc.count();
            if (pieces == 0)
                continue;
            QPolygonF polyline;
            polyline.reserve(pieces * RasterSamples + 1);
            // The form bends the curve, so it is sampled densely and each point is mapped by
            // itself. Two pieces give 51 points, the end included. The painter's transform then
            // takes form coordinates to pixels.
            for (int k = 0; k <= pieces * RasterSamples; ++k) {
                const QPointF p = calc.getFuncXY(double(k) / RasterSamples);
                polyline.append(form->getNewXY(p.x(), p.y()));
            }
            painter.drawPolyline(polyline);
        }
    }

    ScanlinesQImage lines(&image);
    Trace trace(false);
    switch (type_conv) {
    case ConvolutionQuad: trace.quadraticConvolution(&lines, 0); break;
    case ConvolutionHex: trace.hexagonalConvolution(&lines, 0); break;
    default: trace.radialConvolution(&lines, 5, 0); break;
    }
    // The interval is converted from points to pixels through the same transform as the drawing.
    // At ten pixels a point, an interval of 8 becomes 80, and a vert_disp of 25 shifts the lines
    // by 20.
    const QRectF cell = toRaster.mapRect(QRectF(0.0, 0.0, interval, interval));
    const double d = (cell.width() + cell.height()) / 2.0;
    const double offset = d * vert_disp / 100.0;
    auto whole = [](double value) {
        if (!std::isfinite(value))
            return 0;
        // Clamped before the cast, because converting a double beyond the range of int is
        // undefined. The fraction of a pixel is cut off.
        return int(std::max(-2.0e9, std::min(value, 2.0e9)));
    };
    trace.traceEdges(&lines, whole(d), whole(offset), 10);

    // Qt applies the left factor first: pixels go back to form coordinates, then on to template
    // space, where the sources live.
    const QTransform back = toRaster.inverted() * templateTx;
    QList<TGraphicsBase> made;
    for (const vCurve& curve : trace.takeCurves()) {
        curve->applyTransform(back);
        made.append(curve);
    }
    appendSources(made);
}

// ------------------------------------------------------------ mode "mask"

void FreeStrokesTemplateData::_create_mask(RenderStrokesData* ctx, const QTransform& templateTx)
{
    // Set ahead of the null check, so it holds even when there is no context to copy from.
    // createStrokes resets it at the start of each generation.
    fromMask = true;
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    if (!ctx)
        return;
    // Copies of the mask become the sources; the user's template curves stay
    // as they are, so that switching the mode back finds them again.
    QList<TGraphicsBase> made;
    for (const TGraphicsBase& item : ctx->templateVectorMask) {
        if (!isCurve(item))
            continue;
        const vCurve copy = vCurve(item)->cloneMapped(templateTx);
        copy->setAllocationT(vCurve(item)->allocationT());
        copy->doChanged_s();
        checkPart(copy.data());
        updatePart(copy.data());
        made.append(copy);
    }
    appendSources(made);
}

// ------------------------------------------------------------ mode "dots"

namespace {

// The dots' own random numbers: one sequence per generation, seeded from the
// area, so that a generation always places the same dots and no other
// thread's generation can disturb it.
class DotsRandom
{
public:
    explicit DotsRandom(quint64 seed) : _state(seed) {}
    int draw()
    {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // platform. draw() returns 0 to 999, taken from bits 16 to 30 of the state.
        _state = _state * 1103515245ull + 12345ull;
        return int(((_state >> 16) & 0x7fffu) % 1000u);
    }

private:
    quint64 _state;
};

quint64 seedOf(double area)
{
    // Only the whole part of the area counts, so 20000.9 and 20000 give the same dots. NaN and
    // empty areas give 0, and very large ones are capped because they would not fit in 64 bits.
    if (!(area > 0.0))
        return 0;
    return area >= 1.8e19 ? ~0ull : quint64(area);
}

} // namespace

void FreeStrokesTemplateData::_create_dots(RenderStrokesData* ctx, const QRectF& rect,
                                           const QTransform& templateTx)
{
    DotsRandom random(seedOf(rect.width() * rect.height()));
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0) || !(interval > 0.0))
        return;
    double spacing = interval;
    const double cells = (rect.width() / spacing) * (rect.height() / spacing);
    if (!(cells <= MaxDotCells)) {
        // With this spacing the area divides into exactly MaxDotCells squares. The wider spacing
        // also enlarges the scatter of the dots below.
        spacing = std::sqrt(rect.width() * rect.height() / MaxDotCells);
        qWarning() << "free template: dot spacing widened to" << spacing << "points to stay within memory";
    }

    QImage none;
    // Held in a local for the whole method, as is the empty image above, because the sampler is
    // built on a pointer to one of them.
    const TPict picture = ctx ? ctx->sourcePict : TPict();
    QImage* image = picture.isNull() ? &none : &picture.image();
    const SmoothPixelGetter sampler(image, 0);
    const QTransform toImage = picture.isNull() ? QTransform() : picture.toImageTx();
    // Higher contrast lowers the threshold and so thins out the dots: 0 gives 0.102 and 100 gives
    // 0.002.
    const double threshold = (51.0 - 0.5 * contrast) / 500.0;
    const QColor pen(Qt::black);
    const QColor brush(0, 0, 0, 0);

    QList<TGraphicsBase> made;
    const long long rowCount = (long long)std::ceil(rect.height() / spacing);
    const long long columnCount = (long long)std::ceil(rect.width() / spacing);
    for (long long row = 0; row <= rowCount; ++row) {
        // Computed from the row number and not by repeated addition, so rounding errors do not
        // build up. At height 95 and spacing 10, rows 0 to 9 are used and row 10 ends the loop.
        const double y = rect.top() + row * spacing;
        if (!(y < rect.bottom()))
            break;
        for (long long column = 0; column <= columnCount; ++column) {
            const double x = rect.left() + column * spacing;
            if (!(x < rect.right()))
                break;
            const QPointF at = toImage.map(QPointF(x, y));
            const double g = sampler.smoothGsAt(at.x(), at.y()) / 255.0;
            const int r1 = random.draw();
            // The darker the picture, the more often a cell passes. At g = 1 and threshold 0.102
            // about one cell in ten gets a dot; at g = 0 each one does while the threshold is
            // positive.
            if (!(g * r1 / 1000.0 < threshold))
                continue;
            // Drawn for accepted cells only. The order and number of draws are part of the result:
            // one draw more or less moves all the dots that follow.
            const int r2 = random.draw();
            const int r3 = random.draw();
            // The dot lands anywhere within half a spacing around its grid point, so dots on the
            // border can fall slightly outside the rectangle.
            const QPointF centre(x + (0.5 - r2 / 1000.0) * spacing, y + (0.5 - r3 / 1000.0) * spacing);
            made.append(vCurve(templateTx.map(centre), templateTx.map(centre + QPointF(1e-5, 1e-5)), pen, brush));
        }
    }
    appendSources(made);
}

// ---------------------------------------------------------- strokes mask

bool FreeStrokesTemplateData::maskForm(FormCalculator& out) const
{
    // A copy: mapping loads cells, and the mesh's own cache stays as it was.
    if (const auto* mesh = dynamic_cast<const FreeMeshData*>(owner().data())) {
        mesh->cloneFormCalculatorTo(out);
        return true;
    }
    // On false, out is left untouched. getStrokesMask ignores the result and then works with its
    // default form, as createStrokes does when it has none.
    if (!_last_form)
        return false;
    out = *_last_form;
    return true;
}

QList<TGraphicsBase> FreeStrokesTemplateData::getStrokesMask()
{
    QList<TGraphicsBase> out;
    if (!dynamicProperty(StrokesMaskName).toBool())
        return out;
    QList<TGraphicsBase> curves = curveList();
    if (curves.isEmpty())
        return out;
    // After ordering, the first and last curves are the outer ones, and they bound the mask.
    _order_curves(curves);
    FormCalculator form;
    maskForm(form);
    QVector<vNode> nodes;
    const QVector<vNode>& last = vCurve(curves.last())->nodes();
    // The last curve is taken backwards and the first forwards. The outline thus runs from the end
    // of one to its start, across to the start of the other and on to its end, without crossing
    // over between curves drawn in the same direction.
    for (int i = last.size() - 1; i >= 0; --i)
        nodes.append(last.at(i));
    nodes += vCurve(curves.first())->nodes();
    for (vNode& node : nodes)
        node.position = form.getNewXY(node.position.x(), node.position.y());
    out.append(vCurve(nodes, false, QColor(Qt::black), QColor(0, 0, 0, 0)));
    return out;
}

void FreeStrokesTemplateData::_render_compensate(const vCurve& curve, vCurveCalculator& a,
                                                 vCurveCalculator& b, double divisor)
{
    if (curve.isNull())
        return;
    const int count = curve->nodesCount();
    if (count == 0)
        return;
    QVector<vNode> nodes;
    for (int c = 0; c < count; ++c) {
        // Both curves are read at the same relative place as node c. Dividing by count and not by
        // count - 1 means the end is never sampled: four nodes read 0, 0.25, 0.5 and 0.75. The
        // distance over divisor becomes the weight at x = c, so divisor must not be zero.
        const QPointF pa = a.getFuncXY(double(c) * a.count() / count);
        const QPointF pb = b.getFuncXY(double(c) * b.count() / count);
        nodes.append(vNode(c, distanceBetween(pa, pb) / divisor, vNode::SplineNode));
    }
    curve.setCompensateFunc(vCurve(nodes, false));
}
