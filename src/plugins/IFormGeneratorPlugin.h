#pragma once

#include <QString>
#include <QtPlugin>

class IPluginNotifier;
class QWidget;
class vEnvironment;
struct FormGeneratorData;

// A plug-in that builds free-mesh forms from settings made in its own panel.
// The order of the operations is part of the binary interface that plug-ins
// are built on.
class IFormGeneratorPlugin
{
public:
    virtual ~IFormGeneratorPlugin() {}
    virtual void init(vEnvironment* environment) = 0;
    virtual QString caption() const = 0;
    // Also the key of the settings stored on a mesh.
    virtual int type() const = 0;
    // Fills the form for the current settings and the settings as text.
    virtual void generate(FormGeneratorData& form, QString& settings) = 0;
    // Settings stored on the selected mesh, or "unselected".
    virtual void setParameters(const QString& settings) = 0;
    virtual QWidget* widget() = 0;
    virtual Qt::DockWidgetArea dockArea() const = 0;
    virtual IPluginNotifier* notifier() = 0;
};

#define IFormGeneratorPlugin_iid "com.orvane.revivivazo.IFormGeneratorPlugin"
Q_DECLARE_INTERFACE(IFormGeneratorPlugin, IFormGeneratorPlugin_iid)
