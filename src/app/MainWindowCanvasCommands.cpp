/*
 * Carries out the main window's canvas commands: choosing tools, zooming, handling Tab and Escape,
 * altering masks and editing forms and curves. Tool commands hand a new tool to the view, and
 * _tool_changed() brings buttons and tool panel into line when the hub reports the selected tool.
 * Commands that edit objects in place follow a fixed order: check that the edit is possible,
 * execute a snapshot command so that undo has the old state, change the objects, then refresh the
 * view and ask for a render. Several slots delegate the work to the project handler or the data
 * server and only announce the result through the vEnvironment hub.
 */
#include "app/MainWindow.h"
#include "app/MainWindowUi.h"
#include "app/ToolbarForm.h"
#include "commands/commEditProperties.h"
#include "commands/commRefreshForm.h"
#include "dialogs/MaskModifyDialog.h"
#include "geometry/vCurve.h"
#include "library/vGalleriesManager.h"
#include "model/Shape.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "tools/PencilToolData.h"
#include "tools/RulerToolData.h"
#include "tools/SelectionToolData.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "tools/vFillerTool.h"
#include "tools/vFormCreatorTool.h"
#include "tools/vLassoTool.h"
#include "tools/vMaskTool.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QAction>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainterPath>
#include <QSettings>
#include <QStackedWidget>

namespace {

constexpr unsigned int CurveEditControlType = 0x1001004u;

// An undo step that snapshots whole objects before a change made in place
// and puts them back on undo; its id merges it with nothing.
constexpr int StandaloneSnapshotId = -1;

// The object when it is a free mesh; null otherwise.
TFreeMesh meshOrNull(const TGraphicsBase& object)
{
    if (object.isNull() || !TObjects::isFreeMesh(object->objectType()))
        return TFreeMesh(vxGraphics());
    return TFreeMesh(object);
}

// The one selected object when it is a free mesh; null otherwise.
TFreeMesh selectedMesh(vGLWidget* view)
{
    if (!view->hasSelectedObject())
        return TFreeMesh(vxGraphics());
    return meshOrNull(view->selection(false)->childAt(0));
}

} // namespace

// To be called once: Qt keeps duplicate connections, so a second call would run each slot twice
// per signal, and a mask inverted twice would look untouched. The hub's invert request shares the
// slot of the menu entry.
void MainWindow::_connect_canvas_commands()
{
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::toolSelected, this, &MainWindow::_tool_changed);
    connect(hub, &vEnvironment::standartToolRequest, this, &MainWindow::_standart_tool_request);
    connect(hub, &vEnvironment::sourceVisibleChanged, this, &MainWindow::_source_visible_changed);
    connect(hub, &vEnvironment::inverseMaskRequest, this, &MainWindow::on_actionInvert_triggered);
}

// ------------------------------------------------------------ tools

void MainWindow::on_actionPencil_triggered(bool checked)
{
    // Reset even when the button is being unchecked; in that case the current tool stays, since
    // only checking installs a pencil.
    _tool_to_restore = -1;
    if (checked)
        _view->setTool(vAbstractTool(new PencilToolData(_view)));
}

void MainWindow::on_actionMask_Painter_triggered()
{
    _tool_to_restore = -1;
    _view->setTool(vAbstractTool(new MaskToolData(_view, 5.0)));
}

void MainWindow::on_actionFilling_mask_tool_triggered(bool)
{
    _tool_to_restore = -1;
    _view->setTool(vFillerTool(_view));
}

void MainWindow::on_actionLasso_mask_tool_triggered()
{
    // The previous tool (perhaps a lasso in the other mode) is left before
    // the mode changes under it.
    _view->setTool(vAbstractTool(new SelectionToolData(_view)));
    // Done after the stop at the selection tool, so nothing that switch may have left in the field
    // survives the user's own choice.
    _tool_to_restore = -1;
    vEnvironment::instance()->setMaskPaintingMode(vEnvironment::RasterMask);
    _view->setTool(vAbstractTool(new MaskLassoToolData(_view)));
}

