#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QUndoCommand>

class vGLWidget;

// Makes one corner node smooth (its handles on one line) or takes the
// smoothness away.
class commSmoothNode : public QUndoCommand
{
public:
    commSmoothNode(const QString& text, const vCurve& curve, int index, bool smooth, vGLWidget* view,
                   QUndoCommand* parent = nullptr);
    ~commSmoothNode() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    QDomDocument _doc;
    CurveSnapshot _before;
    vCurve _curve;
    int _index;
    bool _smooth;
};
