// The render: requests and their queue, the walk of sections and groups
// from the top of the stack down, the choice of what is built, and progress.

#include "rendering/vStrokesProcessor.h"

#include "geometry/vCurve.h"
#include "model/DebugLog.h"
#include "model/PlacementPush.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TaskPaintMask.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const unsigned int DocumentType = 0x1000003u;
const unsigned int PlainGroupType = 0x1000100u;
const unsigned int AllSteps = 63u;

StrokesGroupData* groupData(const vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesGroupData*>(object.data());
}

StrokesTemplateData* templateData(const vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesTemplate(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(object.data());
}

LrSectionData* sectionData(const vxGraphics& object)
{
    if (object.isNull() || !TObjects::isSection(object->objectType()))
        return nullptr;
    return dynamic_cast<LrSectionData*>(object.data());
}

// The templates of a group in list order; anything else among the children is left alone.
QList<TStrokesTemplate> templatesOf(const TStrokesGroup& group)
{
    QList<TStrokesTemplate> result;
    for (const TGraphicsBase& child : group->children()) {
        if (StrokesTemplateData* t = templateData(child))
            result.append(TStrokesTemplate(t));
    }
    return result;
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QRectF curvesBounds(const QList<TGraphicsBase>& curves)
{
    QRectF bounds;
    for (const TGraphicsBase& item : curves) {
        if (item.isNull())
            continue;
        const QRectF r = item->boundingRect();
        bounds = bounds.isNull() ? r : bounds.united(r);
    }
    return bounds;
}

// Flags every template with a complete render and collects every strokes group.
class CollectAll : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        const unsigned int type = object->objectType();
        if (TObjects::isStrokesGroup(type)) {
            if (groupData(object))
                groups.append(TStrokesGroup(object));
        } else if (StrokesTemplateData* t = templateData(object)) {
            t->setNeedRender(RenderAll);
            changed = true;
        }
        return false;
    }

    bool changed = false;
    QList<TStrokesGroup> groups;
};

// Flags the groups of the visited objects (a template's through its owner)
// from the continuity step on.
class AllContinuity : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        vxGraphics target = object;
        if (templateData(object))
            target = TGraphicsBase(object)->owner();
        if (StrokesGroupData* g = groupData(target)) {
            g->setNeedRender(RenderContinuity);
            changed = true;
        }
        return false;
    }

    bool changed = false;
};

vDocument asDocument(const TGraphicsBase& object)
{
    if (object.isNull() || object->objectType() != DocumentType || !dynamic_cast<DocumentData*>(object.data()))
        return vDocument();
    return vDocument(object);
}

// The document of this thread: the view's on the GUI thread, the one a
// worker set for itself elsewhere.
vDocument currentDocumentOf()
{
    return asDocument(currentDocument());
}

TGraphicsGroup modelOf(const vDocument& document)
{
    if (document.isNull())
        return TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    return TGraphicsGroup(document.model());
}

} // namespace

namespace {
// Renderers alive, oldest first (all live on the GUI thread). The list and its
// lock are never destroyed: templates held by other static objects (the preset
// caches) die after this file's statics at exit and still call forgetTemplate.
QList<vStrokesProcessor*>& liveProcessors()
{
    static auto* live = new QList<vStrokesProcessor*>;
    return *live;
}

// Templates die on any thread (a reader's tree, the batch export's copy).
QMutex& liveProcessorsMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}
} // namespace

void vStrokesProcessor::forgetTemplate(quint32 templateId)
{
    // What an entry holds is let go after the locks.
    QList<VertexStore> taken;
    QMutexLocker live(&liveProcessorsMutex());
    for (vStrokesProcessor* renderer : qAsConst(liveProcessors())) {
        QMutexLocker locker(&renderer->vboMutex);
        taken.append(renderer->vertexArrays.take(templateId));
        const QVector<quint32> shapes = renderer->_shape_entries.take(templateId);
        for (quint32 shape : shapes)
            renderer->vertexArrays.remove(shape);
    }
    live.unlock();
    taken.clear();
}

