/*
 * Holds a tree of galleries in shared data objects, with vGallery as the handle that callers use;
 * its methods mostly answer a null handle with an empty result. Loading starts in vGallery::read,
 * which parses the file and has vEnvironment::readObject build the objects, with readData filling
 * in a gallery and reading its nested folders on the way. A per-thread stack of galleries being
 * read limits the depth and keeps loops out, and the outermost readData then settles duplicates
 * and holder links. Saving runs through writeData, which makes sure that an id is written.
 */
#include "library/vGallery.h"

#include "model/StorageData.h"
#include "model/XmlParsing.h"
#include "model/vEnvironment.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QVector>

namespace {

// The galleries whose elements are being read on this thread, outermost
// first: a folder that names one of its own holders is refused, so the tree
// stays a tree whatever the file says.
struct ReadState
{
    QVector<const GraphicsData*> open;
};

thread_local ReadState readState;

// Scope guard for one entry of the stack: the entry goes on whichever path readData returns, so a
// refused file leaves nothing behind for the next read on this thread.
class OpenGallery
{
public:
    explicit OpenGallery(const GraphicsData* gallery) { readState.open.append(gallery); }
    ~OpenGallery() { readState.open.removeLast(); }
    OpenGallery(const OpenGallery&) = delete;
    OpenGallery& operator=(const OpenGallery&) = delete;
};

bool isOpen(const GraphicsData* object)
{
    return readState.open.contains(object);
}

// The group read from the child element with the tag; an empty group when
// there is none or it is no group.
TGraphicsGroup readGroup(const QDomElement& element, const QString& tag, StorageData* storage)
{
    // The file decides what stands under the tag, so the class of the object is checked before it
    // is viewed as a group. Failures give an empty group and not a null one, so readData can use
    // the result directly.
    QDomElement child = element.firstChildElement(tag);
    if (child.isNull())
        return TGraphicsGroup();
    const TGraphicsPersistent read = vEnvironment::readObject(child, storage);
    if (read.isNull() || !dynamic_cast<GraphicsGroupData*>(read.data()) || isOpen(read.data()))
        return TGraphicsGroup();
    return TGraphicsGroup(read);
}

// A folder the file names in two places stays in the first one met walking
// down from the top; every folder's holder link names the gallery it now
// sits in (the group readers point them at their lists).
void settleFolders(const vGallery& gallery, QSet<const GraphicsData*>& seen)
{
    // One `seen` set serves the whole walk, and a gallery's own folders are entered in it before
    // the walk goes deeper. If the top holds A and B and both name C, C stays in A and is dropped
    // from B; if the top names C itself, C stays there and is dropped from A.
    TGraphicsGroup kept;
    bool dropped = false;
    for (const TGraphicsBase& child : gallery.galleries()) {
        if (seen.contains(child.data())) {
            dropped = true;
            continue;
        }
        seen.insert(child.data());
        kept->add(child);
        child->setOwner(gallery);
    }
    if (dropped)
        gallery->_galleries = kept;
    // galleries() is asked again because the list may just have been replaced, so a dropped folder
    // is not walked from here.
    for (const TGraphicsBase& child : gallery.galleries())
        settleFolders(vGallery(child), seen);
}

} // namespace

StrokesGalleryData::StrokesGalleryData() = default;

StrokesGalleryData::~StrokesGalleryData() = default;

unsigned int StrokesGalleryData::objectType() const
{
    return vGallery::Type;
}

// The id is left null, so the copy gets one of its own on the first galleryId call or write and
// does not share this gallery's. A gallery titled "Ink" gives "Ink clone".
GraphicsData* StrokesGalleryData::createData() const
{
    auto* copy = new StrokesGalleryData;
    copy->_title = QStringLiteral("%1 clone").arg(_title);
    return copy;
}

void StrokesGalleryData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    auto* self = const_cast<StrokesGalleryData*>(this);
    // An id that is not in the file would differ after the next load, so a missing one is made
    // now, although the method is const.
    if (self->_gallery_id.isNull())
        self->_gallery_id = QUuid::createUuid();
    element.setAttribute(QStringLiteral("gallery_id"), _gallery_id.toString());
    element.setAttribute(QStringLiteral("title"), _title);
    // An empty folder list is left out of the file; readGroup turns the missing element back into
    // an empty group.
    if (!_galleries->children().isEmpty())
        element.appendChild(_galleries->createDomElement(QStringLiteral("galleries"), doc, storage));
    _items->objectId();
    element.appendChild(_items->createDomElement(QStringLiteral("items"), doc, storage));
}

