/*
 * Reads a little-endian binary stream of nested object records from a file. validateHeader comes
 * first: it checks the signature, takes the version and loads the table that maps the file's class
 * ids to the program's class indices. readObject then builds each record, whose kind reads its own
 * fields through the primitive readers and may call readObject again. Those readers go through
 * readRaw, which checks the remaining size, and one failure flag makes later reads fail too. Back
 * references share the object table, while the outermost record decides whether everything it
 * built is cleared or kept.
 */
#include "model/ObjStreamReader.h"

#include "model/DebugLog.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsPersistent.h"
#include "model/TObjects.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const int HeadSize = 16;
// Four leading bytes and four text fields: 4 + 4 * 21 = 88.
const int HeaderSize = 88;
// One length byte and room for 20 characters.
const int TextFieldSize = 21;
// A classes-table entry is at least a length byte and a class id.
const qint64 ClassEntrySize = 5;

// 80-bit extended: 64-bit significand with an explicit integer bit, then
// sign and a 15-bit exponent biased by 16383.
double extendedToDouble(const uchar* bytes)
{
    const quint64 significand = qFromLittleEndian<quint64>(bytes);
    const quint16 signExponent = qFromLittleEndian<quint16>(bytes + 8);
    const bool negative = (signExponent & 0x8000) != 0;
    const int exponent = signExponent & 0x7fff;

    double value;
    if (exponent == 0x7fff) {
        // The shift drops the explicit integer bit, so only the fraction bits tell infinity from
        // NaN.
        value = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::quiet_NaN();
    } else {
        // Denormals use the smallest exponent, without the implicit bias shift.
        const int e = exponent == 0 ? 1 : exponent;
        // The extra 63 places the binary point after the top bit. For 1.0 the significand is 2^63
        // and the exponent 16383, so the result is 2^63 * 2^-63 = 1. Converting to double rounds
        // away the bits it cannot hold.
        value = std::ldexp(static_cast<double>(significand), e - 16383 - 63);
    }
    return negative ? -value : value;
}

// The value-returning readers give a default value (zero, empty) where the
// stream could not deliver one.
template <typename T>
T valueOrZero(ObjStreamReader& reader, bool (ObjStreamReader::*read)(T&))
{
    // The reader's result is dropped here, but the failure flag stays set, so a caller can read
    // several values and check failed() once afterwards.
    T value{};
    (reader.*read)(value);
    return value;
}

} // namespace

ObjStreamReader::ObjStreamReader(QFile* file, QObject* parent)
    : QObject(parent)
    , _file(file)
    , _size(file ? file->size() : 0)
{
}

ObjStreamReader::~ObjStreamReader() = default;

QFile* ObjStreamReader::file() const
{
    return _file;
}

QIODevice* ObjStreamReader::device() const
{
    return _file;
}

bool ObjStreamReader::failed() const
{
    return _failed;
}

void ObjStreamReader::fail()
{
    _failed = true;
}

qint64 ObjStreamReader::bytesLeft() const
{
    if (!_file)
        return 0;
    // Measured against the size stored by the constructor or validateHeader. The clamp keeps a
    // position past the end from giving a negative count.
    return qMax<qint64>(0, _size - _file->pos());
}

// Tests whether a count read from the file can be true before anything is looped over or allocated
// for it. A negative count fails the stream, while a zero item size sets no upper limit.
bool ObjStreamReader::fits(qint64 count, qint64 minItemBytes)
{
    if (_failed)
        return false;
    if (count < 0 || minItemBytes < 0) {
        fail();
        return false;
    }
    if (count == 0 || minItemBytes == 0)
        return true;
    // Dividing avoids the overflow that count * minItemBytes could have. With 99 bytes left and
    // items of 5, the quotient is 19, so a count of 20 fails.
    if (count > bytesLeft() / minItemBytes) {
        fail();
        return false;
    }
    return true;
}

bool ObjStreamReader::readRaw(char* buffer, qint64 size)
{
    if (_failed || !_file)
        return false;
    // Checked before reading, so a request that runs past the end consumes nothing and fails the
    // whole stream.
    if (size < 0 || size > bytesLeft()) {
        fail();
        return false;
    }
    if (size == 0)
        return true;
    if (_file->read(buffer, size) != size) {
        fail();
        return false;
    }
    return true;
}