// Differs from the raster lasso in the mode alone; both install the same tool class. The mode has
// to be set before the second setTool(), because _tool_changed() reads it to decide which of the
// two buttons to tick.
void MainWindow::on_actionVectorMask_triggered(bool)
{
    _view->setTool(vAbstractTool(new SelectionToolData(_view)));
    _tool_to_restore = -1;
    vEnvironment::instance()->setMaskPaintingMode(vEnvironment::VectorMask);
    _view->setTool(vAbstractTool(new MaskLassoToolData(_view)));
}

void MainWindow::on_actionRuler_triggered(bool)
{
    _tool_to_restore = -1;
    _view->setTool(vAbstractTool(new RulerToolData(_view)));
}

// Does nothing when the form creator is already current, so its controls are not rebuilt. The
// shape commands below depend on this: they call it first every time, and picking another shape
// then merely sends the new shape.
void MainWindow::on_actionForm_creator_triggered()
{
    _tool_to_restore = -1;
    const vAbstractTool current = _view->tool();
    if (current.tool() && current.tool()->objectType() == AbstractToolData::FormCreatorTool)
        return;
    _view->setTool(vAbstractTool(new FormCreatorToolData(_view)));
    _data_server->buildDefaultControls();
    _properties_dock->setWindowTitle(QStringLiteral("Properties*"));
    _notify_mask_actions_shortcuts();
}

void MainWindow::on_actionEmpty_Form_triggered()
{
    on_actionForm_creator_triggered();
    // Sent after the tool is installed; in the opposite order the shape would be announced before
    // there was a form creator to take it.
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::EmptyForm));
}

void MainWindow::on_actionSquare_Mask_triggered()
{
    on_actionForm_creator_triggered();
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::Rectangle));
}

void MainWindow::on_actionCircle_Mask_triggered()
{
    on_actionForm_creator_triggered();
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::Ellipse));
}

void MainWindow::on_actionShape_Mask_triggered()
{
    on_actionForm_creator_triggered();
    emit vEnvironment::instance()->formCreatorShapeChanged(Shape(Shape::FreeOutline));
}

void MainWindow::on_actionLayerCreateTool_triggered()
{
    // A click on a checked action unchecks it before this slot runs, so the tick is put back by
    // hand.
    ui->actionLayerCreateTool->setChecked(true);
    on_actionForm_creator_triggered();
}

void MainWindow::on_actionWrinckles_triggered(bool)
{
    // The window has no wrinkles panel to show or hide.
}

// Follows the tool actually selected, by whatever route it was chosen. In Qt setChecked() emits
// toggled but not triggered, so ticking a button here does not run its command and install the
// tool again. A null tool leaves both buttons and panel alone.
void MainWindow::_tool_changed(const vAbstractTool& handle)
{
    AbstractToolData* tool = handle.tool();
    if (!tool)
        return;
    switch (tool->objectType()) {
    case AbstractToolData::SelectionTool:
        ui->actionSelectorTool->setChecked(true);
        break;
    case AbstractToolData::MaskBrushTool:
        ui->actionMask_Painter->setChecked(true);
        break;
    case AbstractToolData::PencilTool:
        ui->actionPencil->setChecked(true);
        break;
    case AbstractToolData::RulerTool:
        ui->actionRuler->setChecked(true);
        break;
    case AbstractToolData::MaskFillerTool:
        ui->actionFilling_mask_tool->setChecked(true);
        break;
    // One tool type serves two buttons, so the painting mode tells them apart; the other button is
    // unticked explicitly rather than left to an action group.
    case AbstractToolData::LassoMaskTool: {
        const int mode = vEnvironment::instance()->maskPaintingMode();
        if (mode == vEnvironment::VectorMask) {
            ui->actionVectorMask->setChecked(true);
            ui->actionLasso_mask_tool->setChecked(false);
        } else if (mode == vEnvironment::RasterMask) {
            ui->actionVectorMask->setChecked(false);
            ui->actionLasso_mask_tool->setChecked(true);
        }
        break;
    }
    // A tool without a case, such as the form creator, changes no tick but still gets its panel
    // shown below.
    default:
        break;
    }
    if (QWidget* panel = tool->getToolPanel())
        _toolbar->setToolParamsWidget(panel);
    else
        _toolbar->clearToolWidget();
}

