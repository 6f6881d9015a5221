#pragma once

#include "model/TGraphicsPersistent.h"

#include <QObject>
#include <QString>

// Host of template kinds that plug-ins bring; it answers every type code
// that the object registry does not know.
class vPluginsManager : public QObject
{
    Q_OBJECT

public:
    vPluginsManager();
    ~vPluginsManager() override;

    // Created on first need, never deleted.
    static vPluginsManager* _instance;
    static vPluginsManager* instance();

    TGraphicsPersistent createObject(unsigned int type) const;
    QString typeToStr(unsigned int type) const;
    QString typeToCaption(unsigned int type) const;
};
