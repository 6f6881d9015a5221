// The Layers panel's rows as the panel reads them: their order and levels,
// selection by click, stepping with the arrow keys, reordering by drag, and
// the lifetime of the item trees.

#include "LayerTreeScene.h"

#include "project/vXProjectReader.h"

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>

using namespace paneltest;

namespace {

bool isSectionType(unsigned int type)
{
    return (type & 0x1000182u) == 0x1000182u;
}

struct Row
{
    int id;
    int level;
    const void* object;
    const void* parent;
};

// The rows the panel must show: depth first, each group's children from the
// last to the first; the children of a section captioned "debug_section" in
// any case are left out.
void expectedRows(const TGraphicsBase& group, int level, QList<Row>& out)
{
    const unsigned int type = group->objectType();
    if (!isSectionType(type) && type != 0x1004101u)
        return;
    if (group->caption().compare(QLatin1String("debug_section"), Qt::CaseInsensitive) == 0)
        return;
    for (int k = group->getChildsCount() - 1; k >= 0; --k) {
        const TGraphicsBase child = group->childAt(k);
        out << Row{int(child->objectId()), level, child.data(), group.data()};
        expectedRows(child, level + 1, out);
    }
}

QVariantList rowsOf(const QList<Row>& rows, const QList<bool>& shown)
{
    QVariantList out;
    for (int i = 0; i < rows.size(); ++i)
        out << QVariant(QVariantList{rows[i].id, rows[i].level, shown.value(i)});
    return out;
}

} // namespace

TEST_F(LayerTree, RowsAreTheTreeLastChildFirstWithLevelsAndShownStates)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QList<Row> expected;
    expectedRows(treeRoot, 1, expected);
    ASSERT_EQ(expected.size(), 14);
    // C, its content, B, its content, A, its content.
    EXPECT_EQ(expected[0].object, key(sectionC));
    EXPECT_EQ(expected[4].object, key(sectionB));
    EXPECT_EQ(expected[7].object, key(sectionA));

    // Every item below the root starts closed: only the top level shows.
    QList<bool> shown;
    for (const Row& row : expected)
        shown << (row.level <= 1);
    EXPECT_EQ(qml("rows").toList(), rowsOf(expected, shown));

    // Opening A shows its own children, not those of its closed children.
    EXPECT_EQ(item(sectionA, "expand"), QVariant(true));
    shown.clear();
    for (const Row& row : expected)
        shown << (row.level <= 1 || row.parent == key(sectionA));
    EXPECT_EQ(qml("rows").toList(), rowsOf(expected, shown));
}

TEST_F(LayerTree, RowAccessorsOutsideTheRowsGiveNothing)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    const int count = bridge->modelItemsCount();
    for (int row : {-1, count, count + 5}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(qml("rowAccess", {row}).toList(), (QVariantList{true, false, 0, 0}));
    }
    EXPECT_EQ(qml("hasItem", {987654321}), QVariant(false));
}

TEST_F(LayerTree, ADebugSectionIsARowWithoutChildRowsOrEntries)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    vDocument other{QSizeF(300, 200), 72};
    TLrSection debug(QStringLiteral("DEBUG_SECTION")), plain(QStringLiteral("plain"));
    TFreeMesh hidden(QRectF(0, 0, 20, 20)), seen(QRectF(30, 0, 20, 20));
    TLinearStrokesTemplate hiddenTemplate;
    hidden->addTemplate(hiddenTemplate);
    debug->addChild(hidden);
    plain->addChild(seen);
    other.model()->addChild(debug);
    other.model()->addChild(plain);
    view.installDocument(other);

    QList<Row> expected;
    expectedRows(other.model(), 1, expected);
    ASSERT_EQ(expected.size(), 3);
    const QVariantList rows = qml("rows").toList();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].toList().value(0).toInt(), expected[i].id);
    EXPECT_EQ(rows[2].toList().value(0).toInt(), id(debug));
    EXPECT_EQ(qml("hasItem", {id(hidden)}), QVariant(false));
    EXPECT_EQ(qml("hasItem", {id(hiddenTemplate)}), QVariant(false));
    // No entry: a click on such an id selects nothing.
    qml("select", {id(hidden), true, int(vDataServer::SelectAdd)});
    EXPECT_TRUE(viewSelection().isEmpty());
}

