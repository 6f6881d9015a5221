// The group's build of its templates: clones after their sources, the
// ordinary templates from the top of the stack down, then the late steps
// (vector mask, crossings, edges, caps, dashes, final visible set) over the
// templates that were built.

#include "rendering/TStrokesGroup.h"

#include "geometry/LengthUnits.h"
#include "geometry/vCurve.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/TStrokesTemplate.h"

#include <QColor>
#include <QPainterPath>
#include <QTransform>

namespace {

const unsigned int CurveType = 0x1002400u;
const unsigned int PropInterval = 0x11000001u;
// A context asking for the sources alone leaves the rendered strokes as they were.
const unsigned int SourcesOnly = 1u;
// Boolean path operations flatten curves at a fixed tolerance: working at a
// larger scale keeps the outline close to the curves.
const double PathScale = 100.0;

bool isCurve(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == CurveType;
}

bool hasFlags(const StrokesTemplateData* t)
{
    return t->needSources || t->needBasrelief || t->needContinuity || t->needThickness || t->needColors;
}

bool isClone(const StrokesTemplateData* t)
{
    return t->is_clone_strokes || !t->sourceTemplate.isNull();
}

// A locked template keeps the strokes built in this session; those read from
// a file lack their width functions and are built once more.
bool keepsStrokes(const StrokesTemplateData* t)
{
    return t->isLocked() && t->getChildsCount() > 0 && !t->strokesFromFile;
}

// Whether pass 2 builds the ordinary template.
bool buildsOrdinary(StrokesTemplateData* t)
{
    return hasFlags(t) && !keepsStrokes(t);
}

QPainterPath scaledPath(const TGraphicsBase& curve, const QTransform& scale)
{
    return scale.map(vCurve(curve).getPath());
}

// What the group changes in the context for its templates, given back on
// every way out: the edges of this group's templates stay inside the group,
// and one template's mask, blur and form reach no other group.
struct ContextGuard
{
    explicit ContextGuard(RenderStrokesData* c)
        : ctx(c), edges(c->groupEdges), templateMask(c->templateVectorMask),
          blur(c->vectorMaskBlur), form(c->formCalculator)
    {
    }
    ~ContextGuard()
    {
        ctx->groupEdges = edges;
        ctx->templateVectorMask = templateMask;
        ctx->vectorMaskBlur = blur;
        ctx->formCalculator = form;
    }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

    RenderStrokesData* ctx;
    const QList<Edge> edges;
    const QList<TGraphicsBase> templateMask;
    const double blur;
    FormCalculator* const form;
};

// The grid of the free mesh that holds the clone's source; null when the
// source lies anywhere else.
FormCalculator* sourceMeshForm(const StrokesTemplateData* clone)
{
    const TGraphicsBase& source = clone->sourceTemplate;
    if (source.isNull())
        return nullptr;
    const TGraphicsBase& owner = source->owner();
    if (owner.isNull() || !dynamic_cast<FreeMeshData*>(owner.vxGraphics::data()))
        return nullptr;
    return TFreeMesh(owner).formCalculator();
}

// The late steps write widths as nodes, which unpacks them: the built
// strokes keep theirs packed again.
void packWidths(StrokesTemplateData* t)
{
    for (const TGraphicsBase& child : t->children()) {
        if (!isCurve(child))
            continue;
        const TGraphFunc function = vCurve(child)->thicknessFunc();
        if (isCurve(function))
            vCurve(TGraphicsBase(function))->pack();
    }
}

} // namespace

