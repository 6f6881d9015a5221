// The window's Edit menu and arrange commands: most forward to the view or
// the project controller; grouping, the stacking order and the end of a
// transform frame are decided here.

#include "app/MainWindow.h"

#include "app/MainWindowUi.h"
#include "commands/commGroupObjects.h"
#include "commands/commReorderObjects.h"
#include "commands/commUngroupObjects.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QDomDocument>
#include <QKeyEvent>
#include <QSet>

namespace {

constexpr unsigned int StrokesGroupBit = 0x4000u;
constexpr unsigned int LayerSectionType = 0x1000182u;
constexpr unsigned int TransformControlType = 0x1001003u;
constexpr unsigned int CurveEditControlType = 0x1001004u;

bool groupable(const TGraphicsBase& object)
{
    if (object.isNull())
        return false;
    const unsigned int type = object->objectType();
    return (type & StrokesGroupBit) != 0 || type == LayerSectionType;
}

// The order the group's children would take after moving `objects` to the
// index (child count - position), the same rule the reorder command follows.
// Used to tell a reorder that would change nothing.
QList<const void*> reorderedChildren(const TGraphicsGroup& group, const QList<TGraphicsBase>& objects, int position)
{
    QList<const void*> order;
    for (int i = 0; i < group->getChildsCount(); ++i)
        order.append(group->childAt(i).data());
    qint64 at = qint64(order.size()) - position;
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        const int index = order.indexOf(object.data());
        order.removeAt(index);
        const qint64 target = index < at ? at - 1 : at;
        if (index >= at)
            ++at;
        order.insert(int(qBound<qint64>(0, target, order.size())), object.data());
    }
    return order;
}

} // namespace

void MainWindow::_connect_edit_commands()
{
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::transformDeactivated, this, &MainWindow::_transform_deactivated);
    connect(hub, &vEnvironment::curveControlDeactivated, this, &MainWindow::_curve_control_deactivated);
    connect(hub, &vEnvironment::applyChanges, this, &MainWindow::_apply_changes);
    connect(hub, &vEnvironment::requestReorder, this, &MainWindow::_request_reorder, Qt::DirectConnection);
    connect(hub, &vEnvironment::objectChanged, this, &MainWindow::_object_changed);
    connect(hub, &vEnvironment::selectionChangedDetails, this, &MainWindow::_selection_changed);
    // A transform pending on the frame is what Undo takes back and leaves
    // nothing to redo; the entries follow it as it comes and goes.
    connect(hub, &vEnvironment::transformChanged, this, [this] {
        if (ui->actionUndo->isEnabled() != _view->canUndo() || ui->actionRedo->isEnabled() != _view->canRedo())
            _validate_actions();
    });
}

// ------------------------------------------------------------ forwarding

void MainWindow::on_actionUndo_triggered()
{
    _view->undo();
}

void MainWindow::on_actionRedo_triggered()
{
    _view->redo();
}

void MainWindow::on_actionCut_triggered()
{
    // Copying changes no document; the delete that follows is the one undo
    // step of the cut.
    _controller->clipboardCopy();
    on_actionDelete_triggered();
}

void MainWindow::on_actionCopy_triggered()
{
    _controller->clipboardCopy();
}

void MainWindow::on_actionCopy_AICB_triggered()
{
    _controller->copyAICB();
}

void MainWindow::on_actionPaste_triggered()
{
    _controller->clipboardPaste(0xffffff);
}

void MainWindow::on_actionPaste_in_Front_triggered()
{
    _controller->clipboardPaste(1);
}

void MainWindow::on_actionPaste_in_Back_triggered()
{
    _controller->clipboardPaste(0);
}

void MainWindow::on_actionDuplicate_triggered()
{
    _controller->clipboardDuplicate(1);
}

void MainWindow::on_actionDuplicate_to_Back_triggered()
{
    _controller->clipboardDuplicate(0);
}

void MainWindow::on_actionClone_Strokes_triggered()
{
    _controller->cloneStrokes();
}

void MainWindow::on_actionSelect_All_triggered()
{
    _controller->selectAll();
}

void MainWindow::on_actionConvert_to_Handmade_triggered()
{
    _controller->convertToHandmade();
}

