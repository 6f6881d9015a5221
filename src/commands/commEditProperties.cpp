/*
 * Makes a change of properties undoable without making the change itself: the first redo only
 * records the objects as they are. The command must therefore be pushed before the properties are
 * edited. The edited state is taken at the first undo, just before the old one is written back,
 * and later redos use it. Both states are XML elements by object id, kept together with the map of
 * objects gathered while writing them.
 */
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
    // A filled _before tells that the recording is done, so this redo follows an undo, which has
    // stored _after.
    if (!_before.isEmpty()) {
        _restore(_after, _after_objects);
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
        // The given templates are swapped for the forms that own them, and from here on _objects
        // means those forms. Two templates of one form give a single entry.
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
    } else {
        for (const TGraphicsBase& object : _objects) {
            if (object.isNull())
                continue;
            _before.insert(object->objectId(), CommandSnapshot::write(_doc, ObjectElement, object, &storage));
        }
    }
    // Kept beside the elements, because _restore needs this map to resolve the references written
    // in them.
    _before_objects = storage.objects;
}

void commEditProperties::undo()
{
    // Taken once, while the objects still hold the edited values; a second undo finds _after
    // filled and keeps it.
    if (_after.isEmpty())
        _store_redo();
    _restore(_before, _before_objects);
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
    StorageData storage;
    for (const TGraphicsBase& object : _objects) {
        if (object.isNull())
            continue;
        _after.insert(object->objectId(), CommandSnapshot::write(_doc, ObjectElement, object, &storage));
    }
    _after_objects = storage.objects;
}

void commEditProperties::_restore(const QMap<unsigned int, QDomElement>& states,
                                  const QMap<unsigned int, TGraphicsPersistent>& objects)
{
    // One context for all objects: a reference from one snapshot to an
    // object written in another still resolves.
    StorageData storage;
    storage.objects = objects;
    // States are looked up by object id, so _objects must hold the same objects as when the
    // snapshots were taken.
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        if (object.isNull())
            continue;
        CommandSnapshot::restore(states.value(object->objectId()), object, &storage);
    }
}
