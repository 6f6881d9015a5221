#include "commands/commEditProperties.h"

#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "view/vGLWidget.h"

namespace {

const QString ObjectElement = QStringLiteral("object");

} // namespace

commEditProperties::commEditProperties(const QString& text, int id, const QList<TGraphicsBase>& objects,
                                       vGLWidget* view)
    : QUndoCommand(text), _id(id), _view(view), _objects(objects)
{
}

commEditProperties::~commEditProperties() = default;

int commEditProperties::id() const
{
    return _id;
}

void commEditProperties::redo()
{
    if (!_before.isEmpty()) {
        for (const TGraphicsBase& object : _objects) {
            if (object.isNull())
                continue;
            StorageData storage;
            CommandSnapshot::restore(_after.value(object->objectId()), object, &storage);
        }
        if (_view) {
            _view->updateModel();
            _view->setSelection(_selection_after, true);
        }
        return;
    }

    if (_view && _view->fetchSelection())
        _selection_before = _view->selection(false)->children();

    // The templates' processed pictures are rebuilt by the next render; the
    // snapshot need not carry them.
    StorageData storage;
    storage.writePictures = false;
    if (_id == FormsOfTemplatesId) {
        const QList<TGraphicsBase> templates = _objects;
        _objects.clear();
        for (const TGraphicsBase& object : templates) {
            if (object.isNull() || !TObjects::isStrokesTemplate(object->objectType()))
                continue;
            const TGraphicsBase form = object->owner();
            if (form.isNull() || !TObjects::isFreeMesh(form->objectType()))
                continue;
            if (_objects.contains(form) || _before.contains(form->objectId()))
                continue;
            _objects.append(form);
            _before.insert(form->objectId(), CommandSnapshot::write(_doc, ObjectElement, form, &storage));
        }
        return;
    }
    for (const TGraphicsBase& object : _objects) {
        if (object.isNull())
            continue;
        _before.insert(object->objectId(), CommandSnapshot::write(_doc, ObjectElement, object, &storage));
    }
}

void commEditProperties::undo()
{
    if (_after.isEmpty())
        _store_redo();
    for (const TGraphicsBase& object : _objects) {
        if (object.isNull())
            continue;
        StorageData storage;
        CommandSnapshot::restore(_before.value(object->objectId()), object, &storage);
    }
    if (_view) {
        _view->updateModel();
        _view->setSelection(_selection_before, true);
    }
}

void commEditProperties::_store_redo()
{
    if (_view && _view->fetchSelection())
        _selection_after = _view->selection(false)->children();
    _after.clear();
    for (const TGraphicsBase& object : _objects) {
        if (object.isNull())
            continue;
        StorageData storage;
        _after.insert(object->objectId(), CommandSnapshot::write(_doc, ObjectElement, object, &storage));
    }
}