bool StrokesGalleryData::readData(const QDomElement& element, StorageData* storage)
{
    if (element.attribute(QStringLiteral("type")).toUInt() != vGallery::Type)
        return false;
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    // Stands in when the caller passes no storage, so that the depthExceeded flag always has a
    // place to be set and checked.
    StorageData local;
    if (!storage)
        storage = &local;
    // The stack holds the galleries above this one, which is not on it yet. The top is read at
    // size 0, so 64 levels including the top are accepted and the 65th is refused.
    if (readState.open.size() >= MaxFolderDepth) {
        qWarning("Gallery: folders nested too deeply");
        storage->depthExceeded = true;
        return false;
    }
    _gallery_id = QUuid(element.attribute(QStringLiteral("gallery_id")));
    _title = element.attribute(QStringLiteral("title"));

    // Anything in the folder list that is no gallery, and any folder that
    // would close a loop, is left out.
    const OpenGallery open(this);
    TGraphicsGroup galleries = readGroup(element, QStringLiteral("galleries"), storage);
    TGraphicsGroup items = readGroup(element, QStringLiteral("items"), storage);
    // The flag may have been set by a folder far below. Failing here as well refuses the whole
    // file instead of returning a tree that has silently lost its deepest folders.
    if (storage->depthExceeded) {
        galleries->clearAll();
        items->clearAll();
        return false;
    }
    const TGraphicsBase self(this);
    TGraphicsGroup folders;
    for (const TGraphicsBase& child : galleries->children()) {
        const GraphicsData* data = child.data();
        if (!vGallery::isGallery(child) || isOpen(data))
            continue;
        folders->add(child);
        child->setOwner(self);
    }
    TGraphicsGroup kept;
    for (const TGraphicsBase& child : items->children()) {
        if (isOpen(child.data()))
            continue;
        kept->add(child);
        // Items name their list as holder, while folders name the gallery itself. ownerGallery
        // depends on this difference, since it accepts only an owner that is a gallery.
        child->setOwner(kept);
    }
    _galleries = folders;
    _items = kept;
    // A size of 1 means this is the outermost gallery. The folders are settled only now because a
    // duplicate can be told only when the whole tree has been read.
    if (readState.open.size() == 1) {
        QSet<const GraphicsData*> seen{this};
        settleFolders(vGallery(self), seen);
    }
    return true;
}

void StrokesGalleryData::clearAll()
{
    // Walked on copies: a folder's clearAll reaches back to no list here,
    // but the groups are replaced below.
    const TGraphicsGroup galleries = _galleries;
    const TGraphicsGroup items = _items;
    galleries->clearAll();
    items->clearAll();
    GraphicsBaseData::clearAll();
}

vGallery::vGallery() : TGraphicsBase(new StrokesGalleryData)
{
    data()->_title = QStringLiteral("empty");
}

vGallery::vGallery(const QString& title, const vGallery& owner) : TGraphicsBase(new StrokesGalleryData)
{
    data()->_title = title;
    if (!owner.isNull())
        data()->setOwner(owner);
}

// Looks at the real class of the object. data() is an unchecked static_cast, so an object of
// unknown kind has to pass this test before it is viewed as a vGallery.
bool vGallery::isGallery(const vxGraphics& object)
{
    return !object.isNull() && dynamic_cast<StrokesGalleryData*>(object.data()) != nullptr;
}

// Making the id changes the data shared by the handles to this gallery, even though the handle is
// const; later calls return the same id.
QUuid vGallery::galleryId() const
{
    if (isNull())
        return QUuid();
    if (data()->_gallery_id.isNull())
        data()->_gallery_id = QUuid::createUuid();
    return data()->_gallery_id;
}

bool vGallery::operator==(const QUuid& id) const
{
    // A gallery that has no id yet compares equal to a null QUuid.
    return !isNull() && data()->_gallery_id == id;
}

QString vGallery::title() const
{
    return isNull() ? QString() : data()->_title;
}

void vGallery::setTitle(const QString& title) const
{
    if (!isNull())
        data()->_title = title;
}

QString vGallery::fileName() const
{
    return isNull() ? QString() : data()->_file_name;
}

