/*
 * Filters the events of child widgets and turns them into value edits, which subclasses carry out
 * through the virtual methods. A drag runs from press through moves to release, with _drag holding
 * its state; editing started goes out before the first step, value changed and editing finished at
 * the end.
 */
#include "legacy/DrawnScale.h"

#include <QEvent>
#include <QMouseEvent>

DrawnScale::DrawnScale(QWidget* parent, ScaleDrag::Rounding rounding) : QWidget(parent), _drag(rounding) {}

bool DrawnScale::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (!isEnabled())
            return false;
        return _mouse_event(watched, static_cast<QMouseEvent*>(event));
    case QEvent::Paint:
        if (watched == _painted) {
            // Runs inside the child's own paint event, so a painter may be opened on it; returning
            // true keeps the child from painting over the result.
            _paint();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool DrawnScale::_mouse_event(QObject* watched, QMouseEvent* event)
{
    // Tested before the handles, so a strip that is also a handle flips on a plain click, while a
    // release that ends a drag goes on to the switch below.
    if (_flip_strip && watched == _flip_strip && event->type() == QEvent::MouseButtonRelease
        && !_drag.isDragging()) {
        _flip();
        _emit_value_changed();
        _emit_editing_finished();
        return true;
    }
    if (!_is_handle(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _drag.press(event);
        return true;
    case QEvent::MouseMove: {
        const ScaleDrag::Move move = _drag.move(event);
        if (!move.active)
            return false;
        if (move.started)
            _emit_editing_started();
        return _drag_step(watched, move.offset);
    }
    case QEvent::MouseButtonRelease:
        if (_drag.release()) {
            _emit_value_changed();
            _emit_editing_finished();
        }
        return true;
    case QEvent::MouseButtonDblClick:
        return _double_click(watched);
    default:
        return false;
    }
}
