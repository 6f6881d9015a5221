// The pointer gestures of the curve-edit control: hovering, dragging nodes,
// handles and whole curves, cloning, closing and merging by drag, clicking
// to select or add a node and double-clicking to smooth one.

#include "tools/vCurveControl.h"

#include "geometry/LengthUnits.h"
#include "commands/commAddCurveToFreeTmpl.h"
#include "commands/commAddNode.h"
#include "commands/commChangeCurve.h"
#include "commands/commChangeObject.h"
#include "commands/commDivideSeg.h"
#include "commands/commMergeCurve.h"
#include "commands/commSmoothNode.h"
#include "geometry/vCurveCalculator.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QSet>

#include <cmath>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int IntervalProperty = 0x11000001u;
// Multiplies the free-curve template's interval property to give the snap step of a drag, so
// doubling the interval doubles the step.
const double SnapFactor = LengthUnits::ParameterPointsPerMillimetre;

// Gives 1 for a missing view and for a zoom that is zero, negative, infinite or not a number,
// because callers divide by the result. Dividing a tolerance by the zoom keeps it the same size on
// screen: 4.0 at zoom 2 is 2 scene units.
double zoomOf(const vGLWidget* view)
{
    const double z = view ? view->scale() : 1.0;
    return z > 0 && std::isfinite(z) ? z : 1.0;
}

bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

// Two curves have the same owner when the owners' ids are equal; curves
// without owner count as sharing one.
bool sameOwner(const vCurve& a, const vCurve& b)
{
    const TGraphicsBase oa = a->owner();
    const TGraphicsBase ob = b->owner();
    if (oa.isNull() || ob.isNull())
        return oa.isNull() && ob.isNull();
    return oa->objectId() == ob->objectId();
}

// The step's pointer put on the whole multiple of `step` nearest to its
// distance from `from`, halves away from zero.
QPointF snapAlong(const QPointF& from, const QPointF& to, double step)
{
    const QLineF line(from, to);
    const double d = line.length();
    // Coinciding points have no direction, and dividing by their distance would fail, so the
    // pointer is returned as it is.
    if (!(d > 0))
        return to;
    // With step 5 a distance of 12 becomes 10, as 2.4 rounds to 2, and a distance of 2 becomes 0,
    // which puts the point back on `from`. The step must be above zero; drag tests this before
    // calling.
    const double snapped = std::round(d / step) * step;
    return from + (to - from) * (snapped / d);
}

} // namespace

void CurveControlData::_set_view_cursor(const char* name)
{
    // The doubled picture is taken only at a pixel ratio of exactly 2; a ratio of 1.5 or 3 gets
    // the plain one.
    const bool twice = qApp && qGuiApp->devicePixelRatio() == 2;
    const QString path = QStringLiteral(":/cursors/resources/cursors/%1%2.png")
                             .arg(QLatin1String(name), twice ? QStringLiteral("@2x") : QString());
    // The tool cursor is set first, since the view is then given whatever toolCursor() returns.
    setToolCursor(QCursor(QPixmap(path), 0, 0));
    if (view())
        view()->setCursor(toolCursor());
}

// ------------------------------------------------------------------ hover

bool CurveControlData::canAcceptHover(QGraphicsSceneMouseEvent* event)
{
    // The three hit tests run on each call, with no early exit, so the remembered results stay
    // current. _curve_hovered is also kept for canAcceptDrag, which uses it to decide whether the
    // curve body was grabbed.
    if (_curve.isNull())
        return false;
    const QPointF p = event->scenePos();
    const bool node = _hit_node(p);
    const bool marker = _hit_add_marker(p);
    double t = 0;
    _curve_hovered = getHitCurveT(p, t);
    // Redraws only when a result differs from the last call, so moving the pointer about within
    // the same hit doesn't flood the workspace with updates.
    if (node != _last_node_hit || marker != _last_marker_hit || _curve_hovered != _last_curve_hit) {
        emit vEnvironment::instance()->updateWorkspace();
        _last_node_hit = node;
        _last_marker_hit = marker;
        _last_curve_hit = _curve_hovered;
    }
    return node || marker || _curve_hovered;
}

void CurveControlData::hoverEnter(QGraphicsSceneMouseEvent*)
{
    _hovered = true;
    emit vEnvironment::instance()->updateWorkspace();
}

void CurveControlData::hoverLeave(QGraphicsSceneMouseEvent*)
{
    // Takes one override cursor off the application's stack; Qt ignores the call when the stack is
    // empty.
    QGuiApplication::restoreOverrideCursor();
    _hovered = false;
    emit vEnvironment::instance()->updateWorkspace();
}

// ------------------------------------------------------------------ drag

