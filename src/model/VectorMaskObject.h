#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QRectF>

class QDomDocument;
class QDomElement;
class StorageData;

// The vector mask part of its owners (layer sections, strokes groups): the
// closed curves that limit where strokes appear. The owner reacts to every
// change through vectorMaskChanged.
class VectorMaskObject
{
public:
    VectorMaskObject();

    // Slots 0 to 5, in this order.
    virtual void appendVectorMask(const TGraphicsBase& curve);
    virtual void appendVectorMask(const QList<TGraphicsBase>& curves);
    virtual void clearVectorMask();
    // Replaces the curves with those of the element's children; the owner is
    // not told, since reading is not an edit.
    virtual bool readVectorMask(const QDomElement& element, StorageData* storage, const TGraphicsBase& owner);
    virtual void writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    virtual void vectorMaskChanged() = 0;

    const QList<TGraphicsBase>& vectorMask() const { return _mask_curves; }
    // Union of the curves' own bounding rectangles; (0, 0, 0, 0) for an empty mask.
    QRectF maskBoundingRect() const;

protected:
    // Owners destroy the part with themselves, never through this base.
    ~VectorMaskObject();

private:
    // Takes the curve into the list with the mask's pen; false for anything that is no curve.
    bool takeCurve(const TGraphicsBase& curve);

    QList<TGraphicsBase> _mask_curves;
};