void MainWindow::on_actionDelete_triggered()
{
    // While a curve is under edit, Delete is about its nodes.
    if (_view->hasControl(CurveEditControlType))
        _controller->removeCurveControl();
    else
        _controller->deleteSelected();
}

void MainWindow::on_actionApply_triggered()
{
}

// ------------------------------------------------------------ grouping

void MainWindow::on_actionGroup_triggered()
{
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull())
        return;
    const QList<TGraphicsBase> children = selection->children();
    if (children.isEmpty())
        return;
    for (const TGraphicsBase& child : children)
        if (!groupable(child))
            return;
    _view->execute(new commGroupObjects(QStringLiteral("Group"), children, _view), true);
    emit vEnvironment::instance()->transactionFinished();
}

void MainWindow::on_actionUngroup_triggered()
{
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->getChildsCount() != 1)
        return;
    const TGraphicsBase section = selection->childAt(0);
    if (section.isNull() || section->objectType() != LayerSectionType)
        return;
    _view->execute(new commUngroupObjects(QStringLiteral("Ungroup"), TGraphicsGroup(section), _view), true);
    emit vEnvironment::instance()->transactionFinished();
}

// ------------------------------------------------------------ transform frame

void MainWindow::on_actionTransform_triggered(bool checked)
{
    ui->actionTransform->setChecked(checked);
    _tool_to_restore = -1;
    _controller->actionTransform(checked);
}

void MainWindow::on_actionCancel_triggered()
{
    _controller->breakRender();
    if (_tool_to_restore >= 1) {
        const int tool = _tool_to_restore;
        _tool_to_restore = -1;
        _view->setTool(tool);
    }
}