bool CurveControlData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    // Decides what a press grabs. A hovered node of this curve comes first and is accepted even if
    // the curve is locked for transforms, because the lock is tested only afterwards and bars just
    // the move of the whole curve. _curve_drag tells beginDrag, drag and endDrag which of the two
    // it is.
    _curve_drag = false;
    if (_curve.isNull())
        return false;
    const int n = _curve->nodesCount();
    if (_hovered && _hovered_node_ix >= 0 && _hovered_node_ix < n)
        return true;
    // A node hovered in another control keeps this one from taking the press as a near miss of its
    // curve, so the node's own control can have the drag. A direct hit on this curve still counts.
    bool nodeHovered = false;
    for (const vCurveControl& control : _controls()) {
        const CurveControlData* d = control.data();
        if (d && d->_hovered && !d->_curve.isNull() && d->_hovered_node_ix >= 0
            && d->_hovered_node_ix < d->_curve->nodesCount())
            nodeHovered = true;
    }
    if (_curve->isLockedForTransform())
        return false;
    const QPointF inCurve = _curve_tx.inverted().map(event->scenePos());
    bool near = false;
    if (!_curve_hovered && !nodeHovered) {
        // The tolerance is 2 screen units turned into curve units: at zoom 2 and curve scale 0.5
        // it is 2 / 2 / 0.5 = 2. A quarter turn makes m11 zero, so the scale then comes from the
        // determinant, and if that is zero too, 1 is used.
        double scale = _curve_tx.m11();
        if (!(std::abs(scale) > 0))
            scale = std::sqrt(std::abs(_curve_tx.determinant()));
        double distance = 2.0 / zoomOf(view()) / std::abs(scale > 0 || scale < 0 ? scale : 1.0);
        double t;
        QPointF nearest;
        near = vCurveCalculator(_curve).getDistaceTo(inCurve, distance, t, nearest);
    }
    if (_curve_hovered || near) {
        // The grab point in curve coordinates, from which drag measures its first step.
        _curve_point = inCurve;
        _curve_drag = true;
        return true;
    }
    return false;
}

// Prepares the gesture that canAcceptDrag chose: settles the selection, inserts a node or clones
// curves when Alt is held, and builds the undo command in _pending. That command is made before
// anything moves and is handed to the view only by endDrag.
void CurveControlData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    _moved_curves.clear();
    _close = false;
    if (_curve.isNull())
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    QVector<vNode>& nodes = _curve->nodesRef();
    const bool nodeValid = _hovered_node_ix >= 0 && _hovered_node_ix < nodes.size();
    // Grabbing an unselected node drops the curve's old selection, while grabbing a selected one
    // keeps it, so that a group of nodes can be dragged together. Shift or Ctrl keeps the
    // selection in both cases.
    if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
        if (nodeValid && !(nodes.at(_hovered_node_ix).state & SelectedBit)) {
            _current_node_ix = -1;
            for (vNode& node : nodes)
                node.state &= ~SelectedBit;
        }
    }
    // A form's outline keeps the nodes its grid gives it.
    if ((mods & Qt::AltModifier) && nodeValid && (nodes.at(_hovered_node_ix).state & OnCurveBit)
        && !_is_form_outline()) {
        // Alt on an on-curve node inserts a copy of it, and the drag continues with one of the
        // pair. The copy gives up the junction bit, so the insertion doesn't produce a second
        // junction node.
        vNode copy = nodes.at(_hovered_node_ix);
        const bool junction = copy.state & JunctionBit;
        if (junction) {
            copy.state &= ~JunctionBit;
            if (_hovered_node_ix == 0)
                _hovered_node_ix = 1;
        }
        auto* add = new commAddNode(tr("Add node"), _curve, _hovered_node_ix, copy, view());
        add->setCloseOnFirstNode(false);
        if (view())
            view()->execute(add, false);
        else
            delete add;
        // Moves the hovered index on to the node to be dragged. A plain node 3 becomes 4 and a
        // plain node 0 stays 0; junction node 0 has already become 1 above, and a junction node
        // elsewhere keeps its index.
        if (_hovered_node_ix >= 1 && !junction)
            ++_hovered_node_ix;
    }
    _clone = false;
    _constrain = false;
    _ctrl = false;
    _offset_side = 0;
    _snap_step = 0.0;
    const TGraphicsBase owner = _curve->owner();
    const bool freeTemplate = TFreeStrokesTemplate::isFreeStrokesTemplate(owner);
    if (freeTemplate) {
        // Only curves of a free-curve template get a snap step. For others it stays 0, which turns
        // snapping off in drag.
        _snap_step = owner->getPropertyDouble(IntervalProperty, 1.0) * SnapFactor;
        // Alt away from a node clones the curves; on a node Alt has already been used above to add
        // one.
        if ((mods & Qt::AltModifier) && !(_hovered_node_ix >= 0 && _hovered_node_ix < _curve->nodesCount()))
            _start_clone(TFreeStrokesTemplate(owner));
    }
    // A plain curve drag moves the curves of the view's curve-edit controls together. When
    // cloning, _start_clone has already filled the list with the copies, so the originals stay
    // where they are.
    if (!_clone) {
        for (const vCurveControl& control : _controls())
            _moved_curves << control.curve();
    }
    _press_pos = event->scenePos();
    // A command left over from a drag that never reached endDrag is dropped here, as the pointer
    // is about to be reused.
    delete _pending;
    _pending = nullptr;
    if (_curve_drag) {
        _pending = new commChangeCurve(_moved_curves.size() > 1 ? tr("Move curves") : tr("Move curve"),
                                       _moved_curves, view());
    } else if (_hovered_node_ix >= 0 && _hovered_node_ix < _curve->nodesCount()) {
        // Where the dragged node starts. drag pulls the pointer back to this point when it comes
        // close, so a node can be returned exactly to its place.
        _grab_pos = _curve_tx.map(_curve->nodes().at(_hovered_node_ix).position);
        // Every curve the drag can move is recorded: the dragged one and the
        // curves of the same owner whose selected nodes follow it.
        QList<vCurve> recorded;
        for (const vCurveControl& control : _controls()) {
            const vCurve c = control.curve();
            if (c.isNull() || c == _curve || !sameOwner(c, _curve))
                continue;
            for (const vNode& node : c->nodes()) {
                if (node.state & SelectedBit) {
                    recorded << c;
                    break;
                }
            }
        }
        if (recorded.isEmpty()) {
            _pending = new commChangeCurve(tr("Move nodes"), _curve, view());
        } else {
            // The dragged curve last: the refresh after undo follows it.
            recorded << _curve;
            _pending = new commChangeCurve(tr("Move nodes"), recorded, view());
        }
        emit vEnvironment::instance()->objectWillBeChanged(_curve, _details_text(_hovered_node_ix));
    }
}

