/*
 * Moves a list of objects into one target group and back. The constructor records each object's
 * owner and index before anything moves; redo then takes the objects from their owners one by one
 * and inserts them behind each other, in list order. Both directions collect the groups they touch
 * and the united bounds of the moved objects, and pass them to flagRender at the end.
 */
#include "commands/commReorderObjects.h"

#include "commands/CommandIds.h"
#include "commands/RenderSourceCurvesSetter.h"

#include <QSet>

namespace {

QRectF sceneBounds(const TGraphicsBase& object)
{
    // Boxes of objects from different groups can be united only in one common space, which the
    // null target selects.
    return object->transformTo(TGraphicsBase()).mapRect(object->boundingRect());
}

void addGroup(QList<TGraphicsGroup>& groups, const TGraphicsBase& group)
{
    if (!group.isNull() && !groups.contains(TGraphicsGroup(group)))
        groups.append(TGraphicsGroup(group));
}

} // namespace

commReorderObjects::commReorderObjects(const QString& text, const TGraphicsGroup& target,
                                       const QList<TGraphicsBase>& objects, int position, vGLWidget* view)
    : QUndoCommand(text), _view(view), _target(target), _position(position)
{
    QSet<unsigned int> seen;
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        _objects.append(object);
        // An object listed twice gets a single place, so undo moves it back once.
        if (seen.contains(object->objectId()))
            continue;
        seen.insert(object->objectId());
        const TGraphicsBase owner = object->owner();
        const qint32 index = owner.isNull() ? -1 : owner->getChildIndex(object);
        _places.append(Place{index, object, TGraphicsGroup(owner)});
    }
}

commReorderObjects::~commReorderObjects() = default;

int commReorderObjects::id() const
{
    return CommandIds::ReorderObjects;
}

void commReorderObjects::redo()
{
    if (_target.isNull())
        return;
    QList<TGraphicsGroup> affected;
    QRectF area;
    // Turns the count from the end into an insert index: with 5 children and _position 2 it starts
    // at 3.
    qint64 position = qint64(_target->getChildsCount()) - _position;
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        // A container moved into itself or into one of its own descendants
        // would drop out of the tree with everything it holds.
        if (_target->wouldCreateCycle(object))
            continue;
        const TGraphicsBase owner = object->owner();
        addGroup(affected, owner);
        if (_target->contains(object)) {
            const int index = owner.isNull() ? -1 : owner->getChildIndex(object);
            _target->removeChild(object);
            // Removing an object in front of the insert point shifts that point down by one. With
            // A B C D and position 3, taking A out leaves B C D, and inserting at 2 gives B C A D;
            // position 3 is then already the slot behind A.
            if (index < position) {
                _target->insertChild(int(qBound<qint64>(-1, position - 1, INT_MAX)), object);
            } else {
                // An object from behind the point doesn't shift it: D moved to position 1 gives A
                // D B C, and the next object goes to 2, behind D.
                _target->insertChild(int(qBound<qint64>(-1, position, INT_MAX)), object);
                ++position;
            }
        } else {
            if (!owner.isNull())
                owner->removeChild(object);
            _target->insertChild(int(qBound<qint64>(-1, position, INT_MAX)), object);
            ++position;
        }
        object->setOwner(_target);
        area |= sceneBounds(object);
    }
    // The target gains the objects, so it is flagged along with the groups that lost them.
    addGroup(affected, _target);
    flagRender(affected, area);
}

void commReorderObjects::undo()
{
    QList<TGraphicsGroup> affected;
    QRectF area;
    for (const Place& place : qAsConst(_places)) {
        if (place.owner.isNull() || place.owner->wouldCreateCycle(place.object))
            continue;
        const TGraphicsBase owner = place.object->owner();
        if (!owner.isNull())
            owner->removeChild(place.object);
        place.owner->insertChild(place.index, place.object);
        place.object->setOwner(place.owner);
        addGroup(affected, owner);
        addGroup(affected, place.owner);
        area |= sceneBounds(place.object);
    }
    addGroup(affected, _target);
    flagRender(affected, area);
}

void commReorderObjects::flagRender(const QList<TGraphicsGroup>& groups, const QRectF& area)
{
    RenderSourceCurvesSetter setter(area);
    for (const TGraphicsGroup& group : groups)
        group->iterate(&setter);
}
