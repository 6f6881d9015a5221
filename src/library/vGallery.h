#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"

#include <QUuid>

class StorageData;

// A user gallery of strokes: a title, an id that stays the same from one
// run to the next, its folders (galleries themselves) and its items. A top
// gallery lives in a file of its own with its whole tree.
//
// A folder's link to the gallery that holds it is the object's owner link:
// it never keeps the holder alive, so a tree is freed with its last outside
// handle even though each folder names its holder.
class StrokesGalleryData : public GraphicsBaseData
{
public:
    StrokesGalleryData();
    ~StrokesGalleryData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    // False for an element of another kind, for folders nested deeper than
    // the reader takes, or when the basic attributes do not read.
    bool readData(const QDomElement& element, StorageData* storage) override;
    void clearAll() override;

    QUuid _gallery_id;
    QString _title;
    TGraphicsGroup _galleries;
    TGraphicsGroup _items;
    QString _file_name;

    // How many folders deep a file may nest; deeper files are refused.
    static constexpr int MaxFolderDepth = 64;
};

class vGallery : public TGraphicsBase
{
public:
    static constexpr unsigned int Type = 0x1008001u;

    // A new gallery titled "empty" with no owner.
    vGallery();
    // A new gallery with the title, held by the owner (empty for a top gallery).
    vGallery(const QString& title, const vGallery& owner);
    // Views the object as a gallery (no type check).
    vGallery(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vGallery(StrokesGalleryData* data) : TGraphicsBase(data) {}

    StrokesGalleryData* data() const { return static_cast<StrokesGalleryData*>(_d); }
    StrokesGalleryData* operator->() const { return data(); }

    // Whether the object is a gallery at all.
    static bool isGallery(const vxGraphics& object);

    // The id, made on first request.
    QUuid galleryId() const;
    using TGraphicsBase::operator==;
    // Compares without making an id.
    bool operator==(const QUuid& id) const;
    QString title() const;
    void setTitle(const QString& title) const;
    // The file the gallery was last read from or written to.
    QString fileName() const;
    vGallery ownerGallery() const;
    // The top gallery above this one (itself when it has no owner).
    vGallery rootGallery() const;
    QList<TGraphicsBase> galleries() const;
    QList<TGraphicsBase> items() const;

    // Appends the folder unless one with the same id is here already; the
    // folder's owner link is the caller's business.
    void addGallery(const vGallery& folder) const;
    void addItem(const TGraphicsBase& item) const;
    void removeGallery(const vGallery& folder) const;
    void removeItem(const TGraphicsBase& item) const;

    // Writes the gallery file; false when it could not be written (the old
    // file then stays as it was and the file name is kept).
    bool save(const QString& fileName, StorageData* storage) const;
    // Writes to the file name, previews and compressed curves included.
    bool save() const;
    // Reads a gallery file; on success the handle holds the gallery read,
    // otherwise it keeps the one it had.
    bool read(const QString& fileName);
};

Q_DECLARE_METATYPE(vGallery)
