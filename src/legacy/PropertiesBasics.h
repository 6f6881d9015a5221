#pragma once

#include "model/TGraphicsBase.h"

#include <QList>

class PropertiesControlNotifier;
class QWidget;

// The part every legacy property editor holds: the objects it edits and the
// notifier of its edits.
class PropertiesBasics
{
public:
    explicit PropertiesBasics(QWidget* editor);
    virtual ~PropertiesBasics();
    PropertiesBasics(const PropertiesBasics&) = delete;
    PropertiesBasics& operator=(const PropertiesBasics&) = delete;

    void appendObject(const TGraphicsBase& object);
    const QList<TGraphicsBase>& objects() const { return _objects; }
    QWidget* editor() const { return _editor; }
    PropertiesControlNotifier* notifier() const { return _notifier; }

    // Announce an edit of the editor to whoever listens to the notifier.
    void editingStarted();
    void editingFinished();

private:
    QWidget* _editor;
    // A child of the editor: it goes with it.
    PropertiesControlNotifier* _notifier;
    QList<TGraphicsBase> _objects;
};