bool ObjStreamReader::validateHeader()
{
    if (!_file)
        return false;
    // Starts from a clean flag and a fresh size, because the size checks in the later reads depend
    // on both.
    _failed = false;
    _version = 0;
    _size = _file->size();
    if (!_file->seek(0))
        return false;
    _head = _file->read(HeadSize);
    if (_head.size() < HeadSize)
        return false;
    if (QString::fromLatin1(_head.constData(), 8) != QLatin1String("ACSTREAM"))
        return false;
    _header = _file->read(HeaderSize);
    if (_header.size() < HeaderSize)
        return false;
    _version = parseVersion();

    for (int i = 0; i < 4; ++i) {
        const char* field = _header.constData() + 4 + i * TextFieldSize;
        const int length = qMin<int>(static_cast<uchar>(field[0]), TextFieldSize - 1);
        qCDebug(debugLog) << QString::fromLatin1(field + 1, length);
    }

    // The table lies elsewhere in the file, so the position after the two header blocks, 16 + 88 =
    // 104, is kept for the records that follow.
    const qint64 position = _file->pos();
    const bool tableRead = readClassesTable();
    // The seek stands first in the condition so that the position is restored even when the table
    // could not be read.
    if (!_file->seek(position) || !tableRead) {
        fail();
        return false;
    }
    return true;
}

bool ObjStreamReader::readClassesTable()
{
    // Readers may start on several threads at once; the legacy name table
    // is filled exactly once, before any of them looks a name up.
    static const bool legacyNamesReady = (TObjects::init(), true);
    Q_UNUSED(legacyNamesReady);
    if (_head.size() < HeadSize) {
        fail();
        return false;
    }
    // The table's offset is in the last four of the 16 head bytes.
    const qint32 offset = qFromLittleEndian<qint32>(_head.constData() + 12);
    if (offset < 0 || offset > _size || !_file->seek(offset)) {
        fail();
        return false;
    }
    qint32 count = 0;
    // The smallest entry size bounds the count: 100 bytes left allow at most 20 entries.
    if (!readCount(count, ClassEntrySize))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        qint32 id = 0;
        if (!readAsciiString(name) || !readInt(id))
            return false;
        _class_names.insert(id, name);
        // A name the program does not know is stored as -1, whereas an id absent from the table is
        // later looked up as 0.
        _class_indices.insert(id, TObjects::_classes.indexOf(name));
    }
    return true;
}

int ObjStreamReader::version() const
{
    return _version;
}

int ObjStreamReader::parseVersion() const
{
    if (_header.size() < HeaderSize)
        return 0;
    // Text 2 is the second 21-byte field of the header; its number starts at
    // its third character.
    char field[TextFieldSize];
    std::memcpy(field, _header.constData() + 4 + TextFieldSize, TextFieldSize);
    // The stored length includes the two characters before the number. For the text "v.123" it is
    // 5, so count is 3 and the version is 123. Below 2 the length is unusable, and the digits are
    // taken up to a zero byte instead. Both ways stay within the 18 bytes left in the field.
    const int length = static_cast<uchar>(field[0]);
    const char* digits = field + 3;
    const int room = TextFieldSize - 3;
    int count;
    if (length >= 2) {
        count = qMin(length - 2, room);
    } else {
        count = 0;
        while (count < room && digits[count] != 0)
            ++count;
    }
    bool ok = false;
    const int value = QString::fromLatin1(digits, count).toInt(&ok, 10);
    // Text that is not a whole number gives version 0, the same as no header.
    return ok ? value : 0;
}

bool ObjStreamReader::readBool(bool& value)
{
    quint8 byte = 0;
    if (!readByte(byte))
        return false;
    value = byte != 0;
    return true;
}

bool ObjStreamReader::readByte(quint8& value)
{
    char c = 0;
    if (!readRaw(&c, 1))
        return false;
    value = static_cast<quint8>(c);
    return true;
}

