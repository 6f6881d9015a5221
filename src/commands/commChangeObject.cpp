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
}

commChangeObject::~commChangeObject() = default;

int commChangeObject::id() const
{
    return CommandIds::ChangeObject;
}

void commChangeObject::endTransaction()
{
    StorageData storage;
    _after = CommandSnapshot::write(_doc, StateElement, _object, &storage);
    _ended = true;
}

void commChangeObject::_restore(const QDomElement& state)
{
    StorageData storage;
    CommandSnapshot::restore(state, _object, &storage);
    if (_view)
        _view->updateModel();
    emit vEnvironment::instance()->startRender();
}

void commChangeObject::redo()
{
    if (!_pushed) {
        _pushed = true;
        // Pushed without an end: the state after is the one found now.
        if (!_ended)
            endTransaction();
        return;
    }
    _restore(_after);
}

void commChangeObject::undo()
{
    if (!_ended)
        endTransaction();
    _restore(_before);
}
