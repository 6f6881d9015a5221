/*
 * Tracks one handle drag from press through moves to release, snapping positions to whole pixels
 * before measuring the offset.
 */
#include "legacy/ScaleDrag.h"

#include <QMouseEvent>

#include <cmath>

ScaleDrag::ScaleDrag(Rounding rounding) : _rounding(rounding) {}

double ScaleDrag::_snap(double v) const
{
    // The modes differ on negative halves: -2.5 becomes -2 with HalfUp and -3 otherwise.
    return _rounding == Rounding::HalfUp ? std::floor(v + 0.5) : std::round(v);
}

void ScaleDrag::press(const QMouseEvent* event)
{
    _pressed = true;
    _grab = QPointF(_snap(event->localPos().x()), _snap(event->localPos().y()));
}

ScaleDrag::Move ScaleDrag::move(const QMouseEvent* event)
{
    Move m;
    if (!_pressed)
        return m;
    m.active = true;
    m.started = !_dragging;
    _dragging = true;
    m.offset = _snap(event->localPos().x()) - _grab.x();
    return m;
}

bool ScaleDrag::release()
{
    const bool dragged = _pressed && _dragging;
    _pressed = false;
    _dragging = false;
    return dragged;
}
