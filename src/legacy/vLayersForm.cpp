/*
 * Runs a tree panel over a view's document objects and keeps its selection, open rows and buttons
 * in step with the document. Environment signals come in; clicks go out as calls to the view and
 * as signals that ask others to do the work. The _guard flag and a hub connection that is cut for
 * a moment stop a selection from echoing back to the side it came from. A model reset folds the
 * rows, so _expanded keeps object ids from which they are opened again. setTreeModel has to supply
 * a model and a view before a click in the tree has an effect.
 */
#include "legacy/vLayersForm.h"

#include "commands/commAddToModel.h"
#include "legacy/AngleFinder.h"
#include "legacy/TemplatesList.h"
#include "legacy/vActiveSectioinDelegate.h"
#include "legacy/vLayersFormUi.h"
#include "legacy/vLockItemDelegate.h"
#include "legacy/vProjectTreeModel.h"
#include "legacy/vTreeItem.h"
#include "legacy/vViewItemDelegate.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr unsigned int TemplateBits = 0x1001100u;
constexpr unsigned int StrokesGroupBits = 0x1004100u;
constexpr unsigned int FreeMeshType = 0x1004101u;
constexpr unsigned int LayerBits = 0x1000180u;
constexpr unsigned int SectionBits = 0x1000182u;
constexpr unsigned int PathComponentType = 0x502u;
constexpr unsigned int AngleProperty = 0x11000002u;
constexpr int FlagColumnWidth = 20;

bool hasBits(unsigned int type, unsigned int bits)
{
    // Every bit of the mask must be set, so a type can pass several tests: 0x1000182 also contains
    // LayerBits, and FreeMeshType contains StrokesGroupBits but not TemplateBits.
    return (type & bits) == bits;
}

GraphicsBaseData* baseOf(const vxGraphics& object)
{
    // The cast is unchecked: the object must really hold GraphicsBaseData, and a null object gives
    // a null pointer.
    return static_cast<GraphicsBaseData*>(object.data());
}

// The four row functions share one signature so that _reorder can take any of them. Display rows
// run against child positions: position p of n stands in row n - 1 - p, and the result is a gap
// counted with the object still in place. With n = 5 and p = 3 the object is in row 1; down gives
// 3, the gap past the next row, up gives 0, and back gives 5, past the last row.
int rowToBack(int n, int)
{
    return n;
}
int rowToFront(int, int)
{
    return 0;
}
int rowDown(int n, int p)
{
    return n - p + 1;
}
int rowUp(int n, int p)
{
    return n - p - 2;
}

} // namespace

vLayersForm::vLayersForm(QWidget* parent) : QWidget(parent), ui(new Ui::vLayersForm)
{
    ui->setupUi(this);
    // The view does not take ownership of its delegates, so the form is their parent and deletes
    // them.
    ui->treeView->setItemDelegateForColumn(1, new vActiveSectioinDelegate(this));
    ui->treeView->setItemDelegateForColumn(2, new vViewItemDelegate(this));
    ui->treeView->setItemDelegateForColumn(3, new vLockItemDelegate(this));

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionChangedDetails, this, &vLayersForm::_selection_changed);
    connect(hub, &vEnvironment::basicComponentChanged, this, &vLayersForm::_basic_comp_changed);
    connect(hub, &vEnvironment::transactionFinished, this, &vLayersForm::_transaction_finished);
    connect(hub, &vEnvironment::renderingProgress, this, &vLayersForm::_strokes_render_progress);
    connect(hub, &vEnvironment::commandExecuted, this, &vLayersForm::invalidateModel);
    connect(ui->treeView, &QTreeView::expanded, this, &vLayersForm::_index_expanded);
    connect(ui->treeView, &QTreeView::collapsed, this, &vLayersForm::_index_collapsed);
    _guard = false;
    ui->iconSize->setValue(ui->treeView->iconSize().width());
    setFocusPolicy(Qt::StrongFocus);
}

vLayersForm::~vLayersForm()
{
    delete ui;
}

vProjectTreeModel* vLayersForm::_tree_model() const
{
    // Null without a model and also for a model of another class, so callers have to test the
    // result.
    return qobject_cast<vProjectTreeModel*>(ui->treeView->model());
}

vxGraphics vLayersForm::_object_of(const QModelIndex& index) const
{
    vProjectTreeModel* model = _tree_model();
    vTreeItem* item = model ? model->itemOf(index) : nullptr;
    return item ? item->object() : vxGraphics();
}

