#pragma once

// Builders of old "ACSTREAM" object-stream files, byte by byte, and small
// helpers around reading them; shared by the model and geometry tests.

#include "model/ObjStreamReader.h"
#include "model/TGraphicsPersistent.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

namespace testsupport {

// ---------------------------------------------------------------------------
// A tiny writer of "ACSTREAM" files, byte by byte.

// 80-bit extended from a double, straight from the format's definition:
// |d| = m * 2^e with m in [0.5, 1), so the 64-bit significand (explicit
// integer bit) is m * 2^64 and the biased exponent is e - 1 + 16383.
inline QByteArray extendedBytes(double d)
{
    QByteArray out(10, '\0');
    if (d == 0)
        return out;
    const bool negative = d < 0;
    int e = 0;
    const double m = std::frexp(std::fabs(d), &e);
    const quint64 significand = static_cast<quint64>(std::ldexp(m, 64));
    const quint16 exponent = static_cast<quint16>(e - 1 + 16383) | (negative ? 0x8000 : 0);
    qToLittleEndian<quint64>(significand, out.data());
    qToLittleEndian<quint16>(exponent, out.data() + 8);
    return out;
}

inline QByteArray extendedRaw(bool negative, quint16 exponent, quint64 significand)
{
    QByteArray out(10, '\0');
    qToLittleEndian<quint64>(significand, out.data());
    qToLittleEndian<quint16>(static_cast<quint16>(exponent | (negative ? 0x8000 : 0)), out.data() + 8);
    return out;
}

class StreamBuilder
{
public:
    QByteArray body;                        // everything from offset 104 on
    QVector<QPair<QByteArray, qint32>> classes;
    QByteArray versionText;                 // text 2 of the header
    // Where the classes table goes: at the end of the file, or at offset 8,
    // where the head's first unused integer reads as an empty table; the
    // latter leaves nothing after the records, so cutting the file anywhere
    // cuts a record.
    bool tableAtEnd = true;

    StreamBuilder() = default;
    explicit StreamBuilder(int version) { versionText = "VR" + QByteArray::number(version); }

    // Registers a class name under the file's own id.
    StreamBuilder& cls(const QByteArray& name, qint32 id)
    {
        classes.append({name, id});
        return *this;
    }

    StreamBuilder& i32(qint32 v) { char b[4]; qToLittleEndian(v, b); body.append(b, 4); return *this; }
    StreamBuilder& u32(quint32 v) { char b[4]; qToLittleEndian(v, b); body.append(b, 4); return *this; }
    StreamBuilder& u16(quint16 v) { char b[2]; qToLittleEndian(v, b); body.append(b, 2); return *this; }
    StreamBuilder& u8(quint8 v) { body.append(static_cast<char>(v)); return *this; }
    StreamBuilder& f32(float v) { quint32 bits; std::memcpy(&bits, &v, 4); return u32(bits); }
    StreamBuilder& ext(double v) { body.append(extendedBytes(v)); return *this; }
    StreamBuilder& raw(const QByteArray& bytes) { body.append(bytes); return *this; }
    StreamBuilder& str(const QByteArray& s) { i32(s.size()); body.append(s); return *this; }
    StreamBuilder& ascii(const QByteArray& s) { u8(static_cast<quint8>(s.size())); body.append(s); return *this; }
    StreamBuilder& boolean(bool v) { return u8(v ? 1 : 0); }
    StreamBuilder& record(qint32 classId, qint32 index = -1) { return i32(classId).i32(index); }

    int version() const
    {
        bool ok = false;
        const int v = versionText.mid(2).toInt(&ok);
        return ok ? v : 0;
    }

    // The common part of every graphic object: the caption, and a second
    // text after 104003, both only after 104000.
    StreamBuilder& base(const QByteArray& caption)
    {
        if (version() > 104000) {
            str(caption);
            if (version() > 104003)
                str("dropped");
        }
        return *this;
    }

    // The group record after the object record: child count, children, and
    // only after 104000 the caption. No common part comes first.
    StreamBuilder& groupPart(const QByteArray& caption, int count,
                             const std::function<void()>& children = {})
    {
        i32(count);
        if (children)
            children();
        if (version() > 104000)
            str(caption);
        return *this;
    }

