/*
 * Supplies the defaults for stream reading, which consumes nothing and reports success, and for
 * painting, which draws nothing.
 */
#include "model/TGraphicsPersistent.h"

bool GraphicsPersistentData::readFromStream(ObjStreamReader*)
{
    return true;
}

void GraphicsPersistentData::renderTo(QPainter*, RenderParameters*) {}