void vStrokesProcessor::_on_document_installed(const TGraphicsBase& document)
{
    // A run holds its own tree until it ends; the next one starts from the
    // document in the view.
    if (_running || _init_root)
        return;
    const TGraphicsGroup model = modelOf(asDocument(document));
    if (root != model)
        root = TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    _mask_records.clear();
    strokesToRender.clear();
    forcedGroups.clear();
}

vStrokesProcessor* vStrokesProcessor::active()
{
    const QList<vStrokesProcessor*>& live = liveProcessors();
    return live.isEmpty() ? nullptr : live.first();
}

vStrokesProcessor::vStrokesProcessor(QObject* parent) : QObject(parent)
{
    {
        QMutexLocker live(&liveProcessorsMutex());
        liveProcessors().append(this);
    }
    _default_clock.start();
    _clock = [this]() { return _default_clock.elapsed(); };
    progressTimer.setSingleShot(true);
    progressTimer.setInterval(ProgressInterval);
    connect(&progressTimer, &QTimer::timeout, this, &vStrokesProcessor::_notify_progress_timer);
    vEnvironment* environment = vEnvironment::instance();
    connect(environment, &vEnvironment::breakRender, this, &vStrokesProcessor::_on_break_render);
    connect(environment, &vEnvironment::needRenderRequest, this, &vStrokesProcessor::_need_render_request);
    connect(environment, &vEnvironment::documentInstalled, this, &vStrokesProcessor::_on_document_installed);
}

vStrokesProcessor::~vStrokesProcessor()
{
    QMutexLocker live(&liveProcessorsMutex());
    liveProcessors().removeOne(this);
}

void vStrokesProcessor::setClock(Clock clock)
{
    if (clock)
        _clock = std::move(clock);
}

bool vStrokesProcessor::acceptObject(vxGraphics& object)
{
    if (groupData(object))
        strokesToRender.append(TStrokesGroup(object));
    return false;
}

void vStrokesProcessor::init(const TGraphicsGroup& newRoot, bool useEnvFlag, bool force, bool update,
                             bool option)
{
    needRender = useEnvFlag ? vEnvironment::instance()->_need_render : true;
    // The groups of another tree would keep it, and their vertex arrays, alive.
    if (root != newRoot) {
        strokesToRender.clear();
        forcedGroups.clear();
    }
    root = newRoot;
    _init_root = true;
    forceBuild = force;
    updateWorkspace = update;
    renderPending = true;
    initOption = option;
}

void vStrokesProcessor::onStartRendering(bool force)
{
    // Flags changed in the middle of a build would be cleared by it.
    if (_running) {
        _queued_start = true;
        _queued_force = _queued_force || force;
        return;
    }
    applyStartRendering(force);
}

void vStrokesProcessor::applyStartRendering(bool force)
{
    vEnvironment* environment = vEnvironment::instance();
    const vDocument current = currentDocumentOf();
    const TGraphicsGroup model = modelOf(current);
    PlacementPush::pushOwn(model, current);
    vGLWidget* view = vEnvironment::glWidget();
    const ViewServices& services = viewServices();
    const TGraphicsBase selection =
        view && services.viewSelection ? services.viewSelection(view) : TGraphicsBase();
    if (!selection.isNull() && selection->getChildsCount() > 0 && !environment->_need_render) {
        AllContinuity visitor;
        selection->iterate(&visitor);
        needRender = environment->_need_render;
    } else {
        needRender = true;
    }
    root = model;
    _init_root = false;
    forceBuild = force;
    updateWorkspace = true;
    renderPending = true;
    initOption = false;
    environment->_need_render = false;
}

void vStrokesProcessor::setStrokesToRender(const QList<TStrokesGroup>& groups)
{
    strokesToRender = groups;
}

