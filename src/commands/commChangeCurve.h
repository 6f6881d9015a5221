#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QList>
#include <QTransform>
#include <QUndoCommand>
#include <QVector>

class vGLWidget;

// Records a change of one or more curves that its creator applies itself:
// made while the curves still hold their old state, pushed once they hold
// the new one. The push changes nothing; undo and redo put back one state
// or the other and give the view's curve-edit control its curve again.
class commChangeCurve : public QUndoCommand
{
public:
    commChangeCurve(const QString& text, const vCurve& curve, vGLWidget* view, QUndoCommand* parent = nullptr);
    commChangeCurve(const QString& text, const QList<vCurve>& curves, vGLWidget* view,
                    QUndoCommand* parent = nullptr);
    ~commChangeCurve() override;

    void redo() override;
    void undo() override;
    int id() const override;

    const QList<vCurve>& curves() const { return _curves; }
    const vCurve& curve() const { return _curve; }

private:
    void _refresh_masks();
    void _refresh_curves();
    void _restore(const CurveSnapshot& single, const QVector<CurveSnapshot>& list);
    void _give_control();

    vCurve _curve;
    vCurve _control_curve;
    QTransform _control_tx;
    QList<vCurve> _curves;
    QDomDocument _doc;
    QVector<CurveSnapshot> _before_list;
    QVector<CurveSnapshot> _after_list;
    CurveSnapshot _after;
    CurveSnapshot _before;
    bool _done = false;
    vGLWidget* _view;
};
