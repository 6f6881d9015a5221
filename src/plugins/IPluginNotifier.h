#pragma once

#include <QString>

// What a plug-in announces. Plug-ins call these through the interface; the
// object behind it is a PluginNotifier, whose signals they are. The order of
// the operations is part of the binary interface that plug-ins are built on.
class IPluginNotifier
{
public:
    virtual void templateChanged() = 0;
    virtual void parameterChanged() = 0;
    virtual void editingFinisfed() = 0;
    virtual void transactionBegin(void* object, const QString& text) = 0;
    virtual void transactionEnd() = 0;
};
