/*
 * Implements the reference-counted data object, its handle, and the XML round trip used for both
 * files and copies. Writing runs from createDomElement() into the virtual writeData(), reading
 * through the virtual readData(); a StorageData for each pass remembers what was written, so a
 * shared object is written once and then referred to. clone() and assign() take the same path in
 * memory, so a value that a class leaves out of its XML is not copied. Handles do the counting and
 * the deleting.
 */
#include "model/vxGraphics.h"

#include "model/StorageData.h"
#include "model/XmlParsing.h"
#include "model/XmlWriting.h"
#include "model/vxObjectAcceptor.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QObject>
#include <QSaveFile>

#include <limits>

QAtomicInteger<quint32> GraphicsData::_last_object_id(0);
QAtomicInteger<qint64> GraphicsData::_live_objects(0);

GraphicsData::GraphicsData()
{
    // Relaxed order is enough: the number is only a tally and guards no other data.
    _live_objects.fetchAndAddRelaxed(1);
}

// Defined here because the unique_ptr in _dynamic needs the complete QObject to delete it.
GraphicsData::~GraphicsData()
{
    _live_objects.fetchAndSubRelaxed(1);
}

unsigned int GraphicsData::objectType() const
{
    return 0xFFFFFFFFu;
}

GraphicsData* GraphicsData::createData() const
{
    // A class that does not override this cannot be cloned: clone() then returns a null handle.
    return nullptr;
}

void GraphicsData::writeData(QDomElement& element, QDomDocument&, StorageData*) const
{
    // An override must also call this or writeBasicData(), or the caption and flags are lost from
    // the XML.
    writeBasicData(element);
}

namespace {

// Flags are base-10 integers; text that is no number counts as 0.
bool readFlag(const QDomElement& element, const QString& name, bool def)
{
    // writeBasicData() leaves out flags at their default, so the defaults passed by readData()
    // must match it: a missing "visible" means true, while visible="abc" parses as 0 and means
    // false.
    if (!element.hasAttribute(name))
        return def;
    return element.attribute(name).toInt(nullptr, 10) != 0;
}

} // namespace

bool GraphicsData::readData(const QDomElement& element, StorageData*)
{
    // A missing attribute gives an empty caption, so reading into a used object clears the old
    // one. object_id is not read here; the object keeps its own id or gets a new one.
    _caption = element.attribute(QStringLiteral("caption"));
    _locked = readFlag(element, QStringLiteral("locked"), false);
    _visible = readFlag(element, QStringLiteral("visible"), true);
    _expanded = readFlag(element, QStringLiteral("expanded"), false);
    _editable = readFlag(element, QStringLiteral("editable"), true);
    // A read object is never selected, whatever the file says.
    _selected = false;
    // State 4 is the one checkChanges_s() accepts. The fields above are set directly because the
    // setters would leave state 2.
    _change_state = 4;
    return true;
}

bool GraphicsData::isLocked() const
{
    return _locked;
}

bool GraphicsData::iterate(vxObjectAcceptor* acceptor)
{
    // The object must already be held by a handle. The count then goes from 1 to 2 and back; from
    // 0 it would return to 0 and the object would be deleted here.
    vxGraphics self(this);
    return acceptor->acceptObject(self);
}

int GraphicsData::getPropertyInt(unsigned int, int def)
{
    return def;
}

void GraphicsData::setPropertyInt(unsigned int, int) {}

bool GraphicsData::getPropertyBool(unsigned int, bool def)
{
    return def;
}

double GraphicsData::getPropertyDouble(unsigned int id, double def)
{
    // Kept in memory only: writeBasicData() does not write these values.
    return _properties.value(id, def);
}

void GraphicsData::setPropertyDouble(unsigned int id, double value)
{
    _properties.insert(id, value);
}

void GraphicsData::setPropertyBool(unsigned int, bool) {}

bool GraphicsData::getPropertyObject(unsigned int, vxGraphics&)
{
    return false;
}

void GraphicsData::setPropertyObject(unsigned int, const vxGraphics&) {}

void GraphicsData::removePropertyObject(unsigned int) {}

QVariant GraphicsData::getPropertyVariant(unsigned int, const QVariant& def)
{
    return def;
}

void GraphicsData::setPropertyVariant(unsigned int, const QVariant&) {}

bool GraphicsData::checkChanges_s()
{
    return _change_state == 4;
}

void GraphicsData::update_s() {}

void GraphicsData::reset_s() {}

