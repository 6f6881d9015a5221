#include "tools/vAbstractTool.h"

#include "geometry/SaturatingInt.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QMouseEvent>

#include <cmath>
#include <limits>

TGraphicsPersistent AbstractToolData::_hovered_tool;
bool AbstractToolData::_has_hovered_tool = false;

namespace {

// Halves round up; a coordinate beyond the int range must not make the
// conversion undefined.
QPoint roundedPoint(const QPointF& point)
{
    return QPoint(roundedHalfUpInt(point.x()), roundedHalfUpInt(point.y()));
}

// Whether `tool` is `start` or one of the tools attached behind it.
bool chainContains(const TGraphicsBase& start, const GraphicsData* tool)
{
    for (TGraphicsBase link = start; !link.isNull();) {
        if (link.vxGraphics::data() == tool)
            return true;
        const auto* data = dynamic_cast<const AbstractToolData*>(link.vxGraphics::data());
        if (!data)
            break;
        link = data->attachedTool();
    }
    return false;
}

} // namespace

AbstractToolData::AbstractToolData(vGLWidget* view)
    : _view(view), _saved_view_cursor(view ? view->cursor() : QCursor())
{
    connect(&_auto_scroll_timer, SIGNAL(timeout()), this, SLOT(_validate_screen_view()));
}

AbstractToolData::~AbstractToolData()
{
    _attached_tool.release();
    if (_hovered_tool.data() == static_cast<GraphicsData*>(this)) {
        _has_hovered_tool = false;
        // The tool goes while the class-wide handle still points at it (it
        // was deleted past its handles); the handle must not keep the freed
        // pointer, and dropping it must not free the tool a second time.
        ref.ref();
        _hovered_tool.release();
    }
}

unsigned int AbstractToolData::objectType() const
{
    return property("tool_type").toUInt();
}

QWidget* AbstractToolData::getToolPanel()
{
    return nullptr;
}

void AbstractToolData::controlActivated() {}

void AbstractToolData::controlDeactivated() {}

void AbstractToolData::holdSelf() {}

void AbstractToolData::releaseSelf() {}

void AbstractToolData::attachTool(const vAbstractTool& tool)
{
    // A tool met twice would make the chain a ring that every later call
    // walks for ever.
    if (tool.isNull() || chainContains(tool, this) || chainContains(_attached_tool, tool.vxGraphics::data()))
        return;
    AbstractToolData* last = this;
    while (auto* next = dynamic_cast<AbstractToolData*>(last->_attached_tool.vxGraphics::data()))
        last = next;
    if (!last->_attached_tool.isNull())
        return;
    last->_attached_tool = tool;
}

void AbstractToolData::_store_mouse_event(const QMouseEvent* event)
{
    if (!event)
        return;
    _stored_mouse_event.type = event->type();
    _stored_mouse_event.localPos = roundedPoint(event->localPos());
    _stored_mouse_event.screenPos = roundedPoint(event->screenPos());
    _stored_mouse_event.button = event->button();
    _stored_mouse_event.buttons = event->buttons();
    _stored_mouse_event.modifiers = event->modifiers();
}

std::unique_ptr<QMouseEvent> AbstractToolData::_restore_mouse_event() const
{
    const StoredMouseEvent& e = _stored_mouse_event;
    return std::make_unique<QMouseEvent>(e.type, QPointF(e.localPos), QPointF(e.screenPos), e.button,
                                         e.buttons, e.modifiers);
}

void AbstractToolData::_simulate_mouse_move(QMouseEvent*) {}

void AbstractToolData::_check_mouse_hover(QMouseEvent*) {}

QPointF AbstractToolData::screenOvershoot(const QRectF& rect, const QPointF& point)
{
    auto axis = [](double value, double low, double high) {
        if (value < low)
            return value - low;
        if (value > high)
            return value - high;
        return 0.0;
    };
    return QPointF(axis(point.x(), rect.left(), rect.right()), axis(point.y(), rect.top(), rect.bottom()));
}

void AbstractToolData::_validate_screen_view()
{
    _auto_scroll_timer.stop();
    if (!_view)
        return;
    const QRectF rect = _view->sceneRect();
    const QPointF overshoot = screenOvershoot(rect, _view->sceneMousePos());
    if (overshoot.x() == 0 && overshoot.y() == 0)
        return;
    _view->zoomTranslateRect(QRectF(rect.topLeft() + overshoot / 3.0, rect.size()));
    emit vEnvironment::instance()->updateWorkspace();
    _auto_scroll_timer.start(30);
}
