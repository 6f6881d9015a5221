#include "commands/commGroupObjects.h"

#include "commands/CommandIds.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <algorithm>

namespace {

const char* const IndexProperty = "__index";

bool __group_cmp_index(const TGraphicsBase& a, const TGraphicsBase& b)
{
    return a->dynamicProperty(IndexProperty).toInt() < b->dynamicProperty(IndexProperty).toInt();
}

bool groupable(const TGraphicsBase& object)
{
    if (object.isNull())
        return false;
    const unsigned int type = object->objectType();
    return (type & 0x4000u) != 0 || TObjects::isSection(type);
}

} // namespace

commGroupObjects::commGroupObjects(const QString& text, const QList<TGraphicsBase>& objects, vGLWidget* view)
    : QUndoCommand(text), _view(view)
{
    if (view)
        _model = view->model();
    if (!_model.isNull())
        _memento = _model->createMemento();

    // The owner of the pair recorded for each object is the one it had here,
    // so the records follow the objects in the order they were given.
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        _selection.append(object);
        const TGraphicsBase owner = object->owner();
        // A selected owner is grouped as a whole, its children with it.
        if (owner.isNull() || !TObjects::isContainer(owner->objectType()) || owner->isSelected())
            continue;
        const TGraphicsGroup ownerGroup(owner);
        if (!dynamic_cast<GraphicsGroupData*>(owner.data()))
            continue;
        _objects.append(object);
        _given.append(object);
        const int index = ownerGroup->getChildIndex(object);
        object->setDynamicProperty(IndexProperty, index);
        _owners.append(qMakePair(qint32(index), ownerGroup));
        if (_target.isNull() || ownerGroup->contains(_target))
            _target = ownerGroup;
    }
    std::stable_sort(_objects.begin(), _objects.end(), __group_cmp_index);
}

commGroupObjects::~commGroupObjects() = default;

int commGroupObjects::id() const
{
    return CommandIds::GroupObjects;
}

void commGroupObjects::redo()
{
    if (_objects.isEmpty() || _target.isNull())
        return;
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        if (!groupable(object))
            return;
    }
    _group->clear();
    int index = -1;
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        index = _target->getChildIndex(object);
        const TGraphicsBase owner = object->owner();
        if (!owner.isNull())
            owner->removeChild(object);
        _group->add(object);
        object->setOwner(_group);
    }
    _group->setCaption(QStringLiteral("Group"));
    _group->doChanged_s();
    _target->insert(index, _group);
    _group->setOwner(_target);
    emit vEnvironment::instance()->modelChanged();
    _group->setSelected(true);
    if (_view)
        _view->setSelection(QList<TGraphicsBase>{_group}, true);
}

void commGroupObjects::undo()
{
    if (_objects.isEmpty() || _target.isNull() || _group->getChildsCount() == 0)
        return;
    _group->setOwner(TGraphicsBase());
    if (_view)
        _view->unselectAll(true);
    if (!_model.isNull())
        _model->setMemento(_memento);
    for (int i = _objects.size() - 1; i >= 0; --i) {
        const TGraphicsBase& object = _objects.at(i);
        _group->remove(object);
        // The records run in the order the objects were given, the object
        // list is sorted: each object finds its own record by identity.
        const int record = _given.indexOf(object);
        if (record < 0)
            continue;
        object->setOwner(_owners.at(record).second);
        if (_view)
            _view->setSelected(object, true, true);
    }
    // Objects left out because their owner was grouped were selected too.
    if (_view) {
        for (const TGraphicsBase& object : qAsConst(_selection))
            _view->setSelected(object, true, true);
    }
}
