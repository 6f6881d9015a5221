#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"
#include "model/TGraphicsBase.h"

#include <QDomDocument>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Splits an open curve at a node into two curves; the node belongs to both.
// The second curve joins the first one's owner and both are opened for
// editing.
class commBreakCurve : public QUndoCommand
{
public:
    commBreakCurve(const QString& text, const vCurve& curve, int index, vGLWidget* view,
                   QUndoCommand* parent = nullptr);
    ~commBreakCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

    const vCurve& secondCurve() const { return _second; }

private:
    // Where the curves live: the free mesh's affine transform for a free
    // template's curves, else the identity; false when the mesh has none.
    bool _transform(QTransform& out) const;

    QDomDocument _doc;
    CurveSnapshot _before;
    vCurve _curve;
    vCurve _second;
    int _index;
    TGraphicsBase _owner;
};
