#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

class QByteArray;

// Reads the item data of a drag ("application/x-qabstractitemmodeldatalist"):
// the roles of each item, in order. Data that came from another program is
// read only for plain kinds whose reading is bounded by the bytes present.
class DropItemReader
{
public:
    // Bounds on what one drop may ask for: a gallery drag carries a handful
    // of items with a dozen roles each.
    static const int MaxItems = 10000;
    static const quint32 MaxRolesPerItem = 1024;

    // The items as far as the data can be read; reading ends at the first
    // item that cannot be read whole.
    static QList<QMap<int, QVariant>> readItems(const QByteArray& bytes, bool trusted);
};
