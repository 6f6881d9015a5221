/*
 * Fits an object's box to an image by height: one function gives the width to allocate, the other
 * maps the box onto the pixels with the same rounding.
 */
#include "model/PreviewMapping.h"

#include "model/TGraphicsBase.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

int previewWidth(const QRectF& box, int height)
{
    const double ratio = (box.width() > 0 && box.height() > 0) ? box.width() / box.height() : 1.0;
    // A 300 by 200 box at height 256 gives 384. Clamping happens before the conversion, so a huge
    // ratio cannot overflow the int.
    return int(std::max(1.0, std::min(std::floor(ratio * height), double(MaxPreviewWidth))));
}

void drawPreview(GraphicsBaseData& object, QImage& image, RenderParameters* params)
{
    const QRectF r = object.boundingRect();
    if (!(r.width() > 0) || !(r.height() > 0))
        return;
    const int height = image.height();
    const double w = std::floor(r.width() / r.height() * height);
    QPolygonF from;
    from << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    QPolygonF to;
    to << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, height) << QPointF(0, height);
    QTransform tx;
    if (!QTransform::quadToQuad(from, to, tx))
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(tx);
    // Set after the transform, because `r` is in the object's coordinates.
    painter.setClipRect(r, Qt::ReplaceClip);
    object.renderTo(&painter, params);
}
