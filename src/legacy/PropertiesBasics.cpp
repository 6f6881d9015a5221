#include "legacy/PropertiesBasics.h"

#include "legacy/PropertiesControlNotifier.h"

#include <QWidget>

PropertiesBasics::PropertiesBasics(QWidget* editor)
    : _editor(editor), _notifier(new PropertiesControlNotifier(editor))
{
}

PropertiesBasics::~PropertiesBasics() = default;

void PropertiesBasics::appendObject(const TGraphicsBase& object)
{
    _objects.append(object);
}

void PropertiesBasics::editingStarted()
{
    emit _notifier->editingStarted(_editor);
}

void PropertiesBasics::editingFinished()
{
    emit _notifier->editingFinished(_editor);
}