TEST_F(LayerTree, AnItemKeepsItsStateAcrossRebuilds)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    ModelItem* before = bridge->modelItemByObjectId(id(mB));
    ASSERT_TRUE(before);
    EXPECT_EQ(item(mB, "expand"), QVariant(true));
    qml("select", {id(mB), true, int(vDataServer::SelectOne)});
    // A new template in mB and a rebuild after a command.
    TLinearStrokesTemplate added;
    mB->addTemplate(added);
    emit vEnvironment::instance()->commandExecuted();
    ModelItem* after = bridge->modelItemByObjectId(id(mB));
    EXPECT_EQ(after, before);
    EXPECT_EQ(item(mB, "isClosed"), QVariant(false));
    EXPECT_EQ(item(mB, "isSelected"), QVariant(true));
    EXPECT_EQ(item(mB, "itemsCount"), QVariant(2));
    EXPECT_EQ(qml("hasItem", {id(added)}), QVariant(true));
}

TEST_F(LayerTree, TheSelectionIsReadBackAsItems)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    EXPECT_EQ(qml("selectionInfo").toList(), (QVariantList{false, 0, QVariantList(), true, true}));
    // An object without a row reads as no item.
    TLinearStrokesTemplate rowless;
    view.setSelection({TGraphicsBase(tC2), TGraphicsBase(sectionB), TGraphicsBase(rowless)}, true);
    // Asking whether anything is selected gathers the view's selection anew
    // first: the reference is read after it.
    const QVariantList info = qml("selectionInfo").toList();
    const int count = view.selection(false)->getChildsCount();
    QVariantList ids;
    for (int i = 0; i < count; ++i) {
        const TGraphicsBase object = view.selection(false)->childAt(i);
        ids << (object.data() == key(rowless) ? 0 : id(object));
    }
    ASSERT_EQ(info.size(), 5);
    EXPECT_EQ(info[0].toBool(), count > 0);
    EXPECT_EQ(info[1].toInt(), count);
    QVariantList read;
    for (const QVariant& v : info[2].toList())
        read << v.toInt();
    EXPECT_EQ(read, ids);
    EXPECT_TRUE(info[3].toBool());
    EXPECT_TRUE(info[4].toBool());
    EXPECT_GE(count, 2);
}

namespace {

struct Click
{
    int row;
    bool selected;
    vDataServer::SelectionMode mode;
};

struct SelectionCase
{
    const char* name;
    // Rows to open first, by object: so some rows below are shown and others not.
    bool openC;
    QList<Click> clicks;
};

// What the panel's clicks leave selected, worked out from the rows alone.
QList<bool> simulate(const QList<Row>& rows, const QList<Click>& clicks)
{
    QList<bool> selected;
    for (int i = 0; i < rows.size(); ++i)
        selected << false;
    int anchor = -1;
    for (const Click& click : clicks) {
        bool on = click.selected;
        if (click.mode == vDataServer::SelectBetween) {
            int h = anchor;
            anchor = click.row;
            if (h < 0)
                h = click.row;
            for (int r = qMin(h, click.row); r <= qMax(h, click.row); ++r) {
                if (rows[r].level == rows[click.row].level)
                    selected[r] = on;
            }
            continue;
        }
        if (click.mode == vDataServer::SelectOne) {
            const int count = int(selected.count(true));
            for (int i = 0; i < selected.size(); ++i)
                selected[i] = false;
            if (count > 1)
                on = true;
        }
        selected[click.row] = on;
        anchor = click.row;
    }
    return selected;
}

} // namespace