bool ObjStreamReader::readInt(qint32& value)
{
    char bytes[4];
    if (!readRaw(bytes, 4))
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

bool ObjStreamReader::readUInt32(quint32& value)
{
    char bytes[4];
    if (!readRaw(bytes, 4))
        return false;
    value = qFromLittleEndian<quint32>(bytes);
    return true;
}

bool ObjStreamReader::readUInt16(quint16& value)
{
    char bytes[2];
    if (!readRaw(bytes, 2))
        return false;
    value = qFromLittleEndian<quint16>(bytes);
    return true;
}

bool ObjStreamReader::readSingle(float& value)
{
    quint32 bits = 0;
    if (!readUInt32(bits))
        return false;
    // Copies the bit pattern; a cast from the integer would convert its numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ObjStreamReader::readExtended(double& value)
{
    uchar bytes[10];
    if (!readRaw(reinterpret_cast<char*>(bytes), 10))
        return false;
    value = extendedToDouble(bytes);
    return true;
}

bool ObjStreamReader::readBorder(QRectF& value)
{
    // The stream order is left, right, top, bottom, while QRectF wants a corner and a size. Values
    // 10, 30, 5, 25 become x 10, y 5, width 20, height 20.
    double left = 0, right = 0, top = 0, bottom = 0;
    if (!readExtended(left) || !readExtended(right) || !readExtended(top) || !readExtended(bottom))
        return false;
    value = QRectF(left, top, right - left, bottom - top);
    return true;
}

bool ObjStreamReader::readString(QString& value)
{
    qint32 length = 0;
    if (!readInt(length))
        return false;
    if (length <= 0) {
        value.clear();
        return true;
    }
    // Refuses a corrupt length before the buffer is allocated, not after.
    if (length > bytesLeft()) {
        fail();
        return false;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    if (!readRaw(bytes.data(), length))
        return false;
    // The text ends at the first zero byte, yet all the stored bytes are consumed, so the next
    // field starts in the right place.
    value = QString::fromLatin1(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), length)));
    return true;
}

bool ObjStreamReader::readAsciiString(QString& value)
{
    quint8 length = 0;
    if (!readByte(length))
        return false;
    // The length is a single byte, at most 255, so this buffer always has room.
    char bytes[256];
    if (!readRaw(bytes, length))
        return false;
    value = QString::fromLatin1(bytes, length);
    return true;
}

bool ObjStreamReader::readCount(qint32& count, qint64 minItemBytes)
{
    qint32 value = 0;
    if (!readInt(value))
        return false;
    if (!fits(value, minItemBytes))
        return false;
    // Written only once the count has passed the check; on failure the caller's variable keeps its
    // old value.
    count = value;
    return true;
}

bool ObjStreamReader::readBool()
{
    return valueOrZero(*this, &ObjStreamReader::readBool);
}

quint8 ObjStreamReader::readByte()
{
    return valueOrZero(*this, &ObjStreamReader::readByte);
}

qint32 ObjStreamReader::readInt()
{
    return valueOrZero(*this, &ObjStreamReader::readInt);
}

quint32 ObjStreamReader::readUInt32()
{
    return valueOrZero(*this, &ObjStreamReader::readUInt32);
}

quint16 ObjStreamReader::readUInt16()
{
    return valueOrZero(*this, &ObjStreamReader::readUInt16);
}

float ObjStreamReader::readSingle()
{
    return valueOrZero(*this, &ObjStreamReader::readSingle);
}

double ObjStreamReader::readExtended()
{
    return valueOrZero(*this, &ObjStreamReader::readExtended);
}

QRectF ObjStreamReader::readBorder()
{
    return valueOrZero(*this, &ObjStreamReader::readBorder);
}

QString ObjStreamReader::readString()
{
    return valueOrZero(*this, &ObjStreamReader::readString);
}

QString ObjStreamReader::readAsciiString()
{
    return valueOrZero(*this, &ObjStreamReader::readAsciiString);
}

bool ObjStreamReader::readBuffer(char* buffer, long long size)
{
    // A null buffer is accepted only together with size 0.
    if (size < 0 || (size > 0 && !buffer)) {
        fail();
        return false;
    }
    return readRaw(buffer, size);
}

void ObjStreamReader::reportProgress()
{
    // Also covers a reader without a file, whose size is 0, before the position is used.
    if (_size <= 0)
        return;
    const float ratio = static_cast<float>(_file->pos() * 100.0 / _size);
    const int percent = static_cast<int>(std::lround(ratio));
    // Signals only a rise, so many small records within one percent give one signal.
    if (percent > _last_progress) {
        _last_progress = percent;
        emit readerProgress(this, percent);
    }
}

