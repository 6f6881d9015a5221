#pragma once

#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"

#include <QUndoCommand>

class vGLWidget;

// Takes one curve out of a form's vector mask; undo puts it back at its index.
class commRemoveCurveFromVectorMask : public QUndoCommand
{
public:
    commRemoveCurveFromVectorMask(const QString& text, const vCurve& curve, const TFreeMesh& form, vGLWidget* view,
                                  QUndoCommand* parent = nullptr);
    ~commRemoveCurveFromVectorMask() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    [[maybe_unused]] vGLWidget* _view;
    TFreeMesh _form;
    vCurve _curve;
    qint32 _index = -1;
};