void GraphicsData::clearAll() {}

unsigned int GraphicsData::objectId() const
{
    // The counter is atomic but _object_id is not, so two threads must not make the first call on
    // the same object. With the counter at 4294967295, the first sum wraps to 0 and the second
    // gives id 1.
    if (_object_id == 0) {
        quint32 id = _last_object_id.fetchAndAddOrdered(1) + 1;
        // After a wrap-around 0 would mean "no id": skip it.
        if (id == 0)
            id = _last_object_id.fetchAndAddOrdered(1) + 1;
        _object_id = id;
    }
    return _object_id;
}

void GraphicsData::setCaption(const QString& caption)
{
    // Like the setters below, marks a change only when the value differs, so setting the same
    // value again keeps state 4.
    if (_caption != caption) {
        _caption = caption;
        doChanged_s();
    }
}

void GraphicsData::setVisible(bool visible)
{
    if (_visible != visible) {
        _visible = visible;
        doChanged_s();
    }
}

void GraphicsData::setLocked(bool locked)
{
    if (_locked != locked) {
        _locked = locked;
        doChanged_s();
    }
}

void GraphicsData::setSelected(bool selected)
{
    if (_selected != selected) {
        _selected = selected;
        doChanged_s();
    }
}

void GraphicsData::setExpanded(bool expanded)
{
    if (_expanded != expanded) {
        _expanded = expanded;
        doChanged_s();
    }
}

void GraphicsData::setEditable(bool editable)
{
    if (_editable != editable) {
        _editable = editable;
        doChanged_s();
    }
}

void GraphicsData::setDynamicProperty(const char* name, const QVariant& value)
{
    if (!_dynamic)
        _dynamic = std::make_unique<QObject>();
    // An invalid QVariant removes the property, but the holder stays, so hasDynamicProperties()
    // remains true.
    _dynamic->setProperty(name, value);
}

QVariant GraphicsData::dynamicProperty(const char* name) const
{
    return _dynamic ? _dynamic->property(name) : QVariant();
}

QDomElement GraphicsData::createDomElement(const QString& tag, QDomDocument& doc,
                                           StorageData* storage) const
{
    QDomElement element = doc.createElement(tag);
    element.setAttribute(QStringLiteral("type"), QString::number(objectType()));
    // Without storage nothing is remembered: an object met twice is written in full twice, and no
    // id is assigned for it here.
    if (!storage) {
        writeData(element, doc, nullptr);
        return element;
    }
    // Assigns the id before writeData(), so that writeBasicData() finds it. An object with id 7 is
    // written once with object_id="7"; a second meeting gives only its type and href_id="7".
    const unsigned int id = objectId();
    if (storage->objects.contains(id)) {
        element.setAttribute(QStringLiteral("href_id"), QString::number(id));
        return element;
    }
    writeData(element, doc, storage);
    // The map holds a handle, which keeps the object alive during the pass. As in iterate(), some
    // other handle must exist, or the object dies with the storage.
    storage->objects.insert(id, TGraphicsPersistent(vxGraphics(const_cast<GraphicsData*>(this))));
    return element;
}

void GraphicsData::writeBasicData(QDomElement& element) const
{
    if (_object_id != 0)
        element.setAttribute(QStringLiteral("object_id"), QString::number(_object_id));
    element.setAttribute(QStringLiteral("type"), QString::number(objectType()));
    if (!_caption.isEmpty())
        element.setAttribute(QStringLiteral("caption"), _caption);
    if (_selected)
        element.setAttribute(QStringLiteral("selected"), QStringLiteral("1"));
    if (_locked)
        element.setAttribute(QStringLiteral("locked"), QStringLiteral("1"));
    if (!_visible)
        element.setAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    if (_expanded)
        element.setAttribute(QStringLiteral("expanded"), QStringLiteral("1"));
    if (!_editable)
        element.setAttribute(QStringLiteral("editable"), QStringLiteral("0"));
}

bool GraphicsData::readDataFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Can't open file %1:\n%2.").arg(fileName, file.errorString());
        return false;
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // Bytes, not text: the parser decodes them as UTF-8 unless the file declares otherwise.
    if (!parseXmlDocument(&file, doc, MaxXmlElementDepth, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Parse error at line %1, column %2:\n%3")
                                    .arg(line)
                                    .arg(column)
                                    .arg(message);
        return false;
    }
    StorageData storage;
    // Reached only after a successful parse, so a file that cannot be opened or parsed leaves the
    // object's values alone. The root's tag name is not checked.
    return readData(doc.documentElement(), &storage);
}

