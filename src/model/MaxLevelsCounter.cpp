/*
 * Keeps the highest child count among the strokes groups offered to it, and marks each such
 * group's children as skipped.
 */
#include "model/MaxLevelsCounter.h"

#include "model/TGraphicsBase.h"
#include "model/TObjects.h"

#include <algorithm>

bool MaxLevelsCounter::acceptObject(vxGraphics& object)
{
    if (!object.isNull() && TObjects::isStrokesGroup(object->objectType())) {
        if (auto* group = dynamic_cast<GraphicsBaseData*>(object.data()))
            levels = std::max(levels, group->getChildsCount());
        skipChildren = true;
    }
    return false;
}
