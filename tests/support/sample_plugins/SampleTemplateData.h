#pragma once

#include "plugins/ICustomTemplateData.h"

class PluginNotifier;

// The state of one sample template: its mode on the first line, then one
// path a line ("M x y L x y ..."). The paths are scaled from the unit square
// to the rectangle asked for unless the first line says "fixed". A state whose
// first line starts "reuse" names its owner's first child as its source; one
// whose first line holds "owner" draws a line for each of its owner's children.
class SampleTemplateData : public ICustomTemplateData
{
public:
    SampleTemplateData();
    virtual ~SampleTemplateData();

    QString objectData() const override;
    void setObjectData(const QString& data) override;
    QList<QPainterPath> createPaths(const QRectF& rect) override;
    QObject* notifierObject() const override;
    bool isChanged() const override;
    void applyChanges() override;
    void reserved() override;
    int templateMode() const override;
    void setOwner(const TGraphicsBase& owner) override;
    TGraphicsBase sourceTemplate() const override;

    // What the plug-in's editor does.
    void edit(const QString& state);

private:
    QString _state;
    bool _changed = false;
    PluginNotifier* _notifier;
    // Kept as a counting handle, as a plug-in may.
    TGraphicsBase _owner;
};
