/*
 * Cuts a curve in place: the original keeps the nodes up to the cut, and a second curve, built
 * once and then reused, takes the rest. The constructor snapshots the uncut curve and remembers
 * its owner. redo cuts, hands the second curve to that owner and reopens the edit controls; undo
 * restores the snapshot and takes the second curve away again.
 */
#include "commands/commBreakCurve.h"

#include "commands/CommandIds.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int CurveControlType = 0x1001004u;

void openControl(vGLWidget* view, const vCurve& curve, const QTransform& transform)
{
    vCurveControl control(view);
    control.setCurve(curve, transform);
    view->appendControl(control);
}

} // namespace

commBreakCurve::commBreakCurve(const QString& text, const vCurve& curve, int index, vGLWidget*,
                               QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _second(TGraphicsBase()), _index(index)
{
    // Has to happen before the first redo, which shortens this same curve object.
    _before.take(_doc, QStringLiteral("before"), _curve);
    if (!_curve.isNull())
        _owner = _curve->owner();
}

commBreakCurve::~commBreakCurve() = default;

int commBreakCurve::id() const
{
    return CommandIds::BreakCurve;
}

// A curve outside a free template gets the identity and counts as placed. On false the callers
// open no control, but the cut or its undo still stands.
bool commBreakCurve::_transform(QTransform& out) const
{
    out = QTransform();
    if (!TFreeStrokesTemplate::isFreeStrokesTemplate(_owner))
        return true;
    const TGraphicsBase mesh = _owner->owner();
    if (mesh.isNull() || !TObjects::isFreeMesh(mesh->objectType()))
        return false;
    return TFreeMesh(mesh).getAffineTransform(out);
}

void commBreakCurve::redo()
{
    if (_curve.isNull())
        return;
    const QVector<vNode> nodes = _curve->nodes();
    // An index outside the nodes leaves the curve uncut and _second null, which undo checks for
    // before it detaches anything.
    if (_index < 0 || _index >= nodes.size())
        return;
    // Both halves get node _index: with 5 nodes and _index 2 the first keeps nodes 0 to 2 and the
    // second takes 2 to 4. The local list is a copy, so the tail is still there after this
    // assignment.
    _curve->nodesRef() = nodes.mid(0, _index + 1);
    _curve->updateCurve();
    // Later redos attach the same object again, so a curve obtained from secondCurve() stays the
    // one in use.
    if (_second.isNull()) {
        _second = vCurve(nodes.mid(_index), false, QColor(0, 0, 0), QColor(0, 0, 0, 0));
        _second->updateCurve();
    }
    if (TFreeStrokesTemplate::isFreeStrokesTemplate(_owner))
        TFreeStrokesTemplate(_owner).addTemplateCurve(_second);
    else if (!_owner.isNull())
        _owner->addChild(_second);
    QTransform transform;
    const bool placed = _transform(transform);
    if (vGLWidget* view = vEnvironment::glWidget()) {
        view->clearControls(CurveControlType);
        if (placed) {
            openControl(view, _second, transform);
            openControl(view, _curve, transform);
        }
    }
    _curve->doChanged_s();
    _second->doChanged_s();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

void commBreakCurve::undo()
{
    if (_curve.isNull())
        return;
    _before.restore(_curve);
    if (!_second.isNull()) {
        if (TFreeStrokesTemplate::isFreeStrokesTemplate(_owner))
            TFreeStrokesTemplate(_owner).removeTemplateCurve(_second);
        else if (!_owner.isNull())
            _owner->removeChild(_second);
    }
    QTransform transform;
    const bool placed = _transform(transform);
    if (vGLWidget* view = vEnvironment::glWidget()) {
        view->clearControls(CurveControlType);
        if (placed)
            openControl(view, _curve, transform);
    }
    _curve->doChanged_s();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}
