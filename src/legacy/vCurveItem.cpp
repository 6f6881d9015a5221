/*
 * Draws one curve through a painter path made from its pieces. The constructor and _update build
 * the path with createPainterPath and paint only replays it, while boundingRect asks the curve's
 * data at each call. After the curve changes, _update has to run, or the drawing stays behind the
 * bounds.
 */
#include "legacy/vCurveItem.h"

#include "geometry/vSegment.h"

#include <QPainter>

vCurveItem::vCurveItem(const vCurve& curve, QGraphicsItem* parent, const QPen& pen)
    : QGraphicsObject(parent), _curve(curve), _pen(pen)
{
    _create_siple_path();
}

vCurveItem::~vCurveItem() = default;

QRectF vCurveItem::boundingRect() const
{
    CurveData* data = _curve.data();
    if (!data)
        return QRectF();
    // A curve changed since its last update pass still has its old bounds.
    if (data->changeState() == 2 || data->changeState() == 4)
        data->updateCurve();
    const QRectF bounds = data->boundingRect();
    return QRectF(bounds.x() - 1.0, bounds.y() - 1.0, bounds.width() + 2.0, bounds.height() + 2.0);
}

void vCurveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(_pen);
    painter->drawPath(_path);
}

void vCurveItem::_update()
{
    prepareGeometryChange();
    _create_siple_path();
    update();
}

QPainterPath vCurveItem::createPainterPath(const vCurve& curve)
{
    QPainterPath path;
    const CurveData* data = curve.data();
    if (!data)
        return path;
    int index = 0;
    vSegment piece;
    bool first = true;
    while (data->getSegment(index, piece)) {
        if (first) {
            // Only the first piece's start is read. Each later piece continues from the end of the
            // one before, and a curve without pieces gives an empty path.
            path.moveTo(piece.d);
            first = false;
        }
        if (piece.type == vSegment::Straight)
            path.lineTo(piece.endPoint());
        else
            path.cubicTo(piece.bezier1(), piece.bezier2(), piece.endPoint());
    }
    return path;
}

void vCurveItem::_create_siple_path()
{
    _path = createPainterPath(_curve);
}
