// The view's input: every pointer and key event of the application passes
// the view's filter. A press, the moves and the release over the view are
// turned into scene events and handed first to the overlay controls, then to
// the current tool; keys go to the tool, then to the model. The filter also
// runs the temporary hand and zoom tools, walks the selection with Tab and
// cancels with Escape. Hovering controls is offered only under the selection
// tool. The middle button only ever pans.

#include "dialogs/WorkspaceControls.h"
#include "geometry/SaturatingInt.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "tools/HandToolData.h"
#include "tools/vAbstractTool.h"
#include "tools/vToolFactory.h"
#include "tools/vZoomTool.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QFocusEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickWidget>
#include <QTextEdit>
#include <QWindow>

#include <cmath>
#include <limits>

TGraphicsBase vGLWidget::_key_tool;
bool vGLWidget::_key_model = false;

namespace {

// Pixels the pointer may wander after a press before the gesture is a drag.
const double DeadZone = 2.0;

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
    const QPointF pos(roundedHalfUpInt(e->localPos().x()), roundedHalfUpInt(e->localPos().y()));
    out->setPos(pos);
    out->setScenePos(toScene.map(pos));
    out->setScreenPos(QPoint(roundedHalfUpInt(e->screenPos().x()), roundedHalfUpInt(e->screenPos().y())));
    out->setButton(e->button());
    out->setButtons(e->buttons());
    out->setModifiers(e->modifiers());
}

unsigned int typeOf(const TGraphicsBase& tool)
{
    return tool.isNull() ? 0 : tool->objectType();
}

// The widget a key event is meant for. Keys go to the focus widget: through
// its window first, and up through its parents when it leaves them alone.
QWidget* keyTarget(QObject* receiver)
{
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QWindow*>(receiver))
        return focus;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget && focus && widget->isAncestorOf(focus))
        return focus;
    return widget;
}

