#pragma once

#include "model/TGraphicsBase.h"

// A user gallery of strokes.
class StrokesGalleryData : public GraphicsBaseData
{
public:
    StrokesGalleryData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;

    const TGraphicsBase& parentGallery() const { return _parent; }
    void setParentGallery(const TGraphicsBase& parent) { _parent = parent; }

private:
    TGraphicsBase _parent;
};

class vGallery : public TGraphicsBase
{
public:
    // Creates a new, empty gallery.
    vGallery();
    // A new gallery with the name below the parent; a null parent makes a top-level gallery.
    vGallery(const QString& name, const vGallery& parent);
    // A gallery handle over an existing object; null for a null object.
    vGallery(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vGallery(StrokesGalleryData* data) : TGraphicsBase(data) {}

    StrokesGalleryData* data() const { return static_cast<StrokesGalleryData*>(_d); }
    StrokesGalleryData* operator->() const { return data(); }

    // Reads a gallery file into the gallery; false when it could not be read.
    bool read(const QString& fileName) const;
};

Q_DECLARE_METATYPE(vGallery)
