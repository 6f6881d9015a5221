// Registers the legacy object kinds that files hold with the object registry.

#include "legacy/vProject.h"
#include "model/TObjects.h"

namespace {

TGraphicsPersistent makeProject()
{
    return vProject();
}

// A project group is written under "Project"; without a maker here the
// registry hands its code to the plug-in host, which makes nothing, and the
// group and all it holds would vanish on loading.
const bool registered = TObjects::registerCreator(0x1000111u, &makeProject);

} // namespace