bool editsText(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

QPointF vGLWidget::mapToGl(const QPoint& point) const
{
    bool invertible = false;
    const QTransform inverse = _view_transform.inverted(&invertible);
    return invertible ? inverse.map(QPointF(point)) : QPointF(point);
}

QPointF vGLWidget::sceneMousePos()
{
    if (!_scene_event)
        _scene_event = newSceneEvent();
    const QPointF scene = mapToGl(_scene_event->pos().toPoint());
    _scene_event->setScenePos(scene);
    return scene;
}

QPoint vGLWidget::globalMousePos() const
{
    return _scene_event ? _scene_event->screenPos() : QPoint();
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
    _pan_end(nullptr);
}

bool vGLWidget::_pan_start(QEvent* event)
{
    // A gesture of another button runs to its end undisturbed.
    if (_pressed || _panning)
        return true;
    _event_to_press_event(event);
    _event_to_scene_event(event);
    if (_pan_hand.isNull())
        _pan_hand = vAbstractTool(new HandToolData(this));
    _cursor_before_pan = _cursor;
    _panning = true;
    const TGraphicsBase hand = _pan_hand;
    hand->beginDrag(_press_event.get());
    return true;
}

bool vGLWidget::_pan_move(QEvent* event)
{
    _event_to_scene_event(event);
    emit vEnvironment::instance()->renderingBreak();
    const TGraphicsBase hand = _pan_hand;
    hand->drag(_scene_event.get());
    return true;
}

bool vGLWidget::_pan_end(QEvent* event)
{
    if (!_panning)
        return false;
    _panning = false;
    if (event)
        _event_to_scene_event(event);
    const TGraphicsBase hand = _pan_hand;
    hand->endDrag(_scene_event.get());
    // The hand shows only while the button is held; the tool's own cursor comes back.
    setCursor(_cursor_before_pan);
    return true;
}

void vGLWidget::_note_press(QObject* pressed)
{
    // Buttons, menus and frames that never take the keyboard leave it where
    // the person had it; a press the canvas passes on to the containers that
    // hold it is still the canvas's.
    if (!pressed->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(pressed);
    if (widget == this || isAncestorOf(widget))
        _last_pressed = this;
    else if (widget->window() == window() && !widget->isAncestorOf(this) && (widget->focusPolicy() & Qt::ClickFocus))
        _last_pressed = widget;
}

bool vGLWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool forView = watched == this;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        _note_press(watched);
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::RightButton)
            return false;
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        if (!forView) {
            // A press elsewhere gives the keyboard to what was pressed: a
            // field clicked just after the pointer crossed the canvas keeps it.
            if (_focus_timer)
                _focus_timer->stop();
            return false;
        }
        if (button == Qt::MiddleButton)
            return _pan_start(event);
        // Another button pressed during a pan starts nothing.
        if (_panning)
            return true;
        _event_to_press_event(event);
        _event_to_scene_event(event);
        return _perform_mouse_btn_press(event);
    }
    case QEvent::MouseButtonRelease:
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return _pan_end(event) && forView;
        // The window hears the release first and ends the gesture here, but
        // the release goes on to it: a window that never sees it keeps the
        // canvas as the pointer's grabber, and every later move (and every
        // tooltip) goes to the canvas.
        return _perform_mouse_btn_release(event) && forView;
    case QEvent::MouseButtonDblClick:
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        // A double click on another widget is no business of the canvas.
        if (!forView)
            return false;
        // The second press of a quick pair pans like the first.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return _pan_start(event);
        if (_panning)
            return true;
        return _perform_mouse_btn_dbl_click(event);
    case QEvent::MouseMove: {
        if (contextMenuShown()) {
            _reset_gesture();
            return false;
        }
        if (!forView)
            return false;
        if (_focus_timer)
            _focus_timer->start();
        if (_panning)
            return _pan_move(event);
        if (_pressed && !_dragging && _scene_event
            && QLineF(_press_position, _scene_event->screenPos()).length() < DeadZone) {
            _event_to_scene_event(event);
            return false;
        }
        return _perform_mouse_move(event);
    }
    case QEvent::KeyPress:
        return _key_pressed(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return _key_released(static_cast<QKeyEvent*>(event));
    case QEvent::Resize:
        if (_workspace_controls)
            _workspace_controls->move(width() - _workspace_controls->width() - 6,
                                      height() - _workspace_controls->height() - 6);
        return false;
    case QEvent::Leave:
        // The keyboard follows the pointer only while the pointer stays.
        if (forView && _focus_timer)
            _focus_timer->stop();
        return false;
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
    _click_acceptor.release();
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
        if (_hover_acceptor.isNull() && typeOf(_tool) == AbstractToolData::SelectionTool && !_tool.isNull()) {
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
        if (!_tool.isNull() && typeOf(_tool) == AbstractToolData::SelectionTool) {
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
            const TGraphicsBase acceptor = _drag_acceptor;
            acceptor->beginDrag(press);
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
        const TGraphicsBase tool = _tool;
        if (!tool.isNull())
            tool->mouseMove(e);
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
    if (!_moved && _pressed && _scene_event) {
        _pressed = false;
        QGraphicsSceneMouseEvent* e = _scene_event.get();
        for (const TGraphicsBase& control : QList<TGraphicsBase>(_controls->children())) {
            if (!control.isNull() && control->canAcceptClick(e)) {
                _click_acceptor = control;
                control->click(e);
                return true;
            }
        }
        const TGraphicsBase tool = _tool;
        if (!tool.isNull() && tool->canAcceptClick(e)) {
            _click_acceptor = tool;
            tool->click(e);
            return true;
        }
        return false;
    }
    _pressed = false;
    return false;
}

bool vGLWidget::_perform_mouse_btn_dbl_click(QEvent* event)
{
    _event_to_scene_event(event);
    if (_click_acceptor.isNull())
        return false;
    const TGraphicsBase acceptor = _click_acceptor;
    _click_acceptor.release();
    acceptor->dblClick(_scene_event.get());
    _pressed = false;
    return true;
}

// ------------------------------------------------------------------- keys

bool vGLWidget::_key_pressed(QObject* receiver, QKeyEvent* event)
{
    if (_forwarding_tab)
        return false;
    // A key on its way to a text field or a dialog is theirs: neither the
    // tool nor the model may take it first. While a panel field is being
    // edited only Escape is still announced, so that the panel hears it.
    QWidget* target = receiver == this ? this : keyTarget(receiver);
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        _tab_press_target = target;
    // Tab is the window's switch of its panels wherever the keyboard is in
    // the window, a field being typed in aside, and each one walks the
    // selection: taken here, where it first arrives, it does both once,
    // whichever widget the panels' going or coming hands the keyboard to.
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && _tab_is_the_windows(receiver, target)) {
        // Held down, Tab does not flicker the panels.
        if (!event->isAutoRepeat()) {
            // On its way to the window the Tab passes this filter again.
            _forwarding_tab = true;
            QCoreApplication::sendEvent(window(), event);
            _forwarding_tab = false;
            _activate_next(false);
        }
        _tab_press_target = nullptr;
        return true;
    }
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        _escape_on_canvas = _reaches_canvas(receiver, target);
    // A side panel holding the keyboard keeps every key, also one that none
    // of its fields takes and that travels on up to the window: Backspace
    // typed into a panel whose page is being built anew deletes no form.
    if (qobject_cast<QQuickWidget*>(QApplication::focusWidget())) {
        if (event->key() == Qt::Key_Escape && vEnvironment::instance()->_panel_editing)
            emit pressedEsc();
        return false;
    }
    if (target && target != this) {
        const QWidget* top = target->window();
        if (top != window() && (qobject_cast<const QDialog*>(top) || top->windowType() == Qt::Dialog || top->isModal()))
            return false;
        if (editsText(target))
            return false;
    }
    if (vEnvironment::instance()->_panel_editing) {
        if (event->key() == Qt::Key_Escape)
            emit pressedEsc();
        return false;
    }

    _key_tool.release();
    _key_model = false;
    bool taken = false;

    const TGraphicsBase tool = _tool;
    if (!tool.isNull() && tool->keyPressed(event)) {
        _key_tool = tool;
        taken = true;
    } else {
        if (event->key() == Qt::Key_Escape)
            emit pressedEsc();
        const TGraphicsBase root = model();
        if (!root.isNull() && root->keyPressed(event)) {
            _key_model = true;
            taken = true;
        }
    }
    if (event->key() == Qt::Key_Alt)
        _alt_zoom = true;

    _release_handled = false;
    if (!taken && !_temporary_hand && hasFocus()) {
        if (event->key() == Qt::Key_Z) {
            if (typeOf(_tool) != AbstractToolData::ZoomTool) {
                _remembered_tool_type = typeOf(_tool);
                _temporary_zoom = true;
                setTool(vZoomTool(this));
                taken = true;
            }
        } else if (event->key() == Qt::Key_Space) {
            _remembered_tool_type = typeOf(_tool);
            _temporary_hand = true;
            setTool(vAbstractTool(new HandToolData(this)));
            taken = true;
        }
    }
    return taken;
}

bool vGLWidget::_key_released(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return false;
    bool consumed = false;
    if (!_release_handled) {
        if (_temporary_hand || _temporary_zoom) {
            _temporary_hand = false;
            _temporary_zoom = false;
            setTool(int(_remembered_tool_type));
        } else if (!_key_tool.isNull()) {
            const TGraphicsBase tool = _key_tool;
            _key_tool.release();
            tool->keyReleased(event);
            if (_key_model) {
                const TGraphicsBase root = model();
                if (!root.isNull())
                    root->keyReleased(event);
                _key_model = false;
            }
            consumed = true;
        } else if (_key_model) {
            _key_model = false;
            const TGraphicsBase root = model();
            if (!root.isNull())
                root->keyReleased(event);
            consumed = true;
        } else if (event->key() == Qt::Key_Tab && _tab_press_target == this) {
            _activate_next(false);
        } else if (event->key() == Qt::Key_Backtab && _tab_press_target == this) {
            _activate_next(true);
        } else if (event->key() == Qt::Key_Escape && _escape_on_canvas && fetchSelection()
                   && QApplication::focusWidget() == this) {
            TGraphicsBase frame;
            const vTransformControl transform =
                getControl(AbstractToolData::TransformControl, frame) ? vTransformControl(frame) : vTransformControl();
            if (!transform.isNull() && transform.hasChanges()) {
                // A frame that holds a change gives the change up and stays for another try;
                // the next Escape removes it.
                transform.cancelTransform();
            } else if (hasControl(AbstractToolData::TransformControl)
                       || hasControl(AbstractToolData::CurveEditControl)) {
                clearControls(AbstractToolData::TransformControl);
                clearControls(AbstractToolData::CurveEditControl);
            } else {
                unselectAll(true);
            }
            emit vEnvironment::instance()->selectionChanged();
            updateModel();
            update();
            return true;
        }
    }
    _alt_zoom = false;
    _release_handled = true;
    return consumed;
}

bool vGLWidget::_tab_is_the_windows(QObject* receiver, QWidget* target) const
{
    QWidget* top = window();
    if (!top || top == this || QApplication::activePopupWidget())
        return false;
    QWidget* holder = target;
    if (!holder) {
        // A window with no focus widget hands its keys to the window itself.
        auto* windowReceiver = qobject_cast<QWindow*>(receiver);
        if (!windowReceiver || windowReceiver != top->windowHandle())
            return false;
        holder = top;
    }
    // The main window, or one of its panels floating on its own.
    const QWidget* holderTop = holder->window();
    if (holderTop != top && !(qobject_cast<const QDockWidget*>(holderTop) && holderTop->parentWidget() == top))
        return false;
    if (vEnvironment::instance()->_panel_editing)
        return false;
    if (holder != this && editsText(holder))
        return false;
    if (auto* panel = qobject_cast<QQuickWidget*>(holder)) {
        const QQuickItem* item = panel->quickWindow() ? panel->quickWindow()->activeFocusItem() : nullptr;
        if (item && (item->flags() & QQuickItem::ItemAcceptsInputMethod))
            return false;
    }
    return true;
}

bool vGLWidget::_reaches_canvas(QObject* receiver, QWidget* target) const
{
    // An open menu takes every key, whatever widget holds the focus beneath it.
    if (QApplication::activePopupWidget())
        return false;
    QWidget* top = window();
    if (receiver == this)
        return true;
    if (auto* windowReceiver = qobject_cast<QWindow*>(receiver)) {
        // A window with no focus widget hands its keys to the window itself.
        return windowReceiver == top->windowHandle() && (!target || target == this || target == top);
    }
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->window() == top && (target == this || target == top);
}

void vGLWidget::_activate_next(bool forward)
{
    if (_selection->children().isEmpty())
        return;
    const TGraphicsBase first = _selection->children().first();
    if (first.isNull())
        return;
    // An object without an owner has no siblings to walk to.
    const TGraphicsBase owner = first->owner();
    if (owner.isNull())
        return;
    const int count = owner->getChildsCount();
    if (count <= 0)
        return;
    const int index = owner->getChildIndex(first);
    int next = forward ? index + 1 : index - 1;
    next = ((next % count) + count) % count;
    const TGraphicsBase sibling = owner->childAt(next);
    if (sibling.isNull())
        return;
    setSelection({sibling}, true);
    emit vEnvironment::instance()->updateWorkspace();
}

void vGLWidget::_release_key_state()
{
    // A tool of this view must not hear a key release after the view is gone.
    if (auto* tool = dynamic_cast<AbstractToolData*>(_key_tool.data())) {
        if (tool->view() == this)
            _key_tool.release();
    }
}

void vGLWidget::keyPressEvent(QKeyEvent* event)
{
    if (!context()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        event->accept();
        update();
        return;
    default:
        QOpenGLWidget::keyPressEvent(event);
    }
}

void vGLWidget::focusInEvent(QFocusEvent*)
{
    emit vEnvironment::instance()->glWidgetFocusIn(this);
}

void vGLWidget::focusOutEvent(QFocusEvent*)
{
    emit vEnvironment::instance()->glWidgetFocusOut(this);
}

void vGLWidget::contextMenuEvent(QContextMenuEvent* event)
{
    _pressed = false;
    _dragging = false;
    _moved = false;
    emit vEnvironment::instance()->contextMenuRequested(this, event);
}

// ------------------------------------------------------------------ tools

void vGLWidget::setTool(int type)
{
    const vAbstractTool tool = vToolFactory::create(type < 0 ? 0u : unsigned(type), this);
    // With no tool to make, the current one stays.
    if (!tool.isNull())
        setTool(tool);
}
