// The selection, the active layer and the overlay controls of the view.

#include "view/vGLWidget.h"

#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "view/vSelectionControl.h"

#include <QSettings>

namespace {

constexpr unsigned int DocumentObjectBit = 0x1000000u;

// Tests one bit of the type code: 0x1000181 & 0x1000000 is not zero, so that type counts.
// setSelected uses the answer to choose between the selection group and the single external slot.
bool isDocumentObject(const vxGraphics& object)
{
    return !object.isNull() && (object->objectType() & DocumentObjectBit) != 0;
}

// Containers that frame and lasso selection walk into instead of picking.
bool isWalkedContainer(unsigned int type)
{
    // These types are never picked themselves. Frame and lasso go on to their children, so a type
    // added here stops being selectable that way.
    switch (type) {
    case 0x1000181u:
    case 0x1000182u:
    case 0x1000184u:
    case 0x1000110u:
    case 0x1004100u:
        return true;
    default:
        return false;
    }
}

void deselectTemplates(const TGraphicsBase& object)
{
    if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
        return;
    if (auto* group = dynamic_cast<StrokesGroupData*>(object.data()))
        group->setSelectedTemplates(false);
}

// Gives nullptr for a null handle, for another type and for a failed cast, so callers need a
// single check. The pointer is borrowed from the handle and does not keep the object alive.
TLayerData* asLayer(const TGraphicsBase& object)
{
    if (object.isNull() || !TObjects::isLayer(object->objectType()))
        return nullptr;
    return dynamic_cast<TLayerData*>(object.data());
}

// Returns the upright box around the mapped rectangle. Under rotation it is larger than the shape:
// a 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
QRectF mapRectBy(const QTransform& transform, const QRectF& rect)
{
    return transform.map(QPolygonF(rect)).boundingRect();
}

// A transform that cannot be inverted maps everything onto a line or a
// point: nothing can be found through it.
bool inverse(const QTransform& transform, QTransform& out)
{
    bool invertible = false;
    out = transform.inverted(&invertible);
    return invertible;
}

} // namespace

// The search starts with the object itself, so a section is its own owner here. A null object, or
// a chain without a section, gives a section handle that is null.
TLrSection getOwnerSection(const TGraphicsBase& object)
{
    for (TGraphicsBase o = object; !o.isNull(); o = o->owner()) {
        if (TObjects::isSection(o->objectType()))
            return TLrSection(o);
    }
    return TLrSection(vxGraphics());
}

bool is_selection_control(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == 0x1001001u;
}

// Answers false for matches as well as for the rest; the result of the walk is what gathers in
// objects, in the order visited. fetchSelection compares that order with the group.
bool vGLWidget::SelectionAccumulator::acceptObject(vxGraphics& object)
{
    if (!isDocumentObject(object) || !object->isSelected())
        return false;
    const TGraphicsBase handle(object);
    objects.append(handle);
    return false;
}

// ------------------------------------------------------------------ changes

void vGLWidget::setSelected(const vxGraphics& object, bool select, bool notify)
{
    // Selecting or deselecting a section leaves the overlay controls up; any other object, and
    // null, takes them down, even if the call then changes nothing.
    if (object.isNull() || !TObjects::isSection(object->objectType()))
        clearControls();

    // Null empties the external slot only. The objects in _selection stay selected; unselectAll is
    // the call that clears both.
    if (object.isNull()) {
        _ext_selection.release();
        if (notify)
            vEnvironment::notifySelectionChanged(_ext_selection, false);
        return;
    }

    const TGraphicsBase handle(object);
    if (isDocumentObject(object)) {
        if (select) {
            // Already in the group: no second entry and no notification. Deselecting an object
            // that is not in the group ends just as quietly.
            if (_selection->contains(handle))
                return;
            // The flag on the object and the membership in the group have to change together,
            // because fetchSelection rebuilds the group from the flags.
            object.setSelected(true);
            _selection->add(handle);
        } else {
            if (!_selection->contains(handle))
                return;
            object.setSelected(false);
            _selection->remove(handle);
            _set_ext_selection(handle, false);
        }
        if (notify)
            vEnvironment::notifySelectionChanged(_selection, true);
        return;
    }

    _ext_selection = handle;
    object.setSelected(true);
    if (notify)
        vEnvironment::notifySelectionChanged(_ext_selection, false);
}

void vGLWidget::unselectAll(bool notify)
{
    // Has to be read before the clearing below, as it decides whether there is a change to
    // announce. Clearing an empty selection stays silent.
    const bool hadSelection = _selection->getChildsCount() > 0 || !_ext_selection.isNull();
    const QList<TGraphicsBase> snapshot = _selection->children();
    for (const TGraphicsBase& object : snapshot) {
        if (object.isNull())
            continue;
        object.setSelected(false);
        deselectTemplates(object);
    }
    _selection->clear();
    // A transform left on the group would otherwise carry over to the next selection.
    _selection->setTransform(QTransform());
    if (!_ext_selection.isNull()) {
        _ext_selection.setSelected(false);
        _ext_selection.release();
    }
    if (hadSelection && notify)
        vEnvironment::notifySelectionChanged(TGraphicsBase(), false);
}

