#include "view/vGLWidget.h"

#include "commands/commAddToModel.h"
#include "commands/commEditProperties.h"
#include "model/PartPasses.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "tools/vAbstractTool.h"

#include <QCursor>
#include <QUndoStack>

vGLWidget::vGLWidget(QWidget* parent, unsigned int flags)
    : QOpenGLWidget(parent), _undo_stack(new QUndoStack), _widget_flags(flags | RulerCornerHighlight)
{
    connect(vEnvironment::instance(), &vEnvironment::setHasChanges, this, &vGLWidget::_set_has_changes);
}

vGLWidget::~vGLWidget()
{
    delete _undo_stack;
}

void vGLWidget::installDocument(const vDocument& document)
{
    if (document.data() == _document.data())
        return;
    _controls->clear();
    _selection->clear();
    _undo_stack->clear();
    _has_changes = false;
    _document = document;
    vEnvironment* hub = vEnvironment::instance();
    emit hub->documentInstalled(_document);
    emit hub->modelChanged();
}

void vGLWidget::insertFromDocument(const vDocument& document)
{
    const TGraphicsBase inserted = document.isNull() ? TGraphicsBase() : document.model();
    const TGraphicsBase root = model();
    if (inserted.isNull() || !dynamic_cast<GraphicsGroupData*>(root.vxGraphics::data()))
        return;
    execute(new commAddToModel(QStringLiteral("Insert from file"), 0, TGraphicsGroup(root), inserted, this), true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateUIRequest();
    emit hub->updateWorkspace();
}

void vGLWidget::_set_has_changes()
{
    _has_changes = true;
    emit vEnvironment::instance()->updateStatusBarRequest();
}

void vGLWidget::zoomToFit() {}

void vGLWidget::setBackgroundPict(const TPict& picture)
{
    _background_pict = picture;
}

TGraphicsBase vGLWidget::model() const
{
    return _document.isNull() ? TGraphicsBase() : _document.model();
}

void vGLWidget::updateModel()
{
    const TGraphicsBase roots[] = {_document, _selection, _controls};
    for (const TGraphicsBase& root : roots)
        if (!root.isNull())
            checkPart(root.data());
    for (const TGraphicsBase& root : roots)
        if (!root.isNull())
            updatePart(root.data());
    for (const TGraphicsBase& root : roots)
        if (!root.isNull())
            resetPart(root.data());
}

void vGLWidget::execute(QUndoCommand* command, bool notify)
{
    if (!command)
        return;
    _current_command_text = command->text();
    _undo_stack->push(command);
    _has_changes = true;
    // A command that merged into its predecessor is gone after the push; the
    // text to lower is the one on top of the stack.
    const int top = _undo_stack->index() - 1;
    if (top >= 0) {
        auto* pushed = const_cast<QUndoCommand*>(_undo_stack->command(top));
        pushed->setText(pushed->text().toLower());
    }
    if (notify)
        emit vEnvironment::instance()->commandExecuted();
    _current_command_text.clear();
}

void vGLWidget::executeStoreUndoData(const QString& text, int id, const QList<TGraphicsBase>& objects)
{
    execute(new commEditProperties(text, id, objects, this), false);
}

void vGLWidget::undo()
{
    _undo_stack->undo();
    updateModel();
    update();
    emit vEnvironment::instance()->commandExecuted();
    vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::redo()
{
    _undo_stack->redo();
    updateModel();
    update();
    emit vEnvironment::instance()->commandExecuted();
    vEnvironment::notifySelectionChanged(_selection, true);
}

bool vGLWidget::canUndo() const
{
    return _undo_stack->canUndo();
}

bool vGLWidget::canRedo() const
{
    return _undo_stack->canRedo();
}

TGraphicsGroup vGLWidget::selection(bool topmost) const
{
    if (!topmost)
        return _selection;
    QList<TGraphicsBase> list;
    for (const TGraphicsBase& object : _selection->children()) {
        bool ownerSelected = false;
        for (const GraphicsBaseData* o = object->owner().data(); o; o = o->owner().data()) {
            if (_selection->contains(TGraphicsBase(const_cast<GraphicsBaseData*>(o)))) {
                ownerSelected = true;
                break;
            }
        }
        if (!ownerSelected)
            list.append(object);
    }
    return TGraphicsGroup(list);
}

bool vGLWidget::hasSelectedObject() const
{
    return _selection->getChildsCount() == 1;
}

namespace {

// Collects the selected document objects in tree order.
class SelectedCollector : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if ((object->objectType() & 0x1000000u) && object->isSelected())
            selected.append(TGraphicsBase(object));
        return false;
    }
    QList<TGraphicsBase> selected;
};

} // namespace

bool vGLWidget::fetchSelection() const
{
    const TGraphicsBase root = model();
    SelectedCollector collector;
    if (!root.isNull())
        root->iterate(&collector);
    _selection->clear();
    _selection->append(collector.selected);
    return _selection->getChildsCount() > 0;
}

void vGLWidget::setSelection(const QList<TGraphicsBase>& objects, bool notify)
{
    unselectAll(false);
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        object->setSelected(true);
        _selection->add(object);
    }
    updateModel();
    if (notify)
        vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::setSelected(const vxGraphics& object, bool select, bool notify)
{
    if (object.isNull())
        return;
    const TGraphicsBase handle(object);
    if (select == _selection->contains(handle))
        return;
    object.setSelected(select);
    if (select)
        _selection->add(handle);
    else
        _selection->remove(handle);
    if (notify)
        vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::unselectAll(bool notify)
{
    const bool had = _selection->getChildsCount() > 0;
    for (const TGraphicsBase& object : _selection->children())
        object->setSelected(false);
    _selection->clear();
    if (notify && had)
        vEnvironment::notifySelectionChanged(vxGraphics(), false);
}

void vGLWidget::clearControls(unsigned int type)
{
    bool removed = false;
    for (const TGraphicsBase& control : QList<TGraphicsBase>(_controls->children())) {
        if (control->objectType() != type)
            continue;
        control->controlDeactivated();
        _controls->remove(control);
        removed = true;
    }
    if (removed)
        emit vEnvironment::instance()->controlsChanged();
}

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

double vGLWidget::scale() const
{
    return _view_transform.m11();
}

QRectF vGLWidget::sceneRect() const
{
    bool invertible = false;
    const QTransform inverse = _view_transform.inverted(&invertible);
    return inverse.mapRect(QRectF(0, 0, width(), height())).normalized();
}

QPointF vGLWidget::sceneMousePos()
{
    return _view_transform.inverted().map(QPointF(mapFromGlobal(QCursor::pos())));
}

void vGLWidget::setWidgetFlags(unsigned int flags)
{
    _widget_flags |= flags;
}

void vGLWidget::drawRuler(QPainter*, const QRect&) {}

void vGLWidget::zoomTranslateRect(const QRectF&) {}
