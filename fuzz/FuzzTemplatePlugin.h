#pragma once

// The template plug-in of the fuzz build: its kind's state is a text of
// lines "x y x y ..." in the unit square, the first line its mode. It keeps
// every state object it hands out, as the plug-in interface asks (the host
// never deletes them), so that they are never counted as leaks.

#include "plugins/ICustomTemplatePlugin.h"

#include <QObject>

#include <memory>
#include <vector>

class FuzzTemplateData;

class FuzzTemplatePlugin : public QObject, public ICustomTemplatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.orvane.revivivazo.ICustomTemplatePlugin")
    Q_INTERFACES(ICustomTemplatePlugin)

public:
    FuzzTemplatePlugin();
    ~FuzzTemplatePlugin() override;

    QString name() const override;
    int type() const override;
    QPixmap icon() const override;
    QWidget* widget(ICustomTemplateData* data) override;
    Qt::DockWidgetArea dockArea() const override;
    void init(vEnvironment* environment) override;
    ICustomTemplateData* createData() override;

private:
    std::vector<std::unique_ptr<FuzzTemplateData>> _made;
};
