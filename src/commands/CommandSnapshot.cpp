#include "commands/CommandSnapshot.h"

#include "model/StorageData.h"
#include "model/TGraphicsBase.h"

#include <QDomDocument>

QDomElement CommandSnapshot::write(QDomDocument& doc, const QString& name, const TGraphicsBase& object,
                                   StorageData* storage)
{
    QDomElement element = doc.createElement(name);
    if (!object.isNull())
        object->writeData(element, doc, storage);
    return element;
}

bool CommandSnapshot::restore(const QDomElement& element, const TGraphicsBase& object, StorageData* storage)
{
    if (object.isNull())
        return false;
    const bool read = object->readData(element, storage);
    object->doChanged_s();
    return read;
}

StorageData CommandSnapshot::exactContext()
{
    StorageData storage;
    storage.compressCurves = true;
    return storage;
}
