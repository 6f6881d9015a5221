#include "view/vGLWidget.h"

#include "commands/commAddToModel.h"
#include "commands/commEditProperties.h"
#include "dialogs/WorkspaceControls.h"
#include "model/PartPasses.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TLrWorking.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "tools/vAbstractTool.h"
#include "view/UpdaterByRect.h"
#include "view/ViewClock.h"
#include "view/ViewTimer.h"
#include "view/vGLRuler.h"
#include "view/vPaper.h"
#include "view/vTransformControl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// The change passes of one root, through the change-state wrappers.
template <void (*Pass)(GraphicsData*)>
void runPass(const TGraphicsBase& root)
{
    if (!root.isNull())
        Pass(root.data());
}

} // namespace

vGLWidget::vGLWidget(QWidget* parent, unsigned int flags)
    : QOpenGLWidget(parent), _undo_stack(std::make_unique<QUndoStack>()), _ruler(std::make_unique<vGLRuler>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Controls follow the pointer also while no button is held.
    setMouseTracking(true);

    _update_timer = new ViewTimer(this);
    _update_timer->setInterval(200);
    _update_timer->setSingleShot(true);
    connect(_update_timer, &ViewTimer::timeout, this, &vGLWidget::_update_workspace);
    connect(_undo_stack.get(), &QUndoStack::indexChanged, this, &vGLWidget::_history_index_changed);

    _widget_flags = flags | RulerCornerHighlight;
    background = vBackground(QRectF(-10000, -10000, 20000, 20000), QColor::fromRgba(0xff747781u));
    installDocument(vDocument(QSizeF(150, 100), 300));

    setAttribute(Qt::WA_MouseTracking);
    _focus_timer = new ViewTimer(this);
    _focus_timer->setInterval(500);
    _focus_timer->setSingleShot(true);
    connect(_focus_timer, &ViewTimer::timeout, this, [this] { setFocus(); });
    connect(vEnvironment::instance(), &vEnvironment::setHasChanges, this, &vGLWidget::_set_has_changes);
}

vGLWidget::~vGLWidget()
{
    // The hub's current view must not outlive the view.
    if (vEnvironment::glWidget() == this)
        vEnvironment::setCurrentGLWidget(nullptr);
    _release_key_state();
    // Commands hold handles into the document: they go before it is torn apart.
    _undo_stack->clear();
    if (!_document.isNull())
        _document->clearAll();
    _document = vDocument();
}

// ------------------------------------------------------------------ document

void vGLWidget::installDocument(const vDocument& document)
{
    if (document.data() == _document.data())
        return;
    _controls->clear();
    _selection->clear();
    _undo_stack->clear();
    _has_changes = false;

    if (!_document.isNull())
        _document->clearAll();
    _document = document;

    setActiveLayer(TLayer(model()));
    updateModel();

    emit vEnvironment::instance()->documentInstalled(_document);
    emit vEnvironment::instance()->modelChanged();
}

