// The view's mouse gestures: every pointer event of the application passes
// the view's filter; a press, the moves and the release over the view are
// turned into scene events and handed first to the overlay controls, then to
// the current tool. Hovering controls is offered only under the selection tool.

#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "tools/vAbstractTool.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace {

const unsigned int SelectionToolType = 1;
// Pixels the pointer may wander after a press before the gesture is a drag.
const double DeadZone = 2.0;

// Halves round up, as for whole screen pixels; out-of-range values clamp.
int roundPixel(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::floor(value + 0.5);
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(rounded);
}

bool contextMenuShown()
{
    return vEnvironment::instance()->property("__context_shown").toBool();
}

void setSlowUpdateDisabled(bool disabled)
{
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->setProperty("_dsbl_slow_update", disabled);
}

std::unique_ptr<QGraphicsSceneMouseEvent> newSceneEvent()
{
    return std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMouseMove);
}

// Writes the mouse event into the scene event; `last` gives the previous
// positions.
void convert(const QMouseEvent* e, const QTransform& toScene, const QGraphicsSceneMouseEvent& last,
             QGraphicsSceneMouseEvent* out)
{
    out->setLastPos(last.pos());
    out->setLastScenePos(last.scenePos());
    out->setLastScreenPos(last.screenPos());
    const QPointF pos(roundPixel(e->localPos().x()), roundPixel(e->localPos().y()));
    out->setPos(pos);
    out->setScenePos(toScene.map(pos));
    out->setScreenPos(QPoint(roundPixel(e->screenPos().x()), roundPixel(e->screenPos().y())));
    out->setButton(e->button());
    out->setButtons(e->buttons());
    out->setModifiers(e->modifiers());
}

} // namespace

QPointF vGLWidget::mapToGl(const QPoint& point) const
{
    bool invertible = false;
    const QTransform inverse = _view_transform.inverted(&invertible);
    return invertible ? inverse.map(QPointF(point)) : QPointF(point);
}

void vGLWidget::setCursor(const QCursor& cursor)
{
    unsetCursor();
    _cursor = cursor;
    QWidget::setCursor(cursor);
}

void vGLWidget::_event_to_scene_event(QEvent* event)
{
    if (!_scene_event)
        _scene_event = newSceneEvent();
    bool invertible = false;
    const QTransform toScene = _view_transform.inverted(&invertible);
    // The previous positions are the event's own current ones.
    convert(static_cast<QMouseEvent*>(event), invertible ? toScene : QTransform(), *_scene_event, _scene_event.get());
}

void vGLWidget::_event_to_press_event(QEvent* event)
{
    if (!_scene_event)
        _scene_event = newSceneEvent();
    if (!_press_event)
        _press_event = newSceneEvent();
    bool invertible = false;
    const QTransform toScene = _view_transform.inverted(&invertible);
    convert(static_cast<QMouseEvent*>(event), invertible ? toScene : QTransform(), *_scene_event, _press_event.get());
}

void vGLWidget::_reset_gesture()
{
    _dragging = false;
    _drag_acceptor.release();
    _pressed = false;
}

bool vGLWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool forView = watched == this;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return false;
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        if (!forView)
            return false;
        _event_to_press_event(event);
        _event_to_scene_event(event);
        return _perform_mouse_btn_press(event);
    }
    case QEvent::MouseButtonRelease:
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        return _perform_mouse_btn_release(event);
    case QEvent::MouseMove: {
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        if (!forView)
            return false;
        if (_focus_timer)
            _focus_timer->start();
        if (_pressed && !_dragging && _scene_event
            && QLineF(_press_position, _scene_event->screenPos()).length() < DeadZone) {
            _event_to_scene_event(event);
            return false;
        }
        return _perform_mouse_move(event);
    }
    case QEvent::Enter:
        if (forView) {
            unsetCursor();
            QWidget::setCursor(_cursor);
        }
        return false;
    default:
        return false;
    }
}

bool vGLWidget::_perform_mouse_btn_press(QEvent* event)
{
    _event_to_scene_event(event);
    _press_position = _scene_event->screenPos();
    _pressed = true;
    _dragging = false;
    _moved = false;
    _drag_acceptor.release();
    return true;
}

bool vGLWidget::_perform_mouse_move(QEvent* event)
{
    QGraphicsSceneMouseEvent* e = nullptr;
    if (!_pressed) {
        _event_to_scene_event(event);
        e = _scene_event.get();
        if (!_hover_acceptor.isNull() && !_hover_acceptor->canAcceptHover(e)) {
            const TGraphicsBase left = _hover_acceptor;
            _hover_acceptor.release();
            left->hoverLeave(e);
        }
        if (_hover_acceptor.isNull() && !_tool.isNull() && _tool->objectType() == SelectionToolType) {
            for (const TGraphicsBase& control : QList<TGraphicsBase>(_controls->children())) {
                if (!control.isNull() && control->canAcceptHover(e)) {
                    _hover_acceptor = control;
                    control->hoverEnter(e);
                    break;
                }
            }
        }
        if (!_hover_acceptor.isNull())
            _hover_acceptor->hoverMove(e);
    } else if (!_moved && _press_event) {
        QGraphicsSceneMouseEvent* press = _press_event.get();
        if (!_tool.isNull() && _tool->objectType() == SelectionToolType) {
            for (const TGraphicsBase& control : QList<TGraphicsBase>(_controls->children())) {
                if (!control.isNull() && control->canAcceptDrag(press)) {
                    _drag_acceptor = control;
                    _dragging = true;
                    break;
                }
            }
        }
        if (!_dragging && !_tool.isNull() && _tool->canAcceptDrag(press)) {
            _drag_acceptor = _tool;
            _dragging = true;
        }
        if (_dragging) {
            setSlowUpdateDisabled(true);
            _drag_acceptor->beginDrag(press);
        }
    }

    _event_to_scene_event(event);
    e = _scene_event.get();
    _moved = true;
    if (_dragging && !_drag_acceptor.isNull()) {
        emit vEnvironment::instance()->renderingBreak();
        const TGraphicsBase acceptor = _drag_acceptor;
        acceptor->drag(e);
    } else {
        for (const TGraphicsBase& control : QList<TGraphicsBase>(_controls->children())) {
            if (!control.isNull())
                control->mouseMove(e);
        }
        if (!_tool.isNull())
            _tool->mouseMove(e);
    }
    return _dragging;
}

bool vGLWidget::_perform_mouse_btn_release(QEvent*)
{
    if (_dragging && !_drag_acceptor.isNull()) {
        setSlowUpdateDisabled(false);
        const TGraphicsBase acceptor = _drag_acceptor;
        acceptor->endDrag(_scene_event.get());
        _dragging = false;
        _drag_acceptor.release();
        _pressed = false;
        return true;
    }
    _pressed = false;
    return false;
}
