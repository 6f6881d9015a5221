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
    return handle.isNull() ? nullptr : dynamic_cast<CurveData*>(handle.data());
}

// Nearest integer, halves upward.
double roundUp(double v)
{
    return std::floor(v + 0.5);
}

// A raster mask larger than this is a mistake of scale, not a mask.
constexpr double MaxMaskPixels = 1 << 28;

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
    const vShape shape(_mask_curves, QPen(Qt::NoPen), QBrush(Qt::NoBrush), 1.0);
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
    struct Entry
    {
        CurveData* curve;
        double area;
        QRectF bounds;
        QPainterPath path;
        int parent;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(curves.size()));
    for (const TGraphicsBase& handle : curves) {
        CurveData* curve = curveData(handle);
        if (!curve)
            continue;
        entries.push_back(Entry{curve, curve->getSquare(), curve->boundingRect(), curve->getPath(), -1});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& u, const Entry& v) { return std::fabs(u.area) > std::fabs(v.area); });
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (entries[size_t(i)].bounds.contains(entries[size_t(j)].bounds))
                entries[size_t(j)].parent = i;
        }
    }
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (Entry& e : entries) {
        const bool sameSign = e.parent >= 0 && (e.area > 0.0) == (entries[size_t(e.parent)].area > 0.0);
        if (!sameSign) {
            result.addPath(e.path);
        } else {
            e.area = -e.area;
            result.addPath(e.path.toReversed());
        }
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

void VectorMaskObject::paintMask(double scale, const QRectF& fallback, const QList<TGraphicsBase>& curves)
{
    QPainterPath path = getVectorMaskPath(curves);
    bool soft = false;
    if (path.isEmpty()) {
        path = QPainterPath();
        path.addRect(fallback);
    } else {
        soft = _blur_radius > 0;
    }
    const QRectF b = path.boundingRect();
    const double x0 = roundUp(b.left());
    const double y0 = roundUp(b.top());
    const double x1 = roundUp(b.right());
    const double y1 = roundUp(b.bottom());
    const double m = double(_blur_radius) / scale + 2.0;
    _mask_rect = QRectF(x0 - m, y0 - m, (x1 - x0) + 2.0 * m, (y1 - y0) + 2.0 * m);

    const double w = roundUp(roundUp(_mask_rect.width()) * scale);
    const double h = roundUp(roundUp(_mask_rect.height()) * scale);
    QImage image;
    if (std::isfinite(w) && std::isfinite(h) && w >= 1.0 && h >= 1.0 && w * h <= MaxMaskPixels) {
        // An image rather than a pixmap: the renderer may paint masks off the GUI thread.
        image = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
            painter.drawPath(getMaskTx(scale).map(path));
        }
    } else {
        qDebug() << "vector mask too large to rasterise:" << w << "x" << h;
    }
    if (soft && !image.isNull()) {
        Blur blur(float(_blur_radius), true);
        image = blur.process(image) ? blur.result() : QImage();
    }
    QMutexLocker locker(&_image_lock);
    _mask_image = image;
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
