#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QUndoCommand>

class vGLWidget;

// Closes an open curve; a last node lying on the first one is dropped.
class commCloseCurve : public QUndoCommand
{
public:
    commCloseCurve(const QString& text, const vCurve& curve, vGLWidget* view, QUndoCommand* parent = nullptr);
    ~commCloseCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    QDomDocument _doc;
    CurveSnapshot _before;
    vCurve _curve;
};