// Moves the grabbed thing by the difference between where it is now and where the pointer wants
// it. A curve drag ends in the first block; the rest handles a single grabbed node and the
// selected nodes that follow it.
void CurveControlData::drag(QGraphicsSceneMouseEvent* event)
{
    if (_curve.isNull())
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    _ctrl = mods & Qt::ControlModifier;
    _constrain = mods & (Qt::ShiftModifier | Qt::ControlModifier);
    const QPointF raw = event->scenePos();
    QPointF pointer = raw;
    // Shift holds the move to the axis with the larger distance from the press: from (10, 10), a
    // pointer at (14, 30) becomes (10, 30). Equal distances give a horizontal move.
    if (mods & Qt::ShiftModifier) {
        const QPointF d = raw - _press_pos;
        if (std::abs(d.y()) > std::abs(d.x()))
            pointer.setX(_press_pos.x());
        else
            pointer.setY(_press_pos.y());
    }
    const double z = zoomOf(view());
    const QTransform fromScene = _curve_tx.inverted();

    if (_curve_drag) {
        QPointF p = fromScene.map(pointer);
        bool rebuilt = false;
        if (_constrain && _snap_step > 0) {
            // Snapping works on the total distance from the press, not on the single step, so
            // rounding doesn't add up over many mouse moves.
            const QPointF snapped = snapAlong(_press_pos, pointer, _snap_step);
            p = fromScene.map(snapped);
            // Ctrl with clones makes parallel copies instead of shifted ones. The distance handed
            // over is measured in curve units, as the nodes are.
            if (_ctrl && _clone && !_clone_pairs.isEmpty()) {
                _rebuild_parallel_clones(p, QLineF(fromScene.map(_press_pos), p).length());
                rebuilt = true;
            }
        }
        // Clones rebuilt as parallel copies already stand at the drag
        // distance: moving them on by the step would put them off it.
        const QPointF step = rebuilt ? QPointF() : p - _curve_point;
        for (const vCurve& c : _moved_curves) {
            if (c.isNull())
                continue;
            c->applyTransform(QTransform::fromTranslate(step.x(), step.y()));
            c->doChanged_s();
        }
        // Steps are relative, so the reached point must be kept for the next event: pointer
        // positions 3 and then 5 from the grab point give steps of 3 and 2. Without this line the
        // curves would move further than the pointer.
        _curve_point = p;
        if (view())
            view()->updateModel();
        emit vEnvironment::instance()->updateWorkspace();
        return;
    }

    QVector<vNode>& nodes = _curve->nodesRef();
    const int n = nodes.size();
    if (_hovered_node_ix < 0 || _hovered_node_ix >= n)
        return;
    // Both end states are worked out afresh on each move, so dragging away from an end again
    // cancels the closing or merging.
    _close = false;
    _merge_target = TGraphicsBase();
    // Near its starting place the node snaps back to it; at zoom 2 that is within 0.4 scene units.
    // This comes first, so an end node that has hardly moved neither closes nor merges its curve.
    if (QLineF(pointer, _grab_pos).length() < 0.8 / z) {
        pointer = _grab_pos;
    } else if (!_curve->isClosed() && n > 1) {
        const bool last = _hovered_node_ix == n - 1;
        const bool first = _hovered_node_ix == 0;
        const QPointF firstPos = _curve_tx.map(nodes.first().position);
        const QPointF lastPos = _curve_tx.map(nodes.last().position);
        // An end dropped on the other end of its own curve lands exactly on it, and endDrag then
        // closes the curve. Other curves are looked at only if this doesn't apply, so a drag never
        // has both a closing and a merge target.
        if (last && QLineF(pointer, firstPos).length() < 4.0 / z) {
            pointer = firstPos;
            _close = true;
        } else if (first && QLineF(pointer, lastPos).length() < 4.0 / z) {
            pointer = lastPos;
            _close = true;
        } else if (first || last) {
            _find_merge_target(pointer, z);
        }
    }
    // Undoes the control's scene transform first and the curve transform second, the reverse of
    // the way from curve to scene.
    const QPointF inCurve = fromScene.map(_scene_tx().inverted().map(pointer));
    // Measured from the node's present position, not from the last pointer position, so a snap
    // made on one move is taken back correctly on the next.
    const QPointF step = inCurve - nodes.at(_hovered_node_ix).position;

    if (_curve->caption() == QLatin1String("rect")) {
        vNode* prev = nullptr;
        vNode* next = nullptr;
        const bool hasPrev = _curve->getNodeAt(_hovered_node_ix - 1, prev);
        const bool hasNext = _curve->getNodeAt(_hovered_node_ix + 1, next);
        const QPointF at = nodes.at(_hovered_node_ix).position;
        // The corners stay at right angles: the neighbour on the same
        // vertical side follows across, the other one up or down.
        if (hasPrev && hasNext) {
            // With the corner at (0, 0), neighbours at (0, 10) and (20, 0) and a step of (3, 2),
            // the neighbour with equal x goes to (3, 10), the other to (20, 2), and the corner to
            // (3, 2). The x values are compared exactly. If neither neighbour matches, only the
            // corner moves.
            vNode* vertical = prev->position.x() == at.x() ? prev : (next->position.x() == at.x() ? next : nullptr);
            if (vertical) {
                vNode* horizontal = vertical == prev ? next : prev;
                vertical->position.rx() += step.x();
                horizontal->position.ry() += step.y();
            }
        }
        _curve->nodesRef()[_hovered_node_ix].position += step;
    } else {
        const bool alt = mods & Qt::AltModifier;
        const bool shift = mods & Qt::ShiftModifier;
        // The pointer without the Shift axis lock: _move_nodes uses its distance from a handle's
        // node as the handle's new length.
        const QPointF rawInCurve = fromScene.map(_scene_tx().inverted().map(raw));
        // The same choice of curves as beginDrag records: this one, and those of the same owner. A
        // curve shown by more than one control is taken once, or its nodes would move twice.
        QList<vCurve> curves{_curve};
        for (const vCurveControl& control : _controls()) {
            const vCurve c = control.curve();
            if (!c.isNull() && !curves.contains(c) && sameOwner(c, _curve))
                curves << c;
        }
        // Only this curve has a dragged node; the others get -1 and move just their selected
        // nodes.
        for (const vCurve& c : curves)
            _move_nodes(c, c == _curve ? _hovered_node_ix : -1, step, rawInCurve, shift, alt);
    }
    _curve->doChanged_s();
    _curve->updateCurve();
    emit vEnvironment::instance()->objectChanged(_curve, _details_text(_hovered_node_ix));
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// Works in two passes: the first moves the chosen nodes with their handles, the second restores
// smoothness around them. `moved` makes sure a node takes the step once, even if it is both
// selected and the handle of a selected node.
void CurveControlData::_move_nodes(const vCurve& curve, int dragged, const QPointF& step,
                                   const QPointF& rawPointer, bool shift, bool alt)
{
    QVector<vNode>& nodes = curve->nodesRef();
    const int n = nodes.size();
    if (n == 0)
        return;
    const bool closed = curve->isClosed();
    QVector<char> moved(n, 0);
    QList<int> chosen;
    for (int i = 0; i < n; ++i) {
        if ((nodes.at(i).state & SelectedBit) || i == dragged)
            chosen << i;
    }
    if (chosen.isEmpty())
        return;
    const auto neighbour = [&](int i, int delta) -> int {
        const int j = i + delta;
        if (j >= 0 && j < n)
            return j;
        if (!closed)
            return -1;
        // Wraps round on a closed curve: with 6 nodes the one before 0 is 5 and the one after 5 is
        // 0. On an open curve a missing neighbour is -1, which callers must test.
        return (j + n) % n;
    };
    for (int i : chosen) {
        if (moved.at(i))
            continue;
        vNode& node = nodes[i];
        bool done = false;
        // With Shift a handle keeps its direction and only its length follows the pointer. Its
        // on-curve node is looked for after it, then before it; a handle that has neither falls
        // through to the plain step.
        if (shift && (node.state & HandleBit)) {
            int anchor = neighbour(i, 1);
            if (anchor < 0 || !(nodes.at(anchor).state & OnCurveBit))
                anchor = neighbour(i, -1);
            if (anchor >= 0 && (nodes.at(anchor).state & OnCurveBit)) {
                // Set even when the handle can't be resized, so a locked handle or one lying on
                // its node stays put instead of taking the plain step.
                done = true;
                const QPointF centre = nodes.at(anchor).position;
                const QPointF direction = node.position - centre;
                const double length = QLineF(centre, node.position).length();
                const double wanted = QLineF(centre, rawPointer).length();
                // The zero tests guard the division and keep the handle from collapsing onto its
                // node, where its direction would be lost. A handle at (3, 4) from its node has
                // length 5; with the pointer 10 away it goes to (6, 8).
                if (!(node.state & LockedBit) && wanted > 0 && length > 0)
                    node.position = centre + direction * (wanted / length);
            }
        }
        if (!done)
            node.position += step;
        moved[i] = 1;
        // Handles next to a moved on-curve node go with it, which keeps the shape around it; Alt
        // leaves them behind. If nodes 3 and 4 are selected and 4 is a handle of 3, it moves here
        // and the outer loop then skips it.
        if ((node.state & OnCurveBit) && !alt) {
            for (int delta : {1, -1}) {
                const int j = neighbour(i, delta);
                if (j >= 0 && !moved.at(j) && (nodes.at(j).state & HandleBit)) {
                    nodes[j].position += step;
                    moved[j] = 1;
                }
            }
        }
    }
    // Runs after the whole move, so the checks see final positions. The nodes up to two places
    // away are checked as well, because a moved handle may belong to a neighbouring smooth node.
    // The indices aren't limited here: for j = 0 checkSmoothNode is also given -2 and -1.
    for (int j : chosen) {
        curve->checkSmoothNode(j, alt);
        for (int k : {j - 2, j - 1, j + 1, j + 2})
            curve->checkSmoothNode(k, false);
    }
    curve->doChanged_s();
    curve->updateCurve();
}

// Looks for an open curve in another control with an end within 4 screen units of the pointer. The
// first match in the view's order is taken, even if a later one is nearer. The caller clears
// _merge_target beforehand, as nothing is written when there is no match.
void CurveControlData::_find_merge_target(const QPointF& scene, double zoom)
{
    const QList<vCurveControl> controls = _controls();
    if (controls.size() < 2)
        return;
    for (const vCurveControl& control : controls) {
        CurveControlData* d = control.data();
        if (!d || d == this || d->_curve.isNull() || d->_curve->isClosed() || d->_curve->nodesCount() == 0)
            continue;
        const QTransform t = d->_curve_tx * d->_scene_tx();
        const QPointF first = t.map(d->_curve->nodes().first().position);
        const QPointF last = t.map(d->_curve->nodes().last().position);
        const double toFirst = QLineF(scene, first).length();
        const double toLast = QLineF(scene, last).length();
        // Picks the nearer end of the other curve; equal distances choose its first node. endDrag
        // needs the choice to join the right ends.
        const bool nearLast = toLast < toFirst;
        if ((nearLast ? toLast : toFirst) < 4.0 / zoom) {
            _merge_target = control;
            _merge_to_last = nearLast;
            return;
        }
    }
}

void CurveControlData::_start_clone(const TFreeStrokesTemplate& freeTemplate)
{
    _clone = true;
    _set_view_cursor("selector_clone_cursor");
    // The clones of an earlier gesture are no longer what a drag moves: a
    // parallel rebuild of them would change curves outside any undo step.
    _clone_pairs.clear();
    QList<vCurve> clones;
    QList<vCurveControl> cloned;
    for (const vCurveControl& control : _controls()) {
        const vCurve source = control.curve();
        if (source.isNull())
            continue;
        const vCurve copy = source->clone();
        // The pair keeps the untouched original beside its copy, because a parallel rebuild
        // computes the copy from the original each time.
        _clone_pairs << qMakePair(source, copy);
        clones << copy;
        _moved_curves << copy;
        cloned << control;
    }
    if (clones.isEmpty() || !view())
        return;
    auto* add = new commAddCurveToFreeTmpl(clones.size() > 1 ? tr("Clone curves") : tr("Clone curve"), clones,
                                           freeTemplate, view(), true);
    // The controls are switched to the copies before the command runs. If this control is among
    // them, `_curve` is already its copy when beginDrag goes on, so the drag and its undo command
    // concern the clones.
    for (int i = 0; i < cloned.size(); ++i)
        cloned.at(i).setCurve(clones.at(i), cloned.at(i).curveTx());
    view()->execute(add, false);
}

// Places each clone at the given distance to one side of its source. Positions are computed from
// the source's nodes, never from the clone's last ones, so repeated calls during a drag don't
// drift. Pointer and distance are in curve coordinates.
void CurveControlData::_rebuild_parallel_clones(const QPointF& pointer, double distance)
{
    for (const QPair<vCurve, vCurve>& pair : _clone_pairs) {
        const vCurve& source = pair.first;
        const vCurve& clone = pair.second;
        if (source.isNull() || clone.isNull())
            continue;
        vCurveCalculator calculator(source);
        double reach = 10 * _snap_step;
        double t = 0;
        QPointF nearest;
        // The side is worked out only while the pointer is within ten snap steps of the source;
        // further away the last known side stays. It starts at 0 in beginDrag, so until a side is
        // found the clones lie on their sources.
        if (calculator.getDistaceTo(pointer, reach, t, nearest)) {
            const QPointF f = calculator.getFuncXY(t + 0.01);
            const QPointF a = f - nearest;
            const QPointF b = pointer - nearest;
            // The sign of the cross product of the curve's direction and the way to the pointer.
            // With the curve running along (1, 0), a pointer at (0, 5) from the nearest point
            // gives 5 and side 1, and one at (0, -5) gives side -1.
            _offset_side = a.x() * b.y() - a.y() * b.x() >= 0 ? 1 : -1;
        }
        const QVector<vNode>& from = source->nodes();
        QVector<vNode>& to = clone->nodesRef();
        const int c = std::min(from.size(), to.size());
        const double pieces = calculator.count();
        for (int i = 0; i < c; ++i) {
            if (to.at(i).state & LockedBit)
                continue;
            // Spreads the node indices evenly over the curve's parameter range: with 7 nodes and 2
            // pieces, node 3 gets 3 * 2 / 6 = 1, the joint between the pieces. A single node gets
            // 0, which avoids dividing by zero.
            const double x = c > 1 ? i * pieces / (c - 1) : 0.0;
            to[i].position = from.at(i).position + _offset_side * calculator.getNormalAt(x, distance);
        }
        clone->updateCurve();
        clone->doChanged_s();
    }
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// Finishes the gesture in a fixed order: discard it if nothing was grabbed, hand a form outline to
// its form, or else close the curve, execute the pending move, merge, and ask for a new render.
void CurveControlData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (_clone)
        _set_view_cursor("selector_cursor");
    _moved_curves.clear();
    // The mask curve may have changed its extent, so the form's mask rectangle is cleared.
    if (_is_vector_mask && !_form.isNull())
        _form->clearMaskRect();
    if (_curve.isNull())
        return;
    const bool nodeValid = _hovered_node_ix >= 0 && _hovered_node_ix < _curve->nodesCount();
    if (!nodeValid && !_curve_drag) {
        delete _pending;
        _pending = nullptr;
        return;
    }
    // The pending command covers only the outline curve, so it is dropped unexecuted and just its
    // text is kept, for the command that _commit_outline makes for the form.
    if (_is_form_outline()) {
        // The moves of the drag were the outline's alone: the form takes them
        // now, with its strokes, in one step.
        const QString text = _pending ? _pending->text() : tr("Move nodes");
        delete _pending;
        _pending = nullptr;
        _merge_target = TGraphicsBase();
        _commit_outline(text);
        emit _notifier.curveChanged(_curve);
        if (view())
            view()->updateModel();
        emit vEnvironment::instance()->transactionFinished();
        emit vEnvironment::instance()->startRender();
        return;
    }
    const TGraphicsBase owner = _curve->owner();
    if (isOfType(owner, FreeMeshType))
        _rerender_mesh(TFreeMesh(owner));
    bool notify = false;
    // drag has put the last node exactly on the first, so one of the two is surplus once the curve
    // is closed: an open curve of 4 nodes becomes a closed one of 3. This happens before the
    // pending command is executed.
    if (!_curve->isClosed() && _close) {
        QVector<vNode>& nodes = _curve->nodesRef();
        if (!nodes.isEmpty())
            nodes.removeLast();
        _curve->setClosed(true);
        _curve->updateCurve();
        notify = true;
    }
    // The member is emptied before the view gets the command, because the destructor and the next
    // beginDrag delete whatever _pending still holds.
    QUndoCommand* pending = _pending;
    _pending = nullptr;
    if (pending && view())
        view()->execute(pending, notify);
    else
        delete pending;
    // Merging follows the move as a command of its own. reverseFirst is set when this curve was
    // dragged by its first node, and the flag after it when the target was hit at its first node,
    // so the two touching ends can be joined.
    CurveControlData* target = vCurveControl(_merge_target).data();
    if (target && nodeValid && view()) {
        const bool reverseFirst = _hovered_node_ix == 0;
        view()->execute(new commMergeCurve(tr("Merge curves"), _curve, target->_curve, this->owner(), _curve_tx,
                                           reverseFirst, !_merge_to_last, view()),
                        notify);
    }
    _merge_target = TGraphicsBase();
    _refresh_free_template();
    _rerender_form();
    emit _notifier.curveChanged(_curve);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->transactionFinished();
    emit vEnvironment::instance()->startRender();
}

void CurveControlData::_rerender_mesh(const TFreeMesh& mesh)
{
    // The mesh renders again from its first step, and its free-curve
    // templates see their curves as changed, so their strokes follow.
    mesh->setNeedRender(47);
    // Looks only at direct children of the exact free-curve template type; other children are left
    // alone.
    for (int i = 0; i < mesh->getChildsCount(); ++i) {
        const TGraphicsBase child = mesh->childAt(i);
        if (!isOfType(child, FreeCurveTemplateType))
            continue;
        const TGraphicsGroup curves = TFreeStrokesTemplate(child).templateCurves();
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& c : curves->children()) {
            if (!c.isNull())
                c->doChanged_s();
        }
    }
}