// Stores the four flags independently and does not check that just one is set; that is up to the
// caller. The keys match those used in _notify_mask_actions_shortcuts().
void MainWindow::_update_mask_settings(bool square, bool circle, bool freeForm, bool emptyForm)
{
    // The form creator's panel starts from these keys.
    QSettings store(QStringLiteral("ui"), QStringLiteral("values"));
    store.setValue(QStringLiteral("actionSqare"), square);
    store.setValue(QStringLiteral("actionCircle"), circle);
    store.setValue(QStringLiteral("actionFree_Form"), freeForm);
    store.setValue(QStringLiteral("actionEmptyRect"), emptyForm);
}

void MainWindow::_standart_tool_request()
{
    // Deferred rather than run inside the signal: the request may come from the current tool, and
    // replacing that tool while its own code is still on the stack could destroy it under itself.
    _after(100, [this] { on_actionSelectorTool_triggered(); });
}

// ------------------------------------------------------------ zoom

void MainWindow::on_actionZoom_In_triggered()
{
    emit vEnvironment::instance()->zoomIn();
}

void MainWindow::on_actionZoom_Out_triggered()
{
    emit vEnvironment::instance()->zoomOut();
}

void MainWindow::on_actionZoom_to_Fit_triggered()
{
    _view->zoomToFit();
}

void MainWindow::on_actionZoom_to_Selected_triggered()
{
    _view->zoomToSelected();
}

void MainWindow::_fit_to_zoom_update_workspace()
{
    _view->zoomToFit();
    vEnvironment::setSourceVisible(true);
}

// ------------------------------------------------------------ keys

bool MainWindow::event(QEvent* event)
{
    // Tab belongs to the panels' switch, not to the focus chain of the window.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With Ctrl or Alt the key takes the base class route. Shift+Tab normally arrives from Qt
        // as Key_Backtab, so it does not match and goes on moving the focus backwards.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QMainWindow::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Remembers which of the two keys went down, skipping auto-repeat so that holding it counts as
    // one press. The event still goes to the base class afterwards.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !event->isAutoRepeat())
        _delete_key_down = key;
    if (key != Qt::Key_Tab) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // The welcome page has no panels to show.
    if (ui->stackedWidget->currentIndex() != 0)
        _toggle_panels();
    // Accepted on the welcome page too, so an unused Tab does not travel on to a parent.
    event->accept();
}

