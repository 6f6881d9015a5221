#pragma once

#include "model/GraphicsGroupMemento.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"

#include <QList>
#include <QPair>
#include <QSharedDataPointer>
#include <QUndoCommand>

class vGLWidget;

// Puts forms and sections into a new section "Group" where the last of them
// stood; undo gives every container of the tree its former child list.
class commGroupObjects : public QUndoCommand
{
public:
    commGroupObjects(const QString& text, const QList<TGraphicsBase>& objects, vGLWidget* view);
    ~commGroupObjects() override;

    void redo() override;
    void undo() override;
    int id() const override;

    const TLrSection& group() const { return _group; }

private:
    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    // The same objects in the order given, beside their owner records.
    QList<TGraphicsBase> _given;
    // Everything given, selected again by undo.
    QList<TGraphicsBase> _selection;
    // Index in the owner and the owner, one per object in the order given.
    QList<QPair<qint32, TGraphicsGroup>> _owners;
    TLrSection _group;
    TGraphicsGroup _target{vxGraphics()};
    TGraphicsGroup _model{vxGraphics()};
    QSharedDataPointer<GraphicsGroupMemento> _memento;
};
