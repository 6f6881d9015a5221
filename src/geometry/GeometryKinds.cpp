// Registers the curve and node kinds with the object registry.

#include "geometry/TBzNode.h"
#include "geometry/TNodeXY.h"
#include "geometry/TSplNode.h"
#include "geometry/vCurve.h"
#include "model/CurveServices.h"
#include "model/TObjects.h"

namespace {

template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

void initCloneSourceId(GraphicsBaseData* curve)
{
    auto* c = static_cast<CurveData*>(curve);
    c->setCloneSourceId(int(c->objectId()));
}

TGraphicsBase cloneMapped(GraphicsBaseData* curve, const QTransform& transform)
{
    return static_cast<CurveData*>(curve)->cloneMapped(transform);
}

bool registerKinds()
{
    // Curves travel in queued hub signals from reader threads.
    qRegisterMetaType<vCurve>("vCurve");
    qRegisterMetaType<TGraphFunc>("TGraphFunc");

    CurveServices curves;
    curves.initCloneSourceId = &initCloneSourceId;
    curves.cloneMapped = &cloneMapped;
    setCurveServices(curves);

    TObjects::registerCreator(0x1002400u, &make<vCurve>);
    // Every node kind reports this one code; it builds a corner node.
    TObjects::registerCreator(0x1000800u, &make<TNodeXY>);

    // The old stream's curve classes all read as a plain curve.
    for (int index : {3, 9, 12, 13, 14})
        TObjects::registerLegacyCreator(index, &make<vCurve>);
    TObjects::registerLegacyCreator(4, &make<TBzNode>);
    TObjects::registerLegacyCreator(11, &make<TNodeXY>);
    TObjects::registerLegacyCreator(15, &make<TSplNode>);
    return true;
}

const bool registered = registerKinds();

} // namespace