bool MainWindow::_finish_transform()
{
    if (!_view->hasControl(TransformControlType))
        return _view->hasControl(CurveEditControlType);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->applyChanges();
    _view->clearControls(TransformControlType);
    _view->updateModel();
    emit hub->updateWorkspace();
    emit hub->transformDeactivated();
    emit hub->transactionFinished();
    if (_tool_to_restore >= 1) {
        const int tool = _tool_to_restore;
        _tool_to_restore = -1;
        _view->setTool(tool);
    }
    emit hub->startRender();
    return true;
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _finish_transform()) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && _escape_canvas(_view->escapePressedOnCanvas()))
        return;
    // Only the canvas deletes, and only after the person last pressed on it:
    // a Backspace typed after a click into a panel's field is that field's,
    // even when the canvas holds the keyboard by then. One press is one
    // deletion: the release deletes only after a press that no shortcut took,
    // and a held key's repeats delete nothing.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (event->isAutoRepeat() || key != _delete_key_down) {
            event->ignore();
            return;
        }
        _delete_key_down = 0;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && QApplication::focusWidget() == _view
        && _view->hadLastPress()) {
        if (_view->hasControl(CurveEditControlType))
            _controller->removeCurveControl();
        else
            _controller->deleteSelected();
        event->ignore();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::_transform_deactivated()
{
    ui->actionTransform->setChecked(false);
    _end_picture_transform();
}

void MainWindow::_curve_control_deactivated()
{
    ui->actionFrame_Control->setChecked(false);
}

void MainWindow::_apply_changes()
{
    const vDocument document = _view->document();
    if (!document.isNull())
        document.applyTransformSourcesImages();
}

void MainWindow::_object_changed(const TGraphicsBase&, const QString&)
{
}

void MainWindow::_selection_changed(const vxGraphics& object, bool group)
{
    _validate_actions();
    // The view announces an empty selection as its empty group.
    bool selected = !object.isNull();
    if (selected && group) {
        const auto* members = dynamic_cast<const GraphicsGroupData*>(object.data());
        selected = !members || members->getChildsCount() > 0;
    }
    if (selected) {
        _properties_dock->setWindowTitle(QStringLiteral("Properties  "));
    } else {
        // Nothing left to frame: any frame in progress is applied first.
        ui->actionFrame_Control->setChecked(false);
        _tool_to_restore = -1;
        _controller->actionFrameTransform(false);
        _controller->actionTransform(true);
        _properties_dock->setWindowTitle(QStringLiteral("Properties*"));
    }
    // The frame control follows the new selection; the old control reports
    // its end as it goes, which must not uncheck the entry.
    if (ui->actionFrame_Control->isChecked()) {
        _tool_to_restore = -1;
        _controller->actionFrameTransform(true);
        ui->actionFrame_Control->setChecked(true);
    }
}

// ------------------------------------------------------------ stacking order

void MainWindow::_request_reorder(const TGraphicsBase& group, const QList<TGraphicsBase>& objects, int position,
                                  const QString& text)
{
    const TGraphicsGroup target(group);
    if (target.isNull())
        return;
    // An object already where it is sent (the first sent to the back, the
    // last to the front) stays; such a request leaves no step in the history
    // and no render behind it.
    bool allInTarget = !objects.isEmpty();
    QSet<const void*> seen;
    for (const TGraphicsBase& object : objects) {
        if (object.isNull() || object->owner().data() != target.data() || seen.contains(object.data())) {
            allInTarget = false;
            break;
        }
        seen.insert(object.data());
    }
    if (allInTarget) {
        QList<const void*> before;
        for (int i = 0; i < target->getChildsCount(); ++i)
            before.append(target->childAt(i).data());
        if (reorderedChildren(target, objects, position) == before)
            return;
    }
    _view->execute(new commReorderObjects(text, target, objects, position, _view), true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    emit hub->itemsAdded();
    emit hub->startRender();
}

void MainWindow::_reorder_menu_object(int position, const QString& text)
{
    if (_menu_group.isNull() || _menu_object.isNull())
        return;
    emit vEnvironment::instance()->requestReorder(_menu_group, QList<TGraphicsBase>{_menu_object}, position, text);
}

void MainWindow::_send_front()
{
    _reorder_menu_object(0, QStringLiteral("Bring to Front"));
}

void MainWindow::_move_up()
{
    if (_menu_group.isNull() || _menu_object.isNull())
        return;
    const int n = _menu_group->getChildsCount();
    const int i = _menu_group->getChildIndex(_menu_object);
    _reorder_menu_object(n - i - 2, QStringLiteral("Bring Forward"));
}

void MainWindow::_move_down()
{
    if (_menu_group.isNull() || _menu_object.isNull())
        return;
    const int n = _menu_group->getChildsCount();
    const int i = _menu_group->getChildIndex(_menu_object);
    _reorder_menu_object(n - i + 1, QStringLiteral("Send Backward"));
}

void MainWindow::_send_back()
{
    if (_menu_group.isNull())
        return;
    _reorder_menu_object(_menu_group->getChildsCount(), QStringLiteral("Send to Back"));
}

void MainWindow::on_actionBring_to_Front_triggered()
{
    _send_front();
}

void MainWindow::on_actionBring_Forward_triggered()
{
    _move_up();
}

void MainWindow::on_actionSend_to_Back_triggered()
{
    _send_back();
}

void MainWindow::on_actionSend_Backward_triggered()
{
    _move_down();
}

// ------------------------------------------------------------ deep copy

TGraphicsBase MainWindow::duplicate(const TGraphicsBase& object)
{
    if (object.isNull())
        return TGraphicsBase();
    QDomDocument doc;
    StorageData writing;
    writing.compressCurves = true;
    writing.writePreviews = true;
    StorageData reading;

    const unsigned int type = object->objectType();
    const vDocument document = _view->document();
    if (!document.isNull() && (type & LayerSectionType) != LayerSectionType) {
        // Known to the writer, the picture is written as a reference the
        // reader cannot resolve: the copy leaves it behind.
        const TPict picture = document.documentPict();
        if (!picture.isNull())
            writing.objects.insert(picture->objectId(), TGraphicsPersistent(picture));
    }

    QDomElement element = doc.createElement(TObjects::typeToStr(type));
    object->writeData(element, doc, &writing);
    doc.appendChild(element);
    const TGraphicsPersistent copy = vEnvironment::readObject(element, &reading);
    if (!dynamic_cast<GraphicsBaseData*>(copy.data()))
        return TGraphicsBase();
    return TGraphicsBase(copy);
}
