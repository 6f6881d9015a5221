// Gallery items dropped on the view: copies of the stored objects, centred on
// the drop point, added by the listener of `objectsArrived` as one undo step;
// item data that is not ours is read without trusting it.

#include "ViewTestSupport.h"
#include "model/TempSettings.h"

#include "commands/commAddToModel.h"
#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "view/InProgramDrag.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QUndoStack>

using namespace viewtest;

namespace {

// The MIME type under which Qt's item models store dragged items.
const QString Format = QStringLiteral("application/x-qabstractitemmodeldatalist");

QRectF sceneBounds(const TGraphicsBase& object)
{
    // A null target stands for the scene, so the result includes the object's own transform and
    // those of its parents.
    return object->transformTo(TGraphicsBase()).mapRect(object->boundingRect());
}

// Item data as an item view encodes it, one item for each (kind, id); with
// `icons`, each item shows a picture, as a gallery's entries do.
std::unique_ptr<QMimeData> galleryDrag(const QList<QPair<int, uint>>& items, bool icons = false)
{
    // The model may be local: mimeData() writes the items into a byte array, so the result does
    // not depend on the model afterwards.
    QStandardItemModel model;
    QModelIndexList indexes;
    for (const auto& kindAndId : items) {
        auto* item = new QStandardItem(QStringLiteral("item"));
        if (icons) {
            QPixmap picture(8, 8);
            picture.fill(Qt::gray);
            // The icon is stored under Qt::DecorationRole, which is 1. Roles are written in
            // ascending order, so the picture comes before the kind and the id in the encoded
            // item.
            item->setIcon(QIcon(picture));
        }
        item->setData(kindAndId.first, Qt::UserRole + 11);
        item->setData(kindAndId.second, Qt::UserRole + 10);
        model.appendRow(item);
        // The index is valid only once the item belongs to the model, so it is taken after
        // appendRow, which also hands the item's ownership to the model.
        indexes << item->index();
    }
    return std::unique_ptr<QMimeData>(model.mimeData(indexes));
}

std::unique_ptr<QMimeData> rawDrag(const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(Format, bytes);
    return data;
}

struct DropFixture : ::testing::Test
{
    DropFixture()
    {
        view.installDocument(document);
        // At zoom 2 a pixel position is halved to give the scene point.
        view.setViewTransform(QTransform::fromScale(2, 2));
        stored.append(vCurve(QPolygonF(QRectF(0, 0, 20, 10)), true));
        // The first object lies far from the origin through its transform, the second is
        // off-centre through its own points. Centring must allow for both, so placing a copy by
        // its position alone would fail.
        stored.last()->setTransform(QTransform::fromTranslate(300, 300));
        stored.append(vCurve(QPolygonF(QRectF(-5, -5, 6, 30)), true));
        for (const TGraphicsBase& object : stored)
            ids.append(vEnvironment::storeObject(object));
        // What the main window does with the copies: one step that adds them
        // to the active layer.
        QObject::connect(&view, &vGLWidget::objectsArrived, [this](const QList<TGraphicsBase>& copies) {
            arrived.append(copies);
            // Counts every signal, including one with an empty list, so tests can tell an
            // announcement without copies from no announcement at all.
            ++announcements;
            TLayer layer;
            if (!copies.isEmpty() && view.getActiveLayer(layer))
                view.execute(new commAddToModel(QStringLiteral("add item"), -1, layer, copies, &view));
        });
    }
    ~DropFixture()
    {
        // The store is static and outlives the fixture, so the entries made here are taken out
        // again for the tests that follow.
        for (uint id : ids)
            vEnvironment::_stored_objects.remove(id);
    }

