#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>

class PropertiesBasics;
class StrokesTemplateData;
class PropertiesControlNotifier;
class QWidget;

// Groups templates by their settings of one property group: `key` is equal
// for two templates exactly when they may share one set of controls. The
// widget path also makes one legacy editor per key.
class PropertiesControl
{
public:
    PropertiesControl();
    // Frees the map, not the editors: they belong to their parent widget.
    virtual ~PropertiesControl();
    PropertiesControl(const PropertiesControl&) = delete;
    PropertiesControl& operator=(const PropertiesControl&) = delete;

    virtual qint64 key(const TGraphicsBase& object) = 0;
    // The editor of the object's key, made under `parent` when the key has
    // none yet; the object joins the editor's objects.
    virtual QWidget* control(const TGraphicsBase& object, QWidget* parent);
    // The notifier of the editor of the object's key; null when it has none.
    virtual PropertiesControlNotifier* basics(const TGraphicsBase& object);
    // The objects of the key's editor; empty when the key has none.
    virtual QList<TGraphicsBase> objects(qint64 key);

    // The aggregator of a group id (0x2010000 to 0x2080000 exactly); null
    // for any other id. The caller deletes it.
    static PropertiesControl* forGroup(unsigned int id);
    // The stroke template an object is; null for anything else.
    static StrokesTemplateData* templateOf(const TGraphicsBase& object);

protected:
    // A new legacy editor of the group under `parent`.
    virtual PropertiesBasics* createEditor(QWidget* parent) = 0;

private:
    QMap<qint64, PropertiesBasics*> _editors;
};
