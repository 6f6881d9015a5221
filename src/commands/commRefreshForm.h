#pragma once

#include "model/StorageData.h"
#include "rendering/TFreeMesh.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUndoCommand>

class vGLWidget;

// Fits a form's rectangle around its free-curve templates and leaves the
// form alone in the selection. Every redo keeps the form it started from.
class commRefreshForm : public QUndoCommand
{
public:
    commRefreshForm(const QString& text, const TFreeMesh& mesh, vGLWidget* view);
    ~commRefreshForm() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    void _select_mesh();

    vGLWidget* _view;
    TFreeMesh _mesh;
    StorageData _storage;
    QDomDocument _doc;
    QDomElement _before;
};
