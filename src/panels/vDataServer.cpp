#include "panels/vDataServer.h"

#include "commands/commSetMaskTransparent.h"
#include "commands/commSetProperty.h"
#include "commands/vPropertiesController.h"
#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/vPluginsManager.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QQmlEngine>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {

bool typesRegistered = false;

// The order in which the Properties panel stacks its sections.
const int PanelOrder[] = {0x2010000, 0x2020000, 0x2050000, 0x2060000, 0x2030000, 0x2080000, 0x2040000, 0x2070000};

const char DebugSection[] = "debug_section";

} // namespace

vDataServer::vDataServer(vGLWidget* view) : QObject(view), _view(view)
{
    if (!typesRegistered) {
        typesRegistered = true;
        qmlRegisterType<vDataServer>("com.orvane.DataServer", 1, 0, "DataServer");
        qmlRegisterType<ModelItem>("com.orvane.ModelItem", 1, 0, "ModelItem");
    }
    for (int code : {vDataProvider::ContinuityControl, vDataProvider::ThicknessControl, vDataProvider::DashesControl,
                     vDataProvider::StyleControl, vDataProvider::BasreliefControl, vDataProvider::ColorControl,
                     vDataProvider::PropertiesControl, vDataProvider::MaskControl}) {
        auto* provider = new vDataProvider(code, this);
        provider->setView(view);
        _providers.insert(code, provider);
    }

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionGroupChanged, this, &vDataServer::_selection_group_changed);
    connect(hub, &vEnvironment::selectionChanged, this, &vDataServer::_selection_changed);
    connect(hub, &vEnvironment::changedTemplate, this, &vDataServer::_changed_template);
    connect(hub, &vEnvironment::documentInstalled, this, &vDataServer::_document_installed);
    connect(hub, &vEnvironment::modelChanged, this, &vDataServer::_model_changed);
    connect(hub, &vEnvironment::commandExecuted, this, &vDataServer::_model_changed);
    connect(hub, &vEnvironment::renderingBegin, this, &vDataServer::_rendering_started);
    connect(hub, &vEnvironment::renderingProgress, this, &vDataServer::_rendering_progress);
    connect(hub, &vEnvironment::renderingFinished, this, &vDataServer::_rendering_finished);
    connect(hub, &vEnvironment::renderingObjectDone, this, &vDataServer::_rendering_done);
    connect(hub, &vEnvironment::selectedRemoved, this, &vDataServer::_selected_removed);
    connect(hub, &vEnvironment::itemsAdded, this, &vDataServer::_items_added);
    connect(hub, &vEnvironment::parameterChanged, this, &vDataServer::_parameter_changed);
    connect(hub, &vEnvironment::updateUIRequest, this, &vDataServer::buildControls);
    connect(hub, &vEnvironment::previewChanged, this, &vDataServer::_preview_changed);
    // One connection for the whole tree: a connection per row would be made
    // and broken with every row, and every gather change would call them all.
    connect(hub, &vEnvironment::objectGatherChanged, this, &vDataServer::_gather_changed);
}

vDataServer::~vDataServer()
{
    // The roots belong to the application object; this bridge's trees go with it.
    _trash.append(_model_root);
    for (ModelItem* root : qAsConst(_trash)) {
        if (root) {
            root->clearItems();
            delete root;
        }
    }
}

// ------------------------------------------------------------------ panels

int vDataServer::getControlId(int index) const
{
    if (index < 0 || index >= int(sizeof(PanelOrder) / sizeof(PanelOrder[0])))
        return 0;
    return PanelOrder[index];
}

vDataProvider* vDataServer::getDataProvider(int index) const
{
    return _providers.value(getControlId(index), nullptr);
}

void vDataServer::setPanel(Panels panel, QWidget* container)
{
    _panels.insert(int(panel), container);
}

bool vDataServer::isShowParametersSelection() const
{
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    return store.value(QStringLiteral("004"), QStringLiteral("0")).toInt() != 0;
}

