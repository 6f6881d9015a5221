/*
 * Shows a measuring line for as long as the user drags. A press makes a fresh ruler item at the
 * pointer and installs it as a control of the view, each move shifts its second point, and the
 * release takes the control off again. Each of these steps ends in the same refresh helper. The
 * tool enters its maker in the tool factory during static initialisation.
 */
#include "tools/RulerToolData.h"

#include "model/vEnvironment.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPixmap>

namespace {

QCursor rulerCursor()
{
    const bool doubled = QGuiApplication::instance() && qGuiApp->devicePixelRatio() == 2.0;
    const QPixmap picture(doubled ? QStringLiteral(":/cursors/resources/cursors/ruler_cursor@2x.png")
                                  : QStringLiteral(":/cursors/resources/cursors/ruler_cursor.png"));
    return QCursor(picture, 14, 25);
}

vAbstractTool makeRulerTool(vGLWidget* view)
{
    return vAbstractTool(new RulerToolData(view));
}

// The comma expression runs the registration for its side effect and leaves true as the value of
// the constant.
const bool registered = (vToolFactory::setMaker(AbstractToolData::RulerTool, &makeRulerTool), true);

} // namespace

RulerToolData::RulerToolData(vGLWidget* view) : AbstractToolData(view)
{
    setProperty("tool_type", RulerTool);
    setToolCursor(rulerCursor());
}

RulerToolData::~RulerToolData() = default;

GraphicsData* RulerToolData::createData() const
{
    return new RulerToolData(nullptr);
}

void RulerToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (!view())
        return;
    // Read before the next line replaces the cursor, because controlDeactivated puts this one
    // back.
    setSavedViewCursor(view()->cursor());
    view()->setCursor(toolCursor());
    view()->clearControls();
}

void RulerToolData::controlDeactivated()
{
    if (view()) {
        view()->setCursor(savedViewCursor());
        // Covers a tool change in the middle of a drag, when endDrag has not yet removed the line.
        if (!_item.isNull())
            view()->removeControl(_item);
    }
    AbstractToolData::controlDeactivated();
}

void RulerToolData::holdSelf()
{
    _self = TGraphicsBase(static_cast<GraphicsBaseData*>(this));
}

void RulerToolData::releaseSelf()
{
    _self.release();
}

bool RulerToolData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return true;
}

void RulerToolData::_refresh()
{
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void RulerToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    if (!event || !view())
        return;
    _item = vRulerItem(event->scenePos());
    view()->clearControls();
    view()->appendControl(_item);
    _item->doChanged_s();
    _refresh();
}

void RulerToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event || _item.isNull())
        return;
    _item.setRulerPoint(event->scenePos());
    _item->doChanged_s();
    _refresh();
}

void RulerToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    // Only the view lets go of the item; rulerItem() still returns the last measurement until the
    // next press.
    if (view() && !_item.isNull())
        view()->removeControl(_item);
    _refresh();
}
