#include "legacy/vPreview.h"

#include "model/TGraphicsBase.h"

#include <QPainter>
#include <QSize>
#include <QTransform>

#include <cmath>

QImage vPreview::getPreview(TGraphicsBase& object, const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (object.isNull())
        return image;
    const QRectF r = object->boundingRect();
    // An object with no extent, or one whose rectangle is not a number,
    // gives no scale to draw it at: the picture stays empty.
    if (!(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
          && std::isfinite(r.height()))
        || (r.width() <= 0.0 && r.height() <= 0.0) || r.width() < 0.0 || r.height() < 0.0)
        return image;
    const double k = std::min(size.width() / (r.width() + 4.0), size.height() / (r.height() + 4.0));
    QTransform transform;
    transform.scale(k, k);
    transform.translate(-(r.x() - 2.0), -(r.y() - 2.0));
    QPainter painter(&image);
    painter.setTransform(transform);
    painter.setRenderHint(QPainter::Antialiasing, true);
    object->paint(&painter);
    return image;
}
