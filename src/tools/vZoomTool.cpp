#include "tools/vZoomTool.h"

#include "model/vEnvironment.h"
#include "tools/vCursors.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>

namespace {

// Only the sign of a zoom step counts; a tool click is one step.
const double ZoomStep = 1000;

} // namespace

ZoomToolData::ZoomToolData(vGLWidget* view) : AbstractToolData(view)
{
    setProperty("tool_type", uint(ZoomTool));
    const QPixmap pixmap = vCursors::toolPixmap(view, QStringLiteral(":/images/resources/cursor_zoom"));
    if (!pixmap.isNull())
        setToolCursor(QCursor(pixmap, 0, 0));
}

ZoomToolData::~ZoomToolData() = default;

GraphicsData* ZoomToolData::createData() const
{
    return new ZoomToolData(nullptr);
}

void ZoomToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (view())
        view()->setCursor(toolCursor());
}

void ZoomToolData::controlDeactivated()
{
    if (view())
        view()->setCursor(savedViewCursor());
    AbstractToolData::controlDeactivated();
}

bool ZoomToolData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return true;
}

void ZoomToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    _press_point = event->scenePos();
    _frame_rect = QRectF(_press_point, QSizeF(1, 1));
}

void ZoomToolData::drag(QGraphicsSceneMouseEvent* event)
{
    const QRectF r = _frame_rect;
    const QPointF p = event->scenePos();
    _frame_rect = QRectF(r.x(), r.y(), p.x() - r.x(), p.y() - r.y());
    emit vEnvironment::instance()->updateWorkspace();
}

void ZoomToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (view())
        view()->zoomToRect(_frame_rect.normalized());
    emit vEnvironment::instance()->updateWorkspace();
}

bool ZoomToolData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    return true;
}

void ZoomToolData::click(QGraphicsSceneMouseEvent* event)
{
    if (!view())
        return;
    // Alt alone zooms out; Alt with anything else still zooms in.
    const double step = event->modifiers() == Qt::AltModifier ? -ZoomStep : ZoomStep;
    view()->zoomIncreaseTo(step, event->scenePos());
}

vZoomTool::vZoomTool(vGLWidget* view) : vAbstractTool(new ZoomToolData(view)) {}
