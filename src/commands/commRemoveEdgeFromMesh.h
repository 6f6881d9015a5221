#pragma once

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "rendering/TFreeMesh.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUndoCommand>

class vGLWidget;

// Takes a grid edge out of a form. Every redo keeps the grid it started
// from, so undo always returns to the state the latest redo changed.
// Children run after the removal and are undone after the grid is back.
class commRemoveEdgeFromMesh : public QUndoCommand
{
public:
    commRemoveEdgeFromMesh(const QString& text, const vCurve& edge, const TFreeMesh& mesh, vGLWidget* view,
                           QUndoCommand* parent = nullptr);
    ~commRemoveEdgeFromMesh() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    [[maybe_unused]] vGLWidget* _view;
    TFreeMesh _mesh;
    vCurve _edge;
    // Written and read by this command alone: the edges read back are the
    // very curves that were written.
    StorageData _storage;
    QDomDocument _doc;
    QDomElement _before;
};
