#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"
#include "model/TGraphicsBase.h"

#include <QDomDocument>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Joins a second curve onto the end of the first: the first curve is
// reversed when asked, the second unless it is kept as it runs; the second
// curve's first node gives way to the first curve's last. The second curve
// leaves its place, and undo puts it back there.
class commMergeCurve : public QUndoCommand
{
public:
    commMergeCurve(const QString& text, const vCurve& first, const vCurve& second, const TGraphicsBase& owner,
                   const QTransform& transform, bool reverseFirst, bool keepSecond, vGLWidget* view,
                   QUndoCommand* parent = nullptr);
    ~commMergeCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    void _open_controls(bool both);

    QDomDocument _doc;
    CurveSnapshot _before1;
    CurveSnapshot _before2;
    vCurve _first;
    vCurve _second;
    TGraphicsBase _owner;
    QTransform _transform;
    bool _reverse_first;
    bool _keep_second;
    vGLWidget* _view;
    // Where the second curve was among its template's curves or its owner's
    // children when the merge took it out; -1 when it was in neither.
    int _second_index = -1;
    TGraphicsBase _second_template;
    // Which list of a form held the second curve: its vector mask (1), its
    // wrinkles (2), or neither (0).
    int _second_form_list = 0;
};
