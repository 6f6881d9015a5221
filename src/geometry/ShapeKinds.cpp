// Registers the shape kind with the object registry.

#include "geometry/vShape.h"
#include "model/TObjects.h"

namespace {

TGraphicsPersistent makeShape()
{
    return vShape::createInstance();
}

const bool registered = TObjects::registerCreator(ShapeData::TypeCode, &makeShape);

} // namespace
