// Registers the advanced template kinds and the plug-in host with the object registry.

#include "model/TObjects.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"
#include "templates/advanced/vPluginsManager.h"

namespace {

template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

TGraphicsPersistent hostCreate(unsigned int type)
{
    return vPluginsManager::instance()->createObject(type);
}

QString hostTypeToStr(unsigned int type)
{
    return vPluginsManager::instance()->typeToStr(type);
}

QString hostTypeToCaption(unsigned int type)
{
    return vPluginsManager::instance()->typeToCaption(type);
}

bool registerKinds()
{
    TObjects::registerCreator(0x1001106u, &make<THalftoneStrokesTemplate>);
    TObjects::registerCreator(0x1001107u, &make<TAutoWireFrameStrokesTemplate>);
    TObjects::registerCreator(0x1001108u, &make<TPeanoStrokesTemplate>);
    TObjects::registerCreator(0x1001109u, &make<TTracedAreaTemplate>);
    TObjects::registerCreator(0x100110au, &make<TFreeCurveStrokesTemplate>);

    TObjects::registerLegacyCreator(25, &make<THalftoneStrokesTemplate>);
    TObjects::registerLegacyCreator(26, &make<TFreeCurveStrokesTemplate>);
    TObjects::registerLegacyCreator(27, &make<TAutoWireFrameStrokesTemplate>);
    TObjects::registerLegacyCreator(28, &make<TPeanoStrokesTemplate>);
    TObjects::registerLegacyCreator(29, &make<TTracedAreaTemplate>);

    TObjects::PluginHost host;
    host.createObject = &hostCreate;
    host.typeToStr = &hostTypeToStr;
    host.typeToCaption = &hostTypeToCaption;
    TObjects::registerPluginHost(host);
    return true;
}

const bool registered = registerKinds();

} // namespace