vGallery vGallery::ownerGallery() const
{
    if (isNull())
        return vGallery(vxGraphics());
    const TGraphicsBase owner = data()->owner();
    // The null handle has to be built from vxGraphics(), because a plain vGallery() creates a real
    // gallery titled "empty".
    return isGallery(owner) ? vGallery(owner) : vGallery(vxGraphics());
}

vGallery vGallery::rootGallery() const
{
    vGallery root = *this;
    // The reader and addGallery keep the folders a tree; the bound is for
    // links made by hand.
    for (int guard = 0; guard < 100000; ++guard) {
        const vGallery up = root.ownerGallery();
        // Ends at a gallery without a gallery above it, or when the links lead back to the start.
        if (up.isNull() || up.data() == data())
            break;
        root = up;
    }
    return root;
}

QList<TGraphicsBase> vGallery::galleries() const
{
    return isNull() ? QList<TGraphicsBase>() : data()->_galleries->children();
}

QList<TGraphicsBase> vGallery::items() const
{
    return isNull() ? QList<TGraphicsBase>() : data()->_items->children();
}

void vGallery::addGallery(const vGallery& folder) const
{
    if (isNull() || folder.isNull())
        return;
    // Asking for the id first makes sure that the folder has one; a null id would match a present
    // folder that has none yet and the new one would be refused.
    const QUuid id = folder.galleryId();
    for (const TGraphicsBase& present : data()->_galleries->children()) {
        if (isGallery(present) && vGallery(present) == id)
            return;
    }
    // A folder that holds this gallery somewhere below it would make the
    // tree contain itself.
    int guard = 0;
    // The walk begins at this gallery, so adding a gallery to itself is refused too. It follows
    // the owner links, so it finds a loop only where those links are set.
    for (vGallery up = *this; !up.isNull() && guard < 100000; up = up.ownerGallery(), ++guard) {
        if (up.data() == folder.data())
            return;
    }
    if (data()->_galleries->add(folder))
        data()->doChanged_s();
}

void vGallery::addItem(const TGraphicsBase& item) const
{
    if (isNull() || item.isNull())
        return;
    if (data()->_items->add(item))
        data()->doChanged_s();
}

void vGallery::removeGallery(const vGallery& folder) const
{
    if (isNull() || folder.isNull())
        return;
    data()->_galleries->remove(folder);
    data()->doChanged_s();
}

void vGallery::removeItem(const TGraphicsBase& item) const
{
    if (isNull() || item.isNull())
        return;
    data()->_items->remove(item);
    data()->doChanged_s();
}

bool vGallery::save(const QString& fileName, StorageData* storage) const
{
    if (isNull())
        return false;
    StorageData own;
    // An empty name fails before anything is written. The name is stored only after a successful
    // write, so a failed save to a new place leaves save() without arguments pointing at the
    // previous file.
    if (fileName.isEmpty()
        || !data()->writeDataToFile(fileName, QStringLiteral("Gallery"), storage ? storage : &own)) {
        qWarning().noquote() << QStringLiteral("Can't open file %1 for writing").arg(fileName);
        return false;
    }
    data()->_file_name = fileName;
    return true;
}

// A gallery that was neither read from a file nor saved to one has an empty file name, so this
// returns false for it.
bool vGallery::save() const
{
    StorageData storage;
    storage.compressCurves = true;
    storage.writePreviews = true;
    return save(fileName(), &storage);
}

bool vGallery::read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Can't create gallery") << fileName;
        return false;
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // The element depth is limited while parsing, before objects are built; MaxFolderDepth limits
    // the nesting of galleries separately in readData.
    if (!parseXmlDocument(&file, doc, MaxXmlElementDepth, &message, &line, &column)) {
        qWarning().noquote()
            << QStringLiteral("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message);
        return false;
    }
    // The same tag that save passes to writeDataToFile.
    QDomElement root = doc.firstChildElement(QStringLiteral("Gallery"));
    if (root.isNull()) {
        qWarning().noquote() << QStringLiteral("No gallery in %1").arg(fileName);
        return false;
    }
    StorageData storage;
    const TGraphicsPersistent object = vEnvironment::readObject(root, &storage);
    // The flag is checked besides the type because an object can come back even though reading was
    // cut short by the depth limit.
    if (!isGallery(object) || storage.depthExceeded) {
        if (!object.isNull())
            object->clearAll();
        qWarning().noquote() << QStringLiteral("No gallery in %1").arg(fileName);
        return false;
    }
    vGallery read(object);
    read->_file_name = fileName;
    *this = read;
    return true;
}
