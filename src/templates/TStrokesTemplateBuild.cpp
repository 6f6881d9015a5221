// The build driver of every template kind: source curves, gathers, form
// mapping, the vector-mask cut and the gating of the modulation steps.

#include "templates/TStrokesTemplate.h"
#include "geometry/LengthUnits.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/Edge.h"
#include "geometry/clipper/ClipperConversions.h"
#include "geometry/clipper/ClipperUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vLinearInterpolator.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "model/PlacementPush.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"

#include <QDebug>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

using namespace TemplateSteps;

// Object type that mapSourcesToForm treats apart: its curves have their nodes moved and are not
// cut at the grid.
const unsigned int HalftoneType = 0x1001106u;

// Bits of the context's step mask.
enum : unsigned int {
    // These values match RenderStep. Either the bas-relief bit (2) or the thickness bit (4) lets
    // renderThickness run.
    StepSources = 0x01,
    StepThickness = 0x02 | 0x04,
    StepContinuity = 0x08,
    StepColors = 0x20
};

// Bits of the steps a kind supports.
enum : quint32 {
    // The numbering differs from the step mask: 0x08 means thickness here but continuity there, so
    // test these bits against `enabledSteps` only.
    KindContinuity = 0x02,
    KindThickness = 0x08,
    KindColors = 0x10,
    KindBasrelief = 0x20
};

const int GatherTag = 33;
// Marks the curve's own edges, so that a crossing can tell them from the grid edges.
const int GridSideTag = 1;
// Clipper computes in integers, so coordinates are scaled up on the way in and down on the way
// out; 0.12345 becomes 12345.
const double GatherScale = 100000.0;
// More chords than this would only exhaust memory: a length from a broken
// curve, not a drawing.
const double MaxGatherEdges = 1e6;

} // namespace

// --------------------------------------------------------------- the driver

void StrokesTemplateData::buildStrokes(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    if (transform().type() != QTransform::TxNone)
        PlacementPush::pushOwn(this, TGraphicsBase());
    // A clone whose source could not be read clones nothing: it builds its own lines.
    if (is_clone_strokes && sourceTemplate.isNull())
        is_clone_strokes = false;
    validateParams();

    // A request without the sources bit leaves `needSources` raised, so the new lines wait for a
    // later build that allows them.
    if (needSources && (ctx->stepMask & StepSources)) {
        renderSourceCurves(ctx);
        // New source lines make the later results stale. Raising the flags here lets the
        // modulation steps below run in this same call.
        needBasrelief = enbl_basrelief;
        needContinuity = true;
        needThickness = true;
        needSources = false;
    }
    // A request for sources alone ends here: the previous rendered strokes stay as children, and
    // the raised flags wait for the next build.
    if (ctx->stepMask == StepSources)
        return;
    // No separate bas-relief call follows; a relief change takes effect by making the thickness
    // and continuity steps run again.
    if (needBasrelief && (enabledSteps & KindBasrelief)) {
        needContinuity = true;
        needThickness = true;
    }

    QList<TGraphicsBase> sources;
    if (!source_curves.isNull())
        sources = source_curves->children();
    QList<TGraphicsBase> out;
    bool built = false;
    // The first source item decides the route. Plain curves go through the steps as one list;
    // shapes go through one at a time, and anything else in their list is skipped.
    if (sources.isEmpty() || !isShape(sources.first())) {
        built = buildStrokes(sources, out, ctx, true);
    } else {
        for (const TGraphicsBase& item : qAsConst(sources)) {
            if (!isShape(item))
                continue;
            const vShape shape(item);
            QList<TGraphicsBase> curves = shape.curves();
            QList<TGraphicsBase> shapeOut;
            // The flags must survive this call: if the first shape lowered them, the remaining
            // shapes would skip their steps.
            if (!buildStrokes(curves, shapeOut, ctx, false))
                continue;
            // A shape is drawn whole or not at all.
            bool visible = true;
            for (const TGraphicsBase& curve : qAsConst(curves)) {
                // One outline without a visible piece drops the whole shape; with three outlines,
                // two visible ones do not save it.
                if (isCurve(curve) && intervalSet(vCurve(curve), VisibleSet).isEmpty()) {
                    visible = false;
                    break;
                }
            }
            if (!visible)
                continue;
            out.append(vShape(shapeOut, shape.pen(), shape.brush(), 1.0));
            built = true;
        }
        // Lowered once for all the shapes, because the calls in the loop were told to leave the
        // flags alone.
        needBasrelief = false;
        needContinuity = false;
        needThickness = false;
        needColors = false;
    }

    // When no step produced anything, the source items themselves become the rendered strokes.
    const QList<TGraphicsBase>& result = built ? out : sources;
    // An equal list is left in place, which spares removing and adding the same children again.
    if (children() != result) {
        clear();
        append(result);
    }
    strokesFromFile = false;
    setDisplayListDirty(true);
    doChanged_s();
}

