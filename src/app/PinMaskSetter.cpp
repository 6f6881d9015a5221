#include "app/PinMaskSetter.h"

#include "rendering/TStrokesGroup.h"

bool PinMaskSetter::acceptObject(vxGraphics& object)
{
    if (object.isNull() || (object->objectType() & 0x1004100u) != 0x1004100u)
        return false;
    auto* group = static_cast<StrokesGroupData*>(object.data());
    group->setMaskPinned(true);
    group->translate(_offset);
    const QTransform own = group->transform();
    group->applyTransform(own);
    group->setOwnSourcePict(_picture);
    return false;
}