bool CurveControlData::_is_form_outline() const
{
    return _form_outline && !_curve.isNull() && isOfType(owner(), FreeMeshType);
}

// Turns the outline's node positions into a change of the form. The command is made before
// moveOutline, so that it is there before the form changes, and its transaction ends only after
// the form has been marked for rendering.
void CurveControlData::_commit_outline(const QString& text)
{
    if (!_is_form_outline())
        return;
    TFreeMesh mesh(owner());
    QVector<QPointF> positions;
    positions.reserve(_curve->nodesCount());
    for (const vNode& node : _curve->nodes())
        positions.append(node.position);
    auto* change = new commChangeObject(text, mesh, view());
    // If the form refuses the positions, no undo step is made and the outline goes back to the
    // form's shape.
    if (!mesh->moveOutline(positions)) {
        delete change;
        _sync_outline();
        return;
    }
    _rerender_mesh(mesh);
    mesh->needUpdatePaintData();
    change->endTransaction();
    if (view())
        view()->execute(change, true);
    else
        delete change;
    // The outline is read back after success too, so that it shows the positions the form really
    // has.
    _sync_outline();
}

void CurveControlData::_sync_outline()
{
    if (!_is_form_outline())
        return;
    const vCurve form = TFreeMesh(owner()).formCurve();
    QVector<vNode>& nodes = _curve->nodesRef();
    const QVector<vNode>& fresh = form->nodes();
    // With equal node counts only positions are copied, which keeps the nodes' state bits and so
    // the selection. With different counts the nodes are replaced whole, and the current index is
    // dropped because it may point at another node.
    if (nodes.size() == fresh.size()) {
        bool same = true;
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes.at(i).position != fresh.at(i).position) {
                nodes[i].position = fresh.at(i).position;
                same = false;
            }
        }
        if (same)
            return;
    } else {
        nodes = fresh;
        _current_node_ix = -1;
    }
    _curve->updateCurve();
}

