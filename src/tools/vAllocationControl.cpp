/*
 * Shows a curve's allocation point as an arrowhead and lets the user drag it along the curve.
 * update_s turns the allocation, a fraction of the curve's whole parameter range, into a point and
 * a direction for painting and the hover test. Hovering comes first, since drags and clicks are
 * accepted only while _hovered is set. A drag writes each new fraction straight into the curve,
 * and its end hands the view one command with the start and end values.
 */
#include "tools/vAllocationControl.h"

#include "commands/commChangeAllocation.h"
#include "model/PartPasses.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>

namespace {

const unsigned int TemplateBits = 0x1001100;
const unsigned int FreeMeshType = 0x1004101;
// Samples per cubic piece of the curve re-sampled by arc length.
const int NormalizedSamples = 10;
// Device pixels: the arrowhead's hover square reaches this far from its
// point, and a drag follows the curve no farther from it than the reach.
const double HoverHalfSide = 5.0;
const double DragReach = 10.0;
// Device pixels: the arrowhead's tip lies this far ahead along the curve.
const double ArrowLength = 6.0;

bool isStrokeTemplate(const TGraphicsBase& object)
{
    // All bits of the mask must be set: a free mesh, 0x1004101, keeps only 0x1000100 of them and
    // is refused.
    return !object.isNull() && (object->objectType() & TemplateBits) == TemplateBits;
}

// The free mesh that holds the template the curve belongs to; null otherwise.
TFreeMesh meshOfCurve(const vCurve& curve)
{
    // Climbs two owners, from curve to template to mesh; a null on the way gives a null mesh.
    const TGraphicsBase owner = curve.isNull() ? TGraphicsBase() : curve->owner();
    const TGraphicsBase mesh = owner.isNull() ? TGraphicsBase() : owner->owner();
    if (mesh.isNull() || mesh->objectType() != FreeMeshType)
        return TFreeMesh(static_cast<FreeMeshData*>(nullptr));
    return TFreeMesh(mesh);
}

} // namespace

AllocationControlData::AllocationControlData(vGLWidget* view) : AbstractToolData(view) {}

AllocationControlData::~AllocationControlData() = default;

unsigned int AllocationControlData::objectType() const
{
    return AllocationControl;
}

void AllocationControlData::controlDeactivated()
{
    emit vEnvironment::instance()->curveControlDeactivated();
    AbstractToolData::controlDeactivated();
}

void AllocationControlData::holdSelf()
{
    // A handle to itself keeps the control alive until releaseSelf, even when the other handles
    // are gone.
    _self = TGraphicsPersistent(static_cast<GraphicsPersistentData*>(this));
}

void AllocationControlData::releaseSelf()
{
    // The last handle may be this one: it goes when the function ends.
    const TGraphicsPersistent self = std::move(_self);
    // Must run while the local handle still holds the control; clearing the member after the last
    // handle went would write to freed memory.
    _self = TGraphicsPersistent();
}

GraphicsData* AllocationControlData::createData() const
{
    return new AllocationControlData(view());
}

double AllocationControlData::_scale() const
{
    const double s = view() ? view()->scale() : 1.0;
    // The hover test and the drag divide by this, so a missing view or a scale of zero or less
    // counts as 1.
    return s > 0 ? s : 1.0;
}

// Only stores the curve; point and direction follow at the next update_s. For a curve inside a
// free mesh, update_s replaces the transform given here.
void AllocationControlData::setCurve(const vCurve& curve, const QTransform& transform)
{
    _curve = curve;
    _curve_tx = transform;
    doChanged_s();
}

// ------------------------------------------------------------------ passes

bool AllocationControlData::checkChanges_s()
{
    const bool changed = AbstractToolData::checkChanges_s();
    if (_curve.isNull())
        return changed;
    // Runs even when the base already reports a change, so the curve's own check is not skipped
    // before its state is read.
    checkPart(_curve.vxGraphics::data());
    return changed || _curve->changeState() == 4;
}

void AllocationControlData::reset_s()
{
    AbstractToolData::reset_s();
    if (!_curve.isNull())
        resetPart(_curve.vxGraphics::data());
}

void AllocationControlData::update_s()
{
    if (_curve.isNull())
        return;
    const TFreeMesh mesh = meshOfCurve(_curve);
    if (!mesh.isNull())
        _curve_tx = mesh.meshToTemplTx().inverted();
    _allocation = _curve->allocationT();
    // While the arrowhead is hovered, and so through a drag, the curve the
    // pointer follows stays as it was when the hover began.
    if (!_hovered) {
        _normalized = _curve->getNormalizedCurve(NormalizedSamples, _curve_tx);
        _calculator = _normalized.isNull() ? vCurveCalculator() : vCurveCalculator(_normalized);
    }
    const double n = _calculator.count();
    // The calculator's parameter runs up to its count: with a count of 40, an allocation of 0.25
    // lands on parameter 10. With a count of zero the direction is zero too, and the arrowhead
    // shrinks to a point.
    _allocation_point = _calculator.getFuncXY(_allocation * n);
    _direction = n > 0 ? QLineF(QPointF(), _calculator.getDerivative(_allocation * n)).unitVector().p2() : QPointF();
    _bounds = QRectF(_allocation_point.x() - 5, _allocation_point.y() - 5, 10, 10);
}