    // A group: the object record, then the group record.
    StreamBuilder& group(qint32 classId, qint32 index, const QByteArray& caption,
                         int count, const std::function<void()>& children = {})
    {
        record(classId, index);
        return groupPart(caption, count, children);
    }

    static QByteArray textField(const QByteArray& text)
    {
        QByteArray field(21, '\0');
        field[0] = static_cast<char>(text.size());
        std::memcpy(field.data() + 1, text.constData(), qMin(20, text.size()));
        return field;
    }

    QByteArray build() const
    {
        QByteArray table;
        char b[4];
        qToLittleEndian<qint32>(classes.size(), b);
        table.append(b, 4);
        for (const auto& entry : classes) {
            table.append(static_cast<char>(entry.first.size()));
            table.append(entry.first);
            qToLittleEndian<qint32>(entry.second, b);
            table.append(b, 4);
        }

        QByteArray file("ACSTREAM");
        const qint32 offset = tableAtEnd ? 104 + body.size() : 8;
        qToLittleEndian<qint32>(0, b);
        file.append(b, 4);
        qToLittleEndian<qint32>(offset, b);
        file.append(b, 4);
        qToLittleEndian<qint32>(0, b);
        file.append(b, 4);                  // the header's integer
        file.append(textField("text one"));
        file.append(textField(versionText));
        file.append(textField("text three"));
        file.append(textField("text four"));
        file.append(body);
        if (tableAtEnd)
            file.append(table);
        return file;
    }

    // The file with its classes table moved from the end into the unused
    // header texts 3 and 4 (42 bytes from offset 62), so that cutting the
    // file anywhere cuts the records and nothing else; empty when the table
    // does not fit there.
    QByteArray buildWithTableInHeader() const
    {
        QByteArray full = build();
        const int tableSize = full.size() - 104 - body.size();
        if (!tableAtEnd || tableSize > 42)
            return QByteArray();
        const QByteArray table = full.right(tableSize);
        full.chop(tableSize);
        full.replace(62, tableSize, table);
        qToLittleEndian<qint32>(62, full.data() + 12);
        return full;
    }
};

class TempFiles
{
public:
    QString write(const QByteArray& bytes)
    {
        const QString name = _dir.filePath(QStringLiteral("f%1.qlp").arg(_count++));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return name;
    }
    QString path(const char* name) const { return _dir.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir _dir;
    int _count = 0;
};

// Collects warnings so that tests can look for the reader's messages.
class WarningLog
{
public:
    WarningLog()
    {
        _messages().clear();
        _previous = qInstallMessageHandler(&WarningLog::handler);
    }
    ~WarningLog() { qInstallMessageHandler(_previous); }
    bool contains(const QString& text) const
    {
        for (const QString& m : _messages())
            if (m.contains(text))
                return true;
        return false;
    }
    QString all() const { return _messages().join(QLatin1Char('\n')); }

private:
    static QStringList& _messages()
    {
        static QStringList list;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        static QMutex mutex;
        if (type == QtWarningMsg) {
            QMutexLocker lock(&mutex);
            _messages().append(message);
        }
    }
    QtMessageHandler _previous;
};

// An open file and a reader over it, header validated.
struct OpenReader
{
    QFile file;
    ObjStreamReader reader;
    bool valid;
    explicit OpenReader(const QString& name)
        : file(name)
        , reader(&file)
    {
        valid = file.open(QIODevice::ReadOnly) && reader.validateHeader();
    }
};

// Reads the root object of the bytes; false when the file or the object
// could not be read.
inline bool readRoot(const QByteArray& bytes, TGraphicsPersistent& root)
{
    TempFiles files;
    OpenReader open(files.write(bytes));
    return open.valid && open.reader.readObject(root);
}

// A BMP file of the image, as old pictures carry their pixels (a small grey
// square when no image is given).
inline QByteArray bmpFile(const QImage& image = QImage())
{
    QImage pixels = image;
    if (pixels.isNull()) {
        pixels = QImage(4, 3, QImage::Format_RGB32);
        pixels.fill(0xff808080u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "BMP");
    return bytes;
}

} // namespace testsupport
