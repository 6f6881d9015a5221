// Fuzz target of the reader of a drop's item data
// (`DropItemReader::readItems`) as it reads a drag from another program:
// untrusted, only plain kinds, bounded by the bytes present.

#include "FuzzSupport.h"

#include "view/DropItemReader.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>
#include <QStandardItemModel>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString ItemListFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
// The plain-kinds seed steps over this number and the next, going from +9 to +12, so its values
// never pose as an id or a kind.
const int IdRole = Qt::UserRole + 10;
const int KindRole = Qt::UserRole + 11;

// Item data as an item view encodes it for a drag.
QByteArray itemData(const std::function<void(QStandardItemModel&)>& fill)
{
    QStandardItemModel model;
    fill(model);
    QModelIndexList indexes;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            indexes.append(model.index(row, column));
    // The caller owns what mimeData returns, hence the unique_ptr. With no indexes it returns
    // null, which becomes an empty array here and a failed seed in writeSeeds.
    const std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    return data ? data->data(ItemListFormat) : QByteArray();
}

// The item belongs to no one until appendRow hands it to a model, which then deletes it.
QStandardItem* galleryItem(const QString& text, int kind, uint id)
{
    auto* item = new QStandardItem(text);
    item->setData(kind, KindRole);
    item->setData(id, IdRole);
    return item;
}

bool writeSeeds(const QString& dir)
{
    bool ok = true;
    auto seed = [&](const QString& name, const QByteArray& bytes) {
        // An empty encoding fails the run and writes no file; later seeds are still attempted,
        // since ok only gathers the results.
        ok &= !bytes.isEmpty() && fuzzsupport::writeSeed(dir, name, bytes);
    };
    seed(QStringLiteral("gallery-one.bin"), itemData([](QStandardItemModel& m) {
        m.appendRow(galleryItem(QStringLiteral("rosette"), 3, 17));
    }));
    seed(QStringLiteral("gallery-three.bin"), itemData([](QStandardItemModel& m) {
        m.appendRow(galleryItem(QStringLiteral("a"), 3, 1));
        m.appendRow(galleryItem(QStringLiteral("folder"), 1, 2));
        // Edge values: an empty text, and the largest 32-bit id, 4294967295, which fits an
        // unsigned int but not an int.
        m.appendRow(galleryItem(QString(), 3, 0xffffffffu));
    }));
    // Every plain kind the reader takes, and kinds it refuses.
    seed(QStringLiteral("plain-kinds.bin"), itemData([](QStandardItemModel& m) {
        auto* item = new QStandardItem(QStringLiteral("kinds"));
        item->setData(true, Qt::UserRole + 1);
        item->setData(-5, Qt::UserRole + 2);
        item->setData(7u, Qt::UserRole + 3);
        // Minus 2^40 does not fit in 32 bits, and 2^63 on the next line is one more than a signed
        // 64-bit number can hold.
        item->setData(-(qlonglong(1) << 40), Qt::UserRole + 4);
        item->setData(qulonglong(1) << 63, Qt::UserRole + 5);
        item->setData(2.5, Qt::UserRole + 6);
        item->setData(QVariant::fromValue(1.25f), Qt::UserRole + 7);
        item->setData(QChar(0x263a), Qt::UserRole + 8);
        // The length must be given: the first byte is zero, so without it the array would come out
        // empty.
        item->setData(QByteArray("\x00\x01\x02", 3), Qt::UserRole + 9);
        item->setData(QVariant(), Qt::UserRole + 12);
        m.appendRow(item);
    }));
    seed(QStringLiteral("refused-kinds.bin"), itemData([](QStandardItemModel& m) {
        auto* item = galleryItem(QStringLiteral("refused"), 3, 5);
        item->setData(QStringList{QStringLiteral("x"), QStringLiteral("y")}, Qt::UserRole + 1);
        item->setData(QVariantList{1, 2}, Qt::UserRole + 2);
        m.appendRow(item);
        // An ordinary row behind the refused values, so the seed also holds data that follows
        // them.
        m.appendRow(galleryItem(QStringLiteral("after"), 3, 6));
    }));
    seed(QStringLiteral("table.bin"), itemData([](QStandardItemModel& m) {
        // Two columns, so that the encoded items carry a column number other than 0.
        m.setColumnCount(2);
        m.appendRow({galleryItem(QStringLiteral("l"), 3, 8), galleryItem(QStringLiteral("r"), 2, 9)});
    }));
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps the input without copying it, so bytes must not be used after this call returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const QList<QMap<int, QVariant>> items = DropItemReader::readItems(bytes, false);
    // Every item holds at least its row, column and count; every role at
    // least its number and kind.
    if (qint64(items.size()) * 12 > qint64(size) || items.size() > DropItemReader::MaxItems) {
        std::fprintf(stderr, "drop_items: %d items from %zu bytes\n", int(items.size()), size);
        std::abort();
    }
    // Sums the roles of all items for the bound below. A role number repeated within one item
    // counts once, as the map keeps one value per key.
    qint64 roles = 0;
    for (const QMap<int, QVariant>& item : items) {
        roles += item.size();
        for (const QVariant& value : item) {
            // What the drop asks of every item: its kind and id as numbers.
            bool ok = false;
            // The conversions only have to return. A value that is no number, such as free text,
            // leaves ok false, and that is no error here.
            value.toInt(&ok);
            value.toUInt(&ok);
        }
    }
    // Nine bytes are the least a role can take in a QDataStream: four for its number, four for the
    // kind of the value and one for its null flag. An input of 100 bytes can thus hold 11 roles at
    // most, since 12 would need 108.
    if (roles * 9 > qint64(size)) {
        std::fprintf(stderr, "drop_items: %lld roles from %zu bytes\n", roles, size);
        std::abort();
    }
    return 0;
}
