#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Records a transform T that its creator has already given to the objects
// (their transforms include T when the command is pushed). Every run bakes
// the objects' transforms into their geometry; later runs first give T, or on
// undo its inverse, again.
class commChangeTransform : public QUndoCommand
{
public:
    // `flag` has no effect on the command; callers still say what they are.
    commChangeTransform(const QString& text, const QList<TGraphicsBase>& objects, const QTransform& transform,
                        vGLWidget* view, bool flag, QUndoCommand* parent = nullptr);
    commChangeTransform(const QString& text, const TGraphicsBase& object, const QTransform& transform,
                        vGLWidget* view, bool flag, QUndoCommand* parent = nullptr);
    ~commChangeTransform() override;

    // The objects' transforms before T, in list order. A T without an inverse
    // cannot be undone by inverting it: given these, such a T is never baked
    // into the geometry, and undo puts these transforms back instead.
    void setTransformsBefore(const QList<QTransform>& before);

    void undo() override;
    void redo() override;
    int id() const override;

    // Templates flagged for a full rebuild after every run.
    QList<TGraphicsBase> dependent;

private:
    bool _kept_unbaked() const;
    void _finish();

    [[maybe_unused]] vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    QTransform _transform;
    QTransform _inverted;
    bool _invertible;
    QList<QTransform> _before;
    bool _first_redo_done = false;
};
