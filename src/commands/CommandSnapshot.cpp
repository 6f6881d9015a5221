#include "commands/CommandSnapshot.h"

#include "model/StorageData.h"
#include "model/TGraphicsBase.h"

#include <QDomDocument>

QDomElement CommandSnapshot::write(QDomDocument& doc, const QString& name, const TGraphicsBase& object,
                                   StorageData* storage)
{
    QDomElement element = doc.createElement(name);
    if (object.isNull())
        return element;
    // Curves go in as their exact numbers: plain nodes are rounded to four
    // decimals, and an undo must give back what was there.
    const bool compress = storage ? storage->compressCurves : false;
    if (storage)
        storage->compressCurves = true;
    object->writeData(element, doc, storage);
    if (storage)
        storage->compressCurves = compress;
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