// Undoes one thing per call, from the most passing to the most lasting: a kept context menu, the
// transform control, the curve control, then the selection. True means the key was used up. With a
// curve being edited on a selected object, the first press ends the editing and the selection goes
// only on a later one.
bool MainWindow::_escape_canvas(bool pressedOnCanvas)
{
    constexpr unsigned int TransformControlType = 0x1001003u;
    vEnvironment* hub = vEnvironment::instance();
    if (_context_menu_kept) {
        _context_menu_kept = false;
        // deleteLater() waits for the event loop, so the menu is not destroyed while one of its
        // own handlers may be running; the pointer is cleared at once so that nothing uses it in
        // between.
        if (_context_menu)
            _context_menu->deleteLater();
        _context_menu = nullptr;
        return true;
    }
    // Tested after the menu because a kept menu is dismissed wherever the key was pressed, while
    // the steps below belong to the canvas alone.
    if (!pressedOnCanvas)
        return false;
    TGraphicsBase control;
    if (_view->getControl(TransformControlType, control)) {
        const vTransformControl transform(control);
        // Pending changes are cancelled first; a control with nothing to cancel is removed
        // instead.
        if (!transform.isNull() && transform.hasChanges())
            transform.cancelTransform();
        else
            _view->clearControls(TransformControlType);
        _view->updateModel();
        emit hub->updateWorkspace();
        return true;
    }
    if (_view->hasControl(CurveEditControlType)) {
        _view->clearControls(CurveEditControlType);
        _view->updateModel();
        emit hub->updateWorkspace();
        return true;
    }
    if (_view->fetchSelection()) {
        _view->unselectAll(true);
        _view->updateModel();
        emit hub->updateWorkspace();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ masks

void MainWindow::_modify_mask_by(int mode, void (vProjectHandler::*operation)(int))
{
    MaskModifyDialog dialog(static_cast<MaskModifyDialog::MaskMode>(mode), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    (_controller->*operation)(dialog.value());
    emit vEnvironment::instance()->maskChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

void MainWindow::on_actionInvert_triggered()
{
    _controller->maskInvert();
    emit vEnvironment::instance()->maskChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

void MainWindow::on_actionContract_triggered()
{
    _modify_mask_by(MaskModifyDialog::Contract, &vProjectHandler::maskContract);
}

void MainWindow::on_actionExpand_triggered()
{
    _modify_mask_by(MaskModifyDialog::Expand, &vProjectHandler::maskExpand);
}

void MainWindow::on_actionBorder_triggered()
{
    _modify_mask_by(MaskModifyDialog::Border, &vProjectHandler::maskBorder);
}

// ------------------------------------------------------------ forms

void MainWindow::on_actionRefresh_Form_triggered()
{
    // The conditions are checked again here, so the slot does not lean on the enabled state of its
    // action.
    if (!_view->hasSelectedObject())
        return;
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->children().size() != 1)
        return;
    const TGraphicsBase object = selection->children().first();
    if (object.isNull() || !TObjects::isFreeMesh(object->objectType()))
        return;
    _view->execute(new commRefreshForm(QStringLiteral("Refresh Form"), TFreeMesh(object), _view), true);
}

void MainWindow::on_actionInsert_Edge_Right_triggered()
{
    _controller->insertEdgeToRight();
}

void MainWindow::on_actionInsert_Edge_Left_triggered()
{
    _controller->insertEdgeToLeft();
}

void MainWindow::on_actionInsert_Edge_Above_triggered()
{
    _controller->insertEdgeAbove();
}

void MainWindow::on_actionInsert_Edge_Under_triggered()
{
    _controller->insertEdgeUnder();
}

// Adds a row past the end of the columns, one node per column. The mesh's own edge lists are
// edited by reference, hence the snapshot before the first change.
void MainWindow::on_actionInsert_Bottom_triggered()
{
    const TFreeMesh mesh = selectedMesh(_view);
    if (mesh.isNull())
        return;
    QList<vCurve>& columns = mesh->columnEdges();
    // Each new node continues its column by the column's last step, which
    // a column of fewer than two nodes does not have.
    for (const vCurve& column : qAsConst(columns)) {
        if (column.isNull() || column->nodes().size() < 2) {
            QMessageBox::warning(this, tr("Insert Above"),
                                 tr("A row cannot be added: a column of the form has fewer than two nodes."));
            return;
        }
    }
    _view->execute(new commEditProperties(tr("Insert Above"), StandaloneSnapshotId, {mesh}, _view), true);
    vCurve row;
    for (const vCurve& column : qAsConst(columns)) {
        const QVector<vNode>& nodes = column->nodes();
        // Both positions are copied out before the append, which may move the node storage that
        // the reference points into.
        const QPointF last = nodes.at(nodes.size() - 1).position;
        const QPointF before = nodes.at(nodes.size() - 2).position;
        // Repeats the last step: with nodes at (10, 20) and (10, 30) the new one lies at (10, 40).
        // The same node goes into the column and the new row, since the two cross there.
        const vNode added(2.0 * last - before, 1 | FormCalculator::CrossingNode);
        column->appendNodes({added});
        row->appendNodes({added});
    }
    mesh->rowEdges().append(row);
    // Row list and row count have to grow together before updateIndexes() runs, or the indexes
    // would be built for a grid of the old size.
    mesh->setRowsCount(mesh->rowsCount() + 1);
    mesh->updateIndexes();
    mesh->doChanged_s();
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

void MainWindow::on_actionReverse_Curve_triggered()
{
    // A template's curves sit in a group of the template: the template is
    // the nearest owner that is one.
    const auto templateOf = [](const vCurve& curve) {
        for (TGraphicsBase owner = curve->owner(); !owner.isNull(); owner = owner->owner())
            if (TObjects::isStrokesTemplate(owner->objectType()))
                return owner;
        return TGraphicsBase();
    };
    // Two passes: the first gathers curves and the objects to snapshot, the second reverses. The
    // snapshot has to cover every curve before any is changed, so the passes cannot be merged.
    QList<vCurve> curves;
    QList<TGraphicsBase> recorded;
    for (const TGraphicsBase& object : _view->controls(CurveEditControlType)) {
        const vCurve curve = vCurveControl(object).curve();
        if (curve.isNull())
            continue;
        curves.append(curve);
        const TGraphicsBase owner = templateOf(curve);
        // A curve inside a template is recorded through the whole template, a free one by itself.
        // Two curves of the same template put it in the list once, though both are reversed.
        const TGraphicsBase kept = owner.isNull() ? TGraphicsBase(curve) : owner;
        if (!recorded.contains(kept))
            recorded.append(kept);
    }
    if (curves.isEmpty())
        return;
    _view->execute(new commEditProperties(tr("Reverse Curve"), StandaloneSnapshotId, recorded, _view), true);
    for (const vCurve& curve : qAsConst(curves)) {
        curve->reverse();
        curve->doChanged_s();
        const TGraphicsBase owner = templateOf(curve);
        if (!owner.isNull())
            TStrokesTemplate(owner).setNeedRender(RenderSources);
    }
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

// Also decides whether the Add Vector entry is enabled, so a change here alters menu and command
// alike. Only the direct owner of a template is tried; if that is not a free mesh, the result is
// null.
TFreeMesh MainWindow::_vector_mask_form(const TGraphicsGroup& selection)
{
    if (selection.isNull() || selection->getChildsCount() != 1)
        return TFreeMesh(vxGraphics());
    TGraphicsBase object = selection->childAt(0);
    // A template chosen, on the canvas or by its row in Layers, stands for
    // the form whose strokes it draws.
    if (!object.isNull() && TObjects::isStrokesTemplate(object->objectType()))
        object = object->owner();
    return meshOrNull(object);
}

void MainWindow::on_actionAdd_Vector_2_triggered()
{
    _view->fetchSelection();
    const TFreeMesh mesh = _vector_mask_form(_view->selection(false));
    if (mesh.isNull())
        return;
    const QRectF bounds = mesh->boundingRect();
    // A tenth of the shorter side. For a 200 by 100 form d is 10: the ellipse measures 180 by 80
    // and the rectangle 120 by 20. The widest inset takes 8d off each dimension, so at least a
    // fifth of the shorter side remains and the rectangle cannot turn inside out.
    const double d = qMin(bounds.width(), bounds.height()) / 10.0;
    QPainterPath path;
    path.addEllipse(bounds.adjusted(d, d, -d, -d));
    path.addRect(bounds.adjusted(4 * d, 4 * d, -4 * d, -4 * d));
    QList<TGraphicsBase> curves;
    vCurve::convertPath(path, curves, true, Qt::red, QColor(0, 0, 0, 0), 1.0);
    // Leaving before the snapshot keeps a path that gave no curves from adding an undo step that
    // changes nothing.
    if (curves.isEmpty())
        return;
    _view->execute(new commEditProperties(tr("Create Vector"), StandaloneSnapshotId, {mesh}, _view), true);
    for (const TGraphicsBase& curve : qAsConst(curves))
        mesh->addVectorMask(vCurve(curve));
    mesh->setNeedRender(RenderSources);
    mesh->doChanged_s();
    _view->updateModel();
    _view->update();
    emit vEnvironment::instance()->startRender();
}

void MainWindow::on_actionClone_to_Form_triggered()
{
    _controller->cloneStrokesToForm();
}

void MainWindow::on_actionLocal_triggered(bool checked)
{
    _data_server->doAction(vDataServer::MaskTransparent, checked);
    emit vEnvironment::instance()->selectionChanged();
    // Whether the mask hides the forms below changes their strokes: they are
    // drawn anew at once, not at some later render.
    emit vEnvironment::instance()->startRender();
}

void MainWindow::on_actionPin_To_Form_triggered(bool checked)
{
    _data_server->doAction(vDataServer::PinSelected, checked);
    // Unlike the Local switch above, pinning announces the selection change without asking for a
    // render.
    emit vEnvironment::instance()->selectionChanged();
}

void MainWindow::on_actionFusion_Of_Templates_triggered(bool checked)
{
    _controller->setFusionOfTemplates(checked);
}

void MainWindow::on_actionParameters_Selection_triggered(bool checked)
{
    _view->setShowParamsSelection(checked);
}

void MainWindow::on_actionFrame_Control_triggered(bool checked)
{
    // Keeps the tick right when the slot is called directly with a value; setChecked() does not
    // emit triggered, so the slot does not call itself.
    ui->actionFrame_Control->setChecked(checked);
    _tool_to_restore = -1;
    _controller->actionFrameTransform(checked);
}
