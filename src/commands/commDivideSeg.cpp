/*
 * Adds an editing point to one piece of a curve as an undoable step. The first redo takes the
 * snapshot that undo restores; later redos start from the restored curve and repeat the edit with
 * the kept segment and t.
 */
#include "commands/commDivideSeg.h"

#include "commands/CommandIds.h"
#include "geometry/vSegment.h"
#include "model/vEnvironment.h"

commDivideSeg::commDivideSeg(const QString& text, const vCurve& curve, int segment, double t, vGLWidget* view,
                             QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _segment(segment), _t(t), _view(view)
{
}

commDivideSeg::~commDivideSeg() = default;

int commDivideSeg::id() const
{
    return CommandIds::DivideSeg;
}

void commDivideSeg::redo()
{
    if (_curve.isNull())
        return;
    if (!_taken) {
        _before.take(_doc, QStringLiteral("curve"), _curve);
        _taken = true;
    }
    QVector<vSegment> pieces = _curve.getSegments();
    // An index past the end falls to the last piece, and the clamped value is kept, so
    // segmentIndex() reports it after redo. On a curve without pieces it becomes -1 and nothing is
    // divided.
    if (_segment >= pieces.size())
        _segment = pieces.size() - 1;
    if (_segment >= 0) {
        if (pieces.at(_segment).type == vSegment::Straight) {
            _curve->toCurveSegment(_segment);
        } else {
            _curve->divideSegment(_segment, _t);
            // The pieces read earlier describe the undivided curve, so they are read again before
            // the new node is looked up.
            pieces = _curve.getSegments();
            // The piece after the divided one starts at the inserted node.
            if (_segment + 1 < pieces.size()) {
                const int node = pieces.at(_segment + 1).startIndex;
                if (node >= 0 && node < _curve->nodesCount())
                    _curve->nodesRef()[node].state |= vNode::Smooth;
            }
        }
    }
    _curve->updateCurve();
    _curve->doChanged_s();
    emit vEnvironment::instance()->startRender();
}

void commDivideSeg::undo()
{
    _before.restore(_curve);
    emit vEnvironment::instance()->startRender();
}
