/*
 * Inserts a grid edge beside a given row or column edge and undoes it by reading back the edges
 * written just before. Redo first lets _inserts decide whether the grid would change, and
 * otherwise gives up before taking a snapshot.
 */
#include "commands/commInsertEdge.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/vEnvironment.h"

commInsertEdge::commInsertEdge(const QString& text, int operation, const vCurve& edge, const TFreeMesh& mesh,
                               vGLWidget* view)
    : QUndoCommand(text), _view(view), _mesh(mesh), _edge(edge), _operation(operation)
{
}

commInsertEdge::~commInsertEdge() = default;

int commInsertEdge::id() const
{
    return CommandIds::InsertEdge;
}

void commInsertEdge::redo()
{
    // An edge the searched list does not hold has no position to insert at;
    // such a step would change nothing and is dropped from the history.
    if (_mesh.isNull() || !_inserts()) {
        setObsolete(true);
        return;
    }
    // Kept as a member because undo must read the edges with the same storage they were written
    // with.
    _storage = CommandSnapshot::exactContext();
    // Each redo replaces the former snapshot; the element is never attached to _doc, which only
    // creates it.
    _before = _doc.createElement(QStringLiteral("before"));
    _mesh.writeEdges(_before, _doc, &_storage);
    const bool rows = _operation == EdgeAbove || _operation == EdgeUnder;
    // The lookup cannot fail here, since _inserts has just found the edge in the same list.
    const int at = (rows ? _mesh.rowsEdges() : _mesh.colsEdges()).indexOf(_edge);
    switch (_operation) {
    case EdgeAbove:
        _mesh.insertAbove(at, _edge);
        break;
    case EdgeUnder:
        _mesh.insertUnder(at, _edge);
        break;
    case EdgeLeft:
        _mesh.insertLeft(at, _edge);
        break;
    case EdgeRight:
        _mesh.insertRight(at, _edge);
        break;
    default:
        break;
    }
    _mesh->doChanged_s();
    _done = true;
    emit vEnvironment::instance()->startRender();
}

void commInsertEdge::undo()
{
    // _done stays false until an insertion has happened, so undo never reads an element that was
    // not written.
    if (_mesh.isNull() || !_done)
        return;
    _mesh.readEdges(_before, &_storage);
    _mesh->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

bool commInsertEdge::_inserts()
{
    const bool rows = _operation == EdgeAbove || _operation == EdgeUnder;
    if (_operation < EdgeAbove || _operation > EdgeRight || _edge.isNull())
        return false;
    const QList<vCurve> edges = rows ? _mesh.rowsEdges() : _mesh.colsEdges();
    const int at = edges.indexOf(_edge);
    if (at < 0)
        return false;
    if (_mesh.flag(rows ? TFreeMesh::NoRowInsert : TFreeMesh::NoColInsert))
        return false;
    // The new edge goes between the given one and its neighbour on that side.
    const int neighbour = (_operation == EdgeAbove || _operation == EdgeLeft) ? at - 1 : at + 1;
    // An outer edge has no neighbour on its far side. With four edges, above index 0 gives -1 and
    // under index 3 gives 4, both refused; under index 1 gives 2 and is accepted.
    return neighbour >= 0 && neighbour < edges.size();
}