void vDataServer::doAction(int action)
{
    vEnvironment* hub = vEnvironment::instance();
    switch (action) {
    case AddLayer:
        emit hub->addLayer();
        break;
    case AddForm:
        emit hub->addForm();
        break;
    case AddTmpl:
        emit hub->addTemplate();
        break;
    case RemoveSelected:
        emit hub->removeSelected();
        break;
    case CloneStrokes:
        emit hub->cloneStrokes();
        break;
    case EditingStarted:
        hub->_panel_editing = true;
        break;
    case EditingFinished:
        hub->_panel_editing = false;
        break;
    default:
        break;
    }
}

void vDataServer::doAction(int action, bool on)
{
    if (action != LockSelected && action != PinSelected && action != MaskTransparent && action != FusionOfTemplates)
        return;
    const TGraphicsGroup selection = _view ? _view->selection(false) : TGraphicsGroup(vxGraphics());
    // The walk changes objects, and a pin pushes a step: the list is taken first.
    const QList<TGraphicsBase> objects = selection.isNull() ? QList<TGraphicsBase>() : selection->children();
    // The mask switch of every selected item is one step of the history.
    std::unique_ptr<commSetMaskTransparent> maskStep;
    if (action == MaskTransparent && _view)
        maskStep.reset(new commSetMaskTransparent(on ? tr("Mask Local") : tr("Mask Not Local"), objects, _view));
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        ModelItem* item = _item_by_id(int(object->objectId()));
        if (!item)
            continue;
        switch (action) {
        case LockSelected:
            item->setLocked(on);
            break;
        case PinSelected:
            item->setPinnedMask(on);
            break;
        case MaskTransparent:
            item->setMaskTransparent(on);
            if (_view)
                _view->setNeedRenderAll(object->boundingRect());
            break;
        case FusionOfTemplates:
            item->setFusionOfTemplates(on);
            break;
        default:
            break;
        }
    }
    if (action == LockSelected)
        emit vEnvironment::instance()->updateUIRequest();
    if (maskStep && maskStep->changesAnything()) {
        maskStep->endTransaction();
        _view->execute(maskStep.release(), true);
    }
}

void vDataServer::requestContextMenu(Panels panel, int mouseX, int mouseY)
{
    // The panel passes the click in its own coordinates: the menu opens
    // there, wherever the pointer has gone meanwhile.
    QWidget* widget = _panels.value(int(panel), nullptr);
    const QPoint local(mouseX, mouseY);
    const QPoint global = widget ? widget->mapToGlobal(local) : QCursor::pos();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, global);
    emit vEnvironment::instance()->contextMenuRequested(widget, &event);
}

void vDataServer::requestAddHalftoneItemTo(int index, int objectId)
{
    ModelItem* item = _item_by_id(objectId);
    if (!item)
        return;
    emit vEnvironment::instance()->addHalftoneItemToRequest(index, item->object());
    _build_controls();
}

void vDataServer::removeHalftoneItem(int index, int objectId)
{
    ModelItem* item = _item_by_id(objectId);
    if (!item)
        return;
    item->removeHalftoneItem(index);
    _build_controls();
}

// ------------------------------------------------------------------ control building

bool vDataServer::_fill(const TGraphicsGroup& group)
{
    // The pages are rebuilt: an edit begun on the old ones ends here.
    commSetProperty::endGesture();
    bool any = false;
    for (vDataProvider* provider : qAsConst(_providers)) {
        vPropertiesController controller;
        QList<long long> keys;
        QMultiMap<long long, TGraphicsBase> objects;
        controller.getControls(group, uint(provider->getControlId()), keys, objects);
        provider->setData(objects);
        any = any || !keys.isEmpty();
    }
    return any;
}

void vDataServer::_build_controls()
{
    // The grouping only reads the group it walks, so the view's selection
    // serves as it is: a copy would check every selected tree for cycles.
    TGraphicsGroup group = _view ? _view->selection(false) : TGraphicsGroup(vxGraphics());
    if (group.isNull() || group->getChildsCount() == 0) {
        group = TGraphicsGroup();
        group->add(TGraphicsBase(vEnvironment::instance()->defaultStrokes()));
    }
    emit controlsBuilded(_fill(group));
}

