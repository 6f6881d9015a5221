#pragma once

#include "tools/vAbstractTool.h"
#include "view/vSelectionFrame.h"

#include <QPointF>
#include <QRectF>

// Zooms one step in on a click (out with Alt) about the clicked point, and
// onto the rectangle of a drag. The view installs it while Z is held.
class ZoomToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit ZoomToolData(vGLWidget* view);
    ~ZoomToolData() override;

    GraphicsData* createData() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;

    // The rectangle of the drag in scene coordinates, as dragged (not normalised).
    QRectF frameRect() const { return _frame.isNull() ? QRectF() : _frame.frameRect(); }
    // The rubber band of the current or last drag; empty before the first.
    const vSelectionFrame& selectionFrame() const { return _frame; }

private:
    QPointF _press_point;
    vSelectionFrame _frame;
};

// Handle of a zoom tool.
class vZoomTool : public vAbstractTool
{
public:
    vZoomTool() noexcept = default;
    vZoomTool(const TGraphicsBase& other) : vAbstractTool(other) {}
    // A new zoom tool for the view.
    explicit vZoomTool(vGLWidget* view);

    ZoomToolData* data() const { return dynamic_cast<ZoomToolData*>(_d); }
};