void vGLWidget::insertFromDocument(const vDocument& document)
{
    const TGraphicsBase root = model();
    if (root.isNull() || document.isNull())
        return;
    execute(new commAddToModel(QStringLiteral("Insert from file"), 0, TGraphicsGroup(root),
                               TLrWorking(document.model()), this),
            true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateUIRequest();
    emit hub->updateWorkspace();
}

TGraphicsBase vGLWidget::model() const
{
    return _document.isNull() ? TGraphicsBase() : _document.model();
}

void vGLWidget::updateModel()
{
    const TGraphicsBase roots[] = {_document, _selection, _controls};
    for (const TGraphicsBase& root : roots)
        runPass<&checkPart>(root);
    for (const TGraphicsBase& root : roots)
        runPass<&updatePart>(root);
    for (const TGraphicsBase& root : roots)
        runPass<&resetPart>(root);

    const TGraphicsBase root = model();
    if (!root.isNull()) {
        // The page's own bounds: a blank page still to be made is not made here.
        const QRectF page = _document->boundingRect();
        _document_bounds = root->transform().mapRect(page) | page;
    }
}

void vGLWidget::delayedUpdate()
{
    _update_timer->stop();
    _update_timer->start();
}

void vGLWidget::_update_workspace()
{
    updateModel();
    update();
}

// ---------------------------------------------------------------------- undo

void (*vGLWidget::executeWatcher)(vGLWidget*, const QString&) = nullptr;

namespace {

// Counts a step done, undone or redone as a change; the title's unsaved mark
// follows the first one.
void markChanged(vGLWidget& view)
{
    const bool wasChanged = view.hasChanges();
    view.setHasChanges(true);
    if (!wasChanged)
        emit vEnvironment::instance()->updateStatusBarRequest();
}

} // namespace

void vGLWidget::execute(QUndoCommand* command, bool notify)
{
    if (!command)
        return;
    _current_command_text = command->text();
    if (executeWatcher)
        executeWatcher(this, _current_command_text);
    // A command that found nothing to change makes itself obsolete and the
    // stack drops it without a word; every step it keeps moves the index.
    bool stepped = false;
    const QMetaObject::Connection watch =
        connect(_undo_stack.get(), &QUndoStack::indexChanged, [&stepped] { stepped = true; });
    _undo_stack->push(command);
    disconnect(watch);
    if (stepped) {
        markChanged(*this);
        // A command that merged into its predecessor is gone after the push;
        // the text to lower is the one on top of the stack.
        const int top = _undo_stack->index() - 1;
        if (top >= 0) {
            auto* pushed = const_cast<QUndoCommand*>(_undo_stack->command(top));
            pushed->setText(pushed->text().toLower());
        }
        if (notify)
            emit vEnvironment::instance()->commandExecuted();
    }
    _current_command_text.clear();
    if (executeWatcher)
        executeWatcher(this, _current_command_text);
}

void vGLWidget::executeStoreUndoData(const QString& text, int id, const QList<TGraphicsBase>& objects)
{
    execute(new commEditProperties(text, id, objects, this), false);
}

namespace {

// Runs an undo or redo and tells whether it asked for a render itself.
template <typename Step>
bool stepRequestsRender(Step step)
{
    bool requested = false;
    const QMetaObject::Connection watch = QObject::connect(
        vEnvironment::instance(), &vEnvironment::startRender, [&requested] { requested = true; });
    step();
    QObject::disconnect(watch);
    return requested;
}

// Whether a strokes group among the objects, or inside them, hides with its
// mask the strokes of what lies below it.
bool hidesBelow(const QList<TGraphicsBase>& objects)
{
    QList<TGraphicsBase> pending = objects;
    while (!pending.isEmpty()) {
        const TGraphicsBase object = pending.takeLast();
        if (object.isNull())
            continue;
        if (TObjects::isStrokesGroup(object->objectType())) {
            auto* group = dynamic_cast<StrokesGroupData*>(object.data());
            if (group && !group->isTransparentMask() && !group->getCombinedVectorMask(TGraphicsBase()).isEmpty())
                return true;
            continue;
        }
        for (int i = 0; i < object->getChildsCount(); ++i)
            pending.append(object->childAt(i));
    }
    return false;
}

// Whether undoing or redoing the step changes strokes that must be drawn
// anew. A step that only puts whole objects into the tree, or takes them out
// again, changes none of its own: they carry their strokes with them, and
// rendering after it would draw whatever else waits for a render, and change
// the project the undo gives back. Only when the objects hide what lies
// below them do the strokes there change as they come and go.
bool changesStrokes(const QUndoCommand* step)
{
    if (!step)
        return false;
    const auto* add = dynamic_cast<const commAddToModel*>(step);
    return !add || hidesBelow(add->objects());
}

// The transform frame of the view while it holds a change not yet applied;
// an empty handle otherwise.
vTransformControl pendingTransform(const vGLWidget& view)
{
    TGraphicsBase control;
    if (!view.getControl(AbstractToolData::TransformControl, control))
        return vTransformControl();
    const vTransformControl frame(control);
    return frame.hasChanges() ? frame : vTransformControl();
}

} // namespace

bool vGLWidget::cancelPendingTransform()
{
    const vTransformControl frame = pendingTransform(*this);
    if (frame.isNull())
        return false;
    frame.cancelTransform();
    updateModel();
    update();
    emit vEnvironment::instance()->updateWorkspace();
    return true;
}

void vGLWidget::undo()
{
    // A transform still pending on the frame is the newest change: undo takes
    // back that alone, as Escape does. Undoing a step under it would leave the
    // change to be applied afterwards over the step, in place of the steps
    // that could be redone.
    if (cancelPendingTransform())
        return;
    // A step taken back after a save leaves the project unlike its file: the
    // close and New ask before it is lost.
    if (_undo_stack->canUndo())
        markChanged(*this);
    const bool render = changesStrokes(_undo_stack->command(_undo_stack->index() - 1));
    const bool rendered = stepRequestsRender([this] { _undo_stack->undo(); });
    updateModel();
    update();
    emit vEnvironment::instance()->commandExecuted();
    vEnvironment::notifySelectionChanged(_selection, true);
    // The strokes the step changed are drawn anew, as the step itself had
    // them drawn (the render follows the Auto Render switch); a step that
    // asked for the render itself is not rendered twice.
    if (render && !rendered)
        emit vEnvironment::instance()->startRender();
}

void vGLWidget::redo()
{
    // Nothing lies after a pending transform: a step redone under it would
    // be carried twice once the transform is applied.
    if (!pendingTransform(*this).isNull())
        return;
    if (_undo_stack->canRedo())
        markChanged(*this);
    const bool render = changesStrokes(_undo_stack->command(_undo_stack->index()));
    const bool rendered = stepRequestsRender([this] { _undo_stack->redo(); });
    updateModel();
    update();
    emit vEnvironment::instance()->commandExecuted();
    vEnvironment::notifySelectionChanged(_selection, true);
    // The strokes the step changed are drawn anew, as the step itself had
    // them drawn (the render follows the Auto Render switch); a step that
    // asked for the render itself is not rendered twice.
    if (render && !rendered)
        emit vEnvironment::instance()->startRender();
}

bool vGLWidget::canUndo() const
{
    return _undo_stack->canUndo() || !pendingTransform(*this).isNull();
}

bool vGLWidget::canRedo() const
{
    return _undo_stack->canRedo() && pendingTransform(*this).isNull();
}

void vGLWidget::_history_index_changed(int) {}

void vGLWidget::_set_has_changes()
{
    _has_changes = true;
    emit vEnvironment::instance()->updateStatusBarRequest();
}

bool vGLWidget::cancelCurrentOperation()
{
    if (focusWidget() != this)
        return false;
    vEnvironment* hub = vEnvironment::instance();
    emit hub->cancelChanges();
    bool present = false;
    for (unsigned int type : {0x1001003u, 0x1001004u}) {
        if (!hasControl(type))
            continue;
        present = true;
        if (_clear_controls(type))
            emit hub->controlsChanged();
    }
    return present;
}

// ------------------------------------------------------------------- flags

void vGLWidget::setWidgetFlags(unsigned int flags)
{
    _widget_flags |= flags;
    _check_flags();
}

void vGLWidget::setWidgetFlag(GLWidgetsFlag flag, bool on)
{
    if (on)
        _widget_flags |= flag;
    else
        _widget_flags &= ~static_cast<unsigned int>(flag);
    _check_flags();
}

void vGLWidget::_check_flags()
{
    if (!_workspace_controls && (_widget_flags & WorkspaceControlsOverlay))
        _workspace_controls = new WorkspaceControls(this);
}

void vGLWidget::setAdjustFit(double margin)
{
    _adjust_fit = margin;
}

// --------------------------------------------------------------- rendering

void vGLWidget::_render_started(const QString&)
{
    if (_rendering)
        return;
    _rendering = true;
    _progress = 1;
    _render_clock = ViewClock::now();
}

void vGLWidget::_render_progress(const QString&, int percent)
{
    // Outside a render there is no progress to show: idle stays -1.
    if (!_rendering || _render_clock < 0 || ViewClock::now() - _render_clock < 1000)
        return;
    if (_workspace_controls)
        _workspace_controls->hide();
    if (percent > _progress) {
        _progress = percent;
        repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void vGLWidget::_render_finished(bool)
{
    _rendering = false;
    while (!_retired_tools.isEmpty()) {
        TGraphicsBase tool = _retired_tools.takeFirst();
        if (!tool.isNull())
            tool->clearAll();
    }
    _progress = -1;
    if (_workspace_controls)
        _workspace_controls->show();
    update();
}

void vGLWidget::setNeedRenderAll(const QRectF& rect)
{
    const TGraphicsBase root = model();
    if (!root.isNull()) {
        UpdaterByRect updater(rect);
        root->iterate(&updater);
    }
    vEnvironment::instance()->_need_render = true;
}

void vGLWidget::setBackgroundPict(const TPict& picture)
{
    _background_pict = picture;
}

// ------------------------------------------------------------------- extras

void vGLWidget::appendObjectToDebugLayer(const vxGraphics& object)
{
    const TGraphicsBase root = model();
    if (root.isNull() || object.isNull())
        return;
    if (_debug_group->owner().data() != root.data() || root->getChildIndex(_debug_group) < 0)
        root->addChild(_debug_group);
    _debug_group->addChild(TGraphicsBase(object));
}

void vGLWidget::loadTest(const QString& fileName)
{
    TGraphicsGroup group;
    group->add(background);
    const TGraphicsBase read(vEnvironment::readObjects(fileName));
    if (!read.isNull())
        group->add(read);
    group->updateGeometry();
    TGraphicsBase tagged;
    if (group.getObjectByTag(QStringLiteral("ID_ENGRAVINGS_SOURCE_LAYER"), tagged))
        tagged->insertChild(0, vPaper(tagged->boundingRect()));
    vEnvironment::setActiveProject(group);
    QRectF bounds = group->boundingRect();
    const TPict pict = _document.documentPict();
    if (!pict.isNull())
        bounds |= pict->boundingRect();
    _document_bounds = bounds;
}

// --------------------------------------------------------------------- tools

void vGLWidget::setTool(const vAbstractTool& tool)
{
    vEnvironment* hub = vEnvironment::instance();
    if (!_tool.isNull()) {
        _tool->controlDeactivated();
        // The switch may come from inside one of the old tool's handlers.
        _retired_tools.append(_tool);
    }
    emit hub->beforeToolChange();
    _tool = tool;
    if (!_tool.isNull())
        _tool->controlActivated();
    updateModel();
    update();
    emit hub->toolSelected(tool);
}

vAbstractTool vGLWidget::tool() const
{
    return vAbstractTool(_tool);
}
