#include "library/vGallery.h"

unsigned int StrokesGalleryData::objectType() const
{
    return 0x1008001u;
}

GraphicsData* StrokesGalleryData::createData() const
{
    return new StrokesGalleryData;
}

vGallery::vGallery() : TGraphicsBase(new StrokesGalleryData) {}

vGallery::vGallery(const QString& name, const vGallery& parent) : TGraphicsBase(new StrokesGalleryData)
{
    data()->setCaption(name);
    data()->setParentGallery(parent);
}

bool vGallery::read(const QString& fileName) const
{
    return !isNull() && data()->readDataFromFile(fileName);
}
