/*
 * Closes a curve as an undoable step: the constructor snapshots the curve, redo edits its nodes in
 * place and undo writes the snapshot back, so the command must be built before the curve changes.
 */
#include "commands/commCloseCurve.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"

#include <QLineF>

commCloseCurve::commCloseCurve(const QString& text, const vCurve& curve, vGLWidget*, QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve)
{
    _before.take(_doc, QStringLiteral("before"), _curve);
}

commCloseCurve::~commCloseCurve() = default;

int commCloseCurve::id() const
{
    return CommandIds::CloseCurve;
}

void commCloseCurve::redo()
{
    if (_curve.isNull())
        return;
    QVector<vNode>& nodes = _curve->nodesRef();
    // A last node 0.005 away from the first is dropped, as the closing piece would otherwise join
    // two nearly coincident nodes; one 0.01 away stays.
    if (nodes.size() > 1 && QLineF(nodes.first().position, nodes.last().position).length() < 0.01)
        nodes.removeLast();
    _curve->setClosed(true);
    _curve->updateCurve();
    _curve->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

void commCloseCurve::undo()
{
    if (_curve.isNull())
        return;
    _before.restore(_curve);
    emit vEnvironment::instance()->startRender();
}
