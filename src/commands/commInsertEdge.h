#pragma once

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "rendering/TFreeMesh.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUndoCommand>

class vGLWidget;

// Where commInsertEdge puts the new grid edge, next to the given one.
enum EdgeOperation : int { EdgeAbove = 0, EdgeUnder = 1, EdgeLeft = 2, EdgeRight = 3 };

// Inserts a grid edge into a form beside a given row or column edge; the
// form makes the new edge itself. Every redo keeps the grid it started from,
// so undo always returns to the state the latest redo changed.
class commInsertEdge : public QUndoCommand
{
public:
    commInsertEdge(const QString& text, int operation, const vCurve& edge, const TFreeMesh& mesh, vGLWidget* view);
    ~commInsertEdge() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    // Whether the insertion changes the grid: the edge is one of the list
    // the operation searches and the form takes an edge on that side.
    bool _inserts();

    [[maybe_unused]] vGLWidget* _view;
    TFreeMesh _mesh;
    vCurve _edge;
    int _operation;
    StorageData _storage;
    QDomDocument _doc;
    QDomElement _before;
    bool _done = false;
};
