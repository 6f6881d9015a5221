/*
 * Records the whole form as XML, fits its rectangle and selects it; undo reads the record back
 * with the storage context that wrote it, then selects the form again.
 */
#include "commands/commRefreshForm.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

commRefreshForm::commRefreshForm(const QString& text, const TFreeMesh& mesh, vGLWidget* view)
    : QUndoCommand(text), _view(view), _mesh(mesh)
{
}

commRefreshForm::~commRefreshForm() = default;

int commRefreshForm::id() const
{
    return CommandIds::RefreshForm;
}

void commRefreshForm::redo()
{
    if (_mesh.isNull())
        return;
    // Context and record are replaced together, because undo hands both to restore.
    _storage = CommandSnapshot::exactContext();
    _before = CommandSnapshot::write(_doc, QStringLiteral("before"), _mesh, &_storage);
    _mesh.validateFormRect();
    _mesh->doChanged_s();
    _select_mesh();
    emit vEnvironment::instance()->startRender();
}

void commRefreshForm::undo()
{
    // The record stays null until a redo has run, and there is nothing to restore before that.
    if (_mesh.isNull() || _before.isNull())
        return;
    CommandSnapshot::restore(_before, _mesh, &_storage);
    _select_mesh();
    emit vEnvironment::instance()->startRender();
}

void commRefreshForm::_select_mesh()
{
    if (!_view)
        return;
    _view->unselectAll(false);
    _view->setSelected(_mesh, true, true);
}