// The order is thickness, continuity, colours. Thickness works on `src` itself, while the colours
// go on `out`, so `out` must be filled between the two. `clearFlags` is false when the caller runs
// several lists through the same flags.
bool StrokesTemplateData::buildStrokes(QList<TGraphicsBase>& src, QList<TGraphicsBase>& out,
                                       RenderStrokesData* ctx, bool clearFlags)
{
    bool built = false;
    if (!ctx)
        return built;
    const quint32 kind = enabledSteps;
    const unsigned int asked = ctx->stepMask;

    // A continuity change alone also brings the widths up to date, before the strokes are handed
    // on.
    if ((kind & KindThickness) && (asked & StepThickness) && (needContinuity || needThickness)) {
        renderThickness(ctx, src);
        if (clearFlags) {
            needBasrelief = false;
            needThickness = false;
        }
        built = true;
    }

    if ((kind & KindContinuity) && (asked & StepContinuity)) {
        if (needContinuity) {
            renderContinuity(ctx, src, out);
            built = true;
        } else {
            // The continuity is still current, so the strokes pass through as they are; `built`
            // stays false unless another step runs.
            out += src;
        }
        if (clearFlags)
            needContinuity = false;
        // `out` has just been filled anew, so the colours are due again even if nobody asked for
        // them.
        needColors = true;
    } else {
        out += src;
        built = true;
    }

    if ((kind & KindColors) && (asked & StepColors) && needColors) {
        renderColors(ctx, out);
        if (clearFlags)
            needColors = false;
        built = true;
    }
    return built;
}

// ----------------------------------------------------------- source curves

void StrokesTemplateData::renderSourceCurves(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    // Emptied first, so that lines of an earlier build cannot mix with what createStrokes adds.
    source_curves = TGraphicsGroup();
    if (!is_clone_strokes || sourceTemplate.isNull()) {
        createStrokes(ctx);
        // A template that has a source template but is not a clone skips both the gathers and the
        // form mapping, as does the traced area type.
        if (sourceTemplate.isNull() && objectType() != TracedAreaType) {
            // Gathers come before the mapping: they record positions along the unbent curve, which
            // mapSourcesToForm then converts to positions along the bent one.
            applyGathersToSources(ctx);
            mapSourcesToForm(ctx);
        }
    } else {
        if (sourceTemplate->objectType() != FreeCurveType) {
            needSources = false;
            needColors = true;
            needContinuity = true;
            // Set ahead of createStrokes, so that the kind finds the form's extent in `sourceRect`
            // while it makes its lines.
            sourceRect = formCornersRect(ctx->formCalculator);
        }
        createStrokes(ctx);
        applyGathersToSources(ctx);
        mapSourcesToForm(ctx);
    }

    if (!ctx->wrinkles.isEmpty() && wrinkles_enbl) {
        QList<TGraphicsBase> basic = getExtractedBasicCurves();
        renderWrinkles(ctx, basic);
        // From here the group holds the extracted curves instead of shapes; the "shape_id" tag is
        // what still ties a curve to its shape.
        source_curves = TGraphicsGroup(basic);
    }
}

void StrokesTemplateData::_shifh_edges_plgn_id(QList<Edge*>& edges, int shift)
{
    for (Edge* edge : qAsConst(edges)) {
        if (edge)
            edge->polygon += shift;
    }
}

