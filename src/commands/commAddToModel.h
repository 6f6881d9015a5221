#pragma once

#include "model/TGraphicsGroup.h"
#include "rendering/TStrokesGroup.h"

#include <QList>
#include <QUndoCommand>

class vGLWidget;

// Adds new objects to a group of the document: layers, forms, pasted or
// cloned objects; stroke templates go into the strokes group that holds or is
// the group.
class commAddToModel : public QUndoCommand
{
public:
    // Appends the object.
    commAddToModel(const QString& text, const TGraphicsGroup& group, const TGraphicsBase& object, vGLWidget* view);
    // Inserts the object at the index.
    commAddToModel(const QString& text, int index, const TGraphicsGroup& group, const TGraphicsBase& object,
                   vGLWidget* view);
    // Inserts the objects from the index on.
    commAddToModel(const QString& text, int index, const TGraphicsGroup& group,
                   const QList<TGraphicsBase>& objects, vGLWidget* view);
    ~commAddToModel() override;

    void undo() override;
    void redo() override;
    int id() const override;

    // What the step puts into the tree.
    const QList<TGraphicsBase>& objects() const { return _objects; }

private:
    vGLWidget* _view;
    // Below 0 the objects are appended.
    qint32 _index;
    TGraphicsGroup _group;
    QList<TGraphicsBase> _objects;
    // Found at the first run that meets a template.
    TStrokesGroup _strokes_group{vxGraphics()};
    // Taken at the first run.
    QList<TGraphicsBase> _selection;
};
