/*
 * Switches one object between two serialized states, each an XML element paired with the map of
 * objects written into it. The constructor records the first state and the view's selection,
 * endTransaction the second. _restore serves both directions and then updates the view's model
 * before it selects again.
 */
#include "commands/commChangeObject.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

namespace {

const QString StateElement = QStringLiteral("object");

} // namespace

commChangeObject::commChangeObject(const QString& text, const TGraphicsBase& object, vGLWidget* view)
    : QUndoCommand(text), _object(object), _view(view)
{
    StorageData storage;
    _before = CommandSnapshot::write(_doc, StateElement, _object, &storage);
    _before_objects = storage.objects;
    // Recorded once, so undo and redo both bring back the selection from before the change.
    if (_view && _view->fetchSelection())
        _selection = _view->selection(false)->children();
}

commChangeObject::~commChangeObject() = default;

int commChangeObject::id() const
{
    return CommandIds::ChangeObject;
}

// Calling it again replaces the recorded state with the object's present one.
void commChangeObject::endTransaction()
{
    StorageData storage;
    _after = CommandSnapshot::write(_doc, StateElement, _object, &storage);
    _after_objects = storage.objects;
    _ended = true;
}

void commChangeObject::_restore(const QDomElement& state, const QMap<unsigned int, TGraphicsPersistent>& objects)
{
    StorageData storage;
    storage.objects = objects;
    CommandSnapshot::restore(state, _object, &storage);
    if (_view) {
        _view->updateModel();
        _view->setSelection(_selection, true);
    }
    emit vEnvironment::instance()->startRender();
}

void commChangeObject::redo()
{
    if (!_pushed) {
        _pushed = true;
        // Pushed without an end: the state after is the one found now.
        if (!_ended)
            endTransaction();
        if (!_object.isNull())
            _object->doChanged_s();
        return;
    }
    _restore(_after, _after_objects);
}

void commChangeObject::undo()
{
    // The present state has to be recorded before the restore overwrites it; afterwards it could
    // no longer be read from the object.
    if (!_ended)
        endTransaction();
    _restore(_before, _before_objects);
}