void StrokesTemplateData::applyGathersToSources(RenderStrokesData* ctx)
{
    if (!ctx || !ctx->zMaskEnabled)
        return;
    QList<Edge*> meshEdges;
    QList<QPolygonF> polygons;
    int raised = 0;
    // 0 takes both sides of the mesh, 1 the positive side, 2 the other side. Any other value
    // leaves both lists empty.
    switch (page_b) {
    case 0:
        meshEdges = ctx->zEdgesPositive + ctx->zEdgesOther;
        polygons = ctx->zPolygonsPositive + ctx->zPolygonsOther;
        // The other side's edges point into the joined polygon list meanwhile.
        raised = ctx->zPolygonsPositive.size();
        // With 3 positive polygons, an edge of the other side that names polygon 1 must name 4 in
        // the joined list.
        _shifh_edges_plgn_id(ctx->zEdgesOther, raised);
        break;
    case 1:
        meshEdges = ctx->zEdgesPositive;
        polygons = ctx->zPolygonsPositive;
        break;
    case 2:
        meshEdges = ctx->zEdgesOther;
        polygons = ctx->zPolygonsOther;
        break;
    default:
        break;
    }
    // The edges belong to the mesh: they go back as they came, on every way out.
    struct Lower
    {
        QList<Edge*>& edges;
        int shift;
        ~Lower()
        {
            // `raised` stays 0 when a single side is chosen, so those edges are not touched here.
            if (shift != 0)
                StrokesTemplateData::_shifh_edges_plgn_id(edges, -shift);
        }
    } lower{ctx->zEdgesOther, raised};

    if (style == 2) {
        applyGathersToSolid(polygons);
        return;
    }

    // Links a curve to its run of chords in the shared list: where the run starts, how many chords
    // it has, and how many pieces the curve's own parameter counts.
    struct Span
    {
        vCurve curve;
        int first;
        int count;
        int pieces;
    };
    const QList<TGraphicsBase> curves = getExtractedBasicCurves();
    QVector<Span> spans;
    spans.reserve(curves.size());
    QVector<Edge> chords;
    for (const TGraphicsBase& item : curves) {
        const vCurve curve(item);
        // Cleared before the checks below, so that a curve skipped there ends with an empty set
        // and not with one from an earlier build.
        curve->setAuxValues(FormSet, QVector<double>());
        const double length = curve->getDraftLength();
        vCurveCalculator calc(curve);
        const int n = calc.count();
        const double wanted = length * 100.0 + 10.0;
        // Written as a negated comparison so that a NaN length is skipped too. A length of 2 gives
        // 210 chords.
        if (n == 0 || !(wanted >= 1.0))
            continue;
        const int k = int(std::min(wanted, MaxGatherEdges));
        spans.append(Span{curve, chords.size(), k, n});
        QPointF from = calc.getFuncXY(0.0);
        for (int i = 0; i < k; ++i) {
            // The curve parameter runs from 0 to `n`, so the last chord ends exactly at `n`.
            const QPointF to = calc.getFuncXY(double(i + 1) * n / k);
            chords.append(Edge(from, to, i, k, GatherTag, curve, i));
            from = to;
        }
    }

    QList<Edge*> edges = meshEdges;
    edges.reserve(meshEdges.size() + chords.size());
    // Pointers are taken only once `chords` is complete, since a growing vector may move its
    // elements. It must not be resized while `edges` is in use.
    for (Edge& chord : chords)
        edges.append(&chord);
    QVector<Edge::IntersectionInfo> crossings;
    Edge::getIntersectionsPolygons(edges, polygons, crossings, 0.0);

    for (const Span& span : qAsConst(spans)) {
        vIntervals inside;
        for (int i = span.first; i < span.first + span.count; ++i) {
            const vIntervals& covered = chords.at(i).covered;
            // Positions counted in chords become positions counted in curve pieces: with 210
            // chords over 3 pieces, 105 becomes 1.5.
            if (!covered.isEmpty())
                inside += covered.scaled(0.0, span.count, 0.0, span.pieces);
        }
        span.curve->setAuxValues(FormSet, inside);
    }
}