QAbstractItemModel* vLayersForm::treeModel() const
{
    return ui->treeView->model();
}

void vLayersForm::updateModel()
{
    ui->treeView->viewport()->update();
}

void vLayersForm::setTreeModel(QAbstractItemModel* model, vGLWidget* view, bool deleteOld)
{
    QAbstractItemModel* old = ui->treeView->model();
    if (model == old)
        return;
    _view = view;
    // A replaced model may live on when deleteOld is false; its resets must no longer reach this
    // panel.
    if (old)
        disconnect(old, &QAbstractItemModel::modelReset, this, &vLayersForm::_model_reset);
    ui->treeView->setModel(model);
    // After the view's own handling of the reset, which folds every row.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &vLayersForm::_model_reset);
    // Deleted only after the view has switched to the new model.
    if (deleteOld && old)
        delete old;
    _update_columns();
    if (model)
        ui->treeView->expand(model->index(0, 0));
    if (!_guard)
        _update_selection();
}

void vLayersForm::_update_columns()
{
    QTreeView* tree = ui->treeView;
    int width = tree->width();
    if (tree->verticalScrollBar()->isVisible())
        width -= tree->verticalScrollBar()->width();
    // The first column gets what the three flag columns leave, less 2 pixels: a tree 300 wide
    // gives 300 - 60 - 2 = 238, or 222 beside a visible scroll bar of 16.
    tree->setColumnWidth(0, width - 3 * FlagColumnWidth - 2);
    for (int column = 1; column <= 3; ++column)
        tree->setColumnWidth(column, FlagColumnWidth);
}

void vLayersForm::resizeEvent(QResizeEvent*)
{
    _update_columns();
}

void vLayersForm::contextMenuEvent(QContextMenuEvent* event)
{
    emit vEnvironment::instance()->contextMenuRequested(this, event);
}

void vLayersForm::invalidateModel()
{
    _update_columns();
    // Rows are opened before the selection is shown, so that scrolling to a selected row works on
    // the final layout.
    _restore_expanded();
    if (!_guard)
        _update_selection();
}

void vLayersForm::_model_reset()
{
    invalidateModel();
}

void vLayersForm::_restore_expanded()
{
    vProjectTreeModel* model = _tree_model();
    // expand() calls back into _index_expanded, which appends to _expanded. Walking a copy and
    // clearing the member first lets the list refill in the same order without changing under the
    // loop.
    const QList<quint32> ids = _expanded;
    _expanded.clear();
    if (!model || ids.isEmpty())
        return;
    const QHash<quint32, vxGraphics> found = model->objectsById(QSet<quint32>(ids.begin(), ids.end()));
    // Owners opened before what they hold, so every row is reachable; an
    // object no longer in the tree is forgotten.
    for (quint32 id : ids) {
        const vxGraphics object = found.value(id);
        const QModelIndex index = object.isNull() ? QModelIndex() : model->indexOfObject(object);
        if (!index.isValid())
            continue;
        // A row that is already open emits no signal, so its id is put back by hand.
        if (ui->treeView->isExpanded(index)) {
            if (!_expanded.contains(id))
                _expanded.append(id);
        } else {
            ui->treeView->expand(index);
        }
    }
}

void vLayersForm::_index_expanded(const QModelIndex& index)
{
    const vxGraphics object = _object_of(index);
    if (object.isNull())
        return;
    const quint32 id = object->objectId();
    // Each id is kept once, which is why _index_collapsed can forget it with a single removeOne.
    if (!_expanded.contains(id))
        _expanded.append(id);
}

void vLayersForm::_index_collapsed(const QModelIndex& index)
{
    const vxGraphics object = _object_of(index);
    if (!object.isNull())
        _expanded.removeOne(object->objectId());
}

void vLayersForm::_update_selection()
{
    vProjectTreeModel* model = _tree_model();
    QItemSelectionModel* selection = ui->treeView->selectionModel();
    if (model && selection) {
        // Signals are blocked because this selection comes from the document and must not be
        // reported as a choice made in the tree. The view hears nothing either, hence the explicit
        // viewport update below. The earlier blocking state is put back, not simply cleared.
        const bool blocked = selection->blockSignals(true);
        model->updateSelection(selection);
        selection->blockSignals(blocked);
        for (const QModelIndex& index : selection->selectedRows(0)) {
            if (index.parent().isValid())
                ui->treeView->expand(index.parent());
            ui->treeView->scrollTo(index, QAbstractItemView::EnsureVisible);
        }
    }
    ui->treeView->viewport()->update();
    _update_controls();
}

