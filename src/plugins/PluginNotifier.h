#pragma once

#include "plugins/IPluginNotifier.h"

#include <QObject>

// The notifier a plug-in hands out: calling an operation of the interface
// emits the signal of the same name.
class PluginNotifier : public QObject, public IPluginNotifier
{
    Q_OBJECT

public:
    explicit PluginNotifier(QObject* parent = nullptr);
    ~PluginNotifier() override;

signals:
    void templateChanged() override;
    void parameterChanged() override;
    void editingFinisfed() override;
    void transactionBegin(void* object, const QString& text) override;
    void transactionEnd() override;
};
