/*
 * Turns clicks and drags into zooming of the view. A drag keeps one selection frame: beginDrag
 * creates it at the press point and adds it to the view's controls, drag stretches it, and endDrag
 * removes it and zooms to its rectangle. A click uses no frame and zooms by one signed step about
 * the clicked point.
 */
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
    // The hot spot is the pixmap's top left corner. Without a pixmap the tool cursor is left
    // unchanged.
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
    _frame = vSelectionFrame(view(), vSelectionFrame::Rectangle);
    _frame.setFrameRect(QRectF(_press_point, QSizeF(1, 1)));
    if (view())
        view()->appendControl(_frame);
}

void ZoomToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (_frame.isNull())
        return;
    const QRectF r = _frame.frameRect();
    const QPointF p = event->scenePos();
    // The press corner stays fixed, so dragging left or up gives negative sizes: from x 100 to x
    // 40 the width is -60.
    _frame.setFrameRect(QRectF(r.x(), r.y(), p.x() - r.x(), p.y() - r.y()));
    emit vEnvironment::instance()->updateWorkspace();
}

void ZoomToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (_frame.isNull())
        return;
    if (view()) {
        view()->removeControl(_frame);
        // Normalising turns x 100 with width -60 into x 40 with width 60. The frame itself is
        // kept, so frameRect still reports the last drag.
        view()->zoomToRect(_frame.frameRect().normalized());
    }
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
