// Registers the gallery and preset kinds with the object registry.

#include "library/vGallery.h"
#include "library/vPresetTemplate.h"
#include "model/TObjects.h"

namespace {

TGraphicsPersistent makeGallery()
{
    return vGallery();
}

TGraphicsPersistent makePreset()
{
    return vPresetTemplate::createInstance();
}

bool registerKinds()
{
    TObjects::registerCreator(0x1008001u, &makeGallery);
    TObjects::registerCreator(0x1000112u, &makePreset);
    return true;
}

const bool registered = registerKinds();

} // namespace
