/*
 * Inserts a node into a curve, or closes the curve, and undoes either by restoring a snapshot of
 * the whole curve. Because undo does not remove the node itself, it needs no record of which of
 * the two happened.
 */
#include "commands/commAddNode.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

#include <algorithm>

commAddNode::commAddNode(const QString& text, const vCurve& curve, int index, const vNode& node, vGLWidget* view,
                         QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _node(node), _index(index), _view(view)
{
}

commAddNode::~commAddNode() = default;

int commAddNode::id() const
{
    return CommandIds::AddNode;
}

void commAddNode::redo()
{
    if (_curve.isNull())
        return;
    // Taken at the first redo, just before the change, and kept for later ones.
    if (!_taken) {
        _before.take(_doc, QStringLiteral("curve"), _curve);
        _taken = true;
    }
    QVector<vNode>& nodes = _curve->nodesRef();
    // The positions must be equal, not just near. When the curve closes, _node is not inserted, so
    // the node count stays the same.
    if (_close_on_first && !_curve->isClosed() && !nodes.isEmpty()
        && nodes.first().position == _node.position) {
        _curve->setClosed(true);
    } else {
        // The index is clamped to the ends: with four nodes, -1 inserts at 0 and 9 appends at 4.
        nodes.insert(std::max(0, std::min(_index, int(nodes.size()))), _node);
    }
    _curve->updateCurve();
    _curve->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

void commAddNode::undo()
{
    _before.restore(_curve);
    emit vEnvironment::instance()->startRender();
}
