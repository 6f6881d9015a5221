/*
 * Shows the expanded part of the layer tree as a flat column of ListRowWidget rows and turns
 * clicks on them into selection requests. Hub signals lead mostly to _update_list, which walks the
 * tree from _root, lets _row_step find or create a row for each object, deletes the rows the walk
 * did not meet and puts the layout in order. Work is carried over between rebuilds: _rows finds a
 * row by object id, _places remembers what stood at each position, and _placed records the last
 * layout order. All three hold plain row pointers, so a deleted row has to leave each of them.
 */
#include "legacy/ListWidget.h"

#include "legacy/ListRowWidget.h"
#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/ViewTimer.h"

#include <QMoveEvent>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const unsigned int ContainerBit = 0x100u;
const unsigned int SectionBits = 0x1000182u;
const unsigned int StrokesGroupBits = 0x1004100u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int FreeMeshType = 0x1004101u;

bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

} // namespace

ListWidget::TemplatesCollapser::~TemplatesCollapser() = default;

// The answer is false for every object; the visit matters only for its side effect. Free meshes
// are collapsed too, since 0x1004101 contains all of StrokesGroupBits.
bool ListWidget::TemplatesCollapser::acceptObject(vxGraphics& object)
{
    if (!object.isNull() && hasBits(object->objectType(), StrokesGroupBits))
        object->setExpanded(false);
    return false;
}

ListWidget::ListWidget(QWidget* parent) : QFrame(parent)
{
    // The tall spacer pushes the rows to the top. It stays the last item of the layout, and
    // several loops below depend on that.
    _spacer = new QSpacerItem(20, 10000, QSizePolicy::Minimum, QSizePolicy::Expanding);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    _layout->addItem(_spacer);

    _details_timer = new ViewTimer(this);
    _details_timer->setSingleShot(true);
    _details_timer->setInterval(DetailsDelay);
    connect(_details_timer, &ViewTimer::timeout, vEnvironment::instance(),
            &vEnvironment::selectionChangedDetailsRequest);

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::documentInstalled, this, &ListWidget::_document_installed);
    connect(hub, &vEnvironment::modelChanged, this, &ListWidget::_update_list);
    connect(hub, &vEnvironment::renderingFinished, this, &ListWidget::_rendering_finished);
    connect(hub, &vEnvironment::commandExecuted, this, &ListWidget::_update_list);
    connect(hub, &vEnvironment::activeLayerChanged, this, &ListWidget::_active_layer_changed);
    connect(hub, &vEnvironment::updateUIRequest, this, &ListWidget::_update_list);
    connect(hub, &vEnvironment::changedTemplate, this, &ListWidget::_changed_object);
}

ListWidget::~ListWidget() = default;

QList<ListRowWidget*> ListWidget::rows() const
{
    QList<ListRowWidget*> result;
    for (int i = 0; i < _layout->count(); ++i) {
        if (auto* row = qobject_cast<ListRowWidget*>(_layout->itemAt(i)->widget()))
            result.append(row);
    }
    return result;
}

// An object without an id, or one that has no row at present, gives null. The lookup does not add
// an entry, unlike the operator[] used in _row_step.
ListRowWidget* ListWidget::rowOf(const TGraphicsBase& object) const
{
    if (object.isNull() || !object->hasObjectId())
        return nullptr;
    return _rows.value(object->objectId());
}

