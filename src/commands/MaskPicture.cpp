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

namespace {

QVariant editOf(const TGraphicsBase& object)
{
    return !object.isNull() && object->hasDynamicProperties() ? object->dynamicProperty(RasterMask::editTag())
                                                              : QVariant();
}

// Whether the object at i starts an edit of its own in its list.
bool startsEdit(const QList<TGraphicsBase>& objects, int i)
{
    return i == 0 || editOf(objects.at(i)) != editOf(objects.at(i - 1));
}

bool sameCurve(const TGraphicsBase& a, const TGraphicsBase& b)
{
    auto* x = dynamic_cast<CurveData*>(a.vxGraphics::data());
    auto* y = dynamic_cast<CurveData*>(b.vxGraphics::data());
    return x && y && x->isClosed() == y->isClosed() && x->brushColor() == y->brushColor()
        && x->nodes() == y->nodes();
}

} // namespace

bool sameObjects(const QList<TGraphicsBase>& a, const QList<TGraphicsBase>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).data() != b.at(i).data() && !sameCurve(a.at(i), b.at(i)))
            return false;
        if (startsEdit(a, i) != startsEdit(b, i))
            return false;
    }
    return true;
}

namespace {

// The mask objects of a picture split into areas: `indexOf` tells the area
// of each RGB value (-1 for none). Runs of one area on a row become
// rectangles; a run equal to one of the row above (same ends, same area)
// makes that rectangle one row taller.
template <class IndexOf>
QVector<QList<TGraphicsBase>> traceAreas(const QImage& picture, int areas, IndexOf indexOf)
{
    QVector<QList<TGraphicsBase>> result(areas);
    if (picture.isNull() || areas < 1)
        return result;
    const QImage pixels = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32);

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
                lastIndex = indexOf(rgb);
            }
            if (lastIndex >= 0) {
                // Neighbouring runs of one area (other alpha, or another
                // colour of the same area) are one run.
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

} // namespace

QVector<QList<TGraphicsBase>> traceColours(const QImage& picture, const QVector<QRgb>& colours)
{
    QHash<quint32, int> indexOf;
    for (int i = 0; i < colours.size(); ++i) {
        const quint32 rgb = colours.at(i) & 0x00ffffffu;
        if (!indexOf.contains(rgb))
            indexOf.insert(rgb, i);
    }
    return traceAreas(picture, colours.size(), [&indexOf](quint32 rgb) { return indexOf.value(rgb, -1); });
}

QVector<QList<TGraphicsBase>> traceNearestColours(const QImage& picture, const QVector<QRgb>& colours)
{
    // Each distinct value is matched once; a picture has few of them.
    QHash<quint32, int> nearest;
    const auto indexOf = [&](quint32 rgb) {
        const auto known = nearest.constFind(rgb);
        if (known != nearest.constEnd())
            return known.value();
        int best = -1;
        qint64 bestDistance = 0;
        for (int i = 0; i < colours.size(); ++i) {
            const qint64 dr = qRed(rgb) - qRed(colours.at(i));
            const qint64 dg = qGreen(rgb) - qGreen(colours.at(i));
            const qint64 db = qBlue(rgb) - qBlue(colours.at(i));
            const qint64 distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        nearest.insert(rgb, best);
        return best;
    };
    return traceAreas(picture, colours.size(), indexOf);
}

} // namespace MaskPicture
