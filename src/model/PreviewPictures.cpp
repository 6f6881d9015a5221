/*
 * Keeps one shared table of picture functions, replaced as a whole by the setter, and recognises
 * pictures by type number.
 */
#include "model/PreviewPictures.h"

namespace {

PreviewPictureServices& services()
{
    // Its pointers stay null until the setter fills them.
    static PreviewPictureServices instance;
    return instance;
}

} // namespace

void setPreviewPictureServices(const PreviewPictureServices& s)
{
    services() = s;
}

const PreviewPictureServices& previewPictureServices()
{
    return services();
}

bool isPictureType(unsigned int type)
{
    return type == 0x1000200u || type == 0x1000201u;
}

bool isPicture(const TGraphicsBase& object)
{
    return !object.isNull() && isPictureType(object->objectType());
}
