/*
 * Queues an empty picture for each picture slot of a visited object; the object itself is not
 * changed here, only the command grows.
 */
#include "app/ClearSourceImages.h"

#include "commands/commChangePictures.h"
#include "model/TGraphicsBase.h"

namespace {

const unsigned int TemplatePictures[] = {0x11000101u, 0x11000102u, 0x11000103u, 0x11000104u};

} // namespace

bool ClearSourceImages::acceptObject(vxGraphics& object)
{
    if (object.isNull())
        return false;
    const TGraphicsBase handle(object);
    for (unsigned int id : TemplatePictures)
        _command->add(handle, id, TPict());
    const unsigned int type = object->objectType();
    // The mask needs all its bits: 0x1000186 passes, 0x1000184 does not.
    if (type == 0x1004101u)
        _command->add(handle, commChangePictures::GroupOwnSource, TPict());
    else if ((type & 0x1000182u) == 0x1000182u)
        _command->add(handle, commChangePictures::SectionSource, TPict());
    return false;
}
