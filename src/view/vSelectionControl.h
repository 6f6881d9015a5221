/*
 * Declares a control that frames one object, remembers the edge the pointer last met and stretches
 * the object by it. The data class holds the state from hover to drag, while the handle class
 * passes the selection in and out. The selection has to be set first: the frame is computed from
 * it, and a drag without one does nothing.
 */
#pragma once

#include "model/TGraphicsBase.h"
#include "tools/vAbstractTool.h"

#include <QColor>
#include <QCursor>
#include <QRectF>

class vGLWidget;

// A dashed frame around the selection whose four edges stretch the selection
// when dragged. The stretch goes straight to the objects' transforms.
class SelectionControlData : public AbstractToolData
{
    Q_OBJECT

public:
    // drag tests edge for equality, so it must hold one of these values; a combination of two
    // would move nothing.
    enum Edge { Top = 1, Bottom = 4, Left = 0x10, Right = 0x40 };

    explicit SelectionControlData(vGLWidget* view);
    ~SelectionControlData() override;

    unsigned int objectType() const override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    void paintGl(PaintParams* params) override;
    QRectF boundingRect() override;
    void updateGeometry() override;
    bool canAcceptHover(QGraphicsSceneMouseEvent* event) override;
    void hoverEnter(QGraphicsSceneMouseEvent* event) override;
    void hoverLeave(QGraphicsSceneMouseEvent* event) override;
    void aboutToBeRemoved() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;

    QRectF startRect;
    TGraphicsBase selection;
    bool updateFlag = true;
    QColor frameColor;
    // When true, the frame is the union of the selection's children, not its own bounding rect.
    bool group = false;
    QRectF frameRect;
    // 0 until canAcceptHover first finds an edge; drag ignores that value.
    int edge = 0;
    QCursor edgeCursor;
    bool hovered = false;

private:
    // The pointer in the control's coordinates; false when it cannot be mapped.
    bool _to_control(QGraphicsSceneMouseEvent* event, QPointF& out) const;

    TGraphicsPersistent _self;
};

class vSelectionControl : public TGraphicsBase
{
public:
    vSelectionControl() noexcept = default;
    vSelectionControl(const TGraphicsBase& other) : TGraphicsBase(other) {}
    explicit vSelectionControl(vGLWidget* view);

    // Null when the handle wraps an object of another kind, so callers have to test the result.
    SelectionControlData* data() const { return dynamic_cast<SelectionControlData*>(_d); }
    SelectionControlData* operator->() const { return data(); }

    void setSelection(const TGraphicsBase& object, bool group) const;
    TGraphicsBase selection() const;
};