void vDataServer::buildDefaultControls()
{
    TGraphicsGroup group;
    group->add(TGraphicsBase(vEnvironment::instance()->defaultStrokes()));
    _fill(group);
    emit controlsBuilded(true);
}

void vDataServer::buildControls()
{
    _build_controls();
    emit updateUIRequest();
}

void vDataServer::_clear_templates()
{
    for (vDataProvider* provider : qAsConst(_providers))
        provider->setData({});
}

void vDataServer::_selection_group_changed(const TGraphicsGroup& selection)
{
    if (_panel_selecting)
        return;
    _anchor_row = -1;
    QSet<const GraphicsData*> selected;
    if (!selection.isNull()) {
        for (const TGraphicsBase& object : selection->children())
            selected.insert(object.data());
    }
    bool expanded = false;
    // The anchor is the newly selected row of the highest object id.
    ModelItem* anchor = nullptr;
    for (const IdEntry& entry : qAsConst(_items_by_id)) {
        ModelItem* item = entry.item;
        const bool in = !item->object().isNull() && selected.contains(item->object().data());
        if (in && !item->isSelected()) {
            item->setSelected(true);
            if (!anchor || item->objectId() > anchor->objectId())
                anchor = item;
            if (ModelItem* parent = item->parentItem())
                expanded = parent->expand() || expanded;
        } else if (!in && item->isSelected()) {
            item->setSelected(false);
        }
    }
    if (anchor)
        _anchor_row = _rows.indexOf(anchor);
    if (expanded)
        QTimer::singleShot(150, this, &vDataServer::modelChanged);
    _build_controls();
}

void vDataServer::_selection_changed()
{
    if (!_panel_selecting)
        QTimer::singleShot(100, this, &vDataServer::selectionChanged);
}

void vDataServer::_changed_template(const TGraphicsBase& old_template, const TGraphicsBase& new_template)
{
    if (old_template.isNull())
        return;
    bool replaced = false;
    for (vDataProvider* provider : qAsConst(_providers))
        replaced = provider->changedTemplate(old_template, new_template) || replaced;
    const int oldId = int(old_template->objectId());
    if (replaced && !new_template.isNull() && _items_by_id.contains(oldId)) {
        const IdEntry entry = _items_by_id.take(oldId);
        ModelItem* item = entry.item;
        const int newId = int(new_template->objectId());
        if (ModelItem* parent = item->parentItem())
            parent->rekeyChild(uint(oldId), uint(newId));
        _items_by_id.insert(newId, entry);
        item->setObject(new_template);
        emit item->previewChanged();
    }
    if (!_view || new_template.isNull())
        return;
    const TGraphicsGroup current = _view->selection(false);
    if (current->getChildIndex(old_template) >= 0) {
        // The view adds the new one itself, and so announces the selection again.
        current->remove(old_template);
        _view->setSelected(new_template, true, true);
    }
}

void vDataServer::_document_installed(const TGraphicsBase& document)
{
    // Every view announces its installs on the hub; the panels follow only
    // the view they serve.
    if (_view && document.data() != _view->document().data())
        return;
    if (_view) {
        _view->setSelection({}, false);
        _view->clearControls();
    }
    buildDefaultControls();
    if (_model_root)
        _trash.append(_model_root);
    // The hub names the installed document; its rows are those of its model.
    TGraphicsBase root = document;
    if (!document.isNull() && dynamic_cast<DocumentData*>(document.data()))
        root = vDocument(document).model();
    _model_root = new ModelItem(root, 0, QCoreApplication::instance());
    _update_model_items();
    emit modelInstalled();
    // The panel has read the new rows: nothing shown refers to the old tree,
    // which would otherwise keep the replaced document alive.
    _clear_trash();
}

void vDataServer::_preview_changed(const TGraphicsBase& object)
{
    if (object.isNull())
        return;
    if (ModelItem* item = _item_by_id(int(object->objectId())))
        emit item->previewChanged();
}

void vDataServer::_gather_changed(const TGraphicsBase& object)
{
    if (object.isNull())
        return;
    const uint id = object->objectId();
    // An item made for a row no rebuild lists (below a debug section) is
    // found by walking the made items.
    ModelItem* item = _item_by_id(int(id));
    if (!item && _model_root)
        item = _model_root->findItem(id);
    if (item)
        item->gatherChanged(object);
}

