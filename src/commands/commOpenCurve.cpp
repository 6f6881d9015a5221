/*
 * Breaks a curve at one node on redo and writes a snapshot back on undo, each followed by a render
 * request.
 */
#include "commands/commOpenCurve.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

commOpenCurve::commOpenCurve(const QString& text, const vCurve& curve, int index, vGLWidget*, QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _index(index)
{
    // Taken once, before any redo, so undo returns the curve to its state at construction.
    _before.take(_doc, QStringLiteral("before"), _curve);
}

commOpenCurve::~commOpenCurve() = default;

int commOpenCurve::id() const
{
    return CommandIds::OpenCurve;
}

void commOpenCurve::redo()
{
    if (_curve.isNull())
        return;
    _curve->breakNode(_index);
    _curve->updateCurve();
    _curve->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

void commOpenCurve::undo()
{
    if (_curve.isNull())
        return;
    _before.restore(_curve);
    emit vEnvironment::instance()->startRender();
}
