/*
 * Draws a small frame with nine anchor points, lets the user pick one with the mouse, and converts
 * between a rectangle and the position of one of its anchors. Painting and hit testing both take
 * the anchor positions from one method, so what is drawn is what can be clicked. The chosen and
 * the hovered anchor are the state that mouse events, the timer and painting share. A press
 * reports a new choice by signal, while setting the centre from code only repaints.
 */
#include "dialogs/YCenterSelector.h"

#include "view/ViewTimer.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

YCenterSelector::YCenterSelector(QWidget* parent)
    : QWidget(parent)
    , _hover_timer(new ViewTimer(this))
    , _anchors({TopLeft, TopMiddle, TopRight, MiddleLeft, Center, MiddleRight, BottomLeft, BottomMiddle, BottomRight})
{
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    _hover_timer->setInterval(100);
    connect(_hover_timer, &ViewTimer::timeout, this, &YCenterSelector::doTimerTick);
}

YCenterSelector::~YCenterSelector() = default;

void YCenterSelector::setCenter(TransformFrameControl center)
{
    _center = center;
    update();
}

void YCenterSelector::setDarkUI(bool) {}

// An anchor without a left or right bit lies at half the width, and likewise for the height. Flip
// swaps top and bottom for a y axis that points up. For x 10, y 20, width 100 and height 50, the
// right and bottom bits give (110, 70), or (110, 20) when flipped.
QPointF YCenterSelector::location(const QRectF& rect, TransformFrameControl anchor, bool flip)
{
    double x = rect.x() + rect.width() / 2;
    if (anchor & LeftEdge)
        x = rect.x();
    else if (anchor & RightEdge)
        x = rect.x() + rect.width();
    double y = rect.y() + rect.height() / 2;
    if (anchor & TopEdge)
        y = flip ? rect.y() + rect.height() : rect.y();
    else if (anchor & BottomEdge)
        y = flip ? rect.y() : rect.y() + rect.height();
    return QPointF(x, y);
}

QRectF YCenterSelector::rectangle(const QPointF& point, const QSizeF& size, TransformFrameControl anchor, bool flip)
{
    // The exact inverse of `location` in both orientations.
    const double w = size.width();
    // Tracing back (110, 70) with size 100 by 50 and the right and bottom bits gives x 10 and y 20
    // again.
    const double h = size.height();
    double x = point.x() - w / 2;
    if (anchor & LeftEdge)
        x = point.x();
    else if (anchor & RightEdge)
        x = point.x() - w;
    double y = point.y() - h / 2;
    if (anchor & TopEdge)
        y = flip ? point.y() - h : point.y();
    else if (anchor & BottomEdge)
        y = flip ? point.y() : point.y() - h;
    return QRectF(x, y, w, h);
}

QPointF YCenterSelector::point(TransformFrameControl anchor) const
{
    const double m = margin();
    const double innerW = width() - 2 * m;
    const double innerH = height() - 2 * m;
    double x = m + innerW / 2;
    if (anchor & LeftEdge)
        x = m;
    else if (anchor & RightEdge)
        x = m + innerW;
    double y = m + innerH / 2;
    if (anchor & TopEdge)
        y = m;
    else if (anchor & BottomEdge)
        y = m + innerH;
    return QPointF(x, y);
}

TransformFrameControl YCenterSelector::hit(const QPoint& at) const
{
    // The sum of both offsets is compared, so the sensitive area is a diamond: 2 across and 2 down
    // counts as 4. Where areas overlap, the earlier anchor in the list wins.
    const double reach = _point_radius + 1;
    for (TransformFrameControl anchor : _anchors) {
        const QPointF c = point(anchor);
        if (std::abs(c.x() - at.x()) + std::abs(c.y() - at.y()) <= reach)
            return anchor;
    }
    return NoControl;
}

void YCenterSelector::mousePressEvent(QMouseEvent* event)
{
    const TransformFrameControl chosen = hit(event->localPos().toPoint());
    if (chosen == NoControl || chosen == _center)
        return;
    // Stored before the signal goes out, so a slot that reads the centre already sees the new one.
    _center = chosen;
    update();
    emit signalCenterSelected(chosen);
}

void YCenterSelector::mouseMoveEvent(QMouseEvent* event)
{
    const TransformFrameControl over = hit(event->localPos().toPoint());
    if (over == _hovered)
        return;
    _hovered = over;
    update();
    if (over != NoControl)
        _hover_timer->start();
}

void YCenterSelector::doTimerTick()
{
    // A pointer that left quickly gave the widget no move to clear the hover.
    if (_hovered != NoControl && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        _hovered = NoControl;
        update();
    }
    _hover_timer->stop();
}

void YCenterSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double m = margin();
    const bool enabled = isEnabled();
    const QColor grey(0x7d, 0x7d, 0x7d);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(enabled ? QColor(0xc0, 0xc0, 0xc0) : grey);
    painter.drawRect(QRectF(m, m, width() - 2 * m, height() - 2 * m + 0.5));
    // Set after the frame is drawn so that the frame stays unfilled. When disabled, the loop
    // leaves this pen and brush alone and all points come out plain grey.
    if (!enabled) {
        painter.setPen(grey);
        painter.setBrush(grey);
    }
    for (TransformFrameControl anchor : _anchors) {
        // Set again for each point because the mark of the chosen anchor below changes both pen
        // and brush.
        if (enabled) {
            painter.setPen(grey);
            painter.setBrush(Qt::white);
        }
        const double radius = _point_radius + (anchor == _hovered ? 0.5 : 0.0);
        const QPointF c = point(anchor);
        if (anchor & Center)
            painter.drawEllipse(c, radius, radius);
        else
            painter.drawRect(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius));
        if (anchor == _center) {
            if (enabled) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x60, 0x60, 0x60));
            }
            painter.drawEllipse(c, radius - 1, radius - 1);
        }
    }
}
