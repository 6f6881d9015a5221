#pragma once

#include <QPixmap>
#include <QString>
#include <QtPlugin>

class ICustomTemplateData;
class QWidget;
class vEnvironment;

// A plug-in that adds a template kind. The order of the operations is part of
// the binary interface that plug-ins are built on.
class ICustomTemplatePlugin
{
public:
    virtual ~ICustomTemplatePlugin() {}
    virtual QString name() const = 0;
    // The kind's type code; the plug-in is taken only for 1 or more.
    virtual int type() const = 0;
    virtual QPixmap icon() const = 0;
    // The editor of the template whose data is given; null data: no template.
    virtual QWidget* widget(ICustomTemplateData* data) = 0;
    virtual Qt::DockWidgetArea dockArea() const = 0;
    virtual void init(vEnvironment* environment) = 0;
    // A new state object for one template; the caller never deletes it.
    virtual ICustomTemplateData* createData() = 0;
};

#define ICustomTemplatePlugin_iid "com.orvane.revivivazo.ICustomTemplatePlugin"
Q_DECLARE_INTERFACE(ICustomTemplatePlugin, ICustomTemplatePlugin_iid)
