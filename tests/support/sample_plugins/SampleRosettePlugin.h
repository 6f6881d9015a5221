#pragma once

#include "plugins/IFormGeneratorPlugin.h"

#include <QObject>

class PluginNotifier;
class QLineEdit;

// A form generator: a grid of `petals` columns and two rows over the square
// (-50, -50, 100, 100). Its panel is one line edit holding the settings text.
class SampleRosettePlugin : public QObject, public IFormGeneratorPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.orvane.revivivazo.IFormGeneratorPlugin")
    Q_INTERFACES(IFormGeneratorPlugin)

public:
    SampleRosettePlugin();
    ~SampleRosettePlugin() override;

    void init(vEnvironment* environment) override;
    QString caption() const override;
    int type() const override;
    void generate(FormGeneratorData& form, QString& settings) override;
    void setParameters(const QString& settings) override;
    QWidget* widget() override;
    Qt::DockWidgetArea dockArea() const override;
    IPluginNotifier* notifier() override;

private:
    QLineEdit* editor();

    PluginNotifier* _notifier;
    QLineEdit* _editor = nullptr;
};
