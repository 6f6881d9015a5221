// The free template's generation entry, the cleaning of its template curves,
// the hand mode and the smooth and hard blends, with the curve ordering, the
// family expansion and the moving average they use.

#include "templates/advanced/TFreeStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vLinearInterpolator.h"
#include "geometry/vSegment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/FormCalculator.h"
#include "templates/TemplateStepSupport.h"
#include "templates/advanced/FreeTemplateLimits.h"

#include <QColor>
#include <QDebug>
#include <QVariant>

#include <algorithm>
#include <cmath>

using namespace freetemplate;

namespace {

using TemplateSteps::distanceBetween;
using TemplateSteps::isCurve;

// Marks a curve whose pieces have already been tested, so that cleanTemplateCurves tests them once
// per curve and not at each generation.
const char* const CheckedName = "__checked";
// Carries a template curve's allocation on its resampled copy. The copies are reordered later, and
// a list kept beside them would no longer match.
const char* const AllocationName = "allocation_t";
const QRectF UnitSquare(0.0, 0.0, 1.0, 1.0);
// Pieces shorter than this are dropped once from a template curve.
const double DegeneratePiece = 1e-5;
// Position tolerance of the line placement along the allocation path.
const double Slack = 1e-4;

QPointF startOf(const TGraphicsBase& curve)
{
    const QVector<vNode>& nodes = vCurve(curve)->nodes();
    return nodes.isEmpty() ? QPointF() : nodes.first().position;
}

// Length of the polyline through the piece's points at t = 0, 0.2, ..., 1.
double sampledLength(const vSegment& s)
{
    double length = 0.0;
    QPointF previous = s.point(0.0);
    for (int i = 1; i <= 5; ++i) {
        const QPointF p = s.point(i / 5.0);
        length += distanceBetween(previous, p);
        previous = p;
    }
    return length;
}

// Half away from zero, as a count that fits.
long long roundedCount(double value)
{
    // The negated test sends NaN to 0 together with zero and the negatives. The ceiling below
    // comes before the cast, because converting a double that does not fit into long long is
    // undefined. For example, 2.5 gives 3.
    if (!(value > 0.0))
        return 0;
    return value >= 9.0e15 ? 9000000000000000LL : (long long)std::floor(value + 0.5);
}

// Clips a line to the unit square of template space. One curve can yield several pieces, or none
// when it lies outside. A curve with fewer than two nodes adds nothing, which is how blend lines
// that never received enough points disappear.
void appendPieces(const vCurve& curve, QList<TGraphicsBase>& out)
{
    if (curve->nodesCount() > 1)
        curve->cutByRect(UnitSquare, out);
}

} // namespace

// ------------------------------------------------------------- the entry

void FreeStrokesTemplateData::createStrokes(RenderStrokesData* ctx)
{
    // A null context is accepted: the form is then null, the transform is the identity and the
    // rectangle stays empty.
    FormCalculator* form = ctx ? ctx->formCalculator : nullptr;
    // The corners of the form where they lie: the modes that sample the
    // picture or draw the curves into a raster need the place, not only the size.
    QRectF rect;
    if (form && !form->rowEdges().isEmpty()) {
        const vCurve& top = form->rowEdges().first();
        const vCurve& bottom = form->rowEdges().last();
        if (!top.isNull() && !bottom.isNull() && top->nodesCount() > 0 && bottom->nodesCount() > 0) {
            const QPointF corners[4] = {top->nodes().first().position, top->nodes().last().position,
                                        bottom->nodes().last().position, bottom->nodes().first().position};
            // The result is the upright box around the four end points of the first and last rows,
            // so a rotated form gives a box larger than itself. Bulges of the edges between those
            // points are not counted.
            double left = corners[0].x(), right = left, upper = corners[0].y(), lower = upper;
            for (const QPointF& p : corners) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                upper = std::min(upper, p.y());
                lower = std::max(lower, p.y());
            }
            rect = QRectF(left, upper, right - left, lower - upper);
        }
    }
    createStrokes(ctx, rect, form, ctx ? ctx->formTransform : QTransform(), color_mode);
}