    // Straight to the view: the application hands drops only to the target
    // of a drag the window system runs.
    void drop(const QMimeData* data, const QPoint& pixel)
    {
        QDropEvent e(pixel, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        deliver(&e);
    }
    // event() is called through QObject, where it is public; being virtual, it still reaches the
    // view's own handling.
    void deliver(QEvent* e) { static_cast<QObject*>(&view)->event(e); }

    // Declared before the view, so the settings are in place when the view is built and last until
    // after it is destroyed.
    TempSettings settings;
    vGLWidget view;
    vDocument document{QSizeF(200, 100), 72};
    QList<TGraphicsBase> stored;
    QList<uint> ids;
    QList<TGraphicsBase> arrived;
    int announcements = 0;
};

} // namespace

TEST_F(DropFixture, ItemsArriveAsCopiesCentredOnTheDropPointInOneStep)
{
    const auto data = galleryDrag({{3, ids.at(0)}, {3, ids.at(1)}});
    const QRectF storedBounds = sceneBounds(stored.at(0));
    drop(data.get(), QPoint(200, 100));

    ASSERT_EQ(arrived.size(), 2);
    // The first object's scene centre (310, 305) must move by (-210, -255) and the second's (-2,
    // 10) by (102, 40). Each copy is centred on its own, so the two do not keep their distance
    // from each other.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(arrived.at(i), stored.at(i));
        EXPECT_EQ(arrived.at(i)->objectType(), stored.at(i)->objectType());
        EXPECT_EQ(arrived.at(i)->owner(), view.model());
        // Pixel (200, 100) at zoom 2 is the scene point (100, 50).
        EXPECT_EQ(sceneBounds(arrived.at(i)).center(), QPointF(100, 50));
        EXPECT_EQ(sceneBounds(arrived.at(i)).size(), sceneBounds(stored.at(i)).size());
    }
    // Dropping moves only the copies; the stored object keeps its place and can be dropped again.
    EXPECT_EQ(sceneBounds(stored.at(0)), storedBounds);
    ASSERT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->text(0), QStringLiteral("add item"));

    view.undo();
    // One undo removes both copies, since they were added by a single command.
    EXPECT_EQ(view.model()->getChildsCount(), 0);
}

TEST_F(DropFixture, TheModelRootKeepsItsTransformAndCopiesStillLandUnderThePointer)
{
    // The scale applies first, then the translation: a point p of the root lands at 2p + (30, 10).
    // For a centre at (100, 50) in the scene, the copy has to sit at (35, 20) in the root's
    // coordinates.
    const QTransform rootTransform = QTransform::fromTranslate(30, 10).scale(2, 2);
    view.model()->setTransform(rootTransform);
    const auto data = galleryDrag({{3, ids.at(1)}});
    drop(data.get(), QPoint(200, 100));

    EXPECT_EQ(view.model()->transform(), rootTransform);
    ASSERT_EQ(arrived.size(), 1);
    const QPointF centre = sceneBounds(arrived.first()).center();
    // Going through the root's transform and back takes floating-point steps, so the centre is
    // compared with a tolerance.
    EXPECT_NEAR(centre.x(), 100, 1e-9);
    EXPECT_NEAR(centre.y(), 50, 1e-9);
    view.undo();
    // Neither adding the copies nor undoing it may alter the root's transform, since that would
    // shift everything else in the model.
    EXPECT_EQ(view.model()->transform(), rootTransform);
}

TEST_F(DropFixture, ItemsThatStandForNoStoredObjectAreSkipped)
{
    uint unknown = 1;
    // Searches for an id that no stored object uses, because other tests may have left entries in
    // the shared store.
    while (vEnvironment::_stored_objects.contains(unknown))
        ++unknown;
    vEnvironment::_stored_objects.insert(unknown + 1, TGraphicsPersistent());
    // In order: an id that is not stored, a valid id under another kind, an id whose entry holds a
    // null object, and a good item. The first three are passed over without ending the reading.
    const auto data = galleryDrag({{3, unknown}, {2, ids.at(0)}, {3, unknown + 1}, {3, ids.at(1)}});
    drop(data.get(), QPoint(10, 10));
    vEnvironment::_stored_objects.remove(unknown + 1);

    ASSERT_EQ(arrived.size(), 1);
    EXPECT_FALSE(arrived.first().isNull());
    // The stored sizes differ, 20 by 10 against 6 by 30, so the size shows that the last item
    // arrived and not the one with the other kind.
    EXPECT_EQ(arrived.first()->boundingRect().size(), stored.at(1)->boundingRect().size());
}

