/*
 * Turns a list of mask curves into black and white areas, where black shows the strokes. The first
 * curve decides the ground, and the curves are then gathered into edits that are filled in list
 * order, so a later edit overrides an earlier one. draw fills ground and edits into an image,
 * whereas paintEdits lays only the edits on a painter, leaving the ground to its caller. Objects
 * that are not curves are skipped throughout.
 */
#include "rendering/RasterMask.h"

#include "geometry/vCurve.h"

#include <QAtomicInt>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include <functional>

namespace {

CurveData* curveOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<CurveData*>(object.vxGraphics::data());
}

// Walks the objects edit by edit: each call gets one edit's area and whether
// it shows the strokes. Opacity does not count: a mask is black or white.
void forEachEdit(const QList<TGraphicsBase>& objects, const std::function<void(const QPainterPath&, bool)>& fill)
{
    QPainterPath area;
    // Within one edit a contour inside another cuts a hole; separate edits are filled one by one
    // and cannot cut each other this way.
    area.setFillRule(Qt::OddEvenFill);
    bool shows = true;
    QVariant edit;
    bool started = false;
    const auto flush = [&] {
        if (!area.isEmpty())
            fill(area, shows);
        area = QPainterPath();
        area.setFillRule(Qt::OddEvenFill);
    };
    for (const TGraphicsBase& object : objects) {
        CurveData* curve = curveOf(object);
        if (!curve)
            continue;
        const QVariant tag =
            curve->hasDynamicProperties() ? curve->dynamicProperty(RasterMask::editTag()) : QVariant();
        // Black is 0 and shows the strokes, white is 255 and hides them; 127 still shows, 128
        // hides.
        const bool dark = qGray(curve->brushColor().rgb()) < 128;
        // A new tag or a change of shade ends the edit. Untagged curves all carry an invalid
        // variant, so neighbours of one shade merge.
        if (!started || tag != edit || dark != shows)
            flush();
        started = true;
        edit = tag;
        shows = dark;
        area.addPath(vCurve(object).getPath());
    }
    // The last edit has no successor to trigger its fill.
    flush();
}

// The ground the edits are laid on: a mask that starts by cutting cuts from
// everything, one that starts by adding adds to nothing, and an empty one
// hides nothing.
bool groundOf(const QList<TGraphicsBase>& objects)
{
    for (const TGraphicsBase& object : objects) {
        // A dark first curve gives a hidden ground, a light one a shown ground.
        if (CurveData* curve = curveOf(object))
            return qGray(curve->brushColor().rgb()) >= 128;
    }
    return true;
}

} // namespace

bool RasterMask::groundShows(const QList<TGraphicsBase>& objects)
{
    return groundOf(objects);
}

bool RasterMask::holdsCurves(const QList<TGraphicsBase>& objects)
{
    for (const TGraphicsBase& object : objects) {
        if (curveOf(object))
            return true;
    }
    return false;
}

const char* RasterMask::editTag()
{
    return "mask_edit";
}

int RasterMask::nextEditSerial()
{
    static QAtomicInt serial(0);
    // The addition returns the old value, so the first serial is 1, and calls from several threads
    // still get different numbers.
    return serial.fetchAndAddRelaxed(1) + 1;
}

void RasterMask::draw(const QList<TGraphicsBase>& objects, bool invert, QImage& image, const QTransform& toImage)
{
    if (image.isNull())
        return;
    const QColor black = QColor::fromRgba(0xff000000u);
    const QColor white = QColor::fromRgba(0xffffffffu);
    const bool any = holdsCurves(objects);
    // Inversion swaps the two colours: a ground that shows is black, and white when inverted.
    // Filling comes before the check for curves, so a mask without any still gives a uniform
    // image.
    image.fill(groundOf(objects) != invert ? black : white);
    if (!any)
        return;
    QPainter painter(&image);
    if (!painter.isActive())
        return;
    // Smoothed edges would leave greys between black and white.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setTransform(toImage);
    forEachEdit(objects, [&](const QPainterPath& area, bool shows) {
        painter.fillPath(area, shows != invert ? black : white);
    });
}

void RasterMask::paintEdits(const QList<TGraphicsBase>& objects, bool invert, QPainter& painter)
{
    if (!holdsCurves(objects) || !painter.isActive())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Source replaces what lies below, so the transparent colour erases; with normal blending a
    // hiding edit would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    const QColor shown = QColor::fromRgba(0xff000000u);
    const QColor hidden = QColor::fromRgba(0x00000000u);
    forEachEdit(objects, [&](const QPainterPath& area, bool shows) {
        painter.fillPath(area, shows != invert ? shown : hidden);
    });
    painter.restore();
}

QRectF RasterMask::bounds(const QList<TGraphicsBase>& objects)
{
    QRectF result;
    for (const TGraphicsBase& object : objects) {
        // Curves that hide count as well as those that show; without curves the rectangle stays
        // null.
        if (curveOf(object))
            result = result.united(vCurve(object).getPath().boundingRect());
    }
    return result;
}