bool ObjStreamReader::readObject(TGraphicsPersistent& object)
{
    qint32 classId = 0;
    qint32 index = 0;
    if (!readInt(classId) || !readInt(index))
        return false;

    reportProgress();

    // An index of 0 or more refers to an object already entered, and no fields follow: 3 means the
    // fourth entry. An index of -1 makes a new object and enters it; other negative values make
    // one that is not entered.
    if (index >= 0) {
        if (index < _objects.size()) {
            object = _objects.at(index);
            if (!object.isNull())
                return true;
            qWarning().noquote() << "object is NULL!" << index << classId << _objects.size();
        } else {
            qWarning().noquote() << "no object it objects table:" << index << _objects.size();
        }
        fail();
        return false;
    }

    const QString name = _class_names.value(classId);
    // Each nested record recurses through readFromStream, so the limit bounds the call stack for
    // deeply nested files.
    if (_depth >= MaxObjectDepth) {
        qWarning().noquote() << "objects nested too deep:" << name;
        fail();
        return false;
    }

    object = TObjects::_create_persistent(_class_indices.value(classId, 0));
    if (object.isNull()) {
        qWarning().noquote() << "undefined class Id:" << name;
        fail();
        return false;
    }
    // Entered before its fields are read, so records inside it can refer to it.
    if (index == -1)
        _objects.append(object);
    // Collects what the outermost record builds, entered in the table or not, for endRead to deal
    // with.
    _made.append(object);

    ++_depth;
    // Marks the record as open while its fields are read; isBeingRead and reachesOpenRecord look
    // here. The removal below must match it.
    _open.append(object.vxGraphics::data());
    const bool read = object->readFromStream(this);
    _open.removeLast();
    --_depth;
    // Only the outermost record settles the outcome. A nested failure leaves the flag set, so the
    // whole tree counts as failed even if a kind in between ignored it.
    if (_depth == 0)
        endRead(read && !_failed);
    // A kind may not notice that a primitive ran past the end; the record
    // still fails, since its fields are not what the file meant.
    if (!read || _failed) {
        // Named once, where the failure arose; the records around it fail
        // with it quietly.
        if (!_failure_named) {
            qWarning().noquote() << "can't read object:" << name;
            _failure_named = true;
        }
        fail();
        return false;
    }
    return true;
}

void ObjStreamReader::endRead(bool succeeded)
{
    // Objects hold each other (children their owner, strokes groups their
    // mask group, which may hold them back): what a failed read built is
    // cleared as a closed document is, or it keeps itself alive.
    if (!succeeded) {
        for (const TGraphicsPersistent& made : qAsConst(_made))
            made->clearAll();
    } else {
        for (const TGraphicsPersistent& made : qAsConst(_made))
            TObjects::moveToGuiThread(made);
    }
    // Drops these handles so that the next outermost record settles only its own objects.
    _made.clear();
}

bool ObjStreamReader::readObjectCh(TGraphicsPersistent& object)
{
    quint8 present = 0;
    if (!readByte(present))
        return false;
    // A zero byte means no object. This is a success and leaves the handle untouched, so callers
    // should pass in a null one.
    if (present == 0)
        return true;
    return readObject(object);
}

// Reads the same two integers that begin an object record, but builds nothing and hands the second
// back as it is.
bool ObjStreamReader::readObjectDefs(int& classIndex, int& value)
{
    qint32 classId = 0;
    qint32 second = 0;
    if (!readInt(classId) || !readInt(second))
        return false;
    classIndex = _class_indices.value(classId, 0);
    value = second;
    return true;
}

void ObjStreamReader::appendObject(const TGraphicsPersistent& object)
{
    // Takes the next index in the table, so every entry shifts the numbers that later back
    // references rely on.
    _objects.append(object);
}

QString ObjStreamReader::className(int classId) const
{
    return _class_names.value(classId);
}

int ObjStreamReader::classIndex(int classId) const
{
    return _class_indices.value(classId, 0);
}

bool ObjStreamReader::isBeingRead(const GraphicsData* object) const
{
    return object && _open.contains(object);
}

bool ObjStreamReader::reachesOpenRecord(GraphicsData* object) const
{
    if (!object)
        return false;
    // Objects may hold each other, so each is visited once; otherwise a cycle would keep the walk
    // going. The explicit stack spares the call stack on deep trees.
    QSet<const GraphicsData*> seen;
    std::vector<GraphicsData*> stack{object};
    seen.insert(object);
    while (!stack.empty()) {
        GraphicsData* node = stack.back();
        stack.pop_back();
        // Tested on the starting object as well. If an open group is a child of the given object,
        // it is pushed below, popped next time round and found here.
        if (isBeingRead(node))
            return true;
        auto* base = dynamic_cast<GraphicsBaseData*>(node);
        if (!base)
            continue;
        const int count = base->getChildsCount();
        for (int i = 0; i < count; ++i) {
            const TGraphicsBase child = base->childAt(i);
            GraphicsData* data = child.vxGraphics::data();
            if (data && !seen.contains(data)) {
                seen.insert(data);
                stack.push_back(data);
            }
        }
    }
    return false;
}

int ObjStreamReader::objectsCount() const
{
    // Also the index that the next entered object will get.
    return _objects.size();
}