TEST_F(LayerTree, ClicksSelectRowsByModeAndAnchor)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QList<Row> rows;
    expectedRows(treeRoot, 1, rows);
    // Rows: 0 C, 1 mC, 2 tC2, 3 tC1, 4 B, 5 mB, 6 tB, 7 A, 8 A2, 9 mA2, 10 tA3, 11 mA, 12 tA2, 13 tA1.
    ASSERT_EQ(rows.size(), 14);
    const auto one = vDataServer::SelectOne;
    const auto add = vDataServer::SelectAdd;
    const auto between = vDataServer::SelectBetween;
    const QList<SelectionCase> cases = {
        {"one", false, {{4, true, one}}},
        {"one then add", false, {{4, true, one}, {1, true, add}}},
        {"add then unselect by add", false, {{4, true, add}, {0, true, add}, {4, false, add}}},
        {"between without anchor acts on the row alone", false, {{5, true, between}}},
        {"between over mixed levels takes the clicked level", false, {{0, true, one}, {7, true, between}}},
        {"between upwards", false, {{7, true, one}, {4, true, between}}},
        {"between reaches rows under closed sections", false, {{1, true, one}, {11, true, between}}},
        {"between under an open section", true, {{2, true, one}, {12, true, between}}},
        {"between unselects", false, {{0, true, one}, {7, true, between}, {4, false, between}}},
        {"one unselecting while two are selected keeps the row", false,
         {{0, true, one}, {4, true, add}, {7, false, one}}},
        {"one unselecting the only selected row", false, {{4, true, one}, {4, false, one}}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A canvas selection change resets the flags and the anchor.
        view.setSelection({}, true);
        if (c.openC)
            item(sectionC, "expand");
        QList<Click> clicks = c.clicks;
        for (const Click& click : clicks)
            qml("select", {rows[click.row].id, click.selected, int(click.mode)});
        const QList<bool> expected = simulate(rows, clicks);
        QSet<const void*> expectedObjects;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(qml("item", {rows[i].id, QStringLiteral("isSelected"), QVariantList()}), QVariant(expected[i]))
                << "row " << i;
            if (expected[i])
                expectedObjects.insert(rows[i].object);
        }
        const QList<const void*> inView = viewSelection();
        EXPECT_EQ(QSet<const void*>(inView.begin(), inView.end()), expectedObjects);
    }
}

TEST_F(LayerTree, ArrowKeysStepOverHiddenAndSelectedRows)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QList<Row> rows;
    expectedRows(treeRoot, 1, rows);

    // Down from C: C's content is hidden, B is next.
    qml("select", {id(sectionC), true, int(vDataServer::SelectOne)});
    qml("step", {id(sectionC), true, false});
    EXPECT_EQ(viewSelection(), QList<const void*>{key(sectionB)});
    // Keeping the selection, down again from C: B is selected, A follows.
    qml("step", {id(sectionC), true, true});
    EXPECT_EQ(viewSelection(), (QList<const void*>{key(sectionB), key(sectionA)}));

    // Up from row 0, and down from the last shown row: nothing changes.
    view.setSelection({TGraphicsBase(sectionC)}, true);
    qml("step", {id(sectionC), false, false});
    EXPECT_EQ(viewSelection(), QList<const void*>{key(sectionC)});
    view.setSelection({TGraphicsBase(sectionA)}, true);
    qml("step", {id(sectionA), true, false});
    EXPECT_EQ(viewSelection(), QList<const void*>{key(sectionA)});

    // Up from A with B open: the last shown row of B's content, mB.
    item(sectionB, "expand");
    qml("step", {id(sectionA), false, false});
    EXPECT_EQ(viewSelection(), QList<const void*>{key(mB)});
    // The flags follow the view.
    EXPECT_EQ(item(mB, "isSelected"), QVariant(true));
    EXPECT_EQ(item(sectionA, "isSelected"), QVariant(false));
}

namespace {

enum Drop { Before, After, Into };

// The child order a drop must give: the moved objects just before or just
// after the target, or after the last child of the target.
QList<const void*> orderAfterDrop(const TGraphicsBase& group, const QList<TGraphicsBase>& moved,
                                  const TGraphicsBase& target, Drop how)
{
    QList<const void*> order = LayerTree::childOrder(group);
    QList<const void*> movedData;
    for (const TGraphicsBase& object : moved) {
        order.removeAll(object.data());
        movedData << object.data();
    }
    int at = how == Into ? order.size() : order.indexOf(target.data()) + (how == After ? 1 : 0);
    for (const void* object : movedData)
        order.insert(at++, object);
    return order;
}

const char* dropName(Drop how)
{
    return how == Before ? "before" : how == After ? "after" : "to";
}

} // namespace