QRectF AllocationControlData::boundingRect()
{
    return _bounds;
}

// ------------------------------------------------------------------ painting

void AllocationControlData::paintGl(PaintParams* params)
{
    if (!isVisible() || !params || !params->painter)
        return;
    update_s();
    QPainter* painter = params->painter;
    painter->save();
    const QTransform w = painter->transform();
    // The arrowhead is drawn in device pixels, so its size stays the same at every zoom; only its
    // position goes through the saved transform.
    painter->resetTransform();
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(Qt::red, Qt::SolidPattern), _hovered ? 2 : 1, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    QTransform m;
    const TGraphicsBase owner = _curve.isNull() ? TGraphicsBase() : _curve->owner();
    if (isStrokeTemplate(owner)) {
        const TGraphicsBase mesh = owner->owner();
        if (!mesh.isNull())
            m = mesh->transform();
    }
    const QPointF p = w.map(m.map(_allocation_point));
    const QPointF a = ArrowLength * _direction;
    const QPointF n(-a.y(), a.x());
    // With direction (1, 0), a is (6, 0) and n is (0, 6), so the corners lie at (-3, 6), (-3, -6)
    // and (6, 0) from p.
    painter->drawPolygon(QPolygonF({p + n - a / 2, p - n - a / 2, p + a}), Qt::OddEvenFill);
    painter->restore();
}

// ------------------------------------------------------------------ pointer

bool AllocationControlData::canAcceptHover(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return false;
    // Keeps the square's size on screen: at scale 2 it reaches 2.5 scene units each way, edges
    // included.
    const double half = HoverHalfSide / _scale();
    const QPointF d = event->scenePos() - _allocation_point;
    return std::abs(d.x()) <= half && std::abs(d.y()) <= half;
}

void AllocationControlData::hoverEnter(QGraphicsSceneMouseEvent*)
{
    _hovered = true;
    emit vEnvironment::instance()->updateWorkspace();
}

void AllocationControlData::hoverLeave(QGraphicsSceneMouseEvent*)
{
    QGuiApplication::restoreOverrideCursor();
    _hovered = false;
    emit vEnvironment::instance()->updateWorkspace();
}

bool AllocationControlData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return _hovered;
}

void AllocationControlData::beginDrag(QGraphicsSceneMouseEvent*)
{
    // Each drag step overwrites the curve's value, so the undo step needs this copy.
    _drag_start = _curve.isNull() ? 0.0 : _curve->allocationT();
}

void AllocationControlData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event || _curve.isNull() || _calculator.count() == 0)
        return;
    double distance = DragReach / _scale();
    double t = 0;
    QPointF nearest;
    if (!_calculator.getDistaceTo(event->scenePos(), distance, t, nearest))
        return;
    _allocation_point = nearest;
    // Turns the parameter back into a fraction, 10 of 40 giving 0.25. The early return on a zero
    // count keeps this division valid.
    _curve->setAllocationT(qBound(0.0, t / _calculator.count(), 1.0));
    _curve->doChanged_s();
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void AllocationControlData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (_curve.isNull())
        return;
    const double after = _curve->allocationT();
    // A press without a move leaves the very same value, so it adds no undo step.
    if (after == _drag_start)
        return;
    // The move becomes one undo step; its first run renders the form again.
    auto* command = new commChangeAllocation(QStringLiteral("Move allocation point"), _curve, _drag_start, after);
    // Without a view nothing takes the command over, so it is deleted here; the curve keeps the
    // dragged value.
    if (view())
        view()->execute(command);
    else
        delete command;
}

bool AllocationControlData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    return _hovered;
}

void AllocationControlData::click(QGraphicsSceneMouseEvent*)
{
    emit vEnvironment::instance()->updateWorkspace();
}

void AllocationControlData::dblClick(QGraphicsSceneMouseEvent*)
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->transactionFinished();
    emit hub->startRender();
}

// ------------------------------------------------------------------ handle

vAllocationControl::vAllocationControl(vGLWidget* view) : vAbstractTool(new AllocationControlData(view)) {}

void vAllocationControl::setCurve(const vCurve& curve, const QTransform& transform) const
{
    if (AllocationControlData* d = data())
        d->setCurve(curve, transform);
}

vCurve vAllocationControl::curve() const
{
    // An empty handle answers with a null curve, so callers must test the result before using it.
    AllocationControlData* d = data();
    return d ? d->curve() : vCurve(static_cast<CurveData*>(nullptr));
}

QTransform vAllocationControl::curveTx() const
{
    AllocationControlData* d = data();
    return d ? d->curveTx() : QTransform();
}
