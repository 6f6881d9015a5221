#pragma once

#include "library/vPresetTemplate.h"

#include <QImage>

// The picture a preset shows as its preview, as one image: the preview it
// keeps, rendered first when asked to and it keeps none, or the placeholder
// icon when there is still none. The browser, the presets editor and the
// properties dialog all show previews this way.
class PresetPreviewImage
{
public:
    // With `render` false a preset without a kept preview is never rendered.
    static QImage of(const vPresetTemplate& preset, bool render);
    // The image of a picture object; a null image for anything else.
    static QImage ofPicture(const TGraphicsBase& picture);
};
