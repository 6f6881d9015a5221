#pragma once

#include "tools/vAbstractTool.h"

#include <QCursor>
#include <QPointF>

class ViewTimer;

// Pans the view by dragging, and lets it glide on for a moment when the
// mouse is released while still moving. The view installs it while Space is
// held.
class HandToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit HandToolData(vGLWidget* view);
    ~HandToolData() override;

    GraphicsData* createData() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;

    const QPointF& lastShift() const { return _last_shift; }
    bool isGliding() const;

private slots:
    void _post_shift();

private:
    void moveView(const QPointF& offset);

    TGraphicsBase _self;
    QPointF _grab_point;
    QPointF _last_shift;
    // When the last drag move came, on the view's clock; none before the first.
    qint64 _last_drag_time = -1;
    ViewTimer* _glide_timer;
    QCursor _open_hand;
    QCursor _closed_hand;
};
