#pragma once

#include "geometry/vCurve.h"
#include "templates/advanced/TFreeStrokesTemplate.h"

#include <QUndoCommand>

class vGLWidget;

// Takes one template curve out of a free template; undo puts the same curve
// back at its index. Children run after the removal and are undone after the
// curve is back.
class commRemoveCurveFromFreeTmpl : public QUndoCommand
{
public:
    commRemoveCurveFromFreeTmpl(const QString& text, const vCurve& curve, const TFreeStrokesTemplate& freeTemplate,
                                vGLWidget* view, QUndoCommand* parent = nullptr);
    ~commRemoveCurveFromFreeTmpl() override;

    void redo() override;
    void undo() override;
    int id() const override;

    int formerIndex() const { return _index; }

private:
    [[maybe_unused]] vGLWidget* _view;
    TFreeStrokesTemplate _template;
    vCurve _curve;
    qint32 _index = -1;
};
