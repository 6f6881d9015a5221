#pragma once

#include "model/TGraphicsBase.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QRectF>

class QDomDocument;
class QDomElement;
class QPainterPath;
class QTransform;
class StorageData;
class vCurve;

// The vector mask part of strokes groups and layer sections: closed curves
// that limit where strokes appear, combined by union and subtraction with
// exact cubic pieces, filled with holes by nesting, and rasterised into a
// soft-edged image for the renderer. Owners derive from it as a second base
// and react to every change through vectorMaskChanged.
class VectorMaskObject
{
public:
    VectorMaskObject();
    VectorMaskObject(const VectorMaskObject&) = delete;
    VectorMaskObject& operator=(const VectorMaskObject&) = delete;

    // Slots 0 to 5, in this order. Anything that is no curve is not taken.
    virtual void appendVectorMask(const TGraphicsBase& curve);
    virtual void appendVectorMask(const QList<TGraphicsBase>& curves);
    virtual void clearVectorMask();
    // Replaces the curves with those of the element's children; the owner is
    // not told, since reading is not an edit.
    virtual bool readVectorMask(const QDomElement& element, StorageData* storage, const TGraphicsBase& owner);
    virtual void writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    virtual void vectorMaskChanged() = 0;

    // Unite and subtract return false when the boolean operation failed; the
    // mask then keeps its curves and its owner hears of no change.
    bool addVectorMask(const vCurve& curve);
    bool subVectorMask(const vCurve& curve);
    bool editVectorMask(const vCurve& curve, int mode);

    // One fill path of the curves: outermost curves fill, curves nested in
    // them (by bounding rectangles) cut holes, whatever their direction.
    QPainterPath getVectorMaskPath(const QList<TGraphicsBase>& curves) const;
    void updateVectorMask();
    QList<TGraphicsBase>& vectorMask() { return _mask_curves; }
    const QList<TGraphicsBase>& vectorMask() const { return _mask_curves; }
    // Union of the curves' own bounding rectangles; (0, 0, 0, 0) for an empty mask.
    QRectF maskBoundingRect() const;
    QTransform getMaskTx(double scale) const;
    // Rasterises the curves (the fallback rectangle when they give no area)
    // into the raster mask under the image lock; the mask rectangle becomes
    // the scene area the image covers.
    void paintMask(double scale, const QRectF& fallback, const QList<TGraphicsBase>& curves);

    bool addFormOutline() const { return _add_form_outline; }
    void setAddFormOutline(bool on) { _add_form_outline = on; }
    // Readers of the raster mask on other threads hold this while they draw from it.
    QMutex& imageLock() const { return _image_lock; }
    const QImage& maskImage() const { return _mask_image; }
    // For the renderer's mask composition, under the image lock.
    QImage& maskImage() { return _mask_image; }
    const QRectF& maskRect() const { return _mask_rect; }
    // All 0 asks the renderer for a new raster mask.
    void setMaskRect(const QRectF& rect) { _mask_rect = rect; }
    int blurRadius() const { return _blur_radius; }
    void setBlurRadius(int radius) { _blur_radius = radius; }

    static const unsigned int MaskPenColor = 0xffff0000u;
    enum EditMode { Unite = 7, Subtract = 8 };

protected:
    // Owners destroy the part with themselves, never through this base.
    ~VectorMaskObject();

    // What paintMask makes when the curves give no area: a mask image over
    // `area` (the mask rectangle set to hold it), transparent, with the
    // pixels the area covers (`covered`, in image pixels) black when
    // `filled`. Null when the image would be too large. The owner may draw
    // into it before storing it.
    QImage rasteriseArea(double scale, const QRectF& area, bool filled, QRect& covered);
    // Replaces the mask image under the image lock.
    void storeMask(const QImage& image);

private:
    // Sets the mask rectangle round the path's bounds (grown by the blur and
    // `margin` points) and gives an unfilled image of it at `scale`; null
    // when it would be too large.
    QImage layOutMask(double scale, const QPainterPath& path, double margin);
    // The image pixels an aliased fill of the scene rectangle covers.
    QRect filledPixels(const QRectF& rect, double scale) const;

private:
    // Takes the curve into the list with the mask's pen; false for anything that is no curve.
    bool takeCurve(const TGraphicsBase& curve);

    QList<TGraphicsBase> _mask_curves;
    bool _add_form_outline = false;
    mutable QMutex _image_lock;
    QImage _mask_image;
    QRectF _mask_rect;
    int _blur_radius = 0;
};
