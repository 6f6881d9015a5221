/*
 * Gives the same answer for every type code, a default-constructed object or the text "undefined",
 * through one shared instance.
 */
#include "templates/advanced/vPluginsManager.h"

vPluginsManager* vPluginsManager::_instance = nullptr;

vPluginsManager::vPluginsManager() = default;

vPluginsManager::~vPluginsManager() = default;

vPluginsManager* vPluginsManager::instance()
{
    // The pointer stays set after the first call, so later calls return the same object.
    if (!_instance)
        _instance = new vPluginsManager;
    return _instance;
}

TGraphicsPersistent vPluginsManager::createObject(unsigned int) const
{
    return TGraphicsPersistent();
}

QString vPluginsManager::typeToStr(unsigned int) const
{
    return QStringLiteral("undefined");
}

QString vPluginsManager::typeToCaption(unsigned int) const
{
    return QStringLiteral("undefined");
}
