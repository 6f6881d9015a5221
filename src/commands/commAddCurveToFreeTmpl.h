#pragma once

#include "geometry/vCurve.h"
#include "templates/advanced/TFreeStrokesTemplate.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QUndoCommand>

class vGLWidget;

// Adds one or several template curves to a free template and, when asked,
// opens them for editing on the canvas. The curves that the canvas edited
// when the command was made come back, as they were then, on undo.
class commAddCurveToFreeTmpl : public QUndoCommand
{
public:
    commAddCurveToFreeTmpl(const QString& text, const vCurve& curve, const TFreeStrokesTemplate& freeTemplate,
                           vGLWidget* view, bool showControls);
    commAddCurveToFreeTmpl(const QString& text, const QList<vCurve>& curves,
                           const TFreeStrokesTemplate& freeTemplate, vGLWidget* view, bool showControls);
    ~commAddCurveToFreeTmpl() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    void _remember_controls();
    void _restore_control_curves();
    // A curve-edit control for the curve, through the affine placement of
    // the template's form; nothing when the form has none.
    void _show(const vCurve& curve);
    QList<vCurve> _added() const;

    vGLWidget* _view;
    TFreeStrokesTemplate _template;
    vCurve _curve;
    QList<vCurve> _curves;
    QList<vCurve> _control_curves;
    QDomDocument _doc;
    QList<QDomElement> _states;
    bool _show_controls;
};
