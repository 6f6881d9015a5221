/*
 * Writes all edges of the form to XML and then removes one. Undo reads the whole set back instead
 * of adding the single edge, so changes that the removal makes to other edges are covered too.
 */
#include "commands/commRemoveEdgeFromMesh.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/vEnvironment.h"

commRemoveEdgeFromMesh::commRemoveEdgeFromMesh(const QString& text, const vCurve& edge, const TFreeMesh& mesh,
                                               vGLWidget* view, QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _mesh(mesh), _edge(edge)
{
}

commRemoveEdgeFromMesh::~commRemoveEdgeFromMesh() = default;

int commRemoveEdgeFromMesh::id() const
{
    return CommandIds::RemoveEdgeFromMesh;
}

void commRemoveEdgeFromMesh::redo()
{
    if (!_mesh.isNull()) {
        // A fresh context each time: one that already knows the edges would
        // write bare references to them.
        _storage = CommandSnapshot::exactContext();
        // Each redo starts a new element, filled before removeEdge while the edge is still there.
        _before = _doc.createElement(QStringLiteral("before"));
        _mesh.writeEdges(_before, _doc, &_storage);
        _mesh.removeEdge(_edge);
        _mesh->doChanged_s();
    }
    QUndoCommand::redo();
    emit vEnvironment::instance()->startRender();
}

void commRemoveEdgeFromMesh::undo()
{
    // Until the first redo the record is null and the form is left as it is.
    if (!_mesh.isNull() && !_before.isNull()) {
        _mesh.readEdges(_before, &_storage);
        _mesh->doChanged_s();
    }
    QUndoCommand::undo();
    emit vEnvironment::instance()->startRender();
}
