/*
 * Keeps two lists of flags, one entry per object, around a switch that is already made when the
 * command is pushed. The constructor fills the first list and endTransaction the second; later
 * undos and redos write one or the other through _apply. Entries are matched by index, so _objects
 * must keep its order and length.
 */
#include "commands/commSetMaskTransparent.h"

#include "commands/CommandIds.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int MaskTransparentProperty = 0x13080017u;
// Tells the panels' previews that the group waits for its strokes.
const unsigned int UpdatePendingProperty = 10u;

StrokesGroupData* groupOf(const TGraphicsBase& object)
{
    // The kind is checked before the cast, and both a null object and another kind give a null
    // pointer, which callers use as the test for a strokes group.
    if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesGroupData*>(object.data());
}

bool isSection(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isSection(object->objectType());
}

} // namespace

commSetMaskTransparent::commSetMaskTransparent(const QString& text, const QList<TGraphicsBase>& objects,
                                               vGLWidget* view)
    : QUndoCommand(text), _objects(objects), _view(view)
{
    _before.reserve(objects.size());
    // Null objects and other kinds are recorded as false instead of being skipped, which keeps
    // index k on the same object in both lists.
    for (const TGraphicsBase& object : objects)
        _before.append(isTransparent(object));
    if (_view && _view->fetchSelection())
        _selection = _view->selection(false)->children();
}

commSetMaskTransparent::~commSetMaskTransparent() = default;

int commSetMaskTransparent::id() const
{
    return CommandIds::SetMaskTransparent;
}

bool commSetMaskTransparent::isTransparent(const TGraphicsBase& object)
{
    if (isSection(object))
        return TLrSection(object).isMaskTransparent();
    if (StrokesGroupData* group = groupOf(object))
        return group->isTransparentMask();
    return false;
}

void commSetMaskTransparent::setTransparent(const TGraphicsBase& object, bool transparent)
{
    if (isSection(object)) {
        TLrSection(object).setMaskIsTransparent(transparent);
    } else if (StrokesGroupData* group = groupOf(object)) {
        // A group that already has the wanted state is left alone, so it isn't marked as waiting
        // for strokes without need.
        if (group->isTransparentMask() == transparent)
            return;
        group->setPropertyBool(MaskTransparentProperty, transparent);
        group->setPropertyBool(UpdatePendingProperty, true);
    }
}

void commSetMaskTransparent::endTransaction()
{
    // Reads the objects as they are now, so it has to come after the switch. A second call
    // replaces the states of the first.
    _after.clear();
    _after.reserve(_objects.size());
    for (const TGraphicsBase& object : qAsConst(_objects))
        _after.append(isTransparent(object));
    _ended = true;
}

bool commSetMaskTransparent::changesAnything() const
{
    // Compares the live state with the one from construction, so it gives an answer before
    // endTransaction too.
    for (int k = 0; k < _objects.size(); ++k) {
        if (isTransparent(_objects.at(k)) != _before.at(k))
            return true;
    }
    return false;
}

void commSetMaskTransparent::_apply(const QVector<bool>& states)
{
    // The second bound keeps at() inside the states list if the lengths differ.
    for (int k = 0; k < _objects.size() && k < states.size(); ++k) {
        const TGraphicsBase& object = _objects.at(k);
        if (object.isNull())
            continue;
        setTransparent(object, states.at(k));
        object->doChanged_s();
        // What the mask covers below the object is built again, as when the
        // switch was first made.
        if (_view)
            _view->setNeedRenderAll(object->boundingRect());
    }
    // Done once after the loop, when all flags are in place. The selection is the one from
    // construction.
    if (_view) {
        _view->updateModel();
        _view->setSelection(_selection, true);
    }
    vEnvironment* hub = vEnvironment::instance();
    // The panels' switches show the state given back.
    emit hub->updateUIRequest();
    emit hub->startRender();
}

void commSetMaskTransparent::redo()
{
    // QUndoStack::push calls redo at once. Nothing is applied then, but the states after the
    // switch are recorded if endTransaction hasn't done so.
    if (!_pushed) {
        _pushed = true;
        if (!_ended)
            endTransaction();
        return;
    }
    _apply(_after);
}

void commSetMaskTransparent::undo()
{
    // The present flags must be recorded before _apply overwrites them.
    if (!_ended)
        endTransaction();
    _apply(_before);
}
