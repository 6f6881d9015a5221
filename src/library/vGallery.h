#pragma once

#include "model/TGraphicsBase.h"

// A user gallery of strokes.
class StrokesGalleryData : public GraphicsBaseData
{
public:
    StrokesGalleryData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class vGallery : public TGraphicsBase
{
public:
    // Creates a new, empty gallery.
    vGallery();
    // A gallery handle over an existing object; null for a null object.
    vGallery(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vGallery(StrokesGalleryData* data) : TGraphicsBase(data) {}

    StrokesGalleryData* data() const { return static_cast<StrokesGalleryData*>(_d); }
    StrokesGalleryData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(vGallery)
