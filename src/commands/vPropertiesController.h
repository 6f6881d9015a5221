#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QSet>

class PropertiesControl;
class QWidget;

// Groups the stroke templates of a tree by their settings of one property
// group, so that a property page shows one set of controls per distinct
// setting; the widget path makes one legacy editor per setting instead.
class vPropertiesController : public QObject
{
    Q_OBJECT

public:
    vPropertiesController();
    ~vPropertiesController() override;

    // The controller the legacy editors report their edits to; made on
    // first use and kept for the life of the process.
    static vPropertiesController* instance();

    // Key path: appends the distinct keys of the templates under `root` that
    // offer the group to `keys` and replaces `objects` by the templates under
    // their keys. False, leaving both as they were, for an id that is no
    // group id; otherwise whether `keys` is non-empty.
    bool getControls(const TGraphicsGroup& root, unsigned int id, QList<long long>& keys,
                     QMultiMap<long long, TGraphicsBase>& objects);
    // Widget path: one legacy editor per key, made under `parent`.
    bool getControls(const TGraphicsGroup& root, unsigned int id, QWidget* parent, QList<QWidget*>& editors,
                     QMultiMap<QWidget*, TGraphicsBase>& objects);
    // The legacy editor of one object for a group id; null for any other id.
    QWidget* getControl(const TGraphicsBase& object, unsigned int id, QWidget* parent);

    static vPropertiesController* _instance;

signals:
    void doublePropertyChanged(uint prop_id, double value);

private slots:
    void _control_editing_started(QWidget* editor);
    void _control_editing_finished(QWidget* editor);

private:
    void _get_controls(const TGraphicsGroup& group, unsigned int id, PropertiesControl* aggregator);
    void _get_controls(const TGraphicsGroup& group, unsigned int id, PropertiesControl* aggregator,
                       QWidget* parent, QList<QWidget*>& editors);
    QWidget* _get_composite_control(const TGraphicsBase& object, unsigned int id, QWidget* parent);
    static void _connect_editor(PropertiesControl* aggregator, const TGraphicsBase& object);

    QMap<long long, QWidget*> _editor_by_key;
    QMultiMap<QWidget*, TGraphicsBase> _objects_by_editor;
    QSet<long long> _keys;
    QMultiMap<long long, TGraphicsBase> _objects_by_key;
};