void ListWidget::_update_list()
{
    // Signals raised while rows are being built or restyled can ask for another rebuild; such a
    // nested call is dropped.
    if (_updating)
        return;
    const bool blocked = _layout->blockSignals(true);
    _updating = true;
    bool anySelected = false;
    _running_height = 0;
    _places_kept = true;
    _shown.clear();
    _selected_rows.clear();
    // Some row was restyled or lost its preview outside a rebuild, so the Looks kept in the places
    // may be out of date. Every row is then asked to check itself. With 12 stored, a single
    // resetPreview makes the counter 13 and triggers this.
    if (ListRowWidget::lookGeneration() != _look_generation) {
        for (Place& place : _places)
            place.styled = false;
    }

    // The root gets a row of its own at depth 0. It has no inherited state, so stateOf walks its
    // owners instead.
    _add_section_rows(_root, 0, anySelected, nullptr);
    // Places past the end belong to rows no longer shown there, whose
    // entries may go below.
    if (_places.size() > _shown.size()) {
        _places.resize(_shown.size());
        _places_kept = false;
    }

    if (!anySelected)
        _anchor = nullptr;

    // Every row the walk did not meet goes. When every object was where it
    // was last time, the rows are those the last rebuild kept, all shown
    // once; otherwise the table is checked against the rows shown.
    QSet<ListRowWidget*> gone;
    if (!_places_kept || _rows.size() != _shown.size()) {
        const QSet<ListRowWidget*> shown(_shown.cbegin(), _shown.cend());
        for (auto it = _rows.begin(); it != _rows.end();) {
            if (!shown.contains(it.value())) {
                gone.insert(it.value());
                it = _rows.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!gone.isEmpty()) {
        // Out of the layout in one pass before they go, so that deleting
        // them does not search the layout each time. The layout holds rows
        // and, last, the spacer (which has no widget).
        for (int i = _layout->count() - 1; i >= 0; --i) {
            QWidget* widget = _layout->itemAt(i)->widget();
            if (widget && gone.contains(static_cast<ListRowWidget*>(widget)))
                delete _layout->takeAt(i);
        }
        qDeleteAll(gone);
    }

    // Now the layout holds only shown rows (and the spacer, last); a row out
    // of place moves, and a new one goes in where it belongs.
    if (!gone.isEmpty() || _shown != _placed) {
        QSet<ListRowWidget*> placed;
        for (ListRowWidget* row : qAsConst(_placed)) {
            if (!gone.contains(row))
                placed.insert(row);
        }
        // Positions before i are already right, so a row that has to move comes from further down.
        // With A, B, C in the layout and C, A, B wanted, step 0 takes C from index 2 and inserts
        // it at 0, after which A and B match without being touched.
        for (int i = 0; i < _shown.size(); ++i) {
            QLayoutItem* item = _layout->itemAt(i);
            ListRowWidget* row = _shown.at(i);
            if (item && item->widget() == row)
                continue;
            const int at = placed.contains(row) ? _layout->indexOf(row) : -1;
            if (at >= 0)
                delete _layout->takeAt(at);
            _layout->insertWidget(i, row);
            placed.insert(row);
        }
        _placed = _shown;
    }

    // Comes before the attach info, which is measured from the positions of the rows on screen.
    adjustSize();
    _emit_attach_info(_selected_rows);
    // Stored after the walk, so that the restyles made by this rebuild do not cause a full check
    // in the next one.
    _look_generation = ListRowWidget::lookGeneration();
    _updating = false;
    _layout->blockSignals(blocked);
}

// Handles one object at the next free position. When the same object stood there last time, its
// row comes straight from the place; otherwise the row is looked up by id or created. The result
// is the state that the object's children inherit.
ListRowWidget::OwnerLook ListWidget::_row_step(const TGraphicsBase& object, int depth, bool& anySelected,
                                               const ListRowWidget::OwnerLook* owners)
{
    const bool selected = object->isSelected();
    anySelected = anySelected || selected;
    const int position = _shown.size();
    if (position >= _places.size())
        _places.resize(position + 1);
    // This reference is valid only until _places is resized again. The children are walked after
    // this function returns, so their resizes do not affect it.
    Place& place = _places[position];
    if (place.object != object.data() || !place.row) {
        ListRowWidget*& row = _rows[object->objectId()];
        if (!row) {
            row = new ListRowWidget(object, this);
            row->setObjectName(QStringLiteral("ListRowTemlatesOdd"));
            connect(row, &ListRowWidget::rowSelected, this, &ListWidget::_row_selected);
        }
        place = Place();
        place.object = object.data();
        place.row = row;
        place.group = row->groupData();
        place.templ = row->templateData();
        // Taken from the row, so that a row which only changed position is not indented again. A
        // new row reports -1, which differs from every real depth.
        place.depth = row->indent();
        _places_kept = false;
    }
    ListRowWidget* row = place.row;
    if (place.depth != depth) {
        place.depth = depth;
        row->setIndent(depth);
    }
    // The caption is compared in place and copied only for a row redone.
    ListRowWidget::Look look;
    ListRowWidget::stateOf(object.data(), owners, place.group, place.templ, place.mesh, look);
    const QString& caption = object->caption();
    if (!place.styled || !look.sameState(place.look) || caption != place.look.caption) {
        row->updateStyle();
        look.caption = caption;
        place.look = std::move(look);
        place.styled = true;
    }
    _shown.append(row);
    if (selected)
        _selected_rows.append(row);
    // Only a search for the first selected row needs the heights.
    if (!_first_selected.isNull()) {
        // The top is noted before the row's own height is added. With rows 36 pixels high, the
        // fourth row starts at 3 * 36 = 108.
        if (_first_selected.data() == object.data())
            _first_selected_top = _running_height;
        _running_height += row->height();
    }
    // On both paths place.look matches the object by now: it was either just stored or found to
    // have the same state.
    return ListRowWidget::OwnerLook{object.data(), place.look.hidden, place.look.locked};
}

// The object's own row comes first, so an owner stands above its children. A collapsed object ends
// the walk here, and the rows below it are later deleted as not met.
void ListWidget::_add_section_rows(const TGraphicsBase& object, int depth, bool& anySelected,
                                   const ListRowWidget::OwnerLook* owners)
{
    const ListRowWidget::OwnerLook inherited = _row_step(object, depth, anySelected, owners);
    if (!object->isExpanded())
        return;
    // A copy: building a row must not see the list change under it.
    const QList<TGraphicsBase> children = TGraphicsGroup(object)->children();
    // Children are listed from last to first, so the children A, B, C appear as C, B, A.
    for (int i = children.size() - 1; i >= 0; --i) {
        const TGraphicsBase& child = children.at(i);
        if (child.isNull())
            continue;
        // Only sections and exact free meshes get a row. Any other child is left out together with
        // everything below it.
        const unsigned int type = child->objectType();
        if (hasBits(type, SectionBits))
            _add_section_rows(child, depth + 1, anySelected, &inherited);
        else if (type == FreeMeshType)
            _add_mesh_rows(child, depth + 1, anySelected, &inherited);
    }
}

void ListWidget::_add_mesh_rows(const TGraphicsBase& object, int depth, bool& anySelected,
                                const ListRowWidget::OwnerLook* owners)
{
    const ListRowWidget::OwnerLook inherited = _row_step(object, depth, anySelected, owners);
    if (!object->isExpanded())
        return;
    const QList<TGraphicsBase> children = TGraphicsGroup(object)->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        const TGraphicsBase& child = children.at(i);
        if (!child.isNull() && hasBits(child->objectType(), TemplateBits))
            _add_template_row(child, depth + 1, anySelected, &inherited);
    }
}

void ListWidget::_add_template_row(const TGraphicsBase& object, int depth, bool& anySelected,
                                   const ListRowWidget::OwnerLook* owners)
{
    // Templates are leaves of the list, so the state they would pass down is not used.
    _row_step(object, depth, anySelected, owners);
}

// Opens the way to a selected object, rebuilds the list and reports where that row starts. A
// non-null _first_selected is what makes _row_step add up heights, so it has to be set before the
// rebuild and cleared after it. When nothing is selected, top is left as it was.
bool ListWidget::findSelectedRow(int& top)
{
    _first_selected = TGraphicsBase();
    _first_selected_top = 0;
    const bool found = _find_selected(TGraphicsGroup(_root));
    if (found) {
        _root->setExpanded(true);
        _update_list();
        top = _first_selected_top;
    }
    _first_selected = TGraphicsBase();
    return found;
}

// Expands each container that has a selected object somewhere below it, but not the selected
// object itself. The search leaves a group at its first selected child, yet goes on after a hit
// inside a nested container, so several branches can open. The first hit in child order is the one
// kept.
bool ListWidget::_find_selected(const TGraphicsGroup& group)
{
    if (group.isNull())
        return false;
    bool result = false;
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        if (child->isSelected()) {
            if (_first_selected.isNull())
                _first_selected = child;
            return true;
        }
        if ((child->objectType() & ContainerBit) && _find_selected(TGraphicsGroup(child))) {
            child->setExpanded(true);
            result = true;
        }
    }
    return result;
}

