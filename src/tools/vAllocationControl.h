#pragma once

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "model/TGraphicsPersistent.h"
#include "tools/vAbstractTool.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

class vGLWidget;

// The arrowhead on a template curve of a free-curve template that sets where
// along the curve (0 at its start, 1 at its end, by arc length) the blend
// between the template curves is anchored. The user drags the arrowhead
// along the curve; the move is one undo step and the form renders again.
class AllocationControlData : public AbstractToolData
{
public:
    explicit AllocationControlData(vGLWidget* view);
    ~AllocationControlData() override;

    unsigned int objectType() const override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    void paintGl(PaintParams* params) override;
    QRectF boundingRect() override;
    bool canAcceptHover(QGraphicsSceneMouseEvent* event) override;
    void hoverEnter(QGraphicsSceneMouseEvent* event) override;
    void hoverLeave(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    void dblClick(QGraphicsSceneMouseEvent* event) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;

    void setCurve(const vCurve& curve, const QTransform& transform);
    const vCurve& curve() const { return _curve; }
    const QTransform& curveTx() const { return _curve_tx; }
    bool isHovered() const { return _hovered; }
    // The scene point of the arrowhead and the unit direction of the curve there.
    const QPointF& allocationPoint() const { return _allocation_point; }
    const QPointF& direction() const { return _direction; }

private:
    // The view's zoom, never zero.
    double _scale() const;

    TGraphicsPersistent _self;
    vCurve _curve;
    QTransform _curve_tx;
    bool _hovered = false;
    QRectF _bounds;
    double _allocation = 0.0;
    vCurve _normalized;
    vCurveCalculator _calculator;
    QPointF _allocation_point;
    QPointF _direction;
    // The curve's parameter when the drag began: what its undo step returns to.
    double _drag_start = 0.0;
};

// Handle of an allocation control; copies share the control.
class vAllocationControl : public vAbstractTool
{
public:
    vAllocationControl() noexcept = default;
    // Views an existing object as an allocation control, unchecked.
    vAllocationControl(const TGraphicsBase& other) : vAbstractTool(other) {}
    // A new control on the view, not yet among its controls.
    explicit vAllocationControl(vGLWidget* view);

    AllocationControlData* data() const { return dynamic_cast<AllocationControlData*>(_d); }
    AllocationControlData* operator->() const { return data(); }

    void setCurve(const vCurve& curve, const QTransform& transform) const;
    vCurve curve() const;
    QTransform curveTx() const;
};
