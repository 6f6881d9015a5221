/*
 * Takes objects out of their owners and puts them back. The constructor records each object's
 * owner and child index while all are still in place, and redo and undo look these up by object
 * id. The insertion order in undo relies on the indexes belonging to the untouched child lists.
 * Both directions gather the scene area of the objects for repainting and then set the selection.
 */
#include "commands/commDelete.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <algorithm>

namespace {

QRectF sceneBounds(const TGraphicsBase& object)
{
    // The bounds are measured while the object is attached: redo calls this before the removal,
    // undo after the insertion.
    return object->transformTo(TGraphicsBase()).mapRect(object->boundingRect());
}

} // namespace

commDelete::commDelete(const QString& text, const TGraphicsGroup& objects, vGLWidget* view)
    : QUndoCommand(text), _view(view)
{
    if (objects.isNull())
        return;
    const TGraphicsBase model = view ? view->model() : TGraphicsBase();
    for (const TGraphicsBase& object : objects->children()) {
        if (object.isNull() || object == model)
            continue;
        const TGraphicsBase owner = object->owner();
        // An object listed twice is taken once; a second entry would be removed and inserted
        // twice.
        if (owner.isNull() || _owners.contains(object->objectId()))
            continue;
        _objects.append(object);
        _owners.insert(object->objectId(), owner);
        _indexes.insert(object->objectId(), owner->getChildIndex(object));
    }
}

commDelete::~commDelete() = default;

int commDelete::id() const
{
    return CommandIds::Delete;
}

void commDelete::redo()
{
    if (_objects.isEmpty())
        return;
    const TGraphicsBase first = _owners.value(_objects.first()->objectId());
    if (first.isNull())
        return;
    // Read before the removals, since the first object has no place in its owner afterwards.
    int index = first->getChildIndex(_objects.first());
    QRectF area;
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        area |= sceneBounds(object);
        _owners.value(object->objectId())->removeChild(object);
    }
    vEnvironment* hub = vEnvironment::instance();
    if (_view) {
        _view->setNeedRenderAll(area);
        _view->unselectAll(false);
    }
    // Deleting the last of three children gives index 2 with count 2, so the child at 1 is
    // selected. Deleting an only child gives count 0 and index -1, and the owner is selected
    // instead, or the selection is cleared when that owner is the model.
    const int count = first->getChildsCount();
    if (index >= count)
        index = count - 1;
    if (index < 0) {
        if (_view && first == _view->model())
            emit hub->unselectAll(true);
        else if (_view)
            _view->setSelected(first, true, true);
        hub->_need_render = true;
    } else if (_view) {
        _view->setSelected(first->childAt(index), true, true);
    }
}

void commDelete::undo()
{
    // Lowest index first within each owner, so that every object lands at
    // its own index whatever order the selection listed them in.
    QList<const GraphicsData*> owners;
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        const GraphicsData* owner = _owners.value(object->objectId()).data();
        if (!owners.contains(owner))
            owners.append(owner);
    }
    auto key = [&](const TGraphicsBase& object) {
        return qMakePair(owners.indexOf(_owners.value(object->objectId()).data()),
                         _indexes.value(object->objectId(), 0));
    };
    QList<TGraphicsBase> order = _objects;
    std::stable_sort(order.begin(), order.end(),
                     [&](const TGraphicsBase& a, const TGraphicsBase& b) { return key(a) < key(b); });
    QRectF area;
    // Take children A, B, C, D with B and D deleted: B goes back to 1, then D to 3. D first would
    // ask for index 3 in a list of two.
    for (const TGraphicsBase& object : qAsConst(order)) {
        const TGraphicsBase owner = _owners.value(object->objectId());
        owner->insertChild(_indexes.value(object->objectId(), 0), object);
        object->doChanged_s();
        area |= sceneBounds(object);
    }
    vEnvironment* hub = vEnvironment::instance();
    if (_view) {
        _view->setNeedRenderAll(area);
        _view->unselectAll(false);
        // The selection gets the objects in their original order, not in the sorted one.
        _view->setSelection(_objects, false);
    }
    hub->_need_render = true;
}