void ListWidget::_update_attach_info()
{
    QList<ListRowWidget*> selected;
    for (int i = 0; i + 1 < _layout->count(); ++i) {
        auto* row = qobject_cast<ListRowWidget*>(_layout->itemAt(i)->widget());
        if (row && row->isSelected())
            selected.append(row);
    }
    _emit_attach_info(selected);
}

// Reports the centre of the topmost selected row in global coordinates, kept within the parent's
// area. The start value 65535 means that no row was selected. For a parent 400 pixels high at y
// 100, a centre at 40 becomes 100, and an empty selection gives true together with 499.
void ListWidget::_emit_attach_info(const QList<ListRowWidget*>& selected)
{
    int y = 65535;
    for (ListRowWidget* row : selected)
        y = std::min(y, row->mapToGlobal(row->rect().center()).y());
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    const int top = frame->mapToGlobal(QPoint(0, 0)).y();
    const int bottom = frame->mapToGlobal(QPoint(0, frame->height() - 1)).y();
    emit attachInfoChanged(y == 65535, std::min(std::max(y, top), bottom));
}

// The reported height is global, so it changes when the list moves even though no row has changed.
void ListWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    _update_attach_info();
}

void ListWidget::_row_selected(ListRowWidget* row, Qt::KeyboardModifiers modifiers)
{
    if (!row)
        return;
    vEnvironment* hub = vEnvironment::instance();
    // The row is held by its object, which a request may change.
    const TGraphicsBase clicked = row->object();
    if ((modifiers & Qt::ShiftModifier) && _anchor) {
        const int a = _layout->indexOf(_anchor);
        const int c = _layout->indexOf(row);
        QList<TGraphicsBase> range;
        // The upper end is left out. With the anchor at 2 and a click at 5 this gathers 2, 3 and
        // 4, and the request after the branches adds 5. Upwards, from 4 to 1, it gathers 1, 2 and
        // 3. The objects are collected before any request goes out, since a request may rebuild
        // the rows.
        for (int i = std::max(std::min(a, c), 0); i < std::max(a, c); ++i) {
            if (auto* other = qobject_cast<ListRowWidget*>(_layout->itemAt(i)->widget()))
                range.append(other->object());
        }
        for (const TGraphicsBase& object : range)
            emit hub->setSelectedRequest(object, true, false);
    } else if (!(modifiers & Qt::ControlModifier)) {
        _anchor = nullptr;
        emit hub->unselectAll(false);
    }
    emit hub->setSelectedRequest(clicked, true, false);
    _update_list();
    _update_attach_info();
    // Looked up again through the object, because the row that was clicked may have been replaced
    // during the requests.
    _anchor = rowOf(clicked);
    emit hub->updateWorkspace();
    _details_timer->start();
}