void StrokesGroupData::buildStrokes(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    strokesBuilt = false;
    dpi = ctx->sourcePict.resolutionDPI();
    ctx->maskData = mask_enabled && ctx->formCalculator && !ctx->ignoreGroupMask ? maskData() : nullptr;
    ctx->intervalMul = _interval_mul;
    ctx->thicknessMul = _thickness_mul;
    ctx->rotationMul = _rotation_mul;
    ctx->sourcePict = sourcePict();
    const ContextGuard guard(ctx);

    // Handles: a template removed while the interface is kept alive during
    // the build must stay valid until the build is over.
    QList<TStrokesTemplate> list;
    for (StrokesTemplateData* t : templates())
        list.append(TStrokesTemplate(t));

    // Pass 1: clones whose source changes its lines follow it.
    QSet<StrokesTemplateData*> dirtyClones;
    for (const TStrokesTemplate& t : qAsConst(list)) {
        if (!isClone(t.data()))
            continue;
        const TGraphicsBase& source = t->sourceTemplate;
        if (!source.isNull() && StrokesTemplateData::isTemplateType(source->objectType())) {
            const StrokesTemplateData* s = TStrokesTemplate(source).data();
            if (s->needSources || s->needBasrelief)
                t.setNeedRender(RenderSources);
        }
        if (hasFlags(t.data())) {
            t->initIntervals(0);
            dirtyClones.insert(t.data());
        }
    }

    // The late steps rewrite the strokes in place (narrowed sets, thinned
    // widths, crossing pieces added), so they may run only on strokes the
    // driver has just made afresh: a template that is built redoes its
    // continuity and widths, and a crossing template below an edge template
    // that is built is built as well, since the edges it crosses change.
    bool edgesChange = false;
    for (int i = list.size() - 1; i >= 0; --i) {
        StrokesTemplateData* t = list.at(i).data();
        if (t->style != 1)
            continue;
        const bool clone = isClone(t);
        bool builds = clone ? dirtyClones.contains(t) : buildsOrdinary(t);
        // A locked template keeps the strokes it has, clones excepted.
        const bool keeps = !clone && keepsStrokes(t);
        if (!builds && edgesChange && t->edged_strokes && !keeps) {
            t->setNeedRender(RenderContinuity);
            if (clone) {
                t->initIntervals(0);
                dirtyClones.insert(t);
            }
            builds = true;
        }
        if (builds && !t->needContinuity)
            t->setNeedRender(RenderContinuity);
        if (builds && t->is_edge)
            edgesChange = true;
    }
    QList<TStrokesTemplate> clones;
    for (const TStrokesTemplate& t : qAsConst(list)) {
        if (dirtyClones.contains(t.data()))
            clones.append(t);
    }

    const bool stepsRun = ctx->stepMask != SourcesOnly;
    RenderingProgressNotifier* notifier = progressNotifier();
    notifier->setOffset(0);
    QSet<StrokesTemplateData*> rebuilt;
    auto build = [&](const TStrokesTemplate& t) {
        ctx->templateVectorMask = getCombinedVectorMask(t);
        ctx->vectorMaskBlur = double(tolerance());
        t.buildStrokes(ctx);
        staleDisplayLists.insert(t->objectId());
        notifier->setOffset(notifier->offset() + int(t->renderCount()));
        if (stepsRun)
            rebuilt.insert(t.data());
    };

    // Pass 2: the ordinary templates, from the top of the stack down.
    for (int i = list.size() - 1; i >= 0; --i) {
        const TStrokesTemplate& t = list.at(i);
        if (!isClone(t.data()) && buildsOrdinary(t.data()))
            build(t);
    }

    // Pass 3: the clones, locked or not, after every source is built, each
    // through the grid of the mesh that holds its source.
    for (const TStrokesTemplate& t : qAsConst(clones)) {
        FormCalculator* const form = ctx->formCalculator;
        if (FormCalculator* sourceForm = sourceMeshForm(t.data()))
            ctx->formCalculator = sourceForm;
        build(t);
        ctx->formCalculator = form;
    }

    // The raster mask reaches the strokes through the same mask image as
    // the vector mask.
    const bool rasterLimits = ctx->maskData && hasRasterMask();

    // Pass 4: the late steps, from the top down, so that the edges of an
    // edge template reach the templates below it.
    for (int i = list.size() - 1; i >= 0; --i) {
        const TStrokesTemplate& t = list.at(i);
        StrokesTemplateData* d = t.data();
        const bool fresh = rebuilt.contains(d);
        const bool lines = d->style == 1;
        if (fresh) {
            ctx->templateVectorMask = getCombinedVectorMask(t);
            ctx->vectorMaskBlur = double(tolerance());
            if (!ctx->templateVectorMask.isEmpty() || rasterLimits)
                t.renderVectorMask(ctx);
        }
        if (!lines)
            continue;
        if (fresh) {
            if (d->enbl_dotted)
                d->initIntervals(2);
            if (d->edged_strokes)
                d->createCrossedStrokes(ctx);
        }
        if (d->is_edge) {
            if (fresh) {
                d->crossEdges.clear();
                const double gap = d->getPropertyDouble(PropInterval, 0.0) * LengthUnits::ParameterPointsPerMillimetre;
                if (gap != 0.0)
                    d->mergeIntervals(0, gap);
                d->getEdges(d->crossEdges, 0, 0);
            } else if (d->crossEdges.isEmpty()) {
                // Strokes read from a file keep no edges; reading them changes nothing.
                d->getEdges(d->crossEdges, 0, 0);
            }
            ctx->groupEdges += d->crossEdges;
        }
        if (fresh) {
            d->renderSharpCups(ctx);
            if (d->enbl_dotted)
                d->renderDashes(ctx);
            d->mergeIntervals();
            packWidths(d);
        }
    }

    maskChanged = false;
    if (!rebuilt.isEmpty()) {
        setDisplayListDirty(true);
        doChanged_s();
        clearPreview();
        updatePreviewIcon();
    }
    strokesBuilt = true;
    if (vEnvironment* environment = vEnvironment::instance())
        emit environment->strokesRenderFinished();
}

QList<TGraphicsBase> StrokesGroupData::getCombinedVectorMask(const TGraphicsBase& except)
{
    const QList<TGraphicsBase> strokesMask = getStrokesMask(except);
    const QList<TGraphicsBase>& ownMask = vectorMask();
    QList<TGraphicsBase> formMask;
    if (addFormOutline())
        formMask = getFormMask();
    const bool noGroupMask = ownMask.isEmpty() && formMask.isEmpty();
    if (!strokesMask.isEmpty() && noGroupMask)
        return strokesMask;
    if (strokesMask.isEmpty() && !noGroupMask)
        return ownMask + formMask;
    if (strokesMask.isEmpty())
        return QList<TGraphicsBase>();

    // The group's mask keeps the holes its nesting makes, as when it is
    // rasterised; the strokes masks of the templates are united, so that
    // several separate ones each let their strokes through.
    const QTransform scale = QTransform::fromScale(PathScale, PathScale);
    QPainterPath group = scale.map(getVectorMaskPath(ownMask));
    for (const TGraphicsBase& curve : formMask) {
        if (isCurve(curve))
            group = group.united(scaledPath(curve, scale));
    }
    QPainterPath strokes;
    for (const TGraphicsBase& curve : strokesMask) {
        if (isCurve(curve))
            strokes = strokes.united(scaledPath(curve, scale));
    }
    const QPainterPath combined = scale.inverted().map(group.intersected(strokes));
    QList<TGraphicsBase> result;
    vCurve::convertPath(combined, result, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
    return result;
}

int StrokesGroupData::renderCount()
{
    double sum = 0.0;
    for (StrokesTemplateData* t : templates())
        sum += t->renderCount();
    return int(sum);
}

bool StrokesGroupData::isNeedRender() const
{
    for (StrokesTemplateData* t : templates()) {
        if (hasFlags(t))
            return true;
    }
    return false;
}
