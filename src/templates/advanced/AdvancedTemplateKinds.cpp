// Registers the advanced template kinds with the object registry.

#include "model/TObjects.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

namespace {

// Each instantiation is a plain function whose address can serve as a creator; it returns a
// default-constructed handle converted to TGraphicsPersistent.
template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

bool registerKinds()
{
    TObjects::registerCreator(0x1001106u, &make<THalftoneStrokesTemplate>);
    TObjects::registerCreator(0x1001107u, &make<TAutoWireFrameStrokesTemplate>);
    TObjects::registerCreator(0x1001108u, &make<TPeanoStrokesTemplate>);
    TObjects::registerCreator(0x1001109u, &make<TTracedAreaTemplate>);
    TObjects::registerCreator(0x100110au, &make<TFreeCurveStrokesTemplate>);

    // The legacy numbers run in another order than the ids above: TFreeCurveStrokesTemplate comes
    // last there but is 26 here, so neither sequence can be derived from the other.
    TObjects::registerLegacyCreator(25, &make<THalftoneStrokesTemplate>);
    TObjects::registerLegacyCreator(26, &make<TFreeCurveStrokesTemplate>);
    TObjects::registerLegacyCreator(27, &make<TAutoWireFrameStrokesTemplate>);
    TObjects::registerLegacyCreator(28, &make<TPeanoStrokesTemplate>);
    TObjects::registerLegacyCreator(29, &make<TTracedAreaTemplate>);
    return true;
}

// Initialising this constant runs registerKinds() during static initialisation, so no other code
// has to call it.
const bool registered = registerKinds();

} // namespace