// Replaces the whole selection. The old one is dropped without notice, so listeners hear once,
// after the new one is complete; with notify set they hear even when the list is empty or equal to
// the old one.
void vGLWidget::setSelection(const QList<TGraphicsBase>& objects, bool notify)
{
    unselectAll(false);
    for (const TGraphicsBase& object : objects) {
        // An object listed twice is selected once.
        if (object.isNull() || _selection->contains(object))
            continue;
        object.setSelected(true);
        _selection->add(object);
    }
    updateModel();
    if (notify)
        vEnvironment::notifySelectionChanged(_selection, true);
}

// Acts on deselection only, where it also drops the template selection inside a strokes group.
void vGLWidget::_set_ext_selection(const TGraphicsBase& object, bool select)
{
    if (!select)
        deselectTemplates(object);
}

// ------------------------------------------------------------------ queries

bool vGLWidget::fetchSelection()
{
    // The selected flags in the model are the truth and _selection is a copy brought up to date
    // here. A null model gives an empty list, which empties the group. Returns whether anything is
    // selected.
    SelectionAccumulator accumulator;
    const TGraphicsBase root = model();
    if (!root.isNull())
        root->iterate(&accumulator);
    // Most fetches find the selection as the view already holds it (every
    // query fetches again); refilling the group would check each object's
    // subtree for a cycle and announce every removal and addition.
    if (accumulator.objects != _selection->children()) {
        _selection->clear();
        _selection->append(accumulator.objects);
    }
    return !accumulator.objects.isEmpty();
}

QRectF vGLWidget::selectionBounds() const
{
    QRectF bounds;
    for (const TGraphicsBase& object : _selection->children()) {
        // Each box is mapped to the outermost coordinates before joining, since the objects may
        // have different parents. The group is used as it stands, without a fetch; an empty
        // selection gives a null rectangle.
        if (!object.isNull())
            bounds |= object->transformTo(TGraphicsBase()).mapRect(object->boundingRect());
    }
    return bounds;
}

// True for exactly one selected object: two give false just as none does.
bool vGLWidget::hasSelectedObject()
{
    fetchSelection();
    return _selection->getChildsCount() == 1;
}

// Without innermostOnly the caller gets the view's own group, not a new one. With it, an object is
// left out when another selected object lies below it: of a layer and a stroke inside it, both
// selected, only the stroke remains.
TGraphicsGroup vGLWidget::selection(bool innermostOnly) const
{
    if (!innermostOnly)
        return _selection;
    const QList<TGraphicsBase>& selected = _selection->children();
    QList<TGraphicsBase> list;
    for (const TGraphicsBase& object : selected) {
        if (object.isNull())
            continue;
        bool ownsAnother = false;
        for (const TGraphicsBase& other : selected) {
            if (!other.isNull() && other != object && other->searchInOwners(object)) {
                ownsAnother = true;
                break;
            }
        }
        if (!ownsAnother)
            list.append(object);
    }
    return TGraphicsGroup(list);
}

bool vGLWidget::getSelectedMesh(TStrokesGroup& out)
{
    fetchSelection();
    if (_selection->getChildsCount() != 1)
        return false;
    TGraphicsBase object = _selection->childAt(0);
    if (object.isNull())
        return false;
    // A selected template stands for the strokes group that owns it, so the step to the owner
    // comes before the mesh test.
    if (TObjects::isStrokesTemplate(object->objectType()))
        object = object->owner();
    if (object.isNull() || !TObjects::isFreeMesh(object->objectType()))
        return false;
    out = TStrokesGroup(object);
    return true;
}

// The first selected object decides, even if others belong to different sections. Only when it has
// no section above it, or nothing is selected, is the model tried. On false, out is left
// unchanged.
bool vGLWidget::getCurrentSection(TLrSection& out)
{
    if (_selection->getChildsCount() > 0) {
        const TLrSection owner = getOwnerSection(_selection->childAt(0));
        if (!owner.isNull()) {
            out = owner;
            return true;
        }
    }
    const TGraphicsBase root = model();
    if (!root.isNull() && TObjects::isSection(root->objectType())) {
        out = TLrSection(root);
        return true;
    }
    return false;
}

// False means that the model is no layer. Otherwise out is always filled, with the model itself
// when no active layer is found in it.
bool vGLWidget::getActiveLayer(TLayer& out)
{
    TLayerData* root = asLayer(model());
    if (!root)
        return false;
    TLayer active;
    if (root->getActiveLayer(active) && !active.isNull())
        out = active;
    else
        out = TLayer(model());
    return true;
}