void vDataServer::changeColor(uint object_id, Panels panel, int x, int y)
{
    ModelItem* item = _item_by_id(int(object_id));
    if (!item)
        return;
    emit vEnvironment::instance()->changeColorRequest(item->object(), int(panel), QPoint(x, y));
}

// ------------------------------------------------------------------ rows

ModelItem* vDataServer::_item_by_id(int id) const
{
    const auto it = _items_by_id.constFind(id);
    return it == _items_by_id.constEnd() ? nullptr : it->item;
}

void vDataServer::_update_model_items()
{
    // The rows usually come back as many as before: one allocation for them.
    const int previous = _rows.size();
    _rows.clear();
    _rows.reserve(previous);
    ++_rows_serial;
    _preview_set.clear();
    if (++_visit_mark == 0)
        ++_visit_mark;
    _fresh_ids = 0;
    if (_model_root) {
        _model_root->setVisitMark(_visit_mark);
        _visit(_model_root);
    }
    // Each entry met by this rebuild was counted once: when the counts agree
    // no entry is left over from items that left the tree.
    if (_fresh_ids != _items_by_id.size()) {
        for (auto it = _items_by_id.begin(); it != _items_by_id.end();) {
            if (it->mark != _visit_mark)
                it = _items_by_id.erase(it);
            else
                ++it;
        }
    }
}

void vDataServer::_visit(ModelItem* item)
{
    IdEntry& entry = _items_by_id[item->objectId()];
    entry.item = item;
    if (entry.mark != _visit_mark) {
        entry.mark = _visit_mark;
        ++_fresh_ids;
    }
    const int n = item->itemsCount();
    if (n > 0 && item->object()->caption().compare(QLatin1String(DebugSection), Qt::CaseInsensitive) == 0)
        return;
    int reached = 0;
    for (int k = n - 1; k >= 0; --k) {
        ModelItem* child = item->itemAt(k);
        if (!child)
            continue;
        if (child->visitMark() != _visit_mark) {
            child->setVisitMark(_visit_mark);
            ++reached;
        }
        _rows.append(child);
        _visit(child);
    }
    // Items of objects that left the group would otherwise go on taking the
    // group's lock and answering id lookups for objects now elsewhere.
    if (item->madeItemsCount() > reached) {
        // A new item may later take a freed one's address: what the rows
        // showed before can no longer be compared by item.
        _row_states.clear();
        for (ModelItem* stale : item->takeStaleChildren(_visit_mark)) {
            stale->clearItems();
            stale->deleteLater();
        }
    }
}

void vDataServer::_model_changed()
{
    _update_model_items();
    emit modelChanged();
    // A colour chosen elsewhere (the Properties panel, the colour dialog,
    // undo) shows in the template's row at once: its dot and its tinted
    // preview are read again.
    const auto rows = _rows;
    for (ModelItem* item : rows) {
        if (item && item->takeColorChange())
            emit item->previewChanged();
    }
    // A step made elsewhere (a layer row's colour dot, a menu, the canvas)
    // may change what the property controls show; a panel's own gesture
    // reads its values again when it ends.
    if (commSetProperty::currentGesture() == 0) {
        for (vDataProvider* provider : qAsConst(_providers))
            provider->notifyValuesChanged();
    }
}

void vDataServer::_clear_trash()
{
    while (!_trash.isEmpty()) {
        ModelItem* root = _trash.takeFirst();
        _row_states.clear();
        root->clearItems();
        // Later, not now: a signal of the old tree may still be on its way
        // through the panel. QML forgets deleted items rather than dangling.
        root->deleteLater();
    }
}

ModelItem* vDataServer::modelItemAt(int row) const
{
    return row >= 0 && row < _rows.size() ? _rows.at(row) : nullptr;
}

bool vDataServer::modelItemAtIsShown(int row) const
{
    const ModelItem* item = modelItemAt(row);
    return item && item->isShown();
}

