/*
 * Keeps a curve as XML together with the shared objects met while writing it, and feeds both back
 * on restore.
 */
#include "commands/CurveSnapshot.h"

#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"

void CurveSnapshot::take(QDomDocument& doc, const QString& name, const vCurve& curve)
{
    // The snapshot writer keeps every coordinate bit for bit.
    StorageData storage;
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
    // The curve is rebuilt even after a failed read; the caller still gets the read's own result.
    curve->updateCurve();
    return read;
}