// The old marks are cleared first, so the given layer ends up as the active one. If the model is a
// plain group, its direct children are cleared one by one. A null layer leaves nothing marked, and
// the signal is still sent.
void vGLWidget::setActiveLayer(const TLayer& layer)
{
    const TGraphicsBase root = model();
    if (root.isNull())
        return;
    if (TLayerData* rootLayer = asLayer(root)) {
        rootLayer->clearActive();
    } else if (auto* group = dynamic_cast<GraphicsGroupData*>(root.data())) {
        for (const TGraphicsBase& child : group->children()) {
            if (TLayerData* childLayer = asLayer(child))
                childLayer->clearActive();
        }
    }
    if (TLayerData* given = asLayer(layer))
        given->setActive(true);
    emit vEnvironment::instance()->activeLayerChanged(layer);
}

void vGLWidget::setShowParamsSelection(bool on)
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // Stored before the signal goes out, so a listener that reads the setting again finds the new
    // value.
    settings.setValue(QStringLiteral("004"), on ? QStringLiteral("1") : QStringLiteral("0"));
    _show_params = on;
    emit vEnvironment::instance()->parameterChanged(4);
}

// ----------------------------------------------------- frame and lasso

void vGLWidget::selectByFrame(const QRectF& rect, bool touching, bool extend)
{
    const TGraphicsBase root = model();
    QList<TGraphicsBase> picked;
    // A copy, because setSelection empties the group before it adds these objects again.
    if (extend)
        picked = _selection->children();
    QTransform toModel;
    // Without a model, or with one that cannot be inverted, nothing is found, yet setSelection
    // still runs: the old selection is cleared unless extend is set.
    if (!root.isNull() && inverse(root->transform(), toModel)) {
        // A frame dragged up or to the left has negative width or height; normalized turns it
        // round before the tests.
        if (auto* group = dynamic_cast<GraphicsGroupData*>(root.data()))
            _select_by_frame(group->children(), mapRectBy(toModel, rect.normalized()), touching, picked);
    }
    setSelection(picked, true);
}

void vGLWidget::selectByPolygon(const QPolygonF& polygon, bool touching, bool extend)
{
    const TGraphicsBase root = model();
    QList<TGraphicsBase> picked;
    if (extend)
        picked = _selection->children();
    QTransform toModel;
    if (!root.isNull() && inverse(root->transform(), toModel)) {
        if (auto* group = dynamic_cast<GraphicsGroupData*>(root.data()))
            _select_by_plgn(group->children(), toModel.map(polygon), touching, picked);
    }
    setSelection(picked, true);
}

// Carries the frame down into each child's own coordinates instead of mapping every box up. With a
// child moved by (100, 0), a frame from x 90 to 140 becomes -10 to 40: bounds from 0 to 30 can lie
// inside it, while bounds from 0 to 60 are only touched.
void vGLWidget::_select_by_frame(const QList<TGraphicsBase>& children, const QRectF& rect, bool touching,
                                 QList<TGraphicsBase>& out)
{
    for (const TGraphicsBase& child : children) {
        // A locked or hidden container is skipped together with everything in it.
        if (child.isNull() || child->isLocked() || !child->isVisible())
            continue;
        QTransform toChild;
        if (!inverse(child->transform(), toChild))
            continue;
        const QRectF local = mapRectBy(toChild, rect);
        if (isWalkedContainer(child->objectType())) {
            if (auto* group = dynamic_cast<GraphicsGroupData*>(child.data()))
                _select_by_frame(group->children(), local, touching, out);
            continue;
        }
        const QRectF bounds = child->boundingRect();
        const bool hit = touching ? local.intersects(bounds) : local.contains(bounds);
        // With extend, out already holds the old selection, so a hit may be in it.
        if (hit && !out.contains(child))
            out.append(child);
    }
}

// Same walk as _select_by_frame, but the lasso is mapped point by point, so it keeps its true
// shape in a rotated child.
void vGLWidget::_select_by_plgn(const QList<TGraphicsBase>& children, const QPolygonF& polygon, bool touching,
                                QList<TGraphicsBase>& out)
{
    for (const TGraphicsBase& child : children) {
        if (child.isNull() || child->isLocked() || !child->isVisible())
            continue;
        QTransform toChild;
        if (!inverse(child->transform(), toChild))
            continue;
        const QPolygonF local = toChild.map(polygon);
        if (isWalkedContainer(child->objectType())) {
            if (auto* group = dynamic_cast<GraphicsGroupData*>(child.data()))
                _select_by_plgn(group->children(), local, touching, out);
            continue;
        }
        const QRectF bounds = child->boundingRect();
        bool hit = false;
        if (touching) {
            hit = !local.intersected(QPolygonF(bounds)).isEmpty();
        } else {
            hit = true;
            // Without touching, the four corners of the bounds have to lie in the lasso. The
            // winding rule counts an area that the line goes round twice as inside, where the
            // odd-even rule would make it a hole.
            for (const QPointF& corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(),
                                          bounds.bottomRight()}) {
                if (!local.containsPoint(corner, Qt::WindingFill)) {
                    hit = false;
                    break;
                }
            }
        }
        if (hit && !out.contains(child))
            out.append(child);
    }
}

