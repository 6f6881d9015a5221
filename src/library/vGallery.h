#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"

#include <QUuid>

class StorageData;

// A user gallery of strokes: a title, an id that stays the same from one
// run to the next, and the items it collects; a top gallery lives in a file
// of its own.
class StrokesGalleryData : public GraphicsBaseData
{
public:
    StrokesGalleryData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    // False for an element of another kind.
    bool readData(const QDomElement& element, StorageData* storage) override;

    const TGraphicsBase& parentGallery() const { return _parent; }
    void setParentGallery(const TGraphicsBase& parent) { _parent = parent; }

    QUuid _gallery_id;
    QString _title;
    QString _file_name;
    TGraphicsGroup _items;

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

    // The id, made on first request.
    QUuid galleryId() const;
    QString title() const;
    // The file the gallery was last read from or written to.
    QString fileName() const;
    QList<TGraphicsBase> items() const;
    void addItem(const TGraphicsBase& item) const;

    // Writes the gallery file; false when it could not be written (the old
    // file then stays as it was).
    bool save(const QString& fileName, StorageData* storage) const;
    // Reads a gallery file; on success the handle holds the gallery read,
    // otherwise it keeps the one it had.
    bool read(const QString& fileName);
};

Q_DECLARE_METATYPE(vGallery)