void vStrokesProcessor::_need_render_request(const QRectF& rect)
{
    dirtyRect = dirtyRect | rect;
}

void vStrokesProcessor::_on_break_render() {}

TGraphicsGroup vStrokesProcessor::renderRoot() const
{
    if (_init_root)
        return root;
    return modelOf(currentDocumentOf());
}

vDocument vStrokesProcessor::documentOf(const TGraphicsBase& model) const
{
    if (!model.isNull()) {
        const vDocument owner = asDocument(model->owner());
        if (!owner.isNull())
            return owner;
    }
    // A root given by its caller is never paired with the view's document.
    return _init_root ? vDocument() : currentDocumentOf();
}

void vStrokesProcessor::run(bool all)
{
    if (_running) {
        _queued_run = true;
        _queued_all = _queued_all || all;
        if (!all) {
            for (const TStrokesGroup& group : qAsConst(strokesToRender)) {
                if (!_queued_groups.contains(group))
                    _queued_groups.append(group);
            }
        }
        return;
    }
    _running = true;
    runOnce(all);
    // Requests that came in during the render, one render for all of them.
    while (_queued_run || _queued_start) {
        if (_queued_start) {
            _queued_start = false;
            applyStartRendering(std::exchange(_queued_force, false));
        }
        if (!_queued_run)
            break;
        _queued_run = false;
        const bool queuedAll = std::exchange(_queued_all, false);
        strokesToRender = std::exchange(_queued_groups, QList<TStrokesGroup>());
        runOnce(queuedAll);
    }
    _running = false;
}

bool vStrokesProcessor::buildLockedStrokesFromFile()
{
    const TGraphicsGroup model = renderRoot();
    if (model.isNull())
        return false;
    QList<TStrokesGroup> locked;
    strokesToRender.clear();
    model->iterate(this);
    for (const TStrokesGroup& group : qAsConst(strokesToRender)) {
        if (group->isLockedSibling() && group->hasStrokesFromFile())
            locked.append(group);
    }
    strokesToRender = locked;
    if (locked.isEmpty())
        return false;
    run(false);
    return true;
}

bool vStrokesProcessor::runOnce(bool all)
{
    vEnvironment* environment = vEnvironment::instance();
    QElapsedTimer runTime;
    runTime.start();

    const TGraphicsGroup model = renderRoot();
    const vDocument document = documentOf(model);
    // What the groups and templates look up as their document is the one rendered.
    std::unique_ptr<CurrentDocumentScope> documentScope;
    if (!document.isNull())
        documentScope.reset(new CurrentDocumentScope(document));
    const double resolution = document.isNull() ? 1.0 : document.resolution();
    _run_px_mm = document.isNull() ? 0.0 : document.resolutionPXMm();
    PlacementPush::pushOwn(model, document);

    _mask_records.beginRun(model.data());
    // The vector masks of the groups, rasterised and cut by the masks above them.
    if (sectionData(model)) {
        TaskPaintMask rootTask;
        rootTask.resolution = resolution;
        QList<QSharedPointer<TaskPaintMask>> groups;
        buildMaskTree(model, rootTask, groups, resolution);
        _render_mask(rootTask, groups, model, document.isNull() ? QRectF() : document->boundingRect(), true);
    }

    root = model;
    renderAll = all;
    if (model.isNull())
        return false;

    spareTimer.stop();
    runFlag = false;
    runCounter = 0;
    currentCount = 0;
    _current_share = 0;
    _last_progress_value = 0;
    _last_progress_time = _clock();
    _built_any = false;
    _run_force = forceBuild;
    _run_update = updateWorkspace;
    listedIds.clear();

    if (all) {
        CollectAll visitor;
        model->iterate(&visitor);
        strokesToRender = visitor.groups;
    } else {
        for (const TStrokesGroup& group : qAsConst(strokesToRender)) {
            if (!group.isNull())
                listedIds.insert(group->objectId());
        }
    }

    needRender = true;
    prepareStrokes();

    if (!strokesToRender.isEmpty()) {
        vEnvironment::progressTime.restart();
        environment->_rendering_begin(QStringLiteral("Rendering"));
        processEvents();
        environment->_rendering_progress(QStringLiteral("Rendering"), 1);
    }

    RenderStrokesData ctx;
    ctx.resolution = resolution;
    QElapsedTimer buildTime;
    buildTime.start();
    doneCount = 0;
    const LrSectionData* section = sectionData(model);
    const TPict picture = section ? const_cast<LrSectionData*>(section)->sourcePict(true) : TPict();
    bool pictureFound = false;
    if (picture.isNull() || picture.image().isNull()) {
        qWarning() << "Not found source pict!";
    } else {
        pictureFound = true;
        placeholderPict = picture->caption() == QLatin1String("__empty");
        ctx.ignoreGroupMask = _run_force && !needRender;
        // The walk draws nothing: the painter only tells the sections that a
        // whole render runs, without a page of pixels behind it.
        QPainter painter;
        ctx.stepMask = AllSteps;
        _build_object(model, ctx, &painter, true);
        qCDebug(debugLog) << "elapsed time[ms]:" << buildTime.elapsed();
    }
    qCDebug(debugLog) << "vStrokesProcessor::run().elapsed: " << runTime.elapsed();

    // A render that could not run, or built nothing, is no success.
    const bool success = pictureFound && _built_any;
    progressTimer.stop();
    renderPending = false;
    emit renderingFinished();
    processEvents();
    if (success)
        environment->_rendering_progress(QStringLiteral("finished"), 100);
    processEvents();
    environment->_rendering_finished(success);
    processEvents();
    emit environment->previewStart();
    if (_run_update)
        emit environment->updateWorkspace();
    return success;
}

