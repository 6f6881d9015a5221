#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>
#include <QUndoCommand>

class vGLWidget;

// Dissolves a group: its children go to the end of the group's owner; undo
// puts the group back at its index with its children in their order.
class commUngroupObjects : public QUndoCommand
{
public:
    commUngroupObjects(const QString& text, const TGraphicsGroup& group, vGLWidget* view);
    ~commUngroupObjects() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    vGLWidget* _view;
    TGraphicsGroup _group;
    TGraphicsGroup _owner{vxGraphics()};
    qint32 _index = -1;
    QList<TGraphicsBase> _children;
};
