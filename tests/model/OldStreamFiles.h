#pragma once

// Builds small "ACSTREAM" files byte by byte for the tests of the kinds that
// read themselves from the old object stream, and reads them back.

#include "model/ObjStreamReader.h"
#include "model/TGraphicsPersistent.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace oldstream {

class Builder
{
public:
    explicit Builder(int version) : _version(version) {}

    int version() const { return _version; }

    // Registers a class name under the file's own id.
    Builder& cls(const QByteArray& name, qint32 id)
    {
        _classes.append({name, id});
        return *this;
    }

    Builder& i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        _body.append(b, 4);
        return *this;
    }
    Builder& u8(quint8 v)
    {
        _body.append(static_cast<char>(v));
        return *this;
    }
    Builder& boolean(bool v) { return u8(v ? 1 : 0); }
    Builder& str(const QByteArray& s)
    {
        i32(s.size());
        _body.append(s);
        return *this;
    }
    Builder& record(qint32 classId, qint32 index = -1) { return i32(classId).i32(index); }

    // The common part of every graphic object.
    Builder& base(const QByteArray& caption)
    {
        if (_version > 104000) {
            str(caption);
            if (_version > 104003)
                str("dropped");
        }
        return *this;
    }

    // The group part: base, child count, children, caption again.
    Builder& groupPart(const QByteArray& caption, int count, const std::function<void()>& children = {})
    {
        base(caption);
        i32(count);
        if (children)
            children();
        if (_version > 104000)
            str(caption);
        return *this;
    }

    QByteArray build() const
    {
        QByteArray table;
        char b[4];
        qToLittleEndian<qint32>(_classes.size(), b);
        table.append(b, 4);
        for (const auto& entry : _classes) {
            table.append(static_cast<char>(entry.first.size()));
            table.append(entry.first);
            qToLittleEndian<qint32>(entry.second, b);
            table.append(b, 4);
        }
        QByteArray file("ACSTREAM");
        qToLittleEndian<qint32>(0, b);
        file.append(b, 4);
        qToLittleEndian<qint32>(104 + _body.size(), b);
        file.append(b, 4);
        qToLittleEndian<qint32>(0, b);
        file.append(b, 4);
        const QByteArray versionText = "VR" + QByteArray::number(_version);
        for (const QByteArray& text : {QByteArray("one"), versionText, QByteArray("three"), QByteArray("four")})
            file.append(textField(text));
        file.append(_body);
        file.append(table);
        return file;
    }

private:
    static QByteArray textField(const QByteArray& text)
    {
        QByteArray field(21, '\0');
        field[0] = static_cast<char>(text.size());
        std::memcpy(field.data() + 1, text.constData(), qMin(20, text.size()));
        return field;
    }

    int _version;
    QByteArray _body;
    QVector<QPair<QByteArray, qint32>> _classes;
};

// Writes the bytes to a temporary file and reads its root object; false when
// the file or the object could not be read.
inline bool readRoot(const QByteArray& bytes, TGraphicsPersistent& root)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("old.qlp"));
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write the stream file";
        return false;
    }
    out.close();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ObjStreamReader reader(&file);
    return reader.validateHeader() && reader.readObject(root);
}

} // namespace oldstream
