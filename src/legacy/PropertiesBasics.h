#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QString>

class PropertiesControlNotifier;
class QWidget;

// The part every legacy property editor holds: the objects it edits, the two
// hooks that show and write their settings, and the notifier of its edits.
class PropertiesBasics
{
public:
    explicit PropertiesBasics(QWidget* editor);
    virtual ~PropertiesBasics();
    PropertiesBasics(const PropertiesBasics&) = delete;
    PropertiesBasics& operator=(const PropertiesBasics&) = delete;

    // Shows the settings of `object` without writing anything.
    virtual void updateControls(const TGraphicsBase& object);
    // Writes the editor's values to every object of the list.
    virtual void valuesChanged();

    // The first object added is the one shown; later ones join silently.
    void appendObject(const TGraphicsBase& object);
    // The list becomes exactly this object, which is shown.
    void setObject(const TGraphicsBase& object);
    // The first entry sharing `oldObject`'s data gives way, in place, to
    // `newObject`; nothing happens when no entry does.
    void changeObject(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);

    const QList<TGraphicsBase>& objects() const { return _objects; }
    QWidget* editor() const { return _editor; }
    PropertiesControlNotifier* notifier() const { return _notifier; }

    // Announce an edit of the editor to whoever listens to the notifier.
    void editingStarted();
    void editingFinished();

protected:
    // One undo step over every object of the list, taken before they change.
    void storeUndo(const QString& text, int code);

private:
    QWidget* _editor;
    // A child of the editor: it goes with it.
    PropertiesControlNotifier* _notifier;
    QList<TGraphicsBase> _objects;
};
