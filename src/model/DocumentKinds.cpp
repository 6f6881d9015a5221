// Registers the kinds of the document tree (layers, sections, mask groups,
// the document) with the object registry.

#include "model/TEngToolsLayerProxy.h"
#include "model/TEngToolsProject.h"
#include "model/TLayer.h"
#include "model/TMaskGraphGroup.h"
#include "model/TMeshRndRoundedRectMask.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"

namespace {

template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

TGraphicsPersistent makeDocument()
{
    return vDocument::createInstance();
}

bool registerKinds()
{
    TObjects::registerCreator(0x1000003u, &makeDocument);
    // Plain layers are written as "Layer"; without a maker they and all
    // they hold would vanish on loading.
    TObjects::registerCreator(0x1000180u, &make<TLayer>);
    TObjects::registerCreator(0x1000182u, &make<TLrSection>);
    TObjects::registerCreator(0x1000103u, &make<TMaskGraphGroup>);
    TObjects::registerCreator(0x1000110u, &make<TEngToolsProject>);
    // Both codes build a working layer, which then reports 0x1000181.
    TObjects::registerCreator(0x1000181u, &make<TLrWorking>);
    TObjects::registerCreator(0x1000185u, &make<TLrWorking>);
    TObjects::registerCreator(0x1000184u, &make<TEngToolsLayerProxy>);
    TObjects::registerCreator(0x1002406u, &make<TMeshRndRoundedRectMask>);

    TObjects::registerLegacyCreator(5, &make<TEngToolsLayerProxy>);
    TObjects::registerLegacyCreator(6, &make<TEngToolsProject>);
    TObjects::registerLegacyCreator(10, &make<TMaskGraphGroup>);
    TObjects::registerLegacyCreator(16, &make<TLrWorking>);
    TObjects::registerLegacyCreator(17, &make<TLrWorking>);
    TObjects::registerLegacyCreator(18, &make<TLrSection>);
    TObjects::registerLegacyCreator(30, &make<TMeshRndRoundedRectMask>);
    TObjects::registerLegacyCreator(31, &make<TLrWorking>);
    return true;
}

const bool registered = registerKinds();

} // namespace
