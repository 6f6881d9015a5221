#include "commands/MaskPicture.h"

#include "geometry/clipper/ClipperConversions.h"
#include "geometry/vCurve.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace MaskPicture {

namespace {
const char* const EditTag = "mask_edit";
}

QImage render(const QList<TGraphicsBase>& objects, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // The curves of one edit are one area, its holes included: they are
    // filled together, odd-even.
    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    QColor colour;
    QVariant edit;
    auto flush = [&] {
        if (!area.isEmpty())
            painter.fillPath(area, colour);
        area = QPainterPath();
        area.setFillRule(Qt::OddEvenFill);
    };
    for (const TGraphicsBase& object : objects) {
        if (object.isNull() || !dynamic_cast<CurveData*>(object.vxGraphics::data()))
            continue;
        const vCurve curve(object);
        const QVariant tag = curve->hasDynamicProperties() ? curve->dynamicProperty(EditTag) : QVariant();
        // Only the colour counts: opacity would leave grey where a mask is black or white.
        QColor own = curve->brushColor();
        own.setAlpha(255);
        if (!tag.isValid() || tag != edit || own != colour)
            flush();
        edit = tag;
        colour = own;
        area.addPath(curve.getPath());
    }
    flush();
    return image;
}

void paint(QList<TGraphicsBase>& objects, const QPainterPath& path, const QBrush& brush)
{
    if (path.isEmpty())
        return;
    // One curve per subpath: the stroker's outline of a crossing stroke has
    // several, and filling each alone fills its holes too, so the whole
    // outline is united first into curves without self-overlap.
    QPainterPath whole = unitedArea(path);
    QColor colour = brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    if (!colour.isValid())
        colour = Qt::black;
    QList<TGraphicsBase> curves;
    vCurve::convertPath(whole, curves, true, QColor(0, 0, 0, 0), colour, 1.0);
    static int serial = 0;
    ++serial;
    for (const TGraphicsBase& curve : qAsConst(curves))
        curve->setDynamicProperty(EditTag, serial);
    objects += curves;
}

} // namespace MaskPicture