TEST_F(LayerTree, DropsReorderAsOneUndoStepAndUndoRestoresTheFile)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    TLinearStrokesTemplate extra;
    mA->addTemplate(extra);
    emit vEnvironment::instance()->modelChanged();
    item(mC, "expand");
    const QByteArray start = saved();
    ASSERT_FALSE(start.isEmpty()) << "xmllint is needed";

    struct Case
    {
        const char* name;
        QList<TGraphicsBase> selection;
        TGraphicsBase dragged;
        Drop how;
        TGraphicsBase target;
        // The group whose children change, and the objects that move into it.
        TGraphicsBase group;
        QList<TGraphicsBase> moved;
        const char* text;
    };
    const QList<Case> cases = {
        {"template into an open free mesh", {}, tB, Into, mC, mC, {tB}, "Insert to"},
        {"section into a section", {}, sectionB, Into, sectionA, sectionA, {sectionB}, "Insert to"},
        {"section before a section", {}, sectionC, Before, sectionA, treeRoot, {sectionC}, "Insert before"},
        {"free mesh after a free mesh", {}, mB, After, mA, sectionA, {mB}, "Insert after"},
        // Equal type codes move together: the circles template and the
        // mesh stay where they are.
        {"two selected line templates by dragging one",
         {tC1, tA2, tB, mA},
         tC1,
         Before,
         tA1,
         mA,
         {tC1, tB},
         "Insert before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setSelection(c.selection, true);
        const int steps = stack()->index();
        const QList<const void*> expected = orderAfterDrop(c.group, c.moved, c.target, Drop(c.how));
        qml("drop", {QString::fromLatin1(dropName(c.how)), id(c.dragged), id(c.target)});
        EXPECT_EQ(childOrder(c.group), expected);
        for (const TGraphicsBase& object : c.moved)
            EXPECT_EQ(object->owner().data(), c.group.data());
        ASSERT_EQ(stack()->index(), steps + 1);
        EXPECT_EQ(stack()->text(steps).toLower(), QString::fromLatin1(c.text).toLower());
        // The rows follow the command.
        QList<Row> rows;
        expectedRows(treeRoot, 1, rows);
        QVariantList ids;
        for (const QVariant& row : qml("rows").toList())
            ids << row.toList().value(0);
        QVariantList expectedIds;
        for (const Row& row : rows)
            expectedIds << row.id;
        EXPECT_EQ(ids, expectedIds);
        stack()->undo();
        view.setSelection({}, true);
        EXPECT_EQ(saved(), start);
    }
}

TEST_F(LayerTree, DropsBreakingTheKindRuleOrMakingACycleAreRefused)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    ASSERT_FALSE(saved().isEmpty()) << "xmllint is needed";
    struct Case
    {
        const char* name;
        QList<TGraphicsBase> selection;
        TGraphicsBase dragged;
        Drop how;
        TGraphicsBase target;
    };
    const QList<Case> cases = {
        {"template before a row lying in a section", {}, tB, Before, mC},
        {"template after a row lying in a section", {}, tB, After, mC},
        {"free mesh before a template", {}, mB, Before, tC1},
        {"section into itself", {}, sectionA, Into, sectionA},
        {"section into its own child section", {}, sectionA, Into, sectionA2},
        {"section before a row inside it", {}, sectionA, Before, sectionA2},
        {"section after a row deeper inside it", {}, sectionA, After, mA2},
        {"selection holding an ancestor of the target", {sectionA}, sectionB, Into, sectionA2},
        {"selection holding the target", {sectionA2}, sectionB, Into, sectionA2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setSelection(c.selection, true);
        // Selection flags are saved too: the reference is taken with them.
        const QByteArray start = saved();
        const int before = requests;
        const int steps = stack()->count();
        qml("drop", {QString::fromLatin1(dropName(c.how)), id(c.dragged), id(c.target)});
        EXPECT_EQ(requests, before);
        EXPECT_EQ(stack()->count(), steps);
        EXPECT_EQ(saved(), start);
    }
}

