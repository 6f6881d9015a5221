#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsPersistent.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QString>

// One curve's complete XML as its own writer makes it, kept by an undo
// command and read back into the same curve object, so that every handle to
// the curve sees the old state again.
class CurveSnapshot
{
public:
    CurveSnapshot() = default;

    // Writes the curve as an element of the given name into `doc`.
    void take(QDomDocument& doc, const QString& name, const vCurve& curve);
    // Reads the kept state back into the curve, rebuilds it and marks it
    // changed; false when nothing was taken or the curve is null.
    bool restore(const vCurve& curve) const;
    bool isTaken() const { return !_element.isNull(); }
    const QDomElement& element() const { return _element; }

private:
    QDomElement _element;
    // The shared parts written with the curve (its functions), by object id:
    // reading again reuses them.
    QMap<unsigned int, TGraphicsPersistent> _objects;
};
