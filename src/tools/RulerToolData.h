#pragma once

#include "tools/vAbstractTool.h"
#include "tools/vRulerItem.h"

// Measures on the canvas: while the user drags, a red line runs from the
// press point to the pointer with its length and angle; the release removes
// it. The document is never touched.
class RulerToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit RulerToolData(vGLWidget* view);
    ~RulerToolData() override;

    GraphicsData* createData() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;

    const vRulerItem& rulerItem() const { return _item; }

private:
    void _refresh();

    TGraphicsBase _self;
    vRulerItem _item;
};
