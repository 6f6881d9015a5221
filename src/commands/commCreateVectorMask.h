#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>
#include <QUndoCommand>

class vGLWidget;

// Builds a form's vector mask around the curves of its free-curve
// templates; undo gives every selected form its former mask curves.
class commCreateVectorMask : public QUndoCommand
{
public:
    commCreateVectorMask(const QString& text, const QList<TGraphicsBase>& objects, vGLWidget* view);
    ~commCreateVectorMask() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    QMap<unsigned int, QList<TGraphicsBase>> _former;
};
