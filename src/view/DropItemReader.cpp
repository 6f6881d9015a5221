/*
 * Decodes a stream of items, each a row, a column, a role count and that many pairs of role and
 * value, into one role map per item. Row and column are read only to advance the stream. An item
 * is appended once all its roles are read, so a failure keeps the items before it.
 */
#include "view/DropItemReader.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace {

// One role value; anything but a plain kind ends the reading of untrusted data.
bool readValue(QDataStream& in, bool trusted, QVariant& out)
{
    if (trusted) {
        in >> out;
        return in.status() == QDataStream::Ok;
    }
    // Without the trusted flag, the type number is read first, so the kind is known before a value
    // is built.
    quint32 type = 0;
    qint8 isNull = 0;
    in >> type >> isNull;
    if (in.status() != QDataStream::Ok)
        return false;
    switch (type) {
    case QMetaType::UnknownType:
        out = QVariant();
        return true;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Makes a default value of the type, which load then fills in place.
        QVariant value(int(type), nullptr);
        if (!QMetaType::load(in, int(type), value.data()) || in.status() != QDataStream::Ok)
            return false;
        out = value;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QList<QMap<int, QVariant>> DropItemReader::readItems(const QByteArray& bytes, bool trusted)
{
    QList<QMap<int, QVariant>> items;
    QDataStream in(bytes);
    while (!in.atEnd() && items.size() < MaxItems) {
        qint32 row = 0;
        qint32 column = 0;
        quint32 count = 0;
        in >> row >> column >> count;
        // Checked before any role is read: a count of 1025 ends the reading here.
        if (in.status() != QDataStream::Ok || count > MaxRolesPerItem)
            break;
        QMap<int, QVariant> roles;
        bool whole = true;
        for (quint32 i = 0; i < count && whole; ++i) {
            qint32 role = 0;
            QVariant value;
            in >> role;
            whole = in.status() == QDataStream::Ok && readValue(in, trusted, value);
            if (whole)
                roles.insert(role, value);
        }
        if (!whole)
            break;
        items.append(roles);
    }
    return items;
}
