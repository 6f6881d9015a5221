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
