#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Records a transform that its creator has already baked into the objects.
class commApplyTransform : public QUndoCommand
{
public:
    commApplyTransform(const QString& text, const QList<TGraphicsBase>& objects, const QTransform& transform,
                       vGLWidget* view);
    ~commApplyTransform() override;

    void undo() override;
    void redo() override;

private:
    [[maybe_unused]] vGLWidget* _view;
    TGraphicsGroup _group;
    QTransform _transform;
    bool _first_redo_done = false;
};
