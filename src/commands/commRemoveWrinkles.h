#pragma once

#include "geometry/vCurve.h"
#include "rendering/TStrokesGroup.h"

#include <QUndoCommand>

class vGLWidget;

// Takes a wrinkle curve out of a strokes group or form (its first
// occurrence); undo puts the same curve back at that index. Children run
// after the removal and are undone after the curve is back.
class commRemoveWrinkles : public QUndoCommand
{
public:
    commRemoveWrinkles(const QString& text, const vCurve& curve, const TStrokesGroup& mesh, vGLWidget* view,
                       QUndoCommand* parent = nullptr);
    ~commRemoveWrinkles() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    [[maybe_unused]] vGLWidget* _view;
    TStrokesGroup _mesh;
    vCurve _curve;
    qint32 _index = -1;
};
