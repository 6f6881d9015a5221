#include "model/VectorMaskObject.h"

#include "geometry/Blur.h"
#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

CurveData* curveData(const TGraphicsBase& handle)
{
    // Viewed through the untyped pointer: a handle read from a file may hold
    // any kind, and the typed accessor would already assume a graphic object.
    return handle.isNull() ? nullptr : dynamic_cast<CurveData*>(handle.vxGraphics::data());
}

// Nearest integer, halves upward.
double roundUp(double v)
{
    return std::floor(v + 0.5);
}

// A raster mask larger than this is a mistake of scale, not a mask.
constexpr double MaxMaskPixels = 1 << 28;

// One curve of a mask in nesting order, with the direction the fill gives it.
struct Nested
{
    CurveData* curve;
    int index;      // position in the list given
    double area;    // signed; its sign is the direction the fill uses
    QRectF bounds;
    int parent;     // smallest enclosing entry, by bounding rectangles
    bool reversed;  // drawn against the direction the fill needs
};

// The nesting rule of the mask: largest first, each curve inside another
// (by bounding rectangles) runs against its parent, so outermost curves fill,
// curves nested in them cut holes and curves inside holes fill again,
// whatever the direction each was drawn in.
std::vector<Nested> nestCurves(const QList<TGraphicsBase>& curves)
{
    std::vector<Nested> entries;
    entries.reserve(size_t(curves.size()));
    for (int i = 0; i < curves.size(); ++i) {
        CurveData* curve = curveData(curves.at(i));
        if (!curve)
            continue;
        entries.push_back(Nested{curve, i, curve->getSquare(), curve->boundingRect(), -1, false});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Nested& u, const Nested& v) { return std::fabs(u.area) > std::fabs(v.area); });
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (entries[size_t(i)].bounds.contains(entries[size_t(j)].bounds))
                entries[size_t(j)].parent = i;
        }
    }
    for (Nested& e : entries) {
        if (e.parent >= 0 && (e.area > 0.0) == (entries[size_t(e.parent)].area > 0.0)) {
            e.area = -e.area;
            e.reversed = true;
        }
    }
    return entries;
}

} // namespace

VectorMaskObject::VectorMaskObject() = default;
VectorMaskObject::~VectorMaskObject() = default;

bool VectorMaskObject::takeCurve(const TGraphicsBase& handle)
{
    CurveData* curve = curveData(handle);
    if (!curve)
        return false;
    _mask_curves.append(handle);
    curve->setPenColor(QColor::fromRgba(MaskPenColor));
    return true;
}

void VectorMaskObject::appendVectorMask(const TGraphicsBase& curve)
{
    if (takeCurve(curve))
        vectorMaskChanged();
}

void VectorMaskObject::appendVectorMask(const QList<TGraphicsBase>& curves)
{
    for (const TGraphicsBase& handle : curves)
        takeCurve(handle);
    vectorMaskChanged();
}

void VectorMaskObject::clearVectorMask()
{
    _mask_curves.clear();
    vectorMaskChanged();
}

bool VectorMaskObject::addVectorMask(const vCurve& curve)
{
    if (curveData(curve))
        curve->setPenColor(QColor::fromRgba(MaskPenColor));
    return editVectorMask(curve, Unite);
}

bool VectorMaskObject::subVectorMask(const vCurve& curve)
{
    if (curveData(curve))
        curve->setPenColor(QColor::fromRgba(MaskPenColor));
    return editVectorMask(curve, Subtract);
}

bool VectorMaskObject::editVectorMask(const vCurve& curve, int mode)
{
    if ((mode == Unite || mode == Subtract) && !curveData(curve))
        return false;
    // The boolean operations fill their subjects by the non-zero rule, the
    // mask path by nesting: a hole drawn in the same direction as its outline
    // would be filled. Curves the nesting runs backwards go in reversed, so
    // the operation sees the figure the mask shows.
    const bool combines = mode == Unite || mode == Subtract;
    QList<TGraphicsBase> subjects = _mask_curves;
    for (const Nested& e : nestCurves(combines ? _mask_curves : QList<TGraphicsBase>())) {
        if (!e.reversed)
            continue;
        vCurve turned(e.curve->nodes(), e.curve->isClosed(), e.curve->penColor(), e.curve->brushColor());
        turned->reverse();
        subjects[e.index] = turned;
    }
    const vShape shape(subjects, QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0);
    bool ok = true;
    if (mode == Unite)
        ok = shape.pathAdd(curve);
    else if (mode == Subtract)
        ok = shape.pathSub(curve);
    if (!ok) {
        qDebug() << "vector mask left unchanged: the boolean operation failed";
        return false;
    }
    // The rebuilt curves are new objects; as mask curves they wear the mask's pen.
    _mask_curves.clear();
    for (const TGraphicsBase& handle : shape.curves())
        takeCurve(handle);
    vectorMaskChanged();
    return true;
}

QPainterPath VectorMaskObject::getVectorMaskPath(const QList<TGraphicsBase>& curves) const
{
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (const Nested& e : nestCurves(curves)) {
        const QPainterPath path = e.curve->getPath();
        result.addPath(e.reversed ? path.toReversed() : path);
    }
    return result;
}

void VectorMaskObject::updateVectorMask()
{
}

