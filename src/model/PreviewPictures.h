#pragma once

#include "model/TGraphicsBase.h"

#include <QImage>

// The picture kinds belong to the template subsystem above the model; it
// hands the model these few services so that previews can be built and
// read without the model including it.
struct PreviewPictureServices
{
    // A large picture holding the image (resolutions 1 and 1, flag set).
    TGraphicsBase (*makeLargePicture)(const QImage& image) = nullptr;
    // A plain picture holding the image (resolutions 1 and 1).
    TGraphicsBase (*makePicture)(const QImage& image) = nullptr;
    // The image of a picture object; a null image for anything else.
    QImage (*pictureImage)(const TGraphicsBase& picture) = nullptr;
};

void setPreviewPictureServices(const PreviewPictureServices& services);
const PreviewPictureServices& previewPictureServices();

// Whether the object is one of the picture kinds.
bool isPictureType(unsigned int type);
// Whether the handle holds an object of a picture kind.
bool isPicture(const TGraphicsBase& object);
