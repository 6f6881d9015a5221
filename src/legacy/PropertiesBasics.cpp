/*
 * Keeps the list of edited objects and lets a derived editor show the first of them. Edits are
 * announced through the notifier, because this class is not a QObject and has no signals of its
 * own.
 */
#include "legacy/PropertiesBasics.h"

#include "legacy/PropertiesControlNotifier.h"
#include "model/vEnvironment.h"

#include <QWidget>

PropertiesBasics::PropertiesBasics(QWidget* editor)
    : _editor(editor), _notifier(new PropertiesControlNotifier(editor))
{
}

PropertiesBasics::~PropertiesBasics() = default;

void PropertiesBasics::updateControls(const TGraphicsBase&) {}

void PropertiesBasics::valuesChanged() {}

void PropertiesBasics::appendObject(const TGraphicsBase& object)
{
    // Adding A, B and C calls updateControls once, with A.
    if (_objects.isEmpty())
        updateControls(object);
    _objects.append(object);
}

void PropertiesBasics::setObject(const TGraphicsBase& object)
{
    _objects.clear();
    // The list is empty at this point, so an override that sets off valuesChanged finds no object
    // to write to.
    updateControls(object);
    _objects.append(object);
}

void PropertiesBasics::changeObject(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    for (int i = 0; i < _objects.size(); ++i) {
        if (_objects.at(i).data() == oldObject.data()) {
            _objects[i] = newObject;
            return;
        }
    }
}

void PropertiesBasics::editingStarted()
{
    emit _notifier->editingStarted(_editor);
}

void PropertiesBasics::editingFinished()
{
    emit _notifier->editingFinished(_editor);
}

void PropertiesBasics::storeUndo(const QString& text, int code)
{
    emit vEnvironment::instance()->storeUndoData(text, code, _objects);
}