void StrokesTemplateData::applyGathersToSolid(const QList<QPolygonF>& polygons)
{
    ClipperLib::Paths paths;
    for (const QPolygonF& polygon : polygons)
        polygonToClip(polygon, paths, GatherScale);
    // Overlapping polygons wound the same way merge into one outline. QPainterPath starts with
    // odd-even filling, in which an overlap left in would become a hole.
    ClipperLib::SimplifyPolygons(paths, ClipperLib::pftNonZero);
    QPainterPath mask;
    for (const QPolygonF& polygon : clipToPolygon(paths, GatherScale)) {
        mask.addPolygon(polygon);
        // addPolygon leaves the outline open; this adds its last side.
        mask.closeSubpath();
    }

    QList<TGraphicsBase> kept;
    if (!source_curves.isNull()) {
        for (const TGraphicsBase& item : source_curves->children()) {
            // The pieces inside the mask take the place of the item, and an item with nothing
            // inside is dropped.
            if (isCurve(item)) {
                QList<TGraphicsBase> pieces;
                if (intersectCurveMask(vCurve(item), mask, pieces))
                    kept += pieces;
            } else if (isShape(item)) {
                vShape cut;
                if (intersectShapeMask(vShape(item), mask, cut))
                    kept.append(cut);
            }
        }
    }
    source_curves = TGraphicsGroup(kept);
}

