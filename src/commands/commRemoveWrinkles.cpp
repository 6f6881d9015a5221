/*
 * Removes a curve from the list that wrinkleList returns by reference, so the edit acts on the
 * group directly. The index found by redo is the one undo inserts at.
 */
#include "commands/commRemoveWrinkles.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

commRemoveWrinkles::commRemoveWrinkles(const QString& text, const vCurve& curve, const TStrokesGroup& mesh,
                                       vGLWidget* view, QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _mesh(mesh), _curve(curve)
{
}

commRemoveWrinkles::~commRemoveWrinkles() = default;

int commRemoveWrinkles::id() const
{
    return CommandIds::RemoveWrinkles;
}

void commRemoveWrinkles::redo()
{
    if (!_mesh.isNull()) {
        QList<TGraphicsBase>& wrinkles = _mesh->wrinkleList();
        // Searched anew on every redo, since the list may differ from the last run.
        _index = wrinkles.indexOf(_curve);
        if (_index >= 0)
            wrinkles.removeAt(_index);
        _mesh->setNeedRender(RenderSources);
    }
    QUndoCommand::redo();
    emit vEnvironment::instance()->startRender();
}

void commRemoveWrinkles::undo()
{
    if (!_mesh.isNull()) {
        QList<TGraphicsBase>& wrinkles = _mesh->wrinkleList();
        // The upper bound includes the size: the last of three wrinkles has index 2, two remain
        // after its removal, and inserting at 2 is still allowed.
        if (_index >= 0 && _index <= wrinkles.size())
            wrinkles.insert(_index, _curve);
        else
            wrinkles.append(_curve);
        _mesh->setNeedRender(RenderSources);
    }
    QUndoCommand::undo();
    emit vEnvironment::instance()->startRender();
}