void vStrokesProcessor::prepareStrokes()
{
    strokesToRender.clear();
    if (!root.isNull())
        root->iterate(this);
    totalCount = 0;

    if (needRender) {
        for (const TStrokesGroup& group : qAsConst(forcedGroups)) {
            if (!group.isNull())
                group->setNeedRender(RenderContinuity);
        }
        forcedGroups.clear();
    }

    for (int i = strokesToRender.size() - 1; i >= 0; --i) {
        const TStrokesGroup group = strokesToRender.at(i);
        const QRectF r = get_brect(group);
        totalCount += group->renderCount();
        if (!group->isNeedRender() || !(group->hasGlobalEdges() || !group->isTransparentMask()))
            continue;
        // Lower groups overlapped by the changed one are crossed by its edges
        // and hidden by its mask: they are built again.
        const bool locked = group->isLockedSibling();
        for (int j = i - 1; j >= 0; --j) {
            const TStrokesGroup below = strokesToRender.at(j);
            if (below->hasEdgedStrokes() && !below->getCombinedVectorMask(TGraphicsBase()).isEmpty())
                continue;
            const QRectF b = get_brect(below);
            if (!b.intersects(r) && !b.intersects(dirtyRect))
                continue;
            if (!locked) {
                below->setNeedRender(RenderAll);
                forcedGroups.insert(below);
            }
            below->setDisplayListDirty(true);
            below->doChanged_s();
        }
    }
    dirtyRect = QRectF(0, 0, 0, 0);
}

QRectF vStrokesProcessor::get_brect(const TStrokesGroup& group)
{
    if (group.isNull())
        return QRectF();
    if (!group->vectorMask().isEmpty())
        return group->vectorMaskIntf()->maskBoundingRect();
    return group->boundingRect();
}

GraphicsGroupData* vStrokesProcessor::plainContainer(const TGraphicsBase& object)
{
    if (object.isNull())
        return nullptr;
    const unsigned int type = object->objectType();
    if (TObjects::isSection(type) || !(TObjects::isLayer(type) || type == PlainGroupType))
        return nullptr;
    return dynamic_cast<GraphicsGroupData*>(object.data());
}

