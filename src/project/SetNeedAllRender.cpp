/*
 * Visits objects and marks the strokes groups among them for a full render.
 */
#include "project/SetNeedAllRender.h"

#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

namespace {
const unsigned int StrokesGroupMask = 0x1004100u;
}

bool SetNeedAllRender::acceptObject(vxGraphics& object)
{
    // All three mask bits must be set: 0x4100 alone is turned away.
    if (object.isNull() || (object->objectType() & StrokesGroupMask) != StrokesGroupMask)
        return false;
    if (auto* group = dynamic_cast<StrokesGroupData*>(object.data()))
        group->setNeedRender(RenderAll);
    return false;
}
