#include "commands/MaskPicture.h"

#include "geometry/clipper/ClipperConversions.h"
#include "geometry/vCurve.h"
#include "rendering/RasterMask.h"

#include <QBrush>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

namespace MaskPicture {

QImage render(const QList<TGraphicsBase>& objects, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // What was painted, on white: an empty list is a picture with nothing
    // painted yet, though as a form's mask it hides nothing.
    image.fill(Qt::white);
    if (RasterMask::holdsCurves(objects))
        RasterMask::draw(objects, false, image, QTransform());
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
    const int serial = RasterMask::nextEditSerial();
    for (const TGraphicsBase& curve : qAsConst(curves)) {
        // A subpath ends on its first point again; a closed curve read back
        // from a file or an undo snapshot drops that node, so it goes now and
        // the mask reads back equal to what was painted.
        vCurve c(curve);
        if (c->isClosed()) {
            c->setClosed(false);
            c->setClosed(true);
        }
        curve->setDynamicProperty(RasterMask::editTag(), serial);
    }
    objects += curves;
}

QVector<QList<TGraphicsBase>> traceColours(const QImage& picture, const QVector<QRgb>& colours)
{
    QVector<QList<TGraphicsBase>> result(colours.size());
    if (picture.isNull() || colours.isEmpty())
        return result;
    QHash<quint32, int> indexOf;
    for (int i = 0; i < colours.size(); ++i) {
        const quint32 rgb = colours.at(i) & 0x00ffffffu;
        if (!indexOf.contains(rgb))
            indexOf.insert(rgb, i);
    }
    const QImage pixels = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32);

    // A run of one colour on a row; a run equal to one of the row above
    // (same ends, same colour) makes that rectangle one row taller.
    struct Run
    {
        int x0;
        int x1;
        int colour;
        int rect;
    };
    QVector<QRect> rects;
    QVector<int> rectColour;
    QVector<Run> above;
    QVector<Run> row;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const quint32* line = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
        row.clear();
        int a = 0;
        quint32 lastRgb = 0;
        int lastIndex = -2;
        for (int x = 0; x < width;) {
            const quint32 value = line[x];
            int end = x + 1;
            while (end < width && line[end] == value)
                ++end;
            const quint32 rgb = value & 0x00ffffffu;
            if (lastIndex == -2 || rgb != lastRgb) {
                lastRgb = rgb;
                lastIndex = indexOf.value(rgb, -1);
            }
            if (lastIndex >= 0) {
                // Neighbouring runs that differ only in alpha are one area.
                if (!row.isEmpty() && row.last().x1 == x && row.last().colour == lastIndex) {
                    row.last().x1 = end;
                } else {
                    row.append(Run{x, end, lastIndex, -1});
                }
            }
            x = end;
        }
        for (Run& run : row) {
            while (a < above.size() && above.at(a).x0 < run.x0)
                ++a;
            if (a < above.size() && above.at(a).x0 == run.x0 && above.at(a).x1 == run.x1
                && above.at(a).colour == run.colour) {
                run.rect = above.at(a).rect;
                rects[run.rect].setBottom(y);
            } else {
                run.rect = rects.size();
                rects.append(QRect(run.x0, y, run.x1 - run.x0, 1));
                rectColour.append(run.colour);
            }
        }
        std::swap(above, row);
    }

    for (int i = 0; i < rects.size(); ++i) {
        const QRect& r = rects.at(i);
        const double left = r.left();
        const double top = r.top();
        const double right = double(r.left()) + r.width();
        const double bottom = double(r.top()) + r.height();
        const QVector<QPointF> corners{QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                                       QPointF(left, bottom)};
        result[rectColour.at(i)].append(vCurve(corners, true, QColor(0, 0, 0, 0), QColor(Qt::black)));
    }
    return result;
}

} // namespace MaskPicture
