#pragma once

#include "SampleTemplateData.h"

#include "plugins/ICustomTemplatePlugin.h"

#include <QObject>

#include <memory>
#include <vector>

#ifndef SAMPLE_TEMPLATE_TYPE
#define SAMPLE_TEMPLATE_TYPE 0x1001111
#endif
#ifndef SAMPLE_TEMPLATE_NAME
#define SAMPLE_TEMPLATE_NAME "SamplePaths..."
#endif

// A template kind whose lines and shapes are written out in its state text.
class SampleTemplatePlugin : public QObject, public ICustomTemplatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.orvane.revivivazo.ICustomTemplatePlugin")
    Q_INTERFACES(ICustomTemplatePlugin)

public:
    SampleTemplatePlugin();
    ~SampleTemplatePlugin() override;

    QString name() const override;
    int type() const override;
    QPixmap icon() const override;
    QWidget* widget(ICustomTemplateData* data) override;
    Qt::DockWidgetArea dockArea() const override;
    void init(vEnvironment* environment) override;
    ICustomTemplateData* createData() override;

private:
    QWidget* _editor = nullptr;
    // The host never deletes the state objects it is given: the plug-in keeps
    // them until it is unloaded.
    std::vector<std::unique_ptr<SampleTemplateData>> _made;
};
