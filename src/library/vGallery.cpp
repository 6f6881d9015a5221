#include "library/vGallery.h"

#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QDebug>
#include <QDomDocument>

namespace {

const unsigned int GalleryType = 0x1008001u;

} // namespace

unsigned int StrokesGalleryData::objectType() const
{
    return GalleryType;
}

GraphicsData* StrokesGalleryData::createData() const
{
    auto* copy = new StrokesGalleryData;
    copy->_title = QStringLiteral("%1 clone").arg(_title);
    return copy;
}

void StrokesGalleryData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    QUuid id = _gallery_id;
    if (id.isNull()) {
        id = QUuid::createUuid();
        const_cast<StrokesGalleryData*>(this)->_gallery_id = id;
    }
    element.setAttribute(QStringLiteral("gallery_id"), id.toString());
    element.setAttribute(QStringLiteral("title"), _title);
    if (!_items.isNull())
        element.appendChild(_items->createDomElement(QStringLiteral("items"), doc, storage));
}

bool StrokesGalleryData::readData(const QDomElement& element, StorageData* storage)
{
    if (element.attribute(QStringLiteral("type")).toUInt() != GalleryType)
        return false;
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    _gallery_id = QUuid(element.attribute(QStringLiteral("gallery_id")));
    _title = element.attribute(QStringLiteral("title"));
    QDomElement items = element.firstChildElement(QStringLiteral("items"));
    TGraphicsGroup group;
    if (!items.isNull()) {
        const TGraphicsPersistent read = vEnvironment::readObject(items, storage);
        if (!read.isNull() && dynamic_cast<GraphicsGroupData*>(read.vxGraphics::data()))
            group = TGraphicsGroup(read);
    }
    _items = group;
    return true;
}

vGallery::vGallery() : TGraphicsBase(new StrokesGalleryData)
{
    data()->_title = QStringLiteral("empty");
}

vGallery::vGallery(const QString& name, const vGallery& parent) : TGraphicsBase(new StrokesGalleryData)
{
    data()->setCaption(name);
    data()->_title = name;
    data()->setParentGallery(parent);
}

QUuid vGallery::galleryId() const
{
    if (isNull())
        return QUuid();
    if (data()->_gallery_id.isNull())
        data()->_gallery_id = QUuid::createUuid();
    return data()->_gallery_id;
}

QString vGallery::title() const
{
    return isNull() ? QString() : data()->_title;
}

QString vGallery::fileName() const
{
    return isNull() ? QString() : data()->_file_name;
}

QList<TGraphicsBase> vGallery::items() const
{
    return isNull() || data()->_items.isNull() ? QList<TGraphicsBase>() : data()->_items->children();
}

void vGallery::addItem(const TGraphicsBase& item) const
{
    if (isNull() || item.isNull())
        return;
    data()->_items->add(item);
    data()->doChanged_s();
}

bool vGallery::save(const QString& fileName, StorageData* storage) const
{
    if (isNull())
        return false;
    // The items group takes an id even when no storage context numbers it.
    data()->_items->objectId();
    StorageData own;
    if (!data()->writeDataToFile(fileName, QStringLiteral("Gallery"), storage ? storage : &own)) {
        qWarning().noquote() << QStringLiteral("Can't open file %1 for writing").arg(fileName);
        return false;
    }
    data()->_file_name = fileName;
    return true;
}

bool vGallery::read(const QString& fileName)
{
    vGallery fresh(new StrokesGalleryData);
    if (!fresh->readDataFromFile(fileName)) {
        qWarning().noquote() << QStringLiteral("Can't create gallery") << fileName;
        return false;
    }
    fresh->_file_name = fileName;
    *this = fresh;
    return true;
}