void vLayersForm::_selection_changed(const vxGraphics&, bool)
{
    if (!_guard)
        _update_selection();
}

vxGraphics vLayersForm::_update_model_selection()
{
    vProjectTreeModel* model = _tree_model();
    // _view is a QPointer and turns null when the view is destroyed, so the panel can outlive it.
    if (!_view || !model)
        return vxGraphics();
    // Rebuilding the view's selection may raise selection signals. While the guard is up,
    // _selection_changed and invalidateModel leave the tree's selection alone, which is the source
    // being copied here.
    _guard = true;
    const QModelIndexList indexes = ui->treeView->selectionModel()->selectedIndexes();
    _view->unselectAll(false);
    QList<TGraphicsBase> collected;
    QSet<quint32> ids;
    vxGraphics component;
    for (const QModelIndex& index : indexes) {
        vTreeItem* item = model->itemOf(index);
        if (!item || item->objectRef().isNull())
            continue;
        const vxGraphics object = item->object();
        const quint32 id = object->objectId();
        // selectedIndexes lists every selected column, so a fully selected row turns up four
        // times; the id set lets it through once.
        if (ids.contains(id))
            continue;
        ids.insert(id);
        _view->setSelected(object, true, false);
        // A path component ends the walk and is returned alone instead of a group. Rows after it
        // are not selected in the view, while those before it already are.
        if (object->objectType() == PathComponentType) {
            component = object;
            break;
        }
        collected.append(TGraphicsBase(object));
    }
    // A single strokes group or mesh makes its owning layer active, and a single layer makes
    // itself active. With several objects, or one of another kind, the active layer stays as it
    // is.
    if (collected.size() == 1) {
        TGraphicsBase taken = collected.first();
        if (hasBits(taken->objectType(), StrokesGroupBits))
            taken = taken->owner();
        if (!taken.isNull() && hasBits(taken->objectType(), LayerBits))
            _view->setActiveLayer(TLayer(taken));
    }
    _guard = false;
    _view->delayedUpdate();
    if (!component.isNull())
        return component;
    return TGraphicsGroup(collected);
}

void vLayersForm::_notify_selection_changed(const vxGraphics& object)
{
    vEnvironment* hub = vEnvironment::instance();
    // The panel's own notification must not come back as a document change and rewrite the tree
    // selection; other listeners still get it. Nothing may return between disconnect and connect,
    // or the panel would stay deaf to later changes. _update_controls is called directly because
    // the skipped slot would have done it.
    disconnect(hub, &vEnvironment::selectionChangedDetails, this, &vLayersForm::_selection_changed);
    vEnvironment::notifySelectionChanged(object, true);
    connect(hub, &vEnvironment::selectionChangedDetails, this, &vLayersForm::_selection_changed);
    _update_controls();
}

void vLayersForm::_tree_selection_changed(const QItemSelection&, const QItemSelection&)
{
    if (_view)
        _notify_selection_changed(_update_model_selection());
}

void vLayersForm::_current_changed(const QModelIndex&, const QModelIndex&)
{
    if (_view)
        _notify_selection_changed(_update_model_selection());
}

void vLayersForm::_basic_comp_changed(const vCurve&)
{
    // Only the visible rows are repainted, here and in the two slots below; selection, open rows
    // and column widths are not touched.
    updateModel();
}

void vLayersForm::_transaction_finished()
{
    updateModel();
}

void vLayersForm::_strokes_render_progress(const QString&, int)
{
    updateModel();
}