// Acts only on a curve of a free-curve template. The template is marked as changed, and the form
// is asked to render again if there is one; _form is null when the template doesn't lie in a form.
void CurveControlData::_refresh_free_template()
{
    if (_curve.isNull())
        return;
    const TGraphicsBase owner = _curve->owner();
    if (!TFreeStrokesTemplate::isFreeStrokesTemplate(owner))
        return;
    TFreeStrokesTemplate freeTemplate(owner);
    freeTemplate.cloneCurves(true);
    freeTemplate->doChanged_s();
    if (!_form.isNull())
        _form->setNeedRender(RenderSources);
}

// The counterpart for a curve that a form owns directly, such as a vector mask. For other owners
// it does nothing.
void CurveControlData::_rerender_form()
{
    if (_curve.isNull())
        return;
    const TGraphicsBase owner = _curve->owner();
    if (!isOfType(owner, FreeMeshType))
        return;
    TFreeMesh mesh(owner);
    mesh->setNeedRender(RenderSources);
    mesh->needUpdatePaintData();
}

// ------------------------------------------------------------------ clicks

bool CurveControlData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    return _hovered;
}

// Divides the segment at its middle, 0.5. An outline is left out, as its nodes come from the
// form's grid.
void CurveControlData::_add_node_on_segment(int segment)
{
    if (view() && !_is_form_outline())
        view()->execute(new commDivideSeg(tr("Add node"), _curve, segment, 0.5, view()), false);
}