int vDataServer::modelItemAtLevel(int row) const
{
    const ModelItem* item = modelItemAt(row);
    return item ? item->level() : 0;
}

QVariant vDataServer::changedRows()
{
    if (_states_serial == _rows_serial)
        return _changed_rows;
    // Only a reader that saw the previous rebuild can use the difference.
    const bool comparable = _states_serial + 1 == _rows_serial && _row_states.size() == _rows.size();
    const int n = _rows.size();
    QVariantList changed;
    if (_row_states.size() != n)
        _row_states.resize(n);
    for (int row = 0; row < n; ++row) {
        ModelItem* item = _rows.at(row);
        const RowState now{item, item && item->isShown(), item ? item->level() : 0};
        RowState& before = _row_states[row];
        if (before != now) {
            if (comparable)
                changed.append(row);
            before = now;
        }
    }
    _states_serial = _rows_serial;
    _changed_rows = comparable ? QVariant(changed) : QVariant();
    return _changed_rows;
}

int vDataServer::modelItemAtObjectId(int row) const
{
    const ModelItem* item = modelItemAt(row);
    return item ? item->objectId() : 0;
}

ModelItem* vDataServer::modelItemByObjectId(int id) const
{
    return _model_root ? _model_root->findItem(uint(id)) : nullptr;
}

bool vDataServer::hasSelected() const
{
    return _view && _view->fetchSelection();
}

int vDataServer::selectionCount() const
{
    const TGraphicsGroup selection = _view ? _view->selection(false) : TGraphicsGroup(vxGraphics());
    return selection.isNull() ? 0 : selection->getChildsCount();
}

ModelItem* vDataServer::selectedItemAt(int index) const
{
    const TGraphicsGroup selection = _view ? _view->selection(false) : TGraphicsGroup(vxGraphics());
    if (selection.isNull() || index < 0 || index >= selection->getChildsCount())
        return nullptr;
    const TGraphicsBase object = selection->childAt(index);
    return object.isNull() ? nullptr : _item_by_id(int(object->objectId()));
}

void vDataServer::unselectAll()
{
    emit vEnvironment::instance()->unselectAll(true);
}

void vDataServer::selectNext(ModelItem* model_item, bool keep_selection)
{
    if (!_view)
        return;
    const int c = model_item ? _rows.indexOf(model_item) : -1;
    for (int row = c + 1; row < _rows.size(); ++row) {
        ModelItem* item = _rows.at(row);
        if (!item->isShown() || item->isSelected())
            continue;
        if (!keep_selection)
            _view->unselectAll(false);
        _view->setSelected(item->object(), true, true);
        emit vEnvironment::instance()->updateWorkspace();
        return;
    }
}

void vDataServer::selectPrev(ModelItem* model_item, bool keep_selection)
{
    if (!_view)
        return;
    const int c = model_item ? _rows.indexOf(model_item) : -1;
    for (int row = c - 1; row >= 0; --row) {
        ModelItem* item = _rows.at(row);
        if (!item->isShown() || item->isSelected())
            continue;
        if (!keep_selection)
            _view->unselectAll(false);
        _view->setSelected(item->object(), true, true);
        emit vEnvironment::instance()->updateWorkspace();
        return;
    }
}

QList<TGraphicsBase> vDataServer::_moving_list(const TGraphicsBase& dragged, const TGraphicsBase& group) const
{
    QList<TGraphicsBase> list;
    const unsigned int type = dragged->objectType();
    const TGraphicsGroup selection = _view ? _view->selection(false) : TGraphicsGroup(vxGraphics());
    if (!selection.isNull()) {
        for (const TGraphicsBase& object : selection->children()) {
            if (!object.isNull() && object->objectType() == type)
                list.append(object);
        }
    }
    if (!list.contains(dragged))
        list.append(dragged);
    const auto* target = dynamic_cast<const GraphicsGroupData*>(group.data());
    if (!target)
        return {};
    for (const TGraphicsBase& object : qAsConst(list)) {
        if (target->wouldCreateCycle(object))
            return {};
    }
    return list;
}

