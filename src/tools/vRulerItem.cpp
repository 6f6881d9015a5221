/*
 * Draws and measures a straight line between the first and last node of one curve. A new item
 * starts with both ends at the same point; setRulerPoint then moves the last node and marks the
 * curve changed, and paintGl reads the two ends back to draw the line and the label that
 * measurementText makes. Bounds and change tracking are passed on to the curve, and a null curve
 * gives an empty rectangle and no changes.
 */
#include "tools/vRulerItem.h"

#include "geometry/LengthUnits.h"
#include "geometry/vNode.h"
#include "model/PartPasses.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const double MillimetresPerPoint = 1.0 / LengthUnits::PointsPerMillimetre;

} // namespace

RulerItemData::RulerItemData(const QPointF& start) : curve(start, start) {}

GraphicsData* RulerItemData::createData() const
{
    return new RulerItemData(QPointF());
}

QRectF RulerItemData::boundingRect()
{
    return curve.isNull() ? QRectF() : curve->boundingRect();
}

bool RulerItemData::checkChanges_s()
{
    if (curve.isNull())
        return false;
    // The curve is checked before its state is read; of its states, only 4 is reported as a
    // change.
    checkPart(curve.data());
    return curve->changeState() == 4;
}

void RulerItemData::update_s()
{
    if (!curve.isNull())
        updatePart(curve.data());
}

void RulerItemData::reset_s()
{
    if (!curve.isNull())
        resetPart(curve.data());
}

QString RulerItemData::measurementText(const QLineF& line, int unit, double dpi)
{
    const double points = line.length();
    double length = points;
    // A unit outside 0 to 2 keeps this label and the unrounded length.
    QString label = QStringLiteral("--");
    switch (unit) {
    case 0:
        // Whole pixels, rounded: a 72-point line at 300 dpi is 300 pixels,
        // and truncating a hair below that would read 299.
        length = std::round(points * dpi / 72.0);
        label = QStringLiteral("px");
        break;
    case 1:
        length = std::round(points * 1000 * MillimetresPerPoint) / 1000;
        label = QStringLiteral("mm");
        break;
    case 2:
        // Rounds to four decimals: with 72 points to the inch, 100 points give 1.3889.
        length = std::round(points * 10000 / LengthUnits::PointsPerInch) / 10000;
        label = QStringLiteral("inch");
        break;
    default:
        break;
    }
    // Rounded to tenths of a degree. QLineF counts angles counter-clockwise with y pointing down,
    // so a line straight up the screen reads 90.
    double angle = std::round(line.angle() * 10) / 10;
    // Just below a full turn rounds up to it; the line points at 0°.
    if (angle >= 360.0)
        angle = 0.0;
    return QStringLiteral("%1%2, %3°").arg(QString::number(length, 'g', 6), label, QString::number(angle, 'g', 6));
}

void RulerItemData::paintGl(PaintParams* params)
{
    if (!params || !params->painter || curve.isNull() || curve->nodesCount() < 2)
        return;
    QPainter* painter = params->painter;
    painter->save();
    // The transform is read before it is cleared. The ends are then mapped by hand, so the line
    // width, the gap to the label and the text keep their size at any zoom.
    const QTransform toWidget = painter->transform();
    painter->setTransform(QTransform());
    // The measurement uses these scene points, not the mapped ones, so zooming does not alter it.
    const QLineF scene(curve->nodes().first().position, curve->nodes().last().position);
    const QPointF a = toWidget.map(scene.p1());
    const QPointF b = toWidget.map(scene.p2());

    QPen line(QColor(0xff, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    line.setCosmetic(true);
    painter->setPen(line);
    painter->drawLine(a, b);

    const vGLWidget* view = vEnvironment::glWidget();
    // Without a document the label assumes 72 dpi, where one pixel equals one point.
    const double dpi = view && !view->document().isNull() ? view->document().resolutionDPI() : 72.0;
    const QString text = measurementText(scene, vEnvironment::currentMeasurement(), dpi);

    const QFont font(QStringLiteral("Arial"), 10);
    painter->setFont(font);
    const QRectF box = QFontMetricsF(font).boundingRect(text);
    // This is the start of the text's baseline, so the box is built upwards from it: with a text
    // height of 15 and a baseline at y 100, it spans y 84 to 102.
    const QPointF origin(b.x() + 10, b.y() - 10);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->setOpacity(0.8);
    painter->drawRoundedRect(QRectF(origin.x() - 2, origin.y() - box.height() - 1, box.width() + 4, box.height() + 3),
                             5, 25, Qt::RelativeSize);
    painter->setPen(QPen(QColor(0x80, 0, 0), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawText(origin, text);
    painter->restore();
}

vRulerItem::vRulerItem(const QPointF& start) : TGraphicsBase(new RulerItemData(start)) {}

void vRulerItem::setRulerPoint(const QPointF& point) const
{
    if (isNull() || data()->curve.isNull())
        return;
    CurveData* curve = data()->curve.data();
    QVector<vNode>& nodes = curve->nodesRef();
    if (nodes.isEmpty() || (nodes.last().state & vNode::TransformLock))
        return;
    // The position is written straight into the node list, so the curve is told of the change
    // afterwards.
    nodes.last().position = point;
    curve->doChanged_s();
}

QLineF vRulerItem::line() const
{
    if (isNull() || data()->curve.isNull() || data()->curve->nodesCount() < 2)
        return QLineF();
    const QVector<vNode>& nodes = data()->curve->nodes();
    return QLineF(nodes.first().position, nodes.last().position);
}
