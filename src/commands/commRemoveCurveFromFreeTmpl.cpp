/*
 * Looks up the curve's index in the template, removes the curve and runs the child commands. Undo
 * hands that index and the same curve object back to the template before it undoes the children.
 */
#include "commands/commRemoveCurveFromFreeTmpl.h"

#include "commands/CommandIds.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"

commRemoveCurveFromFreeTmpl::commRemoveCurveFromFreeTmpl(const QString& text, const vCurve& curve,
                                                         const TFreeStrokesTemplate& freeTemplate, vGLWidget* view,
                                                         QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _template(freeTemplate), _curve(curve)
{
}

commRemoveCurveFromFreeTmpl::~commRemoveCurveFromFreeTmpl() = default;

int commRemoveCurveFromFreeTmpl::id() const
{
    return CommandIds::RemoveCurveFromFreeTmpl;
}

void commRemoveCurveFromFreeTmpl::redo()
{
    if (!_template.isNull()) {
        const TGraphicsGroup curves = _template.templateCurves();
        // Must be read before the removal, while the curve is still in the list. It is -1 when the
        // template has no curve group or the group doesn't hold the curve.
        _index = curves.isNull() ? -1 : curves->children().indexOf(_curve);
        _template.removeTemplateCurve(_curve);
    }
    QUndoCommand::redo();
    emit vEnvironment::instance()->startRender();
}

void commRemoveCurveFromFreeTmpl::undo()
{
    if (!_template.isNull()) {
        if (_index >= 0)
            _template.insertTemplateCurve(_index, _curve);
        else
            _template.addTemplateCurve(_curve);
    }
    QUndoCommand::undo();
    emit vEnvironment::instance()->startRender();
}
