#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QList>
#include <QRectF>
#include <QUndoCommand>

class vGLWidget;

// Fits a curve into a rectangle; undo and redo also give the view back the
// selection it had at the first redo.
class commResizeCurve : public QUndoCommand
{
public:
    commResizeCurve(const QString& text, const vCurve& curve, const QRectF& rect, vGLWidget* view,
                    QUndoCommand* parent = nullptr);
    ~commResizeCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    void _select();

    vCurve _curve;
    QRectF _rect;
    QList<TGraphicsBase> _objects;
    QDomDocument _doc;
    CurveSnapshot _before;
    CurveSnapshot _after;
    bool _done = false;
    vGLWidget* _view;
};
