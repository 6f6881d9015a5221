#pragma once

#include "geometry/vCurve.h"

#include <QGraphicsObject>
#include <QPainterPath>
#include <QPen>

// One document curve drawn with a pen in a graphics view. The painter path
// is built once (at construction and by _update), not at every paint.
class vCurveItem : public QGraphicsObject
{
public:
    vCurveItem(const vCurve& curve, QGraphicsItem* parent, const QPen& pen);
    ~vCurveItem() override;

    // The curve's bounds grown by one unit on every side, so that a pen of
    // width up to two is not clipped.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Rebuilds the path after the shared curve changed.
    void _update();
    // The path of the curve's pieces: lines for straight pieces, cubics for
    // all others, not closed explicitly.
    static QPainterPath createPainterPath(const vCurve& curve);

    const vCurve& curve() const { return _curve; }
    const QPainterPath& path() const { return _path; }
    const QPen& pen() const { return _pen; }

private:
    void _create_siple_path();

    vCurve _curve;
    QPainterPath _path;
    QPen _pen;
};