bool vStrokesProcessor::_build_object(const TGraphicsBase& object, RenderStrokesData& ctx, QPainter* painter,
                                      bool)
{
    bool built = false;
    if (!object.isNull()) {
        if (sectionData(object))
            built = _build_section(TLrSection(object), ctx, painter);
        else if (groupData(object))
            built = _build_strokes(TStrokesGroup(object), ctx, painter, false);
        else if (GraphicsGroupData* container = plainContainer(object))
            // The masks left by what it holds stay for what lies below, as
            // they would in the section; the section decides what to restore.
            built = _build_objects(container->children(), ctx, painter, false, object);
    }
    processEvents();
    emit vEnvironment::instance()->renderingObjectDone(object.isNull() ? 0u : object->objectId());
    return built;
}

bool vStrokesProcessor::_build_objects(const QList<TGraphicsBase>& objects, RenderStrokesData& ctx,
                                       QPainter* painter, bool restore, const TGraphicsBase& parent)
{
    const QList<TGraphicsBase> above = ctx.aboveVectorMask;
    bool built = false;
    for (int i = objects.size() - 1; i >= 0; --i) {
        // Events are processed between objects: one removed meanwhile is left alone.
        if (!parent.isNull() && parent->getChildIndex(objects.at(i)) < 0)
            continue;
        built = _build_object(objects.at(i), ctx, painter, restore) || built;
    }
    if (restore && ctx.aboveVectorMask != above)
        ctx.aboveVectorMask = above;
    return built;
}

bool vStrokesProcessor::_build_section(const TLrSection& section, RenderStrokesData& ctx, QPainter* painter)
{
    const TPict relief = ctx.basreliefPict;
    ctx.basreliefPict = section.basreliefPict();
    const QList<TGraphicsBase> above = ctx.aboveVectorMask;
    // A hidden layer cuts nothing: what it would hide is seen while it is not.
    if (section.hasVectorMask() && section->isVisibleInOwners())
        ctx.appendToAboveVectorMask(section->vectorMask());

    // Children may be added or removed while events are processed.
    const QList<TGraphicsBase> children = section->children();
    const bool transparent = section.isMaskTransparent();
    bool built = false;
    if (!transparent || !painter) {
        built = _build_objects(children, ctx, painter, transparent, section);
    } else {
        RenderStrokesData copy(ctx);
        const int inherited = copy.groupEdges.size();
        QPainter own;
        built = _build_objects(children, copy, &own, true, section);
        // The global edges found inside reach what lies below the section;
        // those it was handed are there already.
        if (copy.groupEdges.size() > inherited)
            ctx.groupEdges += copy.groupEdges.mid(inherited);
    }
    if (transparent && ctx.aboveVectorMask != above)
        ctx.aboveVectorMask = above;
    ctx.basreliefPict = relief;
    return built;
}

