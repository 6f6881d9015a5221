// Registers the strokes group and mesh kinds with the object registry.

#include "model/TObjects.h"
#include "rendering/TCurlMesh.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "rendering/vHiddenLayer.h"

namespace {

template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

bool registerKinds()
{
    TObjects::registerCreator(0x1004100u, &make<TStrokesGroup>);
    TObjects::registerCreator(0x1004101u, &make<TFreeMesh>);
    TObjects::registerCreator(0x1000102u, &make<TCurlMesh>);
    // Without it a hidden-image layer would not come back from a file.
    TObjects::registerCreator(0x1000187u, &vHiddenLayer::createInstance);

    TObjects::registerLegacyCreator(7, &make<TFreeMesh>);
    TObjects::registerLegacyCreator(8, &make<TCurlMesh>);
    TObjects::registerLegacyCreator(19, &make<TStrokesGroup>);
    return true;
}

const bool registered = registerKinds();

} // namespace
