/*
 * Picks the strokes groups out of a walk by their type bits and appends them to one list.
 */
#include "library/TemplatesChanger.h"

#include "model/vxGraphics.h"

bool TemplatesChanger::acceptObject(vxGraphics& object)
{
    skipChildren = false;
    if (object.isNull())
        return false;
    // All three bits must be set: a type of 0x1000100 lacks 0x4000 and is passed by.
    if ((object->objectType() & 0x1004100u) == 0x1004100u) {
        groups.append(TStrokesGroup(object));
        skipChildren = true;
    }
    return false;
}