void FreeStrokesTemplateData::createStrokes(RenderStrokesData* ctx, const QRectF& rect, FormCalculator* form,
                                            const QTransform& templateTx, int colorMode)
{
    // A clone draws from its source's template curves.
    if (is_clone_strokes && !sourceTemplate.isNull()
        && sourceTemplate->objectType() == TemplateSteps::FreeCurveType) {
        const TFreeStrokesTemplate source(sourceTemplate);
        // Setting the curves from this same object would hand it its own group, hence the identity
        // test.
        if (source.data() != this)
            setCloneTemplateCurves(source->template_curves);
    }
    // Cleaning comes after the clone's curves are taken over and before a mode runs, so the modes
    // below see curves with at least two nodes and a measurable length.
    cleanTemplateCurves();

    needSources = false;
    needContinuity = true;
    needColors = true;
    sourceRect = rect;
    extent = std::max(rect.width(), rect.height());
    fromMask = false;
    color_mode = colorMode;
    _template_tx = templateTx;
    // A private copy, because the caller's form may not outlive this call. maskForm falls back on
    // it when the owner is no mesh. Without a form the copy from the previous generation stays.
    if (form)
        _last_form.reset(new FormCalculator(*form));

    if (is_clone_strokes)
        assignCloneData();
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();

    // Without a form, template space is the scene.
    FormCalculator unbent;
    // The modes receive this pointer without owning it. It may point at the local object above, so
    // a mode must not keep it after returning.
    FormCalculator* f = form ? form : &unbent;
    switch (type_conv) {
    case ConvolutionHand: _create_blend(f, true); break;
    case ConvolutionBlend:
        if (smoothness != 0)
            _create_blend(f, false);
        else
            _create_hard_blend();
        break;
    case ConvolutionNorm: _create_norm(f); break;
    case ConvolutionQuad:
    case ConvolutionHex:
    case ConvolutionCircle: _create_convolution(rect, f, templateTx); break;
    case ConvolutionMask: _create_mask(ctx, templateTx); break;
    case ConvolutionDots: _create_dots(ctx, rect, templateTx); break;
    default: break;
    }
}

void FreeStrokesTemplateData::cleanTemplateCurves()
{
    if (template_curves.isNull())
        return;
    // The loop runs over its own list, since remove() changes the group while the loop is under
    // way.
    const QList<TGraphicsBase> all = template_curves->children();
    for (const TGraphicsBase& object : all) {
        if (!isCurve(object) || vCurve(object)->nodesCount() < 2) {
            template_curves->remove(object);
            // The owner is cleared as well as the membership, so that the removed object does not
            // go on pointing at a group that no longer lists it.
            if (!object.isNull())
                object->setOwner(TGraphicsBase());
            continue;
        }
        const vCurve curve(object);
        if (curve->dynamicProperty(CheckedName).toInt() != 1) {
            // The mark is set before the test and whatever its outcome. A curve edited later into
            // having tiny pieces is therefore not tested again while the property stays 1; the
            // length test below still runs each time.
            curve->setDynamicProperty(CheckedName, 1);
            vCurve rebuilt(0);
            bool dropped = false;
            for (const vSegment& piece : curve.getSegments()) {
                if (sampledLength(piece) <= DegeneratePiece) {
                    dropped = true;
                    continue;
                }
                rebuilt->addSeg(piece);
            }
            if (dropped) {
                // The nodes are replaced inside the existing curve, so other holders of it see the
                // cleaned shape and its properties remain. Nothing is written when no piece was
                // dropped, which spares an untouched curve the change notice.
                curve->nodesRef() = rebuilt->nodes();
                curve->updateCurve();
                curve->doChanged_s();
            }
        }
        // Written as a negation so that a length that is NaN removes the curve too, as does a
        // length of practically zero.
        if (!(curve.getLength(5) > 1e-12)) {
            template_curves->remove(object);
            object->setOwner(TGraphicsBase());
        }
    }
}

