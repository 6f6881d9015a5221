/*
 * Applies a generated form to a free mesh once and from then on switches between two snapshots of
 * the mesh. The first redo writes the state before, changes the mesh and writes the state after;
 * later redos and undo go through _restore, which reads one of them back. Each snapshot is paired
 * with the storage it was written with, and the two must stay together.
 */
#include "commands/commApplyFormData.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QVariant>

commApplyFormData::commApplyFormData(const QString& text, TFreeMesh& mesh, FormGeneratorData& form,
                                     const QString& settings, const QTransform&, int type, vGLWidget* view)
    : QUndoCommand(text), _mesh(mesh), _form(form), _settings(settings), _type(type), _view(view)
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
    // Replaying the snapshot avoids running the form through the mesh a second time.
    if (_applied) {
        _restore(_after, _after_storage);
        return;
    }
    _applied = true;
    _before_storage = StorageData();
    _after_storage = StorageData();
    _before = CommandSnapshot::write(_doc, QStringLiteral("before"), _mesh, &_before_storage);
    // A form the mesh refuses leaves the grid as it was; the settings and
    // the centre still follow the generator.
    _mesh.applyFormData(_form);
    _mesh->setPropertyVariant(unsigned(_type), QVariant(_settings));
    _mesh.setCenterPoint(_form.center);
    // Must follow the settings and the centre, or a later redo would bring back the mesh without
    // them.
    _after = CommandSnapshot::write(_doc, QStringLiteral("after"), _mesh, &_after_storage);
    if (_view && _view->fetchSelection())
        _selection = _view->selection(false)->children();
    _mesh->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

void commApplyFormData::undo()
{
    // Before the first redo there is no snapshot to read.
    if (_mesh.isNull() || !_applied)
        return;
    _restore(_before, _before_storage);
}

void commApplyFormData::_restore(const QDomElement& state, StorageData& storage)
{
    CommandSnapshot::restore(state, _mesh, &storage);
    if (_view) {
        _view->updateModel();
        // With nothing recorded, the view's current selection is left alone.
        if (!_selection.isEmpty())
            _view->setSelection(_selection, true);
    }
    emit vEnvironment::instance()->startRender();
}