void vLayersForm::on_treeView_clicked(QModelIndex index)
{
    if (!_view || !_tree_model())
        return;
    const vxGraphics object = _object_of(index);
    if (!object.isNull()) {
        switch (index.column()) {
        case 1:
            // Only a section can be made active from this column; a click on another kind just
            // selects.
            if (hasBits(object->objectType(), SectionBits)) {
                _view->setActiveLayer(TLayer(object));
                _view->delayedUpdate();
            }
            break;
        case 2:
            object->setVisible(!object->isVisible());
            object->doChanged_s();
            emit vEnvironment::instance()->setHasChanges();
            _view->delayedUpdate();
            break;
        case 3:
            // Unlike a change of visibility, locking asks for no redraw of the view.
            object->setLocked(!object->isLocked());
            object->doChanged_s();
            emit vEnvironment::instance()->setHasChanges();
            break;
        default:
            break;
        }
    }
    emit vEnvironment::instance()->clearPreviewSelection();
    // This comes after the switch above so that _update_controls sees the new visibility: hiding
    // the only selected object, if it has an owner, leaves just the remove button enabled.
    _notify_selection_changed(_update_model_selection());
    ui->treeView->repaint();
}

void vLayersForm::_update_controls()
{
    QToolButton* const buttons[] = {ui->createSection, ui->createTemplate, ui->removeObject, ui->sendToBack,
                                    ui->oneDown,       ui->oneUp,          ui->sendToFront};
    // Everything starts disabled, and each early return below leaves the remaining buttons that
    // way.
    for (QToolButton* button : buttons)
        button->setEnabled(false);
    QItemSelectionModel* selection = ui->treeView->selectionModel();
    if (!selection || !selection->hasSelection())
        return;
    ui->removeObject->setEnabled(true);
    QList<vxGraphics> objects;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        const vxGraphics object = _object_of(index);
        // Several columns of one row give the same object, so duplicates are dropped before the
        // count decides. With two or more objects only removal stays possible.
        if (!object.isNull() && !objects.contains(object))
            objects.append(object);
    }
    if (objects.size() != 1)
        return;
    const vxGraphics object = objects.first();
    // The top row is the shown tree's root: whatever holds it lies outside
    // the panel, so it is neither removed nor moved from here.
    vProjectTreeModel* model = _tree_model();
    const bool topRow = model && model->shownObject().data() == object.data();
    const TGraphicsBase owner = topRow ? TGraphicsBase() : baseOf(object)->owner();
    if (owner.isNull())
        ui->removeObject->setEnabled(false);
    if (!baseOf(object)->isVisibleInOwners())
        return;
    const unsigned int type = object->objectType();
    // Groups and meshes take no new section: only a section knows whether a
    // source picture is there to start one from.
    ui->createSection->setEnabled(hasBits(type, SectionBits) && !TLrSection(object).sourcePict(true).isNull());
    if (owner.isNull())
        return;
    const int n = owner->getChildsCount();
    const int p = owner->getChildIndex(TGraphicsBase(object));
    // Position 0 is the back and n - 1 the front. Of three children, the one at 0 can only go up,
    // the one at 1 both ways, the one at 2 only down. An only child, or a position of -1, enables
    // none of the four.
    ui->sendToBack->setEnabled(p >= 1);
    ui->oneDown->setEnabled(p >= 1);
    ui->sendToFront->setEnabled(p >= 0 && p < n - 1);
    ui->oneUp->setEnabled(p >= 0 && p < n - 1);
    // The mesh type needs its own test because it lacks a bit of TemplateBits: 0x1004101 &
    // 0x1001100 gives 0x1000100. The top row has already returned, so it never offers a new
    // template.
    if (type == FreeMeshType || hasBits(type, TemplateBits)) {
        ui->createSection->setEnabled(false);
        ui->createTemplate->setEnabled(true);
    }
}

void vLayersForm::_reorder(int (*rowOf)(int, int), const QString& text)
{
    if (!_view)
        return;
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->getChildsCount() == 0)
        return;
    // The object comes from the view's selection, not from the tree's, and only the first one is
    // moved.
    const TGraphicsBase object = selection->childAt(0);
    const TGraphicsBase owner = object.isNull() ? TGraphicsBase() : object->owner();
    if (owner.isNull())
        return;
    const int n = owner->getChildsCount();
    const int p = owner->getChildIndex(object);
    // The position is not checked against the ends here; that rests on _update_controls disabling
    // the buttons. Moving up from p = n - 1 would ask for row -1. The move itself is left to the
    // receiver of the signal.
    emit vEnvironment::instance()->requestReorder(owner, QList<TGraphicsBase>{object}, rowOf(n, p), text);
}

void vLayersForm::on_sendToBack_clicked()
{
    _reorder(rowToBack, QStringLiteral("Send to Back"));
}

void vLayersForm::on_sendToFront_clicked()
{
    _reorder(rowToFront, QStringLiteral("Send to Front"));
}