QTransform FreeStrokesTemplateData::templateTransform() const
{
    // A mesh owner answers with its own current transform. Otherwise the one stored by the last
    // createStrokes call is used, so that call has to come first for the result to mean anything.
    if (auto* mesh = dynamic_cast<FreeMeshData*>(owner().data()))
        return mesh->meshToTemplTx();
    return _template_tx;
}

void FreeStrokesTemplateData::appendSources(const QList<TGraphicsBase>& curves)
{
    // Adds to what is there and never clears. A mode that starts a new result has to empty the
    // group itself before its first call.
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->append(curves);
}

// ---------------------------------------------------------- the blends

void FreeStrokesTemplateData::_create_blend(FormCalculator* form, bool hand)
{
    const QList<TGraphicsBase> curves = curveList();
    if (curves.isEmpty() || !form)
        return;

    // Resampling: four nodes per point of length in the form, evenly spaced
    // by arc length. A curve measured beyond any drawing shares the node
    // budget with the others.
    QVector<long long> counts;
    long long total = 0;
    for (const TGraphicsBase& item : curves) {
        // A curve of length 12.4 in the form rounds to 12 and gets 48 intervals, hence 49 nodes.
        // The minimum of 1 keeps the division by n below valid for very short curves.
        const long long n = std::max(1LL, roundedCount(form->getDraftLength(vCurve(item))) * 4);
        counts.append(n);
        // Each count is capped before it is added, so one enormous curve can neither overflow the
        // sum nor take the whole share. Two curves that both reach the cap give a share of 0.5,
        // and each keeps half the budget.
        total += std::min(n, MaxNodes);
    }
    const double share = total > MaxNodes ? double(MaxNodes) / double(total) : 1.0;
    if (share < 1.0)
        qWarning() << "free template: template curves too long for the blend; resampled more coarsely";

    QList<TGraphicsBase> working;
    for (int k = 0; k < curves.size(); ++k) {
        const vCurve curve(curves.at(k));
        vLinearInterpolator table;
        curve->getNormalizeParamInterpolator(table, 10, QTransform());
        vCurveCalculator calc(curve);
        const int pieces = calc.count();
        const long long n = std::max(1LL, (long long)(std::min(counts.at(k), MaxNodes) * share));
        QVector<vNode> nodes;
        nodes.reserve(int(n + 1));
        const QVector<QPointF>& points = table.points();
        const double x0 = points.isEmpty() ? 0.0 : points.first().x();
        const double x1 = points.isEmpty() ? 0.0 : points.last().x();
        const double y0 = table.minY();
        const double y1 = table.maxY();
        // Equal steps in x are turned into curve parameters through the table, then scaled from
        // the table's y range to 0..pieces. With four pieces, a y halfway up the range gives t =
        // 2, the joint between the second and third piece. The cap at y1 keeps interpolation from
        // running past the curve's end.
        for (long long i = 0; i <= n; ++i) {
            const double x = x0 + (x1 - x0) * double(i) / double(n);
            const double y = std::min(table.getY(x), y1);
            const double t = y1 > y0 ? (y - y0) * pieces / (y1 - y0) : 0.0;
            nodes.append(vNode(calc.getFuncXY(t), vNode::Corner));
        }
        vCurve resampled(nodes, false);
        resampled->setDynamicProperty(AllocationName, curve->allocationT());
        working.append(resampled);
    }

    // Expansion happens before ordering here, and the hand mode skips it. The curves it adds carry
    // no allocation property, which the allocation list below relies on.
    if (is_expand_curves && !hand)
        _do_expand_curves(working);
    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    // Emptied before the early returns that follow, so a setting that allows no lines leaves an
    // empty result and not the previous drawing.
    source_curves->clear();

    // With one curve there is no gap to blend across, so it is treated like the hand mode: the
    // resampled curves themselves, clipped, are the result.
    if (hand || working.size() < 2) {
        QList<TGraphicsBase> pieces;
        for (const TGraphicsBase& item : qAsConst(working))
            appendPieces(vCurve(item), pieces);
        appendSources(pieces);
        return;
    }

    // A spacing that is no positive number has no place for a line.
    if (!(interval > 0.0))
        return;

    _order_curves(working);
    QVector<double> allocation;
    // Runs after ordering, so the values follow the order of the curves. Added curves contribute
    // nothing and are covered by doubling the end values: 0.2, 0.5, 0.8 becomes 0.2, 0.2, 0.5,
    // 0.8, 0.8. This lines up as long as the added curves stand at the ends of the order.
    for (const TGraphicsBase& item : qAsConst(working)) {
        bool ok = false;
        const QVariant value = item->dynamicProperty(AllocationName);
        const double a = value.toDouble(&ok);
        if (value.isValid() && ok)
            allocation.append(a);
    }
    if (is_expand_curves && !allocation.isEmpty()) {
        allocation.append(allocation.last());
        allocation.prepend(allocation.first());
    }

    const int count = working.size();
    QVector<vCurveCalculator> calcs;
    calcs.reserve(count);
    for (const TGraphicsBase& item : qAsConst(working))
        calcs.append(vCurveCalculator(vCurve(item)));
    // Where the gaps are measured: each curve's point at its allocation, in the form.
    QVector<QPointF> anchors;
    for (int i = 0; i < count; ++i) {
        const double a = i < allocation.size() ? allocation.at(i) : 0.5;
        const QPointF p = calcs[i].getFuncXY(a * calcs.at(i).count());
        anchors.append(form->getNewXY(p.x(), p.y()));
    }

    // The offset of the first line, as a percentage of the interval: 10 with a vert_disp of 25
    // gives 2.5.
    const double step = interval * vert_disp / 100.0;
    double pathLength = 0.0;
    for (int i = 0; i + 1 < count; ++i)
        pathLength += distanceBetween(anchors.at(i), anchors.at(i + 1));
    double lengths = 0.0;
    for (const TGraphicsBase& item : qAsConst(working))
        lengths += form->getDraftLength(vCurve(item));
    long long meanLength = (long long)std::min(lengths / count, 1.0e15);
    // N + 1 lines are made.
    long long lineCount = roundedCount(pathLength / interval);
    if (lineCount > MaxLines - 1) {
        qWarning() << "free template: more blend lines than a drawing can hold; spacing widened";
        lineCount = MaxLines - 1;
    }
    if (!(lineCount >= 0) || !std::isfinite(pathLength) || !std::isfinite(step))
        return;

    // Line positions: integer part the gap, fraction the place across it.
    QVector<double> positions;
    if (lineCount > 0) {
        const double spacing = pathLength / double(lineCount);
        // With an offset, carry is minus the distance from the start of a gap to its next line.
        // For gaps of 50 and 45, spacing 9.5 and offset 2.5, the first lines fall at 2.5/50 = 0.05
        // and 12/50 = 0.24. After five lines the carry is 0, so the next one stands at 1.0.
        double carry = -step;
        if (step == 0.0)
            positions.append(0.0);
        for (int i = 0; i + 1 < count && positions.size() <= lineCount + 1; ++i) {
            const double gap = distanceBetween(anchors.at(i), anchors.at(i + 1));
            const double u = carry + gap;
            if (step != 0.0) {
                if (!(u > Slack)) {
                    carry = u;
                    continue;
                }
                long long k = 0;
                double rest = u;
                do {
                    positions.append((k * spacing - carry) / gap + i);
                    ++k;
                    rest = u - k * spacing;
                } while (rest > Slack && positions.size() <= lineCount + 1);
                carry = rest;
            } else {
                // Without an offset, carry is instead the distance already covered since the last
                // line. With the same gaps the lines in the first gap end at 47.5, leaving 2.5, so
                // the next position is (9.5 - 2.5)/45 + 1, about 1.16. Both outer curves are added
                // outside the loop, so k starts at 1.
                long long k = 1;
                double rest = u;
                while (u - k * spacing > Slack && positions.size() <= lineCount + 1) {
                    positions.append((k * spacing - carry) / gap + i);
                    rest = u - k * spacing;
                    ++k;
                }
                carry = rest;
            }
        }
        if (step == 0.0)
            positions.append(count - 1);
    }
    const int p = positions.size();
    // There must be no more positions than lines, since each position writes into lines[p - 1 - k]
    // below. Fewer is allowed: the lines left over stay empty and appendPieces drops them.
    if (p < 2 || p - 1 >= lineCount + 1)
        return;

    // Samples along the lines, fewer when the lines would pass the node
    // budget: all lines together hold at most the budget.
    const long long budget = std::max(0LL, (MaxBlendNodes / (lineCount + 1) - 1) / 4);
    if (meanLength > budget) {
        qWarning() << "free template: blend lines sampled more coarsely to stay within memory";
        meanLength = budget;
    }
    const long long samples = meanLength == 0 ? 1 : 4 * meanLength + 1;
    QVector<vCurve> lines;
    lines.reserve(int(lineCount + 1));
    for (long long k = 0; k <= lineCount; ++k)
        lines.append(vCurve(int(std::min(samples, 1LL << 20))));
    QVector<QPointF> points(p);
    QVector<QPointF> differences(p - 1);
    // The outer loop goes along the lines and the inner ones across them. Each pass builds one
    // cross-section through all lines, which is what lets the smoothing act on the gaps between
    // neighbours and not on the course of a single line.
    for (long long j = 0; j < samples; ++j) {
        const double tj = meanLength == 0 ? 0.0 : double(j) / double(4 * meanLength);
        for (int k = 0; k < p; ++k) {
            const double position = positions.at(k);
            int i;
            double f;
            // A position on the last curve has no gap starting there, so it is taken as the end of
            // the gap before it: with three curves, 2.0 becomes i = 1 and f = 1. Otherwise calcs[i
            // + 1] would run out of range.
            if (position < count - 1) {
                i = std::max(0, int(position));
                f = position - i;
            } else {
                i = count - 2;
                f = 1.0;
            }
            const QPointF a = calcs[i].getFuncXY(tj * calcs.at(i).count());
            const QPointF b = calcs[i + 1].getFuncXY(tj * calcs.at(i + 1).count());
            points[k] = (1.0 - f) * a + f * b;
        }
        for (int k = 0; k + 1 < p; ++k)
            differences[k] = points.at(k + 1) - points.at(k);
        // At smoothness 1 the differences stay as they are, and both sums below give back the
        // plain interpolated points apart from rounding.
        if (smoothness > 1)
            averangePoints(differences, smoothness);
        // Summed from both ends and blended, so that the outer lines keep
        // their exact points and the smoothing error spreads over the family.
        QVector<QPointF> forward(p);
        QVector<QPointF> backward(p);
        forward[0] = points.first();
        for (int k = 1; k < p; ++k)
            forward[k] = forward.at(k - 1) + differences.at(k - 1);
        backward[p - 1] = points.last();
        for (int k = p - 2; k >= 0; --k)
            backward[k] = backward.at(k + 1) - differences.at(k);
        for (int k = 0; k < p; ++k) {
            const double w = double(k) / double(p - 1);
            const QPointF point = forward.at(k) * (1.0 - w) + backward.at(k) * w;
            QVector<vNode>& nodes = lines[p - 1 - k]->nodesRef();
            const int n = nodes.size();
            // Nodes run corner, spline, spline, corner and repeat every four. As there are 4m + 1
            // samples, the last index is a multiple of four, so a line starts and ends on a
            // corner.
            const int kind = n % 4 == 1 || n % 4 == 2 ? vNode::SplineNode : vNode::Corner;
            nodes.append(vNode(point, kind));
        }
    }
    QList<TGraphicsBase> pieces;
    for (const vCurve& line : qAsConst(lines)) {
        line->doChanged_s();
        appendPieces(line, pieces);
    }
    appendSources(pieces);
}

