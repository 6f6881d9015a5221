// Lets the plug-in host answer every type code that the object registry
// does not know.

#include "model/TObjects.h"
#include "plugins/vPluginsManager.h"

namespace {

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

bool registerHost()
{
    TObjects::PluginHost host;
    host.createObject = &hostCreate;
    host.typeToStr = &hostTypeToStr;
    host.typeToCaption = &hostTypeToCaption;
    return TObjects::registerPluginHost(host);
}

const bool registered = registerHost();

} // namespace
