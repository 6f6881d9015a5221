#include "legacy/AngleFinder.h"

#include "model/TGraphicsBase.h"

namespace {

const unsigned int TemplateBits = 0x1001100u;
const unsigned int AngleProperty = 0x11000002u;

} // namespace

AngleFinder::AngleFinder() : _candidates{45, -45, 15, -15, 35, -35, 0, 90}
{
}

AngleFinder::~AngleFinder() = default;

bool AngleFinder::acceptObject(vxGraphics& object)
{
    if (object.isNull() || (object->objectType() & TemplateBits) != TemplateBits)
        return false;
    // A template's children are its strokes and, for some kinds, templates
    // of its own: neither is a template of the group.
    skipChildren = true;
    const TGraphicsBase t(object);
    if (!t->getPropertiesList().contains(AngleProperty))
        return false;
    const int angle = int(object->getPropertyDouble(AngleProperty, 0.0));
    _candidates.removeOne(angle);
    return false;
}

int AngleFinder::angle() const
{
    return _candidates.isEmpty() ? Fallback : _candidates.last();
}