// Takes the document's model as the new root, or an empty section when there is none. Strokes
// groups start collapsed and the root starts open. The rows themselves follow with the next signal
// that runs _update_list.
void ListWidget::_document_installed(const TGraphicsBase& object)
{
    vDocument document(object);
    const TGraphicsBase model = document.isNull() ? TGraphicsBase() : document.model();
    _root = model.isNull() ? TLrSection() : TLrSection(model);
    TemplatesCollapser collapser;
    _root->iterate(&collapser);
    _root->setExpanded(true);
}

// A row stays tied to the object it was built for, and _rows is keyed by id. Without this removal,
// a replacement under the same id would be given the row of the old object.
void ListWidget::_changed_object(const TGraphicsBase& old_object, const TGraphicsBase&)
{
    if (!old_object.isNull() && old_object->hasObjectId()) {
        // The places name rows; they are found again by id.
        _places.clear();
        if (ListRowWidget* row = _rows.take(old_object->objectId())) {
            // Out of the layout first, so that the next rebuild never meets it.
            const int at = _layout->indexOf(row);
            if (at >= 0)
                delete _layout->takeAt(at);
            _placed.removeAll(row);
            delete row;
        }
    }
    _update_list();
}

// Each row drops its preview and loads it again at once. This moves the look counter by two per
// row, one for the drop and one for the restyle, so the next rebuild checks every row.
void ListWidget::_rendering_finished(bool)
{
    for (int i = 0; i < _layout->count(); ++i) {
        if (auto* row = qobject_cast<ListRowWidget*>(_layout->itemAt(i)->widget())) {
            row->resetPreview();
            row->updateStyle();
        }
    }
}

void ListWidget::_active_layer_changed(const TLayer&)
{
    _update_list();
}
