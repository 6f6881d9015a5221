/*
 * Records each non-null strokes group in visiting order, marks its children as skipped and always
 * returns false.
 */
#include "tools/StrokesGroupAccumulator.h"

#include "model/TObjects.h"

bool StrokesGroupAccumulator::acceptObject(vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
        return false;
    objects.append(TGraphicsBase(object));
    skipChildren = true;
    return false;
}
