/*
 * Undoable edit of one node's smoothness: the constructor snapshots the curve into a DOM document,
 * redo() applies the flag, and undo() restores the snapshot; both then ask for a new render.
 */
#include "commands/commSmoothNode.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

commSmoothNode::commSmoothNode(const QString& text, const vCurve& curve, int index, bool smooth, vGLWidget*,
                               QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _index(index), _smooth(smooth)
{
    // Has to happen here, because pushing the command onto a QUndoStack runs redo() at once.
    _before.take(_doc, QStringLiteral("before"), _curve);
}

commSmoothNode::~commSmoothNode() = default;

int commSmoothNode::id() const
{
    return CommandIds::SmoothNode;
}

void commSmoothNode::redo()
{
    if (_curve.isNull())
        return;
    _curve->setSmoothNode(_index, _smooth);
    _curve->doChanged_s();
    _curve->updateCurve();
    emit vEnvironment::instance()->startRender();
}

void commSmoothNode::undo()
{
    if (_curve.isNull())
        return;
    _before.restore(_curve);
    emit vEnvironment::instance()->startRender();
}