void vDataServer::_insert_beside(ModelItem* object, ModelItem* target, bool after)
{
    if (!object || !target || object->object().isNull() || target->object().isNull())
        return;
    const TGraphicsBase owner = target->object()->owner();
    auto* group = owner.isNull() ? nullptr : dynamic_cast<GraphicsGroupData*>(owner.data());
    if (!group)
        return;
    const unsigned int ownerType = owner->objectType();
    if (object->isTemplate() && ownerType != 0x1004101u)
        return;
    if (object->isFreemesh() && (ownerType & 0x1000182u) != 0x1000182u)
        return;
    const QList<TGraphicsBase> list = _moving_list(object->object(), owner);
    if (list.isEmpty())
        return;
    const int position = group->getChildIndex(target->object());
    const int index = group->getChildsCount() - position - (after ? 1 : 0);
    emit vEnvironment::instance()->requestReorder(owner, list, index,
                                                  after ? QStringLiteral("Insert after") : QStringLiteral("Insert before"));
}

void vDataServer::insertBefore(ModelItem* object, ModelItem* target)
{
    _insert_beside(object, target, false);
}

void vDataServer::insertAfter(ModelItem* object, ModelItem* target)
{
    _insert_beside(object, target, true);
}

void vDataServer::insertTo(ModelItem* object, ModelItem* target)
{
    if (!object || !target || object->object().isNull() || target->object().isNull())
        return;
    const QList<TGraphicsBase> list = _moving_list(object->object(), target->object());
    if (list.isEmpty())
        return;
    emit vEnvironment::instance()->requestReorder(target->object(), list, 0, QStringLiteral("Insert to"));
}

void vDataServer::setSelected(int object_id, bool selected, SelectionMode mode)
{
    vEnvironment* hub = vEnvironment::instance();
    _panel_selecting = true;
    ModelItem* item = _item_by_id(object_id);
    if (mode == SelectBetween) {
        if (item) {
            const int g = _rows.indexOf(item);
            const int level = item->level();
            int h = _anchor_row;
            _anchor_row = g;
            if (h < 0)
                h = g;
            for (int row = qMax(0, qMin(g, h)); row <= qMax(g, h) && row < _rows.size(); ++row) {
                ModelItem* at = _rows.at(row);
                if (at->level() != level)
                    continue;
                at->setSelected(selected);
                emit hub->setSelectedRequest(at->object(), selected, true);
            }
        }
    } else if (mode == SelectOne || mode == SelectAdd) {
        if (mode == SelectOne) {
            int count = 0;
            for (const IdEntry& entry : qAsConst(_items_by_id)) {
                ModelItem* other = entry.item;
                if (other->isSelected()) {
                    other->setSelected(false);
                    ++count;
                }
            }
            emit hub->unselectAll(false);
            if (count > 1)
                selected = true;
        }
        if (item) {
            item->setSelected(selected);
            _anchor_row = _rows.indexOf(item);
            emit hub->setSelectedRequest(item->object(), selected, true);
        }
    }
    _panel_selecting = false;
    _build_controls();
    emit selectionChanged();
    emit hub->updateWorkspace();
}

// ------------------------------------------------------------------ relayed hub signals

void vDataServer::_rendering_started(const QString&)
{
    emit renderingStarted();
}

void vDataServer::_rendering_progress(const QString&, int)
{
    _notify_update_preview();
    emit renderingProgress();
}

void vDataServer::_rendering_finished(bool)
{
    _notify_update_preview();
    emit renderingProgress();
    emit renderingFinished();
}

void vDataServer::_rendering_done(uint object_id)
{
    for (ModelItem* item = _item_by_id(int(object_id)); item; item = item->parentItem())
        _preview_set.insert(item);
    _clear_trash();
}

void vDataServer::_selected_removed()
{
    emit itemsRemoved();
}

void vDataServer::_items_added()
{
    emit itemsAdded();
}

void vDataServer::_parameter_changed(int paramId)
{
    emit parameterChanged(paramId);
}

// ------------------------------------------------------------------ preview images

