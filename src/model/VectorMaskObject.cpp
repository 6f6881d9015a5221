#include "model/VectorMaskObject.h"

#include "geometry/vCurve.h"
#include "model/vEnvironment.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>

namespace {

CurveData* asCurve(const TGraphicsBase& object)
{
    return dynamic_cast<CurveData*>(object.vxGraphics::data());
}

} // namespace

VectorMaskObject::VectorMaskObject() = default;

VectorMaskObject::~VectorMaskObject() = default;

bool VectorMaskObject::takeCurve(const TGraphicsBase& curve)
{
    CurveData* data = asCurve(curve);
    if (!data)
        return false;
    _mask_curves.append(curve);
    data->setPenColor(QColor(0xff, 0, 0, 0xff));
    return true;
}

void VectorMaskObject::appendVectorMask(const TGraphicsBase& curve)
{
    takeCurve(curve);
    vectorMaskChanged();
}

void VectorMaskObject::appendVectorMask(const QList<TGraphicsBase>& curves)
{
    for (const TGraphicsBase& curve : curves)
        takeCurve(curve);
    vectorMaskChanged();
}

void VectorMaskObject::clearVectorMask()
{
    _mask_curves.clear();
    vectorMaskChanged();
}

bool VectorMaskObject::readVectorMask(const QDomElement& element, StorageData* storage, const TGraphicsBase& owner)
{
    _mask_curves.clear();
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const TGraphicsBase curve = vEnvironment::readObject(e, storage);
        if (takeCurve(curve))
            curve->setOwner(owner);
    }
    return true;
}

void VectorMaskObject::writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    for (const TGraphicsBase& curve : _mask_curves) {
        QDomElement e = doc.createElement(QStringLiteral("curve"));
        curve->writeData(e, doc, storage);
        element.appendChild(e);
    }
}

QRectF VectorMaskObject::maskBoundingRect() const
{
    QRectF r;
    for (const TGraphicsBase& curve : _mask_curves)
        r |= curve->boundingRect();
    return r.isNull() ? QRectF(0, 0, 0, 0) : r;
}
