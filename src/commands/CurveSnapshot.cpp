#include "commands/CurveSnapshot.h"

#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"

void CurveSnapshot::take(QDomDocument& doc, const QString& name, const vCurve& curve)
{
    // The compressed form keeps every coordinate bit for bit: the plain one
    // rounds, and an undo must give back exactly what was there.
    StorageData storage;
    storage.compressCurves = true;
    _element = CommandSnapshot::write(doc, name, curve, &storage);
    _objects = storage.objects;
}

bool CurveSnapshot::restore(const vCurve& curve) const
{
    if (curve.isNull() || _element.isNull())
        return false;
    StorageData storage;
    storage.objects = _objects;
    const bool read = CommandSnapshot::restore(_element, curve, &storage);
    curve->updateCurve();
    return read;
}