void StrokesTemplateData::mapSourcesToForm(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    // The free template's mask mode draws its group's own vector mask where it
    // lies. Copies: the steps after this one write into their sources.
    if (objectType() == FreeCurveType && getPropertyInt(PropTypeConvolution, 0) == MaskConvolution) {
        QList<TGraphicsBase> mask;
        const TGraphicsBase group = ownerGroup();
        if (!group.isNull()) {
            for (const TGraphicsBase& item : TStrokesGroup(group)->vectorMask()) {
                if (!isCurve(item))
                    continue;
                const vCurve copy = vCurve(item)->clone();
                // The whole curve counts as lying in the form: a copy with 4 segments gets the
                // interval 0 to 4.
                copy->setAuxValues(FormSet, vIntervals{0.0, double(copy.getSegments().size())});
                mask.append(copy);
            }
        }
        source_curves = TGraphicsGroup(mask);
        return;
    }
    // Without a form the sources stay where they are.
    FormCalculator unbent;
    FormCalculator* form = ctx->formCalculator ? ctx->formCalculator : &unbent;
    const QList<TGraphicsBase> basic = getExtractedBasicCurves();
    QList<TGraphicsBase> mapped;

    // Only the nodes are moved through the form. The early return also skips the regrouping into
    // shapes, the form set and the vector-mask cut.
    if (objectType() == HalftoneType) {
        for (const TGraphicsBase& item : basic) {
            const vCurve curve(item);
            QVector<vNode> nodes = curve->nodes();
            for (vNode& node : nodes)
                node.position = form->getNewXY(node.position.x(), node.position.y());
            mapped.append(vCurve(nodes, curve->isClosed(), curve->penColor(), curve->brushColor()));
        }
        source_curves = TGraphicsGroup(mapped);
        return;
    }

    const QList<Edge> grid = ctx->gridEdges;
    QMap<quint32, vShape> shapes;
    for (const TGraphicsBase& item : basic) {
        const vCurve curve(item);

        vShape shape;
        bool numbered = false;
        const quint32 id = curve->dynamicProperty("shape_id").toUInt(&numbered);
        if (numbered && id != 0) {
            // The first curve with an id creates the shape and later ones join it. Curves without
            // an id, or with id 0, stay on their own.
            auto it = shapes.find(id);
            if (it == shapes.end()) {
                const vShape look = vShape::createInstance();
                it = shapes.insert(id, vShape(QList<TGraphicsBase>(), look.pen(), look.brush(), 1.0));
            }
            shape = it.value();
        }

        // Cut where the curve crosses the grid, so that each piece lies in one cell.
        const QVector<vSegment> segments = curve.getSegments();
        const int n = segments.size();
        QVector<double> cuts;
        if (!grid.isEmpty()) {
            QList<Edge> edges = Edge::generateEdges(curve, GridSideTag, 0.5, -1);
            edges += grid;
            QVector<Edge::IntersectionInfo> crossings;
            Edge::getIntersections(edges, crossings, true);
            for (const Edge::IntersectionInfo& crossing : qAsConst(crossings)) {
                // The curve's edge can be either one of the crossing pair, so its tag decides
                // which position to read.
                const bool second = crossing.tag2 == GridSideTag;
                const double t = second ? crossing.pos2 : crossing.pos1;
                const double count = second ? crossing.count2 : crossing.count1;
                // A crossing without an edge count has no place along the curve.
                if (!(count > 0.0))
                    continue;
                if (t < 0.0) {
                    qDebug() << "wrong intersection:" << t;
                    continue;
                }
                // Converts a position counted in edges to one counted in segments: 25 of 100 edges
                // on a curve of 4 segments is 1.0.
                cuts.append(t * n / count);
            }
        }
        // Adds every segment joint, so that no piece spans two segments, which the `int(a)` lookup
        // below relies on. Two segments crossed at 0.4 give the cuts 0, 0.4, 1 and 2.
        for (int i = 0; i <= n; ++i)
            cuts.append(std::floor(i * 10000.0) / 10000.0);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

        vCurve out(curve->penColor(), curve->brushColor());
        QVector<vNode>& nodes = out->nodesRef();
        vLinearInterpolator toMapped;
        // Pairs a parameter of the source curve with the number of mapped parts made up to there;
        // the form set is converted through it later.
        toMapped << QPointF(0.0, 0.0);
        int parts = 0;
        auto mapPoint = [form](const QPointF& p) { return form->getNewXY(p.x(), p.y()); };
        for (int j = 0; j + 1 < cuts.size(); ++j) {
            const double a = cuts.at(j);
            const double b = cuts.at(j + 1);
            // unique removes only exact duplicates. A sliver skipped here leaves no break, because
            // the next piece continues from the last node.
            if (b - a < 0.0001)
                continue;
            const int s = int(a);
            if (s < 0 || s >= n)
                continue;
            // subSeg takes positions within one segment: cuts 1.25 and 2 give segment 1 from 0.25
            // to 1.
            const vSegment piece = segments.at(s).subSeg(a - s, b - s);
            const double length = form->getDraftLength(piece);
            if (length == 0.0 || !std::isfinite(length))
                continue;
            // Longer pieces get more parts to follow the bend, between 1 and 10: a length of 0.4
            // gives 1, 3.7 gives 3 and 50 gives 10.
            const int count = std::max(1, int(std::min(length, 10.0)));
            for (int p = 0; p < count; ++p) {
                const vSegment sub = piece.subSeg(double(p) / count, double(p + 1) / count);
                // Only the very first part adds a start node. Every later part starts at the end
                // node before it, so 5 parts make 16 nodes.
                if (nodes.isEmpty())
                    nodes.append(vNode(mapPoint(sub.point(0.0)), vNode::Corner));
                nodes.append(vNode(mapPoint(sub.point(1.0 / 3.0)), vNode::PassThrough));
                nodes.append(vNode(mapPoint(sub.point(2.0 / 3.0)), vNode::PassThrough));
                nodes.append(vNode(mapPoint(sub.point(1.0)), vNode::Corner));
                ++parts;
            }
            // If 0 to 0.4 made 2 parts and 0.4 to 1 made 3, the pairs are (0.4, 2) and (1, 5), and
            // a source position of 0.7 reads as 3.5.
            toMapped << QPointF(b, parts);
        }
        // The nodes were written through a reference, so the curve has to be told of the change.
        out->doChanged_s();

        const vIntervals formSet = intervalSet(curve, FormSet);
        if (nodes.size() >= 2) {
            const double gap = distanceBetween(nodes.first().position, nodes.last().position);
            // A curve stays closed only if its ends still meet after the bend. One with a form set
            // is left open as created.
            if ((curve->isClosed() || gap < 0.1) && formSet.isEmpty())
                out->setClosed(nodes.size() >= 3 && gap < 1e-5);
        }
        if (!curve.compensateFunc().isNull())
            out.setCompensateFunc(curve.compensateFunc());
        out->updateCurve();

        if (shape.isNull()) {
            mapped.append(out);
        } else {
            // The shape is listed once, just before its first curve; later curves reach it through
            // the same handle.
            if (shape.count() == 0)
                mapped.append(shape);
            shape.add(out);
        }

        if (ctx->zMaskEnabled) {
            vIntervals source = formSet;
            source.mergePairs(1e-5);
            vIntervals target;
            // The set is a flat list of start and end pairs, hence the step of two.
            for (int i = 0; i + 1 < source.size(); i += 2)
                target += vInterval(toMapped.getT(source.at(i)), toMapped.getT(source.at(i + 1)));
            out->setAuxValues(FormSet, target);
        }
    }
    source_curves = TGraphicsGroup(mapped);

    // A blurred mask is applied later, softly, by the vector-mask step.
    if (!(ctx->vectorMaskBlur < 1.0))
        return;
    QList<TGraphicsBase> keepCurves = ctx->templateVectorMask;
    if (keepCurves.isEmpty()) {
        if (ctx->aboveVectorMask.isEmpty())
            return;
        // With only masks from above, a rectangle around all the strokes serves as the area to
        // keep, and those masks are then taken out of it.
        keepCurves.append(vCurve(source_curves->boundingRect(), QColor(Qt::black), QColor(0, 0, 0, 0)));
    }
    const vShape keep(keepCurves, QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0);
    if (!ctx->aboveVectorMask.isEmpty())
        keep.pathSub(vShape(ctx->aboveVectorMask, QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0));
    const vShape strokes(source_curves->children(), QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0);
    // Cuts the strokes in place; the surviving curves are read back from the same shape on the
    // next line.
    strokes.pathAndWithCompensate(keep);
    source_curves = TGraphicsGroup(strokes.curves());
}

