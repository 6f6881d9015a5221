#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QUndoCommand>

class vGLWidget;

// Opens a closed curve at one node, which becomes its start and its end.
class commOpenCurve : public QUndoCommand
{
public:
    commOpenCurve(const QString& text, const vCurve& curve, int index, vGLWidget* view,
                  QUndoCommand* parent = nullptr);
    ~commOpenCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    QDomDocument _doc;
    CurveSnapshot _before;
    vCurve _curve;
    int _index;
};