namespace {

const unsigned int HalftoneType = 0x1001106u;
const int ItemPreviewSide = 30;

struct KindPictures
{
    unsigned int type;
    const char* icon;
    const char* mask;
};

const KindPictures Kinds[] = {
    {0x1001101u, ":/tmpls/resources/tmpls/tmpl_lines.png", ":/soda/resources/soda/tmpl_lines_a.png"},
    {0x1001102u, ":/tmpls/resources/tmpls/tmpl_sigmoids.png", ":/soda/resources/soda/tmpl_sigmoids_a.png"},
    {0x1001103u, ":/tmpls/resources/tmpls/tmpl_circles.png", ":/soda/resources/soda/tmpl_circles_a.png"},
    {0x1001104u, ":/tmpls/resources/tmpls/tmpl_radials.png", ":/soda/resources/soda/tmpl_radials_a.png"},
    {0x1001105u, ":/tmpls/resources/tmpls/tmpl_spirales.png", ":/soda/resources/soda/tmpl_spirales_a.png"},
    {0x1001106u, ":/tmpls/resources/tmpls/tmpl_halftones.png", ":/soda/resources/soda/tmpl_halftones_a.png"},
    {0x1001107u, ":/tmpls/resources/tmpls/tmpl_wareframes.png", ":/soda/resources/soda/tmpl_wareframes_a.png"},
    {0x1001108u, ":/tmpls/resources/tmpls/tmpl_peano.png", ":/soda/resources/soda/tmpl_peano_a.png"},
    {0x1001109u, ":/tmpls/resources/tmpls/tmpl_trace.png", ":/soda/resources/soda/tmpl_trace_a.png"},
    {0x100110au, ":/tmpls/resources/tmpls/tmpl_painting.png", ":/soda/resources/soda/tmpl_painting_a.png"},
};

const char CloneMask[] = ":/soda/resources/soda/tmpl_clone_a.png";

const KindPictures* kindOf(unsigned int type)
{
    for (const KindPictures& kind : Kinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

// The masks are compiled-in and few; the Layers panel asks for a row's
// picture after every render step, and decoding the PNG each time would cost
// more than the tinting itself.
QImage maskOf(const char* path)
{
    static QHash<const char*, QImage> decoded;
    auto it = decoded.constFind(path);
    if (it == decoded.constEnd())
        it = decoded.insert(path, QImage(QString::fromLatin1(path)));
    return it.value();
}

bool isAlphaSource(const QImage& mask)
{
    return mask.format() == QImage::Format_Alpha8 || mask.format() == QImage::Format_Grayscale8;
}

// The colour through the mask: one pass writing each pixel once, with the
// mask's value scaling the colour's own alpha as an alpha channel would.
QImage tinted(const QImage& mask, QRgb colour)
{
    QImage out(mask.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    const uint alpha = uint(qAlpha(colour));
    const QRgb bare = colour & 0x00ffffffu;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            line[x] = bare | (((uint(in[x]) * alpha + 127u) / 255u) << 24);
    }
    return out;
}

} // namespace

QString vDataServer::getTemplateIconSource(int type)
{
    const KindPictures* kind = kindOf(uint(type));
    return kind ? QString::fromLatin1(kind->icon) : QString();
}

QPixmap vDataServer::_request_pixmap(const QString& id, QSize* size, const QSize& requested)
{
    const QStringList parts = id.split(QLatin1Char('-'));
    if (parts.size() == 2 && parts.at(0) == QLatin1String("tmplicon"))
        return _request_template_icon(parts, size, requested);
    if (parts.size() == 4) {
        if (parts.at(0) == QLatin1String("hfitem"))
            return _request_template_item_preview(parts, size, requested);
        if (size)
            *size = QSize();
        return QPixmap();
    }

    QImage image = vEnvironment::emptyIcon().image();
    bool isNumber = false;
    const int objectId = id.toInt(&isNumber, 10);
    ModelItem* item = isNumber ? _item_by_id(objectId) : nullptr;
    if (item && !item->object().isNull()) {
        const TGraphicsBase object = item->object();
        if (item->isTemplate() && dynamic_cast<StrokesTemplateData*>(object.data())) {
            image = _get_template_preview(TStrokesTemplate(object));
        } else {
            RenderParameters params;
            TGraphicsBase picture;
            const PreviewPictureServices& services = previewPictureServices();
            if (object->getPreviewPict(picture, &params) && services.pictureImage) {
                const QImage preview = services.pictureImage(picture);
                if (!preview.isNull())
                    image = preview;
            }
        }
    }

    const int w = requested.width();
    const int h = requested.height();
    if (w >= 1 && h >= 1 && requested != image.size()) {
        QImage framed(requested, QImage::Format_ARGB32);
        framed.fill(Qt::transparent);
        if (!image.isNull()) {
            const QImage scaled = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&framed);
            painter.drawImage(QPoint(w / 2 - scaled.width() / 2, h / 2 - scaled.height() / 2), scaled);
        }
        image = framed;
    }
    if (size)
        *size = image.size();
    return QPixmap::fromImage(image);
}

QPixmap vDataServer::_request_template_icon(const QStringList& parts, QSize* size, const QSize&)
{
    bool isNumber = false;
    int type = parts.size() > 1 ? parts.at(1).toInt(&isNumber, 10) : 0;
    if (!isNumber)
        type = 0;
    QPixmap picture;
    const QString path = getTemplateIconSource(type);
    if (!path.isEmpty()) {
        picture = QPixmap(path);
    } else if (ICustomTemplatePlugin* plugin = vPluginsManager::instance()->templatePlugin(uint(type))) {
        picture = plugin->icon();
    }
    if (size)
        *size = picture.size();
    return picture;
}

QPixmap vDataServer::_request_template_item_preview(const QStringList& parts, QSize* size, const QSize& requested)
{
    if (size)
        *size = QSize();
    if (parts.size() != 4 || parts.at(0) != QLatin1String("hfitem"))
        return QPixmap();
    bool idIsNumber = false;
    bool indexIsNumber = false;
    const int objectId = parts.at(1).toInt(&idIsNumber, 10);
    const int index = parts.at(3).toInt(&indexIsNumber, 10);
    if (!idIsNumber || !indexIsNumber)
        return QPixmap();
    ModelItem* item = modelItemByObjectId(objectId);
    if (!item || item->object().isNull() || item->object()->objectType() != HalftoneType)
        return QPixmap();
    auto* halftone = dynamic_cast<HalftoneStrokesTemplateData*>(item->object().data());
    if (!halftone || halftone->basicItems.isNull())
        return QPixmap();
    if (index < 0 || index >= halftone->basicItems->getChildsCount())
        return QPixmap();
    const TGraphicsBase shape = halftone->basicItems->childAt(index);
    if (shape.isNull())
        return QPixmap();

    const QSize side = requested.width() >= 1 && requested.height() >= 1 ? requested
                                                                         : QSize(ItemPreviewSide, ItemPreviewSide);
    RenderParameters params;
    params.buildPreviews = true;
    TGraphicsBase picture;
    const PreviewPictureServices& services = previewPictureServices();
    if (!shape->getPreviewPict(picture, side, &params) || picture.isNull() || !services.pictureImage)
        return QPixmap();
    const QPixmap result = QPixmap::fromImage(services.pictureImage(picture));
    if (size)
        *size = result.size();
    return result;
}

QImage vDataServer::_get_template_preview(const TStrokesTemplate& strokes)
{
    if (strokes.isNull())
        return QImage();
    StrokesTemplateData* data = strokes.data();
    QImage mask;
    if (data->is_clone_strokes) {
        mask = maskOf(CloneMask);
    } else if (const KindPictures* kind = kindOf(data->objectType())) {
        mask = maskOf(kind->mask);
    } else {
        mask = data->templatePixmat().toImage();
    }
    if (mask.isNull())
        return QImage();
    const QRgb colour = QRgb(data->color());
    if (isAlphaSource(mask))
        return tinted(mask, colour);
    QImage out(mask.size(), QImage::Format_ARGB32);
    out.fill(QColor::fromRgba(colour));
    out.setAlphaChannel(mask);
    return out;
}

void vDataServer::_notify_update_preview()
{
    const QSet<ModelItem*> pending = _preview_set;
    _preview_set.clear();
    for (ModelItem* item : pending)
        emit item->previewChanged();
}