void FreeStrokesTemplateData::_create_hard_blend()
{
    // Unlike the smooth blend, this works on the template curves themselves, not on resampled
    // copies, so that lines keep the piece structure of a neighbouring curve. The results are also
    // added whole, without clipping to the unit square.
    QList<TGraphicsBase> working = curveList();
    _order_curves(working);
    if (working.isEmpty())
        return;
    if (!(interval > 0.0)) {
        // A spacing that is no positive number has no place for a line.
        if (!source_curves.isNull())
            source_curves->clear();
        return;
    }

    bool invertible = false;
    QTransform toScene = templateTransform().inverted(&invertible);
    if (!invertible)
        toScene = QTransform();
    // One point per curve, taken in scene space so that the interval is a length in the scene.
    // Since the polyline has one straight piece per gap, the integer part of a parameter on it
    // names the gap and the fraction the place across it. The stops below depend on that.
    QVector<vNode> spine;
    for (const TGraphicsBase& item : qAsConst(working)) {
        const vCurve curve(item);
        const vCurve even = curve->getNormalizedCurve(10, toScene);
        vCurveCalculator calc(even);
        spine.append(vNode(calc.getFuncXY(curve->allocationT() * calc.count()), vNode::Corner));
    }
    const vCurve backbone(spine, false);
    vCurveCalculator walk(backbone);
    const int pieces = walk.count();
    QVector<double> stops;
    double t = 0.0;
    if (vert_disp > 0.0)
        walk.getIndentT(0.0, vert_disp * interval / 100.0, t, 0.01);
    while (t <= pieces && stops.size() < MaxLines) {
        stops.append(t);
        // Preset to t so that a step which finds no further point leaves it unchanged; the test
        // below then ends a loop that would otherwise repeat the same stop.
        double next = t;
        walk.getIndentT(t, interval, next, 0.01);
        if (!(next > t))
            break;
        t = next;
    }

    if (source_curves.isNull())
        source_curves = TGraphicsGroup();
    source_curves->clear();
    const int count = working.size();
    QVector<vCurveCalculator> calcs;
    QVector<QVector<vSegment>> segments;
    for (const TGraphicsBase& item : qAsConst(working)) {
        calcs.append(vCurveCalculator(vCurve(item)));
        segments.append(vCurve(item).getSegments());
    }
    // The lines that fit the node budget, counted before any is built: a
    // line holds the nodes its walked curve's pieces add (three for a curved
    // piece, one for a straight one) and its first node.
    auto walkedCurve = [&working](int i) {
        // The curve with more nodes leads, so its detail is not lost; on equal counts the second
        // curve of the gap does. Counting and building both call this, and they must agree or the
        // budget would be counted for the wrong curve.
        return vCurve(working.at(i))->nodesCount() > vCurve(working.at(i + 1))->nodesCount() ? i : i + 1;
    };
    QVector<long long> lineNodes;
    for (const QVector<vSegment>& pieceList : qAsConst(segments)) {
        long long n = 1;
        for (const vSegment& piece : pieceList)
            n += piece.type >= 2 && piece.type <= 4 ? 3 : piece.type == 1 ? 1 : 0;
        lineNodes.append(n);
    }
    long long planned = 0;
    int lines = 0;
    for (double at : qAsConst(stops)) {
        const int i = int(at);
        // Stops only rise, so once one lies on or beyond the last curve there is no gap for it or
        // for those after it.
        if (i + 1 >= count)
            break;
        const long long nodes = lineNodes.at(walkedCurve(i));
        if (planned + nodes > MaxBlendNodes) {
            qWarning() << "free template: hard blend stopped at the node budget";
            break;
        }
        planned += nodes;
        ++lines;
    }
    // Cutting the list here lets the building loop use curves i and i + 1 without testing the
    // range or the budget again.
    stops.resize(lines);

    QList<TGraphicsBase> made;
    for (double at : qAsConst(stops)) {
        const int i = int(at);
        const double f = at - i;
        const int w = walkedCurve(i);
        const int o = w == i ? i + 1 : i;
        // A stop at 1.25 lies in gap 1 at a quarter of the way. If curve 1 leads, its weight is
        // 0.75; if curve 2 leads, it is 0.25. In both cases the nearer curve counts more.
        const double weightW = w == i ? 1.0 - f : f;
        const QVector<vSegment>& pieceList = segments.at(w);
        const int walked = pieceList.size();
        const int other = calcs.at(o).count();
        vCurve line(0);
        for (int s = 0; s < walked; ++s) {
            const vSegment& piece = pieceList.at(s);
            QPointF q[4];
            for (int k = 0; k < 4; ++k) {
                const double tau = k / 3.0;
                const QPointF pw = piece.point(tau);
                // The other curve is read at the same relative parameter, not at the same piece.
                // With six pieces walked against three, the start of piece 4 reads the other at 4
                // * 3 / 6 = 2.
                const QPointF po = calcs[o].getFuncXY((s + tau) * other / walked);
                q[k] = weightW * pw + (1.0 - weightW) * po;
            }
            // The cubic through the four points at t = 0, 1/3, 2/3, 1.
            const QPointF e1 = q[1] - q[0];
            const QPointF e2 = q[2] - q[0];
            const QPointF e3 = q[3] - q[0];
            // a, b and c are the factors of t cubed, t squared and t. Their sum is e3, so the
            // piece ends exactly at q[3], where the next one begins. The walked piece's type is
            // passed on, as the node count above assumes.
            const QPointF a = 4.5 * (q[3] - q[0]) + 13.5 * (q[1] - q[2]);
            const QPointF b = -22.5 * e1 + 18.0 * e2 - 4.5 * e3;
            const QPointF c = 9.0 * e1 - 4.5 * e2 + e3;
            line->addSeg(vSegment(a, b, c, q[0], -1, piece.type));
        }
        if (line->nodesCount() >= 2)
            made.append(line);
    }
    appendSources(made);
}