TEST_F(DropFixture, ItemDataFromElsewhereIsReadWithoutTrustingIt)
{
    // Writes the head of one item as Qt encodes it: row, column and the number of roles. The
    // caller adds that many pairs of role and value, or deliberately fewer.
    auto record = [](QDataStream& out, quint32 roles) { out << qint32(0) << qint32(0) << roles; };
    const uint id = ids.at(0);

    struct Case
    {
        const char* what;
        std::function<void(QDataStream&)> write;
        int copies;
    };
    const Case cases[] = {
        {"garbage", [](QDataStream& out) { out.writeRawData("\x01\x02\x03", 3); }, 0},
        {"a role count no item has",
         [&](QDataStream& out) { record(out, 0xfffffff0u); }, 0},
        {"a list that claims two billion values",
         [&](QDataStream& out) {
             // A variant is streamed as its type, a null marker and then the value. Here the value
             // is only a list length of 0x7fffffff, with no elements behind it, so the reader must
             // not reserve memory or loop by that number.
             record(out, 1);
             out << qint32(5) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x7fffffff);
         },
         0},
        {"a string longer than the data",
         [&](QDataStream& out) {
             // The length announces 2147483646 bytes of text, but the data ends right after it.
             record(out, 1);
             out << qint32(0) << quint32(QMetaType::QString) << qint8(0) << quint32(0x7ffffffe);
         },
         0},
        {"a good item before a bad one",
         [&](QDataStream& out) {
             record(out, 2);
             out << qint32(Qt::UserRole + 10) << QVariant(id) << qint32(Qt::UserRole + 11) << QVariant(3);
             // The second item announces an image and then ends. The first was already complete,
             // so its copy still arrives: a bad item stops the reading but does not discard what
             // came before.
             record(out, 1);
             out << qint32(1) << quint32(QMetaType::QImage) << qint8(0);
         },
         1},
        {"the kind as text",
         [&](QDataStream& out) {
             // The kind is accepted as the text "3" because it converts to the same number.
             record(out, 2);
             out << qint32(Qt::UserRole + 10) << QVariant(id) << qint32(Qt::UserRole + 11)
                 << QVariant(QStringLiteral("3"));
         },
         1},
    };
    for (const Case& c : cases) {
        arrived.clear();
        announcements = 0;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        c.write(out);
        const auto data = rawDrag(bytes);
        drop(data.get(), QPoint(10, 10));
        // Even unreadable item data is announced exactly once, with an empty list if nothing could
        // be read.
        EXPECT_EQ(announcements, 1) << c.what;
        EXPECT_EQ(arrived.size(), c.copies) << c.what;
    }
}

TEST_F(DropFixture, OnlyItemDataIsTaken)
{
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    deliver(&enterText);
    EXPECT_FALSE(enterText.isAccepted());
    drop(&text, QPoint(5, 5));
    // Data in another format is not announced at all, unlike malformed item data, which gives an
    // empty list.
    EXPECT_EQ(announcements, 0);

    const auto items = galleryDrag({{3, ids.at(0)}});
    QDragEnterEvent enterItems(QPoint(5, 5), Qt::CopyAction, items.get(), Qt::LeftButton, Qt::NoModifier);
    // The event starts as not accepted, so the acceptance checked below must come from the view.
    enterItems.setAccepted(false);
    deliver(&enterItems);
    EXPECT_TRUE(enterItems.isAccepted());
}

// Entries with pictures carry a value of a kind an untrusted reading stops
// at, before the stored object's id: only the very data of a drag this
// program runs is read whole, not the same bytes in data made elsewhere, and
// not that data once its drag has ended.
TEST_F(DropFixture, OnlyTheDataOfADragBegunHereIsTrusted)
{
    const auto outside = galleryDrag({{3, ids.at(0)}}, true);
    drop(outside.get(), QPoint(10, 10));
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(arrived.isEmpty()) << "data made outside a drag is not ours";

    auto* drag = new QDrag(&view);
    // The drag takes ownership of the data in setMimeData, so the unique pointer has to give it up
    // here.
    QMimeData* own = galleryDrag({{3, ids.at(0)}}, true).release();
    drag->setMimeData(own);
    const auto lookalike = galleryDrag({{3, ids.at(0)}}, true);
    // With equal bytes, only the identity of the data object can explain a different outcome for
    // the two drops below.
    ASSERT_EQ(lookalike->data(Format), own->data(Format));
    // -1 is no possible count, so a runner that never ran cannot pass for one that received no
    // copies.
    int copiesOfLookalike = -1;
    int copiesOfOwn = -1;
    // The runner takes the place of the window system's drag loop. Both drops happen inside it,
    // while the drag counts as running; the lookalike goes first and must yield nothing even then.
    InProgramDrag::setRunner([&](QDrag& running, Qt::DropActions, Qt::DropAction) {
        EXPECT_EQ(running.mimeData(), own);
        arrived.clear();
        drop(lookalike.get(), QPoint(10, 10));
        copiesOfLookalike = arrived.size();
        arrived.clear();
        drop(running.mimeData(), QPoint(10, 10));
        copiesOfOwn = arrived.size();
        return Qt::CopyAction;
    });
    // The runner is static and captures local variables, so it is removed on every way out of the
    // test.
    const auto restore = qScopeGuard([] { InProgramDrag::setRunner({}); });
    // Belonging to a QDrag is not enough: the data counts as the program's own only while exec
    // runs that drag.
    EXPECT_FALSE(InProgramDrag::isOwn(own));
    EXPECT_EQ(InProgramDrag::exec(drag, Qt::CopyAction, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(copiesOfLookalike, 0);
    EXPECT_EQ(copiesOfOwn, 1);
    EXPECT_FALSE(InProgramDrag::isOwn(own)) << "the drag has ended";
    EXPECT_FALSE(InProgramDrag::isOwn(nullptr));
}
