#include "app/NeedRenderAll.h"

#include "commands/commChangePictures.h"
#include "model/TGraphicsBase.h"

bool NeedRenderAll::acceptObject(vxGraphics& object)
{
    if (object.isNull() || (object->objectType() & 0x1004100u) != 0x1004100u)
        return false;
    _command->add(TGraphicsBase(object), commChangePictures::GroupOwnSource, TPict());
    skipChildren = true;
    return false;
}
