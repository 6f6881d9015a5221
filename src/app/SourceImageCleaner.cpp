/*
 * Replaces the picture of a section, and the own picture of a strokes group, with an empty one.
 */
#include "app/SourceImageCleaner.h"

#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"

bool SourceImageCleaner::acceptObject(vxGraphics& object)
{
    if (object.isNull())
        return false;
    const unsigned int type = object->objectType();
    // All bits of the mask must be set, not just some of them, because the static_cast below has
    // no check of its own.
    if ((type & 0x1000182u) == 0x1000182u)
        static_cast<LrSectionData*>(object.data())->setSourcePict(TGraphicsBase());
    if ((type & 0x1004100u) == 0x1004100u)
        static_cast<StrokesGroupData*>(object.data())->setOwnSourcePict(TGraphicsBase());
    return false;
}