// ------------------------------------------------------------------ controls

void vGLWidget::appendControl(const TGraphicsBase& control)
{
    if (control.isNull() || _controls->contains(control))
        return;
    // Added before the hook runs, so the control can already find itself through hasControl; the
    // signal comes last, when both are done.
    _controls->add(control);
    control->controlActivated();
    emit vEnvironment::instance()->controlsChanged();
}

bool vGLWidget::hasControl(const TGraphicsBase& control) const
{
    return _controls->contains(control);
}

bool vGLWidget::hasControl(unsigned int type) const
{
    TGraphicsBase found;
    return getControl(type, found);
}

// The first control of the type wins. On false, out keeps what it held.
bool vGLWidget::getControl(unsigned int type, TGraphicsBase& out) const
{
    for (const TGraphicsBase& control : _controls->children()) {
        if (!control.isNull() && control->objectType() == type) {
            out = control;
            return true;
        }
    }
    return false;
}

void vGLWidget::removeControl(const TGraphicsBase& control)
{
    if (control.isNull())
        return;
    // The hook may drop the last other handle to the control.
    const TGraphicsBase keep = control;
    // The hook runs while the control is still in the group. The hover target is released
    // whichever control goes, so that it cannot outlive its control.
    keep->controlDeactivated();
    _controls->remove(keep);
    _hover_acceptor.release();
    emit vEnvironment::instance()->controlsChanged();
}

void vGLWidget::clearControls()
{
    if (_controls->getChildsCount() == 0)
        return;
    // Walks a copy, since a hook may itself change the list of controls. All hooks run before the
    // group is emptied, and one signal covers them all.
    const QList<TGraphicsBase> snapshot = _controls->children();
    for (const TGraphicsBase& control : snapshot) {
        if (!control.isNull())
            control->controlDeactivated();
    }
    _controls->clear();
    _hover_acceptor.release();
    emit vEnvironment::instance()->controlsChanged();
}

void vGLWidget::clearControls(unsigned int type)
{
    if (_clear_controls(type))
        emit vEnvironment::instance()->controlsChanged();
}

bool vGLWidget::_clear_controls(unsigned int type)
{
    bool removed = false;
    // removeControl takes entries out of the group during the loop, hence the copy. It also runs
    // the hook and sends a signal for each control.
    const QList<TGraphicsBase> snapshot = _controls->children();
    for (const TGraphicsBase& control : snapshot) {
        if (!control.isNull() && control->objectType() == type) {
            removeControl(control);
            removed = true;
        }
    }
    return removed;
}

QList<TGraphicsBase> vGLWidget::controls(unsigned int type) const
{
    // Type 0 stands for no filter and returns the whole list.
    if (type == 0)
        return _controls->children();
    QList<TGraphicsBase> list;
    for (const TGraphicsBase& control : _controls->children()) {
        if (!control.isNull() && control->objectType() == type)
            list.append(control);
    }
    return list;
}

// ------------------------------------------------------------- hub answers

void vGLWidget::_selection_changed(const vxGraphics&, bool)
{
    // Only marks the change. _update_selection_ctrl does the work and lowers the flag, so several
    // changes in a row can share one update.
    _selection_changed_flag = true;
}

void vGLWidget::_selection_changed_details_request()
{
    // Answers with the group as held, without fetching from the model.
    vEnvironment::notifySelectionChanged(_selection, true);
}

void vGLWidget::_update_selection_ctrl()
{
    // Lowered first, so that a change reported during the update raises it again instead of being
    // lost.
    _selection_changed_flag = false;
    if (!fetchSelection()) {
        _controls->clear();
        return;
    }
    // While a control of this type is up, no selection control is added or changed.
    if (hasControl(0x1001003u))
        return;
    vSelectionControl control;
    // An existing selection control is used again, so repeated updates do not pile up new ones.
    for (const TGraphicsBase& existing : _controls->children()) {
        if (is_selection_control(existing)) {
            control = vSelectionControl(existing);
            break;
        }
    }
    if (control.isNull()) {
        control = vSelectionControl(this);
        _controls->add(control);
    }
    // One object is handed over itself, several as the group, with the second argument telling the
    // two cases apart.
    if (_selection->getChildsCount() == 1)
        control.setSelection(_selection->childAt(0), false);
    else
        control.setSelection(_selection, true);
}
