/*
 * Draws the outline of a rectangle, an ellipse or a free polygon. Setters on the handle store the
 * rect, points and mode in the data object, where the next paint reads them. Painting sets the
 * painter's transform aside and maps the shape itself. On a handle without data the setters do
 * nothing, and the getters return an empty shape or Rectangle.
 */
#include "view/vSelectionFrame.h"

#include "view/PaintParams.h"

#include <QPainter>
#include <QSettings>

namespace {

QColor frameColor()
{
    // Organisation-wide: the preferences write it for every view.
    QSettings settings(QStringLiteral("quillion_config"));
    const QVariant value = settings.value(QStringLiteral("frame_color"), QStringLiteral("#a4cdfd"));
    // The setting may hold a stored QColor or a colour name as text.
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    return QColor(value.toString());
}

} // namespace

// The colour is read once, so a changed setting does not reach existing frames by itself.
SelectionFrameData::SelectionFrameData(int mode) : color(frameColor()), frameRect(0, 0, 0, 0), mode(mode) {}

unsigned int SelectionFrameData::objectType() const
{
    return 0x1001002u;
}

GraphicsData* SelectionFrameData::createData() const
{
    return new SelectionFrameData(mode);
}

QRectF SelectionFrameData::boundingRect()
{
    return frameRect;
}

void SelectionFrameData::updateGeometry() {}

void SelectionFrameData::paintGl(PaintParams* params)
{
    if (!params || !params->painter)
        return;
    QPainter* painter = params->painter;
    const QTransform toWidget = painter->transform();
    // In widget pixels, so that the pen stays one pixel wide at any zoom.
    painter->setTransform(QTransform());
    painter->setPen(QPen(color, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    // A rect with negative sides is turned round first: (100, 80, -40, -30) becomes (60, 50, 40,
    // 30), and a plain zoom of 2 makes it (120, 100, 80, 60). Under a rotation this is the upright
    // box around the turned rect.
    const QRectF mapped = toWidget.map(QPolygonF(frameRect.normalized())).boundingRect();
    switch (mode) {
    case vSelectionFrame::Polygon:
        painter->drawPolygon(toWidget.map(polygon));
        break;
    case vSelectionFrame::Ellipse:
        painter->drawEllipse(mapped);
        break;
    case vSelectionFrame::Rectangle:
        painter->drawRect(mapped);
        break;
    default:
        break;
    }
    // The painter gets its transform back for whatever it draws next.
    painter->setTransform(toWidget);
}

vSelectionFrame::vSelectionFrame(vGLWidget*, Mode mode) : TGraphicsBase(new SelectionFrameData(mode)) {}

void vSelectionFrame::setFrameRect(const QRectF& rect) const
{
    if (data())
        data()->frameRect = rect;
}

QRectF vSelectionFrame::frameRect() const
{
    return data() ? data()->frameRect : QRectF();
}

void vSelectionFrame::addPoint(const QPointF& point) const
{
    if (data())
        data()->polygon.append(point);
}

QPolygonF vSelectionFrame::polygon() const
{
    return data() ? data()->polygon : QPolygonF();
}

void vSelectionFrame::setMode(Mode mode) const
{
    if (data())
        data()->mode = mode;
}

vSelectionFrame::Mode vSelectionFrame::mode() const
{
    return data() ? Mode(data()->mode) : Rectangle;
}