// ------------------------------------------------ ordering and expansion

void FreeStrokesTemplateData::_order_curves(QList<TGraphicsBase>& curves)
{
    // Builds a chain greedily from the first curve by comparing start points only, so curves drawn
    // in opposite directions may be ordered badly. Starts at x = 5, 1, 9, 3 come out as 9, 5, 3,
    // 1. With fewer than three curves the given order stays.
    if (curves.size() < 3)
        return;
    QList<TGraphicsBase> remaining = curves;
    const TGraphicsBase seed = remaining.takeFirst();
    QList<TGraphicsBase> chain{seed};
    QPointF front = startOf(seed);
    QPointF back = front;
    while (!remaining.isEmpty()) {
        int nearFront = -1;
        int nearBack = -1;
        double toFront = 1e10;
        double toBack = 1e10;
        for (int k = 0; k < remaining.size(); ++k) {
            const QPointF p = startOf(remaining.at(k));
            const double a = distanceBetween(p, front);
            const double b = distanceBetween(p, back);
            if (a < toFront) {
                toFront = a;
                nearFront = k;
            }
            if (b < toBack) {
                toBack = b;
                nearBack = k;
            }
        }
        // Curves no distance reaches (beyond any drawing, or no number) keep their order.
        if (nearFront < 0 || nearBack < 0) {
            chain += remaining;
            break;
        }
        if (nearFront == nearBack) {
            const TGraphicsBase curve = remaining.takeAt(nearFront);
            // One curve is nearest to both ends, so it joins the closer one. A tie appends it,
            // which is what happens in the first pass, where both ends are the seed.
            if (toFront < toBack) {
                chain.prepend(curve);
                front = startOf(curve);
            } else {
                chain.append(curve);
                back = startOf(curve);
            }
        } else {
            const TGraphicsBase first = remaining.at(nearFront);
            const TGraphicsBase last = remaining.at(nearBack);
            // The larger index goes first; removing the smaller one first would shift the other.
            // Both curves were copied out beforehand for the same reason.
            remaining.removeAt(std::max(nearFront, nearBack));
            remaining.removeAt(std::min(nearFront, nearBack));
            chain.prepend(first);
            front = startOf(first);
            chain.append(last);
            back = startOf(last);
        }
    }
    curves = chain;
}

