#pragma once

// The sample plug-ins built beside the tests, and the host that has loaded
// them for the object registry.

#include "plugins/vPluginsManager.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace plugintest {

const unsigned int TemplateType = 0x1001111u;
const unsigned int DebugTemplateType = 0x1001112u;
const unsigned int StrayTemplateType = 0x1001114u;
const unsigned int RosetteType = 0x80000002u;
const QString TemplateName = QStringLiteral("SamplePaths...");
const QString RosetteCaption = QStringLiteral("Sample rosette");

inline QDir samplePluginsDir()
{
    return QDir(QStringLiteral(QUILLION_SAMPLE_PLUGINS_DIR));
}

inline QString libraryFile(const QString& target)
{
    return QStringLiteral("lib%1.so").arg(target);
}

// The process-wide host, loaded once from the sample folder.
inline vPluginsManager* loadedHost()
{
    vPluginsManager* host = vPluginsManager::instance();
    host->loadPlugins(samplePluginsDir());
    return host;
}

} // namespace plugintest
