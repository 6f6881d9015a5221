/*
 * The first redo resizes the curve between two snapshots and notes the view's selection. Later
 * redos restore the second snapshot, so the resize is computed once, and undo restores the first.
 */
#include "commands/commResizeCurve.h"

#include "commands/CommandIds.h"
#include "model/TGraphicsGroup.h"
#include "view/vGLWidget.h"

commResizeCurve::commResizeCurve(const QString& text, const vCurve& curve, const QRectF& rect, vGLWidget* view,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _rect(rect), _view(view)
{
}

commResizeCurve::~commResizeCurve() = default;

int commResizeCurve::id() const
{
    return CommandIds::ResizeCurve;
}

void commResizeCurve::_select()
{
    if (_view && !_objects.isEmpty())
        _view->setSelection(_objects, true);
}

void commResizeCurve::redo()
{
    if (_curve.isNull())
        return;
    if (!_done) {
        _before.take(_doc, QStringLiteral("before"), _curve);
        _curve->resize(_rect);
        _curve->updateCurve();
        _after.take(_doc, QStringLiteral("after"), _curve);
        // Stays empty if there is no view or no selection, and _select then leaves the view alone.
        if (_view && _view->fetchSelection())
            _objects = _view->selection(false)->children();
        _done = true;
    } else {
        _after.restore(_curve);
        _select();
    }
    // Runs on both paths, after a fresh resize as after a restore.
    _curve->doChanged_s();
}

void commResizeCurve::undo()
{
    _before.restore(_curve);
    _select();
}