QRectF VectorMaskObject::maskBoundingRect() const
{
    QRectF bounds;
    for (const TGraphicsBase& handle : _mask_curves) {
        if (CurveData* curve = curveData(handle))
            bounds = bounds.united(curve->boundingRect());
    }
    return bounds.isNull() ? QRectF(0, 0, 0, 0) : bounds;
}

QTransform VectorMaskObject::getMaskTx(double scale) const
{
    return QTransform::fromTranslate(-_mask_rect.left(), -_mask_rect.top()) * QTransform::fromScale(scale, scale);
}

QRect VectorMaskObject::filledPixels(const QRectF& rect, double scale) const
{
    // The pixels an aliased fill covers: those whose centres lie past the
    // left and top edges and not past the right and bottom ones, the edges
    // held to 1/64 pixel first, as the raster engine holds them.
    const QRectF r = getMaskTx(scale).mapRect(rect);
    const auto first = [](double edge) { return std::floor(std::round(edge * 64.0) / 64.0 - 0.5) + 1.0; };
    const double left = first(r.left());
    const double top = first(r.top());
    const double right = first(r.right()) - 1.0;
    const double bottom = first(r.bottom()) - 1.0;
    const double limit = 1 << 30;
    if (!(left <= right && top <= bottom) || !(std::fabs(left) < limit && std::fabs(top) < limit)
        || !(std::fabs(right) < limit && std::fabs(bottom) < limit))
        return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

QImage VectorMaskObject::rasteriseArea(double scale, const QRectF& area, bool filled, QRect& covered)
{
    covered = QRect();
    QPainterPath path;
    path.addRect(area);
    QImage image = layOutMask(scale, path, 2.0);
    if (image.isNull())
        return image;
    covered = filledPixels(area, scale).intersected(image.rect());
    if (!filled || covered.isEmpty()) {
        image.fill(Qt::transparent);
        return image;
    }
    // One pass over the pixels: the area black, then the narrow margin round it cleared.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect all = image.rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), covered.top() - all.top()), Qt::transparent);
    painter.fillRect(QRect(QPoint(all.left(), covered.bottom() + 1), all.bottomRight()), Qt::transparent);
    painter.fillRect(QRect(QPoint(all.left(), covered.top()), QPoint(covered.left() - 1, covered.bottom())),
                     Qt::transparent);
    painter.fillRect(QRect(QPoint(covered.right() + 1, covered.top()), QPoint(all.right(), covered.bottom())),
                     Qt::transparent);
    return image;
}

QImage VectorMaskObject::layOutMask(double scale, const QPainterPath& path, double margin)
{
    const QRectF b = path.boundingRect();
    const double x0 = roundUp(b.left());
    const double y0 = roundUp(b.top());
    const double x1 = roundUp(b.right());
    const double y1 = roundUp(b.bottom());
    const double m = double(_blur_radius) / scale + margin;
    _mask_rect = QRectF(x0 - m, y0 - m, (x1 - x0) + 2.0 * m, (y1 - y0) + 2.0 * m);

    const double w = roundUp(roundUp(_mask_rect.width()) * scale);
    const double h = roundUp(roundUp(_mask_rect.height()) * scale);
    if (!(std::isfinite(w) && std::isfinite(h) && w >= 1.0 && h >= 1.0 && w * h <= MaxMaskPixels)) {
        qDebug() << "vector mask too large to rasterise:" << w << "x" << h;
        return QImage();
    }
    // An image rather than a pixmap: the renderer may paint masks off the GUI thread.
    return QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
}

void VectorMaskObject::storeMask(const QImage& image)
{
    QMutexLocker locker(&_image_lock);
    _mask_image = image;
}

void VectorMaskObject::paintMask(double scale, const QRectF& fallback, const QList<TGraphicsBase>& curves)
{
    const QPainterPath path = getVectorMaskPath(curves);
    if (path.isEmpty()) {
        QRect covered;
        storeMask(rasteriseArea(scale, fallback, true, covered));
        return;
    }
    const bool soft = _blur_radius > 0;
    QImage image = layOutMask(scale, path, 2.0);
    if (!image.isNull()) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        painter.drawPath(getMaskTx(scale).map(path));
    }
    if (soft && !image.isNull()) {
        Blur blur(float(_blur_radius), true);
        image = blur.process(image) ? blur.result() : QImage();
    }
    storeMask(image);
}

bool VectorMaskObject::readVectorMask(const QDomElement& element, StorageData* storage,
                                      const TGraphicsBase& owner)
{
    _mask_curves.clear();
    StorageData local;
    if (!storage)
        storage = &local;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // Only a curve is taken; a kind that is no graphic object must not
        // even be handled as one.
        const TGraphicsPersistent read = vEnvironment::readObject(child, storage);
        if (!dynamic_cast<CurveData*>(read.vxGraphics::data()))
            continue;
        const TGraphicsBase object(read);
        if (takeCurve(object))
            object->setOwner(owner);
    }
    return true;
}

void VectorMaskObject::writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    for (const TGraphicsBase& handle : _mask_curves) {
        CurveData* curve = curveData(handle);
        if (!curve)
            continue;
        QDomElement child = doc.createElement(QStringLiteral("curve"));
        curve->writeData(child, doc, storage);
        element.appendChild(child);
    }
}