void FreeStrokesTemplateData::_do_expand_curves(QList<TGraphicsBase>& curves)
{
    if (curves.isEmpty())
        return;
    auto ends = [](const TGraphicsBase& item, QPointF& first, QPointF& last) {
        const QVector<vNode>& nodes = vCurve(item)->nodes();
        first = nodes.isEmpty() ? QPointF() : nodes.first().position;
        last = nodes.isEmpty() ? QPointF() : nodes.last().position;
    };
    // The unit vector from `from` to `to`; nothing for a zero-length difference.
    auto unit = [](const QPointF& from, const QPointF& to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        return length > 0.0 ? d / length : QPointF();
    };
    const QColor pen(Qt::black);
    const QColor brush(0, 0, 0, 0);
    // A lone curve gets a straight neighbour on each side, made from its chord and moved by the
    // chord turned through a right angle. From (0,0) to (1,0) the side vector is (0,-1), so the
    // neighbours run at y = -1 and y = 1.
    if (curves.size() == 1) {
        QPointF a, b;
        ends(curves.first(), a, b);
        const QPointF d = b - a;
        const QPointF side(d.y(), -d.x());
        curves.prepend(vCurve(a + side, b + side, pen, brush));
        curves.append(vCurve(a - side, b - side, pen, brush));
        return;
    }
    QPointF f0, f1, g0, g1;
    ends(curves.first(), f0, f1);
    ends(curves.last(), g0, g1);
    // Each end point moves one unit away from the matching point of the opposite curve. Starts at
    // y = 0.2 and y = 0.7 on the same x give new starts at -0.8 and 1.7. All four ends are read
    // before the list changes.
    curves.append(vCurve(g0 + unit(f0, g0), g1 + unit(f1, g1), pen, brush));
    curves.prepend(vCurve(f0 + unit(g0, f0), f1 + unit(g1, f1), pen, brush));
}

// ------------------------------------------------------------- averages

namespace {

template <class T>
void trailingAverage(QVector<T>& values, int window)
{
    // The window is held to half the count. With window 2, the values 1, 2, 3, 4 become 1, 1.5,
    // 2.5, 3.5. If that leaves a window below 2, each value becomes the mean of everything up to
    // it, so 1, 2, 3 gives 1, 1.5, 2.
    const int count = values.size();
    const int w = std::min(count / 2, window);
    // The copy is needed because values are overwritten in place while older ones still have to be
    // subtracted from the sum.
    const QVector<T> original = values;
    T sum = T();
    for (int i = 0; i < count; ++i) {
        sum += original.at(i);
        if (w >= 2) {
            if (i >= w)
                sum -= original.at(i - w);
            values[i] = sum / double(std::min(i + 1, w));
        } else {
            values[i] = sum / double(i + 1);
        }
    }
}

} // namespace

void averangePoints(QVector<QPointF>& points, int window)
{
    trailingAverage(points, window);
}

void averange(QVector<double>& values, int window)
{
    trailingAverage(values, window);
}
