#pragma once

#include "view/TransformFrame.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class ViewTimer;

// A square picker of the nine anchor points of a frame: its corners, edge
// midpoints and centre. The context bar reads the chosen anchor as the
// reference point of the position it shows.
class YCenterSelector : public QWidget
{
    Q_OBJECT

public:
    explicit YCenterSelector(QWidget* parent = nullptr);
    ~YCenterSelector() override;

    // Shows the anchor as chosen; no signal, since nobody chose it.
    void setCenter(TransformFrameControl center);
    TransformFrameControl center() const { return _center; }
    TransformFrameControl hovered() const { return _hovered; }
    // The selector has one look.
    void setDarkUI(bool dark);

    // The anchor's point on the rectangle; `flip` serves rectangles whose y
    // axis points up (top and bottom swap).
    static QPointF location(const QRectF& rect, TransformFrameControl anchor, bool flip);
    // The rectangle of the size whose `location` for the anchor and flip is
    // the point.
    static QRectF rectangle(const QPointF& point, const QSizeF& size, TransformFrameControl anchor, bool flip);

    // The centre of the anchor's dot in widget coordinates.
    QPointF point(TransformFrameControl anchor) const;
    // The anchor whose dot lies within reach of the point, or 0.
    TransformFrameControl hit(const QPoint& at) const;

    ViewTimer* hoverTimer() const { return _hover_timer; }

signals:
    void signalCenterSelected(TransformFrameControl center);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void doTimerTick();

private:
    double margin() const { return _point_radius + _border; }

    ViewTimer* _hover_timer;
    double _point_radius = 2.75;
    double _border = 1.5;
    TransformFrameControl _hovered = NoControl;
    TransformFrameControl _center = Center;
    QList<TransformFrameControl> _anchors;
};
