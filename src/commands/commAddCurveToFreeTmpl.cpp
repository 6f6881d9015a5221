/*
 * Adds curves to a free template as an undoable step and swaps the curve-edit controls along with
 * them. The constructors record the curves under edit and a snapshot of each; redo and undo both
 * write those snapshots back, so the older curves have the same shape on either side of the step.
 * _added gives redo and undo the same list, whichever constructor was used.
 */
#include "commands/commAddCurveToFreeTmpl.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"
#include "rendering/TFreeMesh.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int FreeMeshType = 0x1004101;

} // namespace

commAddCurveToFreeTmpl::commAddCurveToFreeTmpl(const QString& text, const vCurve& curve,
                                               const TFreeStrokesTemplate& freeTemplate, vGLWidget* view,
                                               bool showControls)
    : QUndoCommand(text), _view(view), _template(freeTemplate), _curve(curve), _doc(QStringLiteral("states")),
      _show_controls(showControls)
{
    // This has to happen before the first redo, which clears the controls that the curves are read
    // from.
    _remember_controls();
}

// _curve is left null here, and that is how _added knows to return the list.
commAddCurveToFreeTmpl::commAddCurveToFreeTmpl(const QString& text, const QList<vCurve>& curves,
                                               const TFreeStrokesTemplate& freeTemplate, vGLWidget* view,
                                               bool showControls)
    : QUndoCommand(text), _view(view), _template(freeTemplate), _curve(static_cast<CurveData*>(nullptr)),
      _curves(curves), _doc(QStringLiteral("states")), _show_controls(showControls)
{
    _remember_controls();
}

commAddCurveToFreeTmpl::~commAddCurveToFreeTmpl() = default;

int commAddCurveToFreeTmpl::id() const
{
    return CommandIds::AddCurveToFreeTmpl;
}

void commAddCurveToFreeTmpl::_remember_controls()
{
    if (!_view)
        return;
    for (const TGraphicsBase& control : _view->controls(AbstractToolData::CurveEditControl)) {
        const vCurve curve = vCurveControl(control).curve();
        // Skipping before both appends keeps _control_curves and _states the same length, with
        // equal indexes belonging together; the restore relies on that.
        if (curve.isNull())
            continue;
        StorageData storage;
        _control_curves << curve;
        _states << CommandSnapshot::write(_doc, QStringLiteral("curves"), curve, &storage);
    }
}

void commAddCurveToFreeTmpl::_restore_control_curves()
{
    for (int i = 0; i < _control_curves.size(); ++i) {
        StorageData storage;
        CommandSnapshot::restore(_states.at(i), _control_curves.at(i), &storage);
    }
}

QList<vCurve> commAddCurveToFreeTmpl::_added() const
{
    return _curve.isNull() ? _curves : QList<vCurve>({_curve});
}

void commAddCurveToFreeTmpl::redo()
{
    if (_view)
        _view->clearControls(AbstractToolData::CurveEditControl);
    // Edits made to the earlier curves since the command was created are dropped here, before the
    // new curves go in.
    _restore_control_curves();
    if (_template.isNull())
        return;
    for (const vCurve& curve : _added()) {
        _template.addTemplateCurve(curve);
        _show(curve);
    }
}

void commAddCurveToFreeTmpl::undo()
{
    if (!_template.isNull()) {
        for (const vCurve& curve : _added())
            _template.removeTemplateCurve(curve);
    }
    if (_view)
        _view->clearControls(AbstractToolData::CurveEditControl);
    // The controls reopen on the remembered curves first, then the snapshots overwrite the
    // contents of those curves.
    for (const vCurve& curve : _control_curves)
        _show(curve);
    _restore_control_curves();
}

void commAddCurveToFreeTmpl::_show(const vCurve& curve)
{
    // With showControls off no control is opened, neither for added curves in redo nor for
    // remembered ones in undo.
    if (!_show_controls || !_view || _template.isNull() || curve.isNull())
        return;
    const TGraphicsBase owner = _template->owner();
    // The type must match exactly; an owner with further bits set gets no control.
    if (owner.isNull() || owner->objectType() != FreeMeshType)
        return;
    const TFreeMesh mesh(owner);
    QTransform placement;
    if (!mesh.getAffineTransform(placement))
        return;
    const vCurveControl control(_view);
    control.setCurve(curve, placement);
    control->setOwner(mesh);
    _view->appendControl(control);
}