void vLayersForm::on_oneDown_clicked()
{
    _reorder(rowDown, QStringLiteral("Move down"));
}

void vLayersForm::on_oneUp_clicked()
{
    _reorder(rowUp, QStringLiteral("Move up"));
}

void vLayersForm::on_removeObject_clicked()
{
    emit vEnvironment::instance()->removeSelected();
}

void vLayersForm::on_createSection_clicked()
{
    emit vEnvironment::instance()->requestCreateSection();
}

void vLayersForm::on_iconSize_valueChanged(int value)
{
    ui->treeView->setIconSize(QSize(value, value));
}

void vLayersForm::on_createTemplate_clicked()
{
    // The popup is made at first use and kept. Connecting inside this block matters: a connection
    // at every click would deliver one choice several times.
    if (!_popup) {
        _popup = new TemplatesList(this);
        _popup->setWindowFlags(Qt::Popup);
        connect(_popup, &TemplatesList::templateSelected, this, &vLayersForm::_template_selected);
    }
    const QPoint origin = ui->createTemplate->mapToGlobal(QPoint(0, 0));
    _popup->unselectItems();
    _popup->move(origin);
    const QRect shown(origin, _popup->size());
    const QRect desktop = QApplication::desktop()->rect();
    const QRect screen(desktop.x() + 10, desktop.y() + 10, desktop.width() - 20, desktop.height() - 20);
    // The popup is pushed back inside the desktop less a margin of 10. On a desktop of 1920 by
    // 1080, a popup of 200 by 300 at (1800, 900) ends at 1999 and 1199; the limits are 1909 and
    // 1069, so it moves by (-90, -130) to (1710, 770).
    if (!screen.contains(shown)) {
        int dx = 0;
        int dy = 0;
        if (shown.left() < screen.left())
            dx = screen.left() - shown.left();
        else if (shown.right() > screen.right())
            dx = screen.right() - shown.right();
        if (shown.bottom() > screen.bottom())
            dy = screen.bottom() - shown.bottom();
        else if (shown.top() < screen.top())
            dy = screen.top() - shown.top();
        _popup->move(origin + QPoint(dx, dy));
    }
    _popup->show();
}

int vLayersForm::_get_available_rotation(const TGraphicsGroup& group)
{
    AngleFinder finder;
    // A null group is not walked, so the result is then the angle of a fresh finder.
    if (!group.isNull())
        group->iterate(&finder);
    return finder.angle();
}

void vLayersForm::_template_selected(uint type)
{
    if (!_view || !_view->hasSelectedObject())
        return;
    const TGraphicsGroup selection = _view->selection(false);
    const TGraphicsBase object = selection->childAt(0);
    if (object.isNull())
        return;
    TGraphicsBase target = object;
    int index = 0;
    if (hasBits(object->objectType(), TemplateBits)) {
        target = object->owner();
        // Below the selected template: one further down, or directly below
        // the group's first template.
        index = target.isNull() ? 0 : std::max(target->getChildIndex(object) - 1, 0);
    }
    // Meshes pass as well, since their type contains StrokesGroupBits. A template whose owner is
    // of another kind is refused.
    if (target.isNull() || !hasBits(target->objectType(), StrokesGroupBits))
        return;
    const TGraphicsPersistent made = TObjects::createObject(type);
    // A kind the factory cannot make adds nothing.
    if (made.isNull() || !hasBits(made->objectType(), TemplateBits))
        return;
    const TGraphicsBase added(made);
    // The first template of a group keeps the angle it was made with. For later ones the angle is
    // found before the new template joins the group, so its own angle is not counted as used.
    if (target->getChildsCount() > 0 && added->getPropertiesList().contains(AngleProperty))
        added->setPropertyDouble(AngleProperty, double(_get_available_rotation(TGraphicsGroup(target))));
    const QString caption =
        added->caption().isEmpty() ? TObjects::typeToCaption(added->objectType()) : added->caption();
    _view->execute(new commAddToModel(QStringLiteral("Add %1").arg(caption), index,
                                      TGraphicsGroup(target), added, _view),
                   true);
    vEnvironment* hub = vEnvironment::instance();
    // Sent after the command has been handed to the view, so that the refresh and the rendering
    // follow the insertion.
    emit hub->updateWorkspace();
    emit hub->startRender();
}
