#pragma once

#include "plugins/ICustomTemplatePlugin.h"

#include <QObject>

#ifndef SAMPLE_TEMPLATE_TYPE
#define SAMPLE_TEMPLATE_TYPE 0x1001111
#endif

// A template kind whose lines and shapes are written out in its state text.
class SampleTemplatePlugin : public QObject, public ICustomTemplatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.orvane.revivivazo.ICustomTemplatePlugin")
    Q_INTERFACES(ICustomTemplatePlugin)

public:
    QString name() const override;
    int type() const override;
    QPixmap icon() const override;
    QWidget* widget(ICustomTemplateData* data) override;
    Qt::DockWidgetArea dockArea() const override;
    void init(vEnvironment* environment) override;
    ICustomTemplateData* createData() override;

private:
    QWidget* _editor = nullptr;
};