// Selects the hovered node or adds one on the hovered segment. Without Shift or Ctrl the old
// selection goes first; with them it stays and the hovered node joins it.
void CurveControlData::click(QGraphicsSceneMouseEvent* event)
{
    if (_curve.isNull())
        return;
    QVector<vNode>& nodes = _curve->nodesRef();
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        _current_node_ix = -1;
        for (vNode& node : nodes)
            node.state &= ~SelectedBit;
    }
    // A plain click has just set the current index to -1, so a hovered node 3 becomes current.
    // With Shift or Ctrl, clicking the node that is already current leaves no current node.
    if (_hovered_node_ix == _current_node_ix)
        _current_node_ix = -1;
    else
        _current_node_ix = _hovered_node_ix;
    // The new node shifts the indices after it, so hovered and current indices are dropped.
    // Clearing _hovered also makes canAcceptClick refuse further clicks until the pointer enters
    // again.
    if (_hovered_segment_ix >= 0) {
        _add_node_on_segment(_hovered_segment_ix);
        _hovered_node_ix = -1;
        _current_node_ix = -1;
        _hovered_segment_ix = -1;
        _hovered = false;
        _curve->updateCurve();
    }
    if (_current_node_ix >= 0 && _current_node_ix < _curve->nodesCount())
        _curve->nodesRef()[_current_node_ix].state |= SelectedBit;
    // The index is -1 when no node is current, for instance after a node was added on a segment.
    emit vEnvironment::instance()->nodeSelected(_curve, _current_node_ix);
    emit vEnvironment::instance()->updateWorkspace();
}

