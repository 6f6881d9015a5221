#pragma once

#include <QDomElement>
#include <QString>

class QDomDocument;
class StorageData;
class TGraphicsBase;

// Whole-object snapshots that an undo command keeps as elements of its own
// DOM document, written and read back through the object's own XML.
class CommandSnapshot
{
public:
    // A new element of the given name in `doc` holding the object (empty for
    // a null handle); `storage` may be null.
    static QDomElement write(QDomDocument& doc, const QString& name, const TGraphicsBase& object,
                             StorageData* storage);
    // Reads the object back from the element and marks it changed; false for
    // a null handle or when the object could not read the element.
    static bool restore(const QDomElement& element, const TGraphicsBase& object, StorageData* storage);
    // A new context for commands that write a part of an object themselves
    // (a mesh's edges) rather than through `write`: curves keep their nodes
    // at full precision (the plain form rounds them), so that undo gives back
    // exactly the nodes that were there.
    static StorageData exactContext();
    // Whether two snapshots hold the same: their children alike in names,
    // attributes and text, whatever the two elements themselves are called.
    static bool sameContent(const QDomElement& a, const QDomElement& b);
};
