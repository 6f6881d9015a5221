/*
 * Turns a preset's preview, or the placeholder icon in its place, into a QImage through a service
 * function.
 */
#include "library/PresetPreviewImage.h"

#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

QImage PresetPreviewImage::of(const vPresetTemplate& preset, bool render)
{
    TGraphicsBase picture;
    if (!preset.isNull()) {
        RenderParameters params;
        params.buildPreviews = render;
        preset->getPreviewPict(picture, &params);
    }
    if (picture.isNull())
        picture = vEnvironment::emptyIcon();
    return ofPicture(picture);
}

QImage PresetPreviewImage::ofPicture(const TGraphicsBase& picture)
{
    // The converter is a function that may be unset; without one the result is a null image.
    const PreviewPictureServices& services = previewPictureServices();
    return services.pictureImage ? services.pictureImage(picture) : QImage();
}