// ------------------------------------------------------------------- edges

void StrokesTemplateData::createCrossEdges()
{
    // Cleared before the check, so that a template whose edge option is off offers no edges from
    // an earlier call.
    crossEdges.clear();
    if (!is_edge)
        return;
    const double gap = getPropertyDouble(PropInterval, 0.0) * LengthUnits::ParameterPointsPerMillimetre;
    // This changes the visible sets of the rendered strokes themselves, so the closed gaps remain
    // after the edges are collected.
    if (gap != 0.0)
        mergeIntervals(VisibleSet, gap);
    getEdges(crossEdges, 0, VisibleSet);
}

QRectF StrokesTemplateData::formCornersRect(FormCalculator* form)
{
    if (!form || form->rowEdges().isEmpty())
        return QRectF();
    // The corners are the end nodes of the first and last row edges; a missing or empty row gives
    // the empty rectangle.
    const vCurve& top = form->rowEdges().first();
    const vCurve& bottom = form->rowEdges().last();
    if (top.isNull() || bottom.isNull() || top->nodesCount() == 0 || bottom->nodesCount() == 0)
        return QRectF();
    const QPointF topLeft = top->nodes().first().position;
    const QPointF bottomLeft = bottom->nodes().first().position;
    const QPointF topRight = top->nodes().last().position;
    const QPointF bottomRight = bottom->nodes().last().position;
    const QPointF left = bottomLeft - topLeft;
    const QPointF right = bottomRight - topRight;
    // Each side becomes a rectangle between its two corners, and uniting them spans the form.
    // Sides from (10, 20) to (10, 70) and from (110, 20) to (110, 70) give 100 by 50.
    const QRectF united = QRectF(topLeft, QSizeF(left.x(), left.y()))
                          | QRectF(topRight, QSizeF(right.x(), right.y()));
    return QRectF(0.0, 0.0, united.width(), united.height());
}

// ------------------------------------------------------------------ handle

void TStrokesTemplate::buildStrokes(RenderStrokesData* ctx) const
{
    // The handle must hold a template, since a default handle has no data to call.
    data()->buildStrokes(ctx);
}