// Toggles the smoothness of an on-curve corner node. A smooth node is made unsmooth, one with a
// handle beside it is made smooth, and one without handles has its neighbouring segments divided
// instead.
void CurveControlData::dblClick(QGraphicsSceneMouseEvent*)
{
    if (_curve.isNull() || _is_form_outline())
        return;
    const QVector<vNode>& nodes = _curve->nodes();
    if (_hovered_node_ix < 0 || _hovered_node_ix >= nodes.size())
        return;
    const vNode node = nodes.at(_hovered_node_ix);
    if (node.kind() != vNode::Corner)
        return;
    const bool wasSmooth = node.state & SmoothBit;
    vNode* prev = nullptr;
    vNode* next = nullptr;
    const bool hasPrev = _curve->getNodeAt(_hovered_node_ix - 1, prev);
    const bool hasNext = _curve->getNodeAt(_hovered_node_ix + 1, next);
    if (wasSmooth) {
        if (view())
            view()->execute(new commSmoothNode(tr("Unsmooth node"), _curve, _hovered_node_ix, false, view()), true);
    } else if (hasPrev && hasNext && (prev->kind() == vNode::Control || next->kind() == vNode::Control)) {
        if (view())
            view()->execute(new commSmoothNode(tr("Smooth node"), _curve, _hovered_node_ix, true, view()), true);
    } else {
        const int s = _curve->nodeIxToSegIx(_hovered_node_ix);
        // Both answers are taken before any command runs, because `prev` and `next` point into the
        // curve's nodes and may no longer be valid once nodes have been inserted.
        const bool nextCorner = hasNext && next->kind() == vNode::Corner;
        const bool prevCorner = hasPrev && prev->kind() == vNode::Corner;
        // The segment after the node is divided first, so the number of the one before it, s - 1,
        // still holds for the second division.
        if (nextCorner && s >= 0)
            _add_node_on_segment(s);
        if (prevCorner && s >= 1) {
            _add_node_on_segment(s - 1);
            // Nodes inserted before this one push it back, so the index moves with it, for example
            // from 2 to 5.
            _hovered_node_ix += 3;
        }
    }
    _curve->doChanged_s();
    _curve->updateCurve();
    _current_node_ix = -1;
    _refresh_free_template();
    _rerender_form();
    emit vEnvironment::instance()->transactionFinished();
    // Unsmoothing ends without this request; the other cases ask for a render.
    if (!wasSmooth)
        emit vEnvironment::instance()->startRender();
}
