/*
 * Stores an object's data in a DOM element for undo, reads it back, and compares two such
 * elements. The comparison walks both trees in step through sameNode and sameChildren, which call
 * each other, and stops at the first difference.
 */
#include "commands/CommandSnapshot.h"

#include "model/StorageData.h"
#include "model/TGraphicsBase.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

namespace {

bool sameAttributes(const QDomElement& a, const QDomElement& b)
{
    const QDomNamedNodeMap left = a.attributes();
    const QDomNamedNodeMap right = b.attributes();
    // Equal counts let one pass suffice: if b had all of a's attributes plus another, the loop
    // alone would find no difference.
    if (left.count() != right.count())
        return false;
    for (int i = 0; i < left.count(); ++i) {
        const QDomAttr attribute = left.item(i).toAttr();
        // attribute() answers an empty string for a missing name, so hasAttribute is needed to
        // tell an empty attribute from an absent one.
        if (!b.hasAttribute(attribute.name()) || b.attribute(attribute.name()) != attribute.value())
            return false;
    }
    return true;
}

bool sameChildren(const QDomNode& a, const QDomNode& b);

bool sameNode(const QDomNode& a, const QDomNode& b)
{
    if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName() || a.nodeValue() != b.nodeValue())
        return false;
    if (a.isElement() && !sameAttributes(a.toElement(), b.toElement()))
        return false;
    return sameChildren(a, b);
}

bool sameChildren(const QDomNode& a, const QDomNode& b)
{
    QDomNode x = a.firstChild();
    QDomNode y = b.firstChild();
    for (; !x.isNull() && !y.isNull(); x = x.nextSibling(), y = y.nextSibling()) {
        if (!sameNode(x, y))
            return false;
    }
    // Both lists must end together; a node left over on either side is a difference.
    return x.isNull() && y.isNull();
}

} // namespace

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
    // The caller's storage leaves with the setting it came with.
    if (storage)
        storage->compressCurves = compress;
    return element;
}

bool CommandSnapshot::restore(const QDomElement& element, const TGraphicsBase& object, StorageData* storage)
{
    if (object.isNull())
        return false;
    const bool read = object->readData(element, storage);
    // Runs even when the read failed, as the object may have been changed in part.
    object->doChanged_s();
    return read;
}

StorageData CommandSnapshot::exactContext()
{
    StorageData storage;
    storage.compressCurves = true;
    return storage;
}

bool CommandSnapshot::sameContent(const QDomElement& a, const QDomElement& b)
{
    // The tag names of the two roots are not compared, only what they hold. Two null elements
    // count as equal.
    return a.isNull() == b.isNull() && sameAttributes(a, b) && sameChildren(a, b);
}
