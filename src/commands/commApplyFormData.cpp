#include "commands/commApplyFormData.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QVariant>

namespace {

const QString StateElement = QStringLiteral("object");

} // namespace

commApplyFormData::commApplyFormData(const QString& text, TFreeMesh& mesh, FormGeneratorData& form,
                                     const QString& settings, const QTransform& transform, int type,
                                     vGLWidget* view)
    : QUndoCommand(text), _mesh(mesh), _form(form), _settings(settings), _transform(transform), _type(type),
      _view(view)
{
}

commApplyFormData::~commApplyFormData() = default;

int commApplyFormData::id() const
{
    return CommandIds::ApplyFormData;
}

void commApplyFormData::redo()
{
    if (_mesh.isNull())
        return;
    if (_applied) {
        _restore(_after);
        return;
    }
    _applied = true;
    StorageData before;
    _before = CommandSnapshot::write(_doc, StateElement, _mesh, &before);
    // A form the mesh refuses leaves the mesh as it was; the settings and the
    // centre still follow the generator.
    _mesh.applyFormData(_form);
    if (!_transform.isIdentity())
        _mesh->applyTransform(_transform);
    _mesh->setPropertyVariant(unsigned(_type), QVariant(_settings));
    _mesh.setCenterPoint(_form.center);
    StorageData after;
    _after = CommandSnapshot::write(_doc, StateElement, _mesh, &after);
}

void commApplyFormData::undo()
{
    if (_mesh.isNull() || !_applied)
        return;
    _restore(_before);
}

void commApplyFormData::_restore(const QDomElement& state)
{
    StorageData storage;
    CommandSnapshot::restore(state, _mesh, &storage);
    if (_view) {
        _view->updateModel();
        _view->setSelection({_mesh}, true);
    }
    emit vEnvironment::instance()->startRender();
}