bool vStrokesProcessor::_build_strokes(const TStrokesGroup& group, RenderStrokesData& ctx, QPainter*, bool)
{
    const QList<Edge> edges = ctx.groupEdges;
    const QList<TGraphicsBase> mask = group->getCombinedVectorMask(TGraphicsBase());
    if (!mask.isEmpty()) {
        const QRectF bounds = curvesBounds(mask);
        QList<Edge> near;
        for (const Edge& edge : edges) {
            if (QRectF(edge.left, edge.right).normalized().intersects(bounds))
                near.append(edge);
        }
        ctx.groupEdges = near;
    }

    // A group that the masks above now cut otherwise than when it was last
    // walked has strokes no fresh render gives: it is built again, whatever
    // this run was asked to build.
    const quint32 id = group->objectId();
    _mask_records.noteAboveMask(id, ctx.aboveVectorMask);
    const bool maskMoved = _mask_records.takeChanged(id);
    if (maskMoved)
        group->setNeedRender(RenderAll);

    bool built = false;
    const bool listed = renderAll || maskMoved || listedIds.contains(id);
    if (listed && (group->isNeedRender() || _run_force)) {
        RenderingProgressNotifier* notifier = group->progressNotifier();
        _current_share = group->renderCount();
        currentCount = 0;
        const QMetaObject::Connection connection =
            connect(notifier, &RenderingProgressNotifier::renderingProgress, this,
                    &vStrokesProcessor::_notify_progress, Qt::DirectConnection);
        group->buildInProgress = true;
        // Only the templates the build remakes (it marks them stale) get new
        // paint data: the others keep what they have.
        group->setDisplayListDirty(true);
        group->doChanged_s();
        // A locked group keeps the strokes it was given in this session;
        // strokes read from a file lack their width functions and are built
        // once, locked or not.
        if (!(group->isLockedSibling() && group->hasRendered() && !group->hasStrokesFromFile())) {
            group->buildStrokes(&ctx);
            built = true;
            _built_any = true;
        }
        disconnect(connection);
        groupBuilt = true;
        if (_run_update) {
            // Arrays for what was built, and for the lines a mesh has never
            // received (strokes read from a file, a mesh painted in a new context).
            FreeMeshData* mesh = dynamic_cast<FreeMeshData*>(group.data());
            for (const TStrokesTemplate& t : templatesOf(group)) {
                const quint32 id = t->objectId();
                if (!group->staleDisplayLists.contains(id)) {
                    if (!mesh || t->style != 1 || mesh->glBuffers.value(id, 0) != 0)
                        continue;
                    bool pending;
                    {
                        QMutexLocker locker(&vboMutex);
                        pending = vertexArrays.contains(id);
                    }
                    if (pending)
                        continue;
                    group->needUpdatePaintData(t);
                }
                renderTemplateVBO(t);
            }
            group->buildInProgress = false;
        }
    }

    doneCount += group->renderCount();
    currentCount = 0;
    _current_share = 0;
    ctx.groupEdges = edges;
    // A hidden form draws nothing, so it neither crosses nor hides the forms
    // below: they are built as if it were not there.
    const bool shown = group->isVisibleInOwners();
    for (const TStrokesTemplate& t : templatesOf(group)) {
        if (shown && t->isVisible() && t->is_edge && t->style == 1 && t->edge_global) {
            QList<Edge> global;
            t->getEdges(global, 0, 0);
            ctx.groupEdges += global;
        }
    }
    if (shown && !group->isTransparentMask()) {
        const QList<TGraphicsBase> own = group->getCombinedVectorMask(TGraphicsBase());
        if (!own.isEmpty())
            ctx.appendToAboveVectorMask(own);
    }
    // The units of this group are done: the display may move on now.
    _notify_progress(0);
    return built;
}

// ------------------------------------------------------------------ progress

void vStrokesProcessor::_notify_progress(int value)
{
    currentCount = value;
    // A steady stream of reports must not hold the display back: the timer
    // is started once and not restarted, and a report that comes when the
    // interval has passed goes out at once.
    if (!progressTimer.isActive())
        progressTimer.start();
    if (_clock() - _last_progress_time >= ProgressInterval)
        _notify_progress_timer();
}

void vStrokesProcessor::_notify_progress_timer()
{
    if (progressBusy)
        return;
    progressTimer.stop();
    progressBusy = true;
    const int value = progressValue();
    _last_progress_time = _clock();
    processEvents();
    vEnvironment::instance()->_rendering_progress(QStringLiteral("Progress"), value);
    progressBusy = false;
}

int vStrokesProcessor::progressValue()
{
    if (totalCount <= 0)
        return _last_progress_value;
    const int current = std::max(0, _current_share > 0 ? std::min(currentCount, _current_share) : 0);
    const double units = double(doneCount) + double(current);
    int value = int(std::min(98.0, std::max(0.0, units * 98.0 / double(totalCount))));
    value = std::max(value, _last_progress_value);
    _last_progress_value = value;
    return value;
}
