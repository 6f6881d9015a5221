#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>
#include <QMap>
#include <QUndoCommand>

class vGLWidget;

// Removes the selected objects from their owners; what takes the first
// one's place is selected. Undo puts every object back at its own index.
class commDelete : public QUndoCommand
{
public:
    commDelete(const QString& text, const TGraphicsGroup& objects, vGLWidget* view);
    ~commDelete() override;

    void redo() override;
    void undo() override;
    int id() const override;
    // What the command removes: the model and ownerless objects are left out.
    const QList<TGraphicsBase>& objects() const { return _objects; }

private:
    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    QMap<unsigned int, TGraphicsBase> _owners;
    QMap<unsigned int, qint32> _indexes;
};