bool GraphicsData::writeDataToFile(const QString& fileName, const QString& rootTag,
                                   StorageData* storage) const
{
    StorageData own;
    if (!storage)
        storage = &own;
    QDomDocument doc;
    doc.appendChild(createDomElement(rootTag, doc, storage));
    // Serialised before the file is touched: text no parser could read back
    // leaves the old file as it was.
    QByteArray bytes;
    // Taken after the tree is built, since the writers were given this storage. A refusal already
    // present skips the serialising.
    QString reason = storage->refusal;
    if (!reason.isEmpty() || !writeXmlDocument(doc, bytes, 1, &reason)) {
        qWarning().noquote() << QStringLiteral("Can't write file %1:\n%2.").arg(fileName, reason);
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("Can't write file %1:\n%2.").arg(fileName, file.errorString());
        return false;
    }
    // commit() runs only after a complete write and is what replaces the old file; on a short
    // write the temporary file is dropped.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Can't write file %1:\n%2.").arg(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- vxGraphics

namespace {

void releaseData(GraphicsData* data)
{
    // deref() returns false when the count reaches 0. A handle made during destruction then moves
    // it from 1073741824 to 1073741825 and back, so there is no second delete.
    if (data && !data->ref.deref()) {
        data->ref.storeRelaxed(GraphicsData::DyingCount);
        delete data;
    }
}

} // namespace

vxGraphics::vxGraphics(GraphicsData* data) : _d(data)
{
    // A new object starts at count 0, so its first handle makes it 1 and becomes its owner.
    if (_d)
        _d->ref.ref();
}

vxGraphics::vxGraphics(const vxGraphics& other) : _d(other._d)
{
    if (_d)
        _d->ref.ref();
}

vxGraphics::vxGraphics(vxGraphics&& other) noexcept : _d(other._d)
{
    other._d = nullptr;
}

vxGraphics::~vxGraphics()
{
    release();
}

vxGraphics& vxGraphics::operator=(const vxGraphics& other)
{
    return *this = other._d;
}

vxGraphics& vxGraphics::operator=(vxGraphics&& other) noexcept
{
    // Without this test, moving a handle onto itself would null it and release its object.
    if (this != &other) {
        GraphicsData* old = _d;
        _d = other._d;
        other._d = nullptr;
        releaseData(old);
    }
    return *this;
}

vxGraphics& vxGraphics::operator=(GraphicsData* data)
{
    // Counting up first makes self-assignment work: 1 goes to 2 and back to 1, where the reverse
    // order would delete the object before it is taken again.
    if (data)
        data->ref.ref();
    GraphicsData* old = _d;
    // The handle already has its new value when the old object's destructor runs, so code reached
    // from there does not see a dying pointer in it.
    _d = data;
    releaseData(old);
    return *this;
}

void vxGraphics::release()
{
    GraphicsData* old = _d;
    _d = nullptr;
    releaseData(old);
}

vxGraphics vxGraphics::clone() const
{
    if (!_d)
        return vxGraphics();
    QDomDocument doc;
    StorageData writeStorage;
    const QDomElement element = _d->createDomElement(QStringLiteral("clone"), doc, &writeStorage);
    // Held by a handle from the start, so a failed read frees the half-built copy. A good copy is
    // unselected, and the base reader gives it no id from the source.
    vxGraphics copy(_d->createData());
    if (copy.isNull())
        return copy;
    StorageData readStorage;
    if (!copy->readData(element, &readStorage))
        return vxGraphics();
    return copy;
}

bool vxGraphics::assign(const vxGraphics& other) const
{
    if (!_d || other.isNull())
        return false;
    QDomDocument doc;
    StorageData writeStorage;
    const QDomElement element = other->createDomElement(QStringLiteral("clone"), doc, &writeStorage);
    StorageData readStorage;
    // Reads into the existing object, so all its handles see the new values. The XML is complete
    // before reading starts, but a read that fails midway may leave some values replaced.
    return _d->readData(element, &readStorage);
}

void vxGraphics::setSelected(bool selected) const
{
    if (_d)
        _d->setSelected(selected);
}

bool vxGraphics::writeDataToFile(const QString& fileName, const QString& rootTag) const
{
    if (!_d)
        return false;
    StorageData storage;
    return _d->writeDataToFile(fileName, rootTag, &storage);
}

