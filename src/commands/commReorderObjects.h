#pragma once

#include "model/TGraphicsGroup.h"

#include <QList>
#include <QUndoCommand>

class vGLWidget;

// Moves objects into a group at a position counted from the end of its
// child list (the stacking order of the Layers panel); undo puts each back
// into its former owner at its former index.
class commReorderObjects : public QUndoCommand
{
public:
    commReorderObjects(const QString& text, const TGraphicsGroup& target, const QList<TGraphicsBase>& objects,
                       int position, vGLWidget* view);
    ~commReorderObjects() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    struct Place {
        qint32 index;
        TGraphicsBase object;
        TGraphicsGroup owner;
    };

    // Flags the templates of the affected groups that meet the area.
    static void flagRender(const QList<TGraphicsGroup>& groups, const QRectF& area);

    [[maybe_unused]] vGLWidget* _view;
    TGraphicsGroup _target;
    QList<TGraphicsBase> _objects;
    qint32 _position;
    QList<Place> _places;
};
