// Registers the strokes group and mesh kinds with the object registry.

#include "model/TObjects.h"
#include "rendering/TCurlMesh.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"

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

    TObjects::registerLegacyCreator(7, &make<TFreeMesh>);
    TObjects::registerLegacyCreator(8, &make<TCurlMesh>);
    TObjects::registerLegacyCreator(19, &make<TStrokesGroup>);
    return true;
}

const bool registered = registerKinds();

} // namespace