TEST_F(LayerTree, ARebuildDropsItemsOfObjectsThatLeftTheirGroup)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QPointer<ModelItem> old = bridge->modelItemByObjectId(id(mB));
    ASSERT_TRUE(old);
    // mB goes into section C by a drop; the rebuild after the command drops
    // B's item of it.
    qml("drop", {QStringLiteral("to"), id(mB), id(sectionC)});
    ASSERT_EQ(mB->owner().data(), key(sectionC));
    ModelItem* now = bridge->modelItemByObjectId(id(mB));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->parentItem(), bridge->modelItemByObjectId(id(sectionC)));
    EXPECT_EQ(item(sectionB, "itemsCount"), QVariant(0));

    // Locking B no longer reaches the mesh that left it.
    item(sectionB, "setLocked", {true});
    EXPECT_TRUE(sectionB->isLocked());
    EXPECT_FALSE(mB->isLocked());
    EXPECT_FALSE(tB->isLocked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(LayerTree, AnObjectGoneFromTheTreeIsFoundByNoIdUntilItComesBack)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QSignalSpy colours(vEnvironment::instance(), &vEnvironment::changeColorRequest);
    QPointer<ModelItem> old = bridge->modelItemByObjectId(id(mB));
    ASSERT_TRUE(old);
    // mB leaves the document; after the rebuild its items are deleted, and
    // every lookup by id (colour, halftone, click, gather) must miss rather
    // than reach them.
    sectionB->removeChild(mB);
    emit vEnvironment::instance()->modelChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old.isNull());
    for (const TGraphicsBase& gone : {TGraphicsBase(mB), TGraphicsBase(tB)}) {
        EXPECT_EQ(qml("hasItem", {id(gone)}), QVariant(false));
        bridge->changeColor(uint(id(gone)), vDataServer::LayersPanel, 1, 1);
        bridge->requestAddHalftoneItemTo(0, id(gone));
        qml("select", {id(gone), true, int(vDataServer::SelectAdd)});
    }
    emit vEnvironment::instance()->objectGatherChanged(mB);
    EXPECT_EQ(colours.count(), 0);
    EXPECT_TRUE(viewSelection().isEmpty());
    EXPECT_EQ(bridge->modelItemsCount(), qml("rows").toList().size());

    // Back in another section: a new item, found by the same id.
    sectionC->addChild(mB);
    emit vEnvironment::instance()->modelChanged();
    ModelItem* back = bridge->modelItemByObjectId(id(mB));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parentItem(), bridge->modelItemByObjectId(id(sectionC)));
    bridge->changeColor(uint(id(mB)), vDataServer::LayersPanel, 1, 1);
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours.at(0).at(0).value<TGraphicsBase>().data(), key(mB));
    QSignalSpy preview(back, &ModelItem::previewChanged);
    emit vEnvironment::instance()->objectGatherChanged(mB);
    EXPECT_EQ(preview.count(), 1);
}

TEST_F(LayerTree, OpeningAProjectTenTimesKeepsAtMostTwoTrees)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    QByteArray bytes;
    ASSERT_TRUE(vProjectHandler::projectFileBytes(tree, QColor(Qt::white), bytes));
    auto roots = [] {
        int n = 0;
        for (QObject* child : QCoreApplication::instance()->children())
            n += qobject_cast<ModelItem*>(child) ? 1 : 0;
        return n;
    };
    auto open = [&] {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        vXProjectReader reader(QStringLiteral("tree.strx"), true, nullptr);
        if (!reader.readFrom(&buffer))
            return false;
        view.installDocument(reader.document());
        // The panel asks for the rows of the new tree and opens an item.
        if (ModelItem* first = bridge->modelItemAt(0))
            first->expand();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    view.undoStack()->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 base = GraphicsData::liveObjectCount();
    ASSERT_TRUE(open());
    const qint64 oneTree = GraphicsData::liveObjectCount() - base;
    ASSERT_GT(oneTree, 0);
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(open());
    EXPECT_LE(roots(), 2);
    EXPECT_LE(GraphicsData::liveObjectCount() - base, 2 * oneTree);
    // The rows are those of the last document, and still usable.
    QList<Row> rows;
    expectedRows(view.document().model(), 1, rows);
    EXPECT_EQ(bridge->modelItemsCount(), rows.size());
}
