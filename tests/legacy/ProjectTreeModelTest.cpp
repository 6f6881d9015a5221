// The project tree model over a document tree built in the test, with Qt's
// model tester attached to every model for the whole test.

#include "legacy/vProjectTreeModel.h"
#include "legacy/vTreeItem.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <functional>
#include <memory>

namespace {

// Type code handed to TObjects::createObject by makeTemplate. The drag test expects the same value
// back as the type field of a template's record.
constexpr unsigned int LinearKind = 0x1001101u;
constexpr unsigned int StrokesGroupType = 0x1004100u;
constexpr unsigned int WorkingLayerType = 0x1000181u;
// The tests read these two roles by number, so both values have to stay equal to the ones the
// model answers to.
constexpr int IdRole = Qt::UserRole + 2;
constexpr int SelectedRole = Qt::UserRole + 1;

// Global because a Qt message handler is a plain function and can carry no state of its own. SetUp
// empties the list and TearDown requires it to be still empty.
QStringList modelTestFailures;

// Installed for the whole life of each fixture. It forwards nothing to the previous handler, so
// messages of other categories stay silent while a test runs.
void recordModelTestMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The category pointer may be null and is tested first. The comparison of types is numeric,
    // and QtInfoMsg is declared after QtFatalMsg, so only debug output of this category falls
    // below the limit.
    if (context.category && QByteArray(context.category) == "qt.modeltest" && type >= QtWarningMsg)
        modelTestFailures.append(text);
}

TStrokesTemplate makeTemplate(const QString& caption)
{
    TStrokesTemplate t(TObjects::createObject(LinearKind));
    t->setCaption(caption);
    return t;
}

// One record of a drag: the type code and the id, as the model writes them.
struct Record
{
    qint32 type;
    qint32 id;
};

// Reads pairs of 32-bit integers until the bytes run out, so a payload of 16 bytes gives two
// records. The stream keeps QDataStream's default byte order, as payload() does when writing.
QList<Record> records(const QMimeData* data)
{
    QList<Record> result;
    QDataStream stream(data->data(vProjectTreeModel::MimeType));
    while (!stream.atEnd()) {
        Record r{0, 0};
        stream >> r.type >> r.id;
        result.append(r);
    }
    return result;
}

// Builds a payload in the record layout without going through the model, so that a drop can carry
// objects that have no row in it. Each object takes 8 bytes.
std::unique_ptr<QMimeData> payload(const QList<vxGraphics>& objects)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The casts to qint32 keep the bit pattern of the unsigned codes and ids. The drag test casts
    // back to quint32 before it compares.
    for (const vxGraphics& object : objects)
        stream << qint32(object->objectType()) << qint32(object->objectId());
    auto data = std::make_unique<QMimeData>();
    data->setData(vProjectTreeModel::MimeType, bytes);
    return data;
}

// The document of most tests, bottom child first:
// root section "" { section "inner" { group "" { t1 }, mesh "M" { a, b } }, working layer, curve-less group "G2" }
class ProjectTreeModelTest : public ::testing::Test
{
public:
    // The message handler goes in before the model and its tester exist, so that complaints raised
    // while the tester is being attached are collected too. The tree is complete before the model
    // is built over it, so no test starts with a pending change.
    void SetUp() override
    {
        vEnvironment::instance();
        modelTestFailures.clear();
        _previous = qInstallMessageHandler(recordModelTestMessages);
        root = TLrSection(QString());
        inner = TLrSection(QStringLiteral("inner"));
        group = TStrokesGroup();
        t1 = makeTemplate(QStringLiteral("t1"));
        group->addChild(t1);
        mesh = TFreeMesh(QRectF(0, 0, 100, 80));
        mesh->setCaption(QStringLiteral("M"));
        a = makeTemplate(QStringLiteral("a"));
        b = makeTemplate(QStringLiteral("b"));
        mesh->addChild(a);
        mesh->addChild(b);
        inner->addChild(group);
        inner->addChild(mesh);
        working = TGraphicsBase(TObjects::createObject(WorkingLayerType));
        group2 = TStrokesGroup();
        group2->setCaption(QStringLiteral("G2"));
        root->addChild(inner);
        root->addChild(working);
        root->addChild(group2);
        model = std::make_unique<vProjectTreeModel>(root);
        // In Warning mode a failed check is logged under the category qt.modeltest instead of
        // aborting the program. That log is what the message handler collects.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        // A drop shows its result only as a requestReorder signal of the environment, so this spy
        // is how the drop tests see which objects were accepted.
        reorders = std::make_unique<QSignalSpy>(vEnvironment::instance(), &vEnvironment::requestReorder);
    }

    // The tester goes before the model it watches. The old handler returns only after both are
    // gone, so messages sent during their destruction still count, and the collected failures are
    // judged last.
    void TearDown() override
    {
        reorders.reset();
        tester.reset();
        model.reset();
        qInstallMessageHandler(_previous);
        EXPECT_TRUE(modelTestFailures.isEmpty()) << modelTestFailures.join(QLatin1Char('\n')).toStdString();
    }

    // The model gives the index in column 0 and other columns are reached as its siblings. An
    // object without a row gives an invalid index, whose siblings are invalid as well.
    QModelIndex indexOf(const vxGraphics& object, int column = 0) const
    {
        const QModelIndex index = model->indexOfObject(object);
        return column == 0 ? index : index.sibling(index.row(), column);
    }

    // Everything a view reads of every row, top to bottom.
    int walk(const QModelIndex& parent = QModelIndex())
    {
        // Returns the number of rows below the given parent at every depth. Reading the rows also
        // makes the model build whatever it remembers about them, which the test of moved children
        // relies on.
        int rows = 0;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            EXPECT_EQ(model->parent(index), parent);
            model->data(index, Qt::DisplayRole);
            model->data(index, Qt::DecorationRole);
            // A row counts as itself plus its descendants: the mesh with two templates gives 1 + 2
            // = 3.
            rows += 1 + walk(index);
        }
        return rows;
    }

    // The handles start from a default vxGraphics and receive their objects in SetUp. They are
    // public because the drop table's lambdas reach them through a reference to the fixture class.
    TLrSection root{vxGraphics()};
    TLrSection inner{vxGraphics()};
    TStrokesGroup group{vxGraphics()};
    TFreeMesh mesh{vxGraphics()};
    TStrokesTemplate t1{vxGraphics()}, a{vxGraphics()}, b{vxGraphics()};
    TGraphicsBase working;
    TStrokesGroup group2{vxGraphics()};
    std::unique_ptr<vProjectTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> reorders;

private:
    QtMessageHandler _previous = nullptr;
};

// Rows run against the child order: row = child count - 1 - child index. The root holds inner,
// working, group2 from the bottom up, so group2 is row 0, working row 1 and inner row 2.
TEST_F(ProjectTreeModelTest, RowsRunFromTheTopChildWithNamesAndFlagsByKind)
{
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex top = model->index(0, 0);
    EXPECT_FALSE(model->parent(top).isValid());
    EXPECT_EQ(model->rowCount(top), 3);

    struct Row
    {
        vxGraphics object;
        QString name;
        int flags;
        int row;
    };
    // The flags are Qt::ItemFlags: 0x2f is selectable, editable, drag enabled, drop enabled and
    // enabled, while 0x2d is the same without editable. Templates therefore cannot be renamed in
    // place. The root section and the group have no caption and show the stand-by names "Layer"
    // and "Form".
    const Row table[] = {
        {root, QStringLiteral("Layer"), 0x2f, 0},
        {group2, QStringLiteral("G2"), 0x2f, 0},
        {working, QStringLiteral("empty"), 0x2f, 1},
        {inner, QStringLiteral("inner"), 0x2f, 2},
        {mesh, QStringLiteral("M"), 0x2f, 0},
        {group, QStringLiteral("Form"), 0x2f, 1},
        {t1, QStringLiteral("t1"), 0x2d, 0},
        {b, QStringLiteral("b"), 0x2d, 0},
        {a, QStringLiteral("a"), 0x2d, 1},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name.toStdString());
        const QModelIndex index = indexOf(row.object);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(index.row(), row.row);
        EXPECT_EQ(model->data(index, Qt::DisplayRole).toString(), row.name);
        EXPECT_EQ(int(model->flags(index)), row.flags);
        // The columns beside the first carry no text and cannot be edited, whatever the kind of
        // the row, but they can still be selected, dragged and dropped on.
        for (int column = 1; column < 4; ++column) {
            EXPECT_EQ(int(model->flags(index.sibling(index.row(), column))), 0x2d);
            EXPECT_FALSE(model->data(index.sibling(index.row(), column), Qt::DisplayRole).isValid());
        }
        EXPECT_EQ(model->data(index, IdRole).toUInt(), row.object->objectId());
    }
    // A template is a group of its own, yet shows no expand arrow.
    EXPECT_EQ(model->rowCount(indexOf(a)), 0);
    EXPECT_FALSE(model->hasChildren(indexOf(a)));
    // The root, its three children, the two children of inner and the three templates make 1 + 3 +
    // 2 + 3 = 9.
    EXPECT_EQ(walk(), 9);
}

// The working layer is renamed on purpose: its row keeps its fixed text, so the test can tell the
// stored caption from the displayed one.
TEST_F(ProjectTreeModelTest, RenamingInPlaceWritesTheCaptionAndMarksTheDocument)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy modified(vEnvironment::instance(), &vEnvironment::setHasChanges);
    const QModelIndex layer = indexOf(working);
    ASSERT_TRUE(model->setData(layer, QStringLiteral("work"), Qt::EditRole));
    EXPECT_EQ(working->caption(), QStringLiteral("work"));
    EXPECT_EQ(working->changeState(), 2);
    // Only sections, groups, meshes and templates show their captions.
    EXPECT_EQ(model->data(layer, Qt::DisplayRole).toString(), QStringLiteral("empty"));
    // One signal covers exactly one cell, so its top left and bottom right are the same index.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), layer);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), layer);
    EXPECT_EQ(modified.count(), 1);

    // Other roles and columns are refused.
    EXPECT_FALSE(model->setData(layer, QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(model->setData(indexOf(working, 2), QStringLiteral("x"), Qt::EditRole));
    // The refused edits must leave the caption of the accepted one in place.
    EXPECT_EQ(working->caption(), QStringLiteral("work"));
}

// A view that selects whole rows hands over one index per column. The model has to fold them into
// one record per row, or the same object would be moved four times.
TEST_F(ProjectTreeModelTest, DraggingARowOfFourColumnsWritesOneRecordOfOurOwnType)
{
    const QModelIndex row = indexOf(mesh);
    // Five indexes stand for two objects. The template b lies inside the mesh and still gets its
    // own record, after the mesh, in the order of the list.
    const QModelIndexList indexes{row, row.sibling(row.row(), 1), row.sibling(row.row(), 2),
                                  row.sibling(row.row(), 3), indexOf(b)};
    std::unique_ptr<QMimeData> data(model->mimeData(indexes));
    EXPECT_EQ(data->formats(), QStringList{vProjectTreeModel::MimeType});
    // This is the type that Qt's default mimeData writes. It must be absent, so that other item
    // views do not take the drag for ordinary item data.
    EXPECT_FALSE(data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
    // Two records of two 32-bit integers: 2 * 8 = 16 bytes.
    EXPECT_EQ(data->data(vProjectTreeModel::MimeType).size(), 16);
    const QList<Record> written = records(data.get());
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(quint32(written[0].type), 0x1004101u);
    EXPECT_EQ(quint32(written[0].id), mesh->objectId());
    EXPECT_EQ(quint32(written[1].type), LinearKind);
    EXPECT_EQ(quint32(written[1].id), b->objectId());
    // A drag leaves nothing behind in the environment's registry.
    EXPECT_FALSE(vEnvironment::_stored_objects.contains(mesh->objectId()));
    EXPECT_EQ(model->mimeTypes(), QStringList{vProjectTreeModel::MimeType});
    EXPECT_EQ(model->supportedDropActions(), Qt::MoveAction);
}

// One row of the drop table. The objects are named through functions of the fixture, which run
// only when the case does.
struct DropCase
{
    const char* name;
    // Which objects are dragged and onto which, from the fixture.
    std::function<QList<vxGraphics>(ProjectTreeModelTest&)> dragged;
    std::function<vxGraphics(ProjectTreeModelTest&)> target;
    // What dropMimeData returns. True does not mean that something moves: a drop may be taken
    // while none of its objects suits the target.
    bool answer;
    // Number of objects expected in the reorder request. With 0 there must be no request at all,
    // whether the answer is true or false.
    int acceptedCount;
};

// Three outcomes are told apart: a fitting drop answers true and sends one request, an object of
// an unsuitable kind answers true and sends none, and a cycle answers false and sends none.
TEST_F(ProjectTreeModelTest, DropsAcceptOnlyWhatTheTargetTakesAndNeverMakeACycle)
{
    using T = ProjectTreeModelTest;
    // The last case shows that a cycle refuses the whole drag: group2 alone is accepted by inner
    // in the fourth case, but not when inner itself is dragged along.
    const DropCase cases[] = {
        {"template onto a plain strokes group", [](T& f) { return QList<vxGraphics>{f.b}; },
         [](T& f) { return vxGraphics(f.group); }, true, 0},
        {"template onto a free mesh", [](T& f) { return QList<vxGraphics>{f.t1}; },
         [](T& f) { return vxGraphics(f.mesh); }, true, 1},
        {"section onto a group", [](T& f) { return QList<vxGraphics>{f.inner}; },
         [](T& f) { return vxGraphics(f.group2); }, true, 0},
        {"group onto a section", [](T& f) { return QList<vxGraphics>{f.group2}; },
         [](T& f) { return vxGraphics(f.inner); }, true, 1},
        {"group and mesh onto the root", [](T& f) { return QList<vxGraphics>{f.group, f.mesh}; },
         [](T& f) { return vxGraphics(f.root); }, true, 2},
        {"section onto itself", [](T& f) { return QList<vxGraphics>{f.inner}; },
         [](T& f) { return vxGraphics(f.inner); }, false, 0},
        {"root onto its descendant", [](T& f) { return QList<vxGraphics>{f.root}; },
         [](T& f) { return vxGraphics(f.inner); }, false, 0},
        {"a group and a cycle in one drag", [](T& f) { return QList<vxGraphics>{f.group2, f.inner}; },
         [](T& f) { return vxGraphics(f.inner); }, false, 0},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One spy serves every case, so the requests of the case before have to be forgotten
        // first.
        reorders->clear();
        const QList<vxGraphics> dragged = c.dragged(*this);
        QModelIndexList indexes;
        for (const vxGraphics& object : dragged)
            indexes.append(indexOf(object));
        std::unique_ptr<QMimeData> data(model->mimeData(indexes));
        const QModelIndex target = indexOf(c.target(*this));
        ASSERT_TRUE(target.isValid());
        // Row -1 with a valid parent is Qt's way of saying that the drop landed on the item itself
        // and not between two rows.
        EXPECT_EQ(model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, target), c.answer);
        if (c.acceptedCount == 0) {
            EXPECT_EQ(reorders->count(), 0);
            continue;
        }
        ASSERT_EQ(reorders->count(), 1);
        const QList<QVariant> args = reorders->at(0);
        EXPECT_EQ(args.at(0).value<TGraphicsBase>().data(), c.target(*this).data());
        // The request lists the objects in the order they were dragged, which the loop below
        // checks by comparing object pointers.
        const QList<TGraphicsBase> moved = args.at(1).value<QList<TGraphicsBase>>();
        ASSERT_EQ(moved.size(), c.acceptedCount);
        for (int i = 0; i < moved.size(); ++i)
            EXPECT_EQ(moved.at(i).data(), dragged.at(i).data());
        EXPECT_EQ(args.at(2).toInt(), -1);
        EXPECT_EQ(args.at(3).toString(), QStringLiteral("Order changed"));
    }
    // Nothing moved the document: the drop only asks.
    EXPECT_EQ(inner->getChildIndex(group2), -1);
}

TEST_F(ProjectTreeModelTest, ATemplateDroppedOnAFreeMeshIsFlaggedForRender)
{
    // With these five flags cleared the template must report that nothing is to be rendered. The
    // assertion below guards that starting point, as otherwise the final check would hold without
    // the drop.
    t1->needSources = t1->needBasrelief = t1->needContinuity = t1->needThickness = t1->needColors = false;
    ASSERT_FALSE(t1.isNeedRender());
    std::unique_ptr<QMimeData> data(model->mimeData({indexOf(t1)}));
    ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, 1, 0, indexOf(mesh)));
    // The flag is set by the drop itself, while the template still sits in its old group, because
    // the model only sends a request.
    EXPECT_TRUE(t1.isNeedRender());
    ASSERT_EQ(reorders->count(), 1);
    // The row given to the drop, here 1, reaches the request unchanged.
    EXPECT_EQ(reorders->at(0).at(2).toInt(), 1);
}

// Two kinds of failure are kept apart. Data that cannot be read as whole records is answered with
// false, while well-formed records that lead to no usable object are answered with true. Neither
// sends a request.
TEST_F(ProjectTreeModelTest, ForeignBrokenStaleAndAlienPayloadsMoveNothing)
{
    const QModelIndex target = indexOf(inner);
    // A drag from another item view carries Qt's standard type.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("curve")));
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
    EXPECT_FALSE(model->dropMimeData(foreign.get(), Qt::MoveAction, -1, 0, target));

    // A record cut short, and an empty payload.
    std::unique_ptr<QMimeData> whole = payload({group2});
    QMimeData cut;
    // Six of the eight bytes remain: the whole type code and half of the id.
    cut.setData(vProjectTreeModel::MimeType, whole->data(vProjectTreeModel::MimeType).left(6));
    EXPECT_FALSE(model->dropMimeData(&cut, Qt::MoveAction, -1, 0, target));
    QMimeData empty;
    empty.setData(vProjectTreeModel::MimeType, QByteArray());
    EXPECT_FALSE(model->dropMimeData(&empty, Qt::MoveAction, -1, 0, target));
    // The ignore action is taken without effect.
    EXPECT_TRUE(model->dropMimeData(whole.get(), Qt::IgnoreAction, -1, 0, target));

    // An object of another document, an id whose object left the tree, and
    // a record whose type does not match its object.
    TStrokesGroup stranger;
    std::unique_ptr<QMimeData> alien = payload({stranger});
    // The fixture's handle still refers to the group, so its id can be written into a payload, but
    // the id no longer belongs to an object in the tree.
    root->removeChild(group2);
    std::unique_ptr<QMimeData> stale = payload({group2});
    QByteArray lying;
    QDataStream stream(&lying, QIODevice::WriteOnly);
    // The id is a real one in the tree, but the mesh has type code 0x1004101, so the record
    // contradicts its object.
    stream << qint32(0x1000182) << qint32(mesh->objectId());
    QMimeData mismatched;
    mismatched.setData(vProjectTreeModel::MimeType, lying);
    for (QMimeData* data : {alien.get(), stale.get(), &mismatched})
        EXPECT_TRUE(model->dropMimeData(data, Qt::MoveAction, -1, 0, target));
    // The spy is not cleared anywhere in this test, so this count covers every drop above.
    EXPECT_EQ(reorders->count(), 0);
}

TEST_F(ProjectTreeModelTest, ShownObjectChangesAndDocumentChangesResetTheModel)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // A persistent index is held to see both states: stale while the model has not been told of
    // the change, and invalidated by the reset.
    const QPersistentModelIndex held = indexOf(a);
    // The mesh moves to the root behind the model's back; its old place is gone.
    inner->removeChild(mesh);
    // A view may still ask about an old index before the reset arrives. The model must answer with
    // an invalid parent and not follow the mesh's former place.
    EXPECT_FALSE(model->parent(held).isValid());
    EXPECT_FALSE(model->indexOfObject(mesh).isValid());
    root->addChild(mesh);
    // The signal of an executed command is what makes the model reset itself. The tree was changed
    // directly, without any notice to the model.
    emit vEnvironment::instance()->commandExecuted();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(held.isValid());
    const QModelIndex moved = indexOf(a);
    ASSERT_TRUE(moved.isValid());
    // The path is now template, mesh, root, so two steps up from the template lead to the top row.
    EXPECT_EQ(model->parent(model->parent(moved)), model->index(0, 0));
    // The mesh was added last and is the top child, hence row 0.
    EXPECT_EQ(model->parent(moved).row(), 0);
    EXPECT_EQ(walk(), 9);

    TLrSection other(QStringLiteral("other"));
    other->addChild(makeTemplate(QStringLiteral("x")));
    // Replacing the document is the second reset, and the new tree has two rows: the section and
    // its one template.
    model->setModel(other);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("other"));
    EXPECT_EQ(walk(), 2);
}

// Between resets a view keeps asking for rows it asked for before; when the
// children moved in the meantime, each row must still show the object now
// in its place, never the one remembered there.
TEST_F(ProjectTreeModelTest, RowsShowTheObjectNowInTheirPlaceAfterChildrenMoved)
{
    const TStrokesTemplate c = makeTemplate(QStringLiteral("c"));
    const TStrokesTemplate d = makeTemplate(QStringLiteral("d"));
    mesh->addChild(c);
    mesh->addChild(d);
    // The two templates were added directly to the mesh, so the model is brought up to date first.
    // The spy is created afterwards and does not count this reset.
    model->refresh();
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    struct Move
    {
        const char* name;
        std::function<void()> apply;
    };
    // The moves act on the same mesh one after another. From the bottom up the children run a b c
    // d, then d c b a, d c b, e d c b, d c b e and finally d b e.
    const Move moves[] = {
        {"reversed", [&] { mesh->reverse(); }},
        {"top removed", [&] { mesh->removeChild(mesh->childAt(mesh->getChildsCount() - 1)); }},
        {"new one at the bottom", [&] { mesh->insertChild(0, makeTemplate(QStringLiteral("e"))); }},
        {"bottom moved to the top", [&] {
             // The handle is taken before the removal, because afterwards childAt(0) is a
             // different child.
             const TGraphicsBase bottom = mesh->childAt(0);
             mesh->removeChild(bottom);
             mesh->addChild(bottom);
         }},
        {"middle removed", [&] { mesh->removeChild(mesh->childAt(1)); }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // The rows as a view last read them.
        const QModelIndex meshRow = indexOf(mesh);
        ASSERT_TRUE(meshRow.isValid());
        // Makes the model remember its rows before the children move. Without this read there
        // would be no outdated memory to test.
        walk();
        move.apply();

        QStringList expected;
        // Children are listed from the bottom and rows from the top, so prepending turns one order
        // into the other.
        for (const TGraphicsBase& child : TGraphicsGroup(mesh)->children())
            expected.prepend(child->caption());
        QStringList shown;
        const int rows = model->rowCount(meshRow);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, 0, meshRow);
            ASSERT_TRUE(index.isValid());
            EXPECT_EQ(model->parent(index), meshRow);
            // With four children row 0 must show childAt(3). Comparing the object pointer catches
            // a remembered item even when its caption happens to match.
            EXPECT_EQ(model->itemOf(index)->objectRef().data(), mesh->childAt(rows - 1 - r).data());
            EXPECT_EQ(model->data(index, IdRole).toUInt(), mesh->childAt(rows - 1 - r)->objectId());
            shown.append(model->data(index, Qt::DisplayRole).toString());
        }
        EXPECT_EQ(shown, expected);
        // One row past the end must be invalid, also after a removal that left the model
        // remembering more rows than there are.
        EXPECT_FALSE(model->index(rows, 0, meshRow).isValid());
    }
    // The rows were right without any reset, so the model must have compared them with the
    // children when it was asked.
    EXPECT_EQ(resets.count(), 0);
}

// The document is the source here: after the update the selection must consist of exactly the
// objects marked there, and group2, selected only in the view, is not one of them.
TEST_F(ProjectTreeModelTest, DocumentSelectionIsCopiedIntoTheSelectionModel)
{
    QItemSelectionModel selection(model.get());
    selection.select(indexOf(group2), QItemSelectionModel::Select);
    mesh->setSelected(true);
    t1->setSelected(true);
    model->updateSelection(&selection);
    QList<quint32> ids;
    // selectedRows lists a row only if all its columns are selected, so the model has to select
    // whole rows and not just the first cell.
    for (const QModelIndex& index : selection.selectedRows(0))
        ids.append(model->data(index, IdRole).toUInt());
    // The order of the selected rows is not part of the contract, so both lists are sorted before
    // they are compared.
    std::sort(ids.begin(), ids.end());
    QList<quint32> expected{mesh->objectId(), t1->objectId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(model->data(indexOf(mesh), SelectedRole).toBool());
    EXPECT_FALSE(model->data(indexOf(group2), SelectedRole).toBool());
}

TEST_F(ProjectTreeModelTest, IconsShowTheKindWithTheLineColourAndPreviews)
{
    // Colour mode 2 draws in the template's own colour.
    auto* data = static_cast<StrokesTemplateData*>(a.data());
    // The colour is 0xAARRGGBB: opaque, red 0x20, green 0xc0, blue 0x40, the parts expected from
    // the pixel further down.
    data->restoreColor(2, 0xff20c040u);
    ASSERT_EQ(data->color(), 0xff20c040u);
    const QIcon icon = model->data(indexOf(a), Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(icon.availableSizes().value(0, QSize(30, 30))).toImage();
    // The dot is the ellipse in (2, 2, 20, 20): its middle carries the colour.
    EXPECT_EQ(image.pixelColor(12, 12).rgb(), QColor(0x20, 0xc0, 0x40).rgb());
    // Black mode, and templates of one kind and colour share the picture.
    const QIcon black = model->data(indexOf(b), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(black.pixmap(image.size()).toImage().pixelColor(12, 12).rgb(), QColor(Qt::black).rgb());
    // Equal cache keys mean that both rows were given the same icon, not two icons that merely
    // look alike.
    EXPECT_EQ(model->data(indexOf(t1), Qt::DecorationRole).value<QIcon>().cacheKey(), black.cacheKey());

    // A group without a preview shows the empty picture; with one, the preview.
    const QImage empty(QStringLiteral(":/images/empty.png"));
    // The pixmap is asked for in the picture's own size, so that no scaling blurs the comparison.
    const QImage shown = model->data(indexOf(group), Qt::DecorationRole).value<QIcon>().pixmap(empty.size()).toImage();
    // Images of different formats do not compare equal, so both are brought to one format first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), empty.convertToFormat(QImage::Format_ARGB32));
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    group->setPreview(TPict(red, 72, 72));
    const QImage preview =
        model->data(indexOf(group), Qt::DecorationRole).value<QIcon>().pixmap(24, 24).toImage();
    EXPECT_EQ(preview.pixelColor(12, 12).rgb(), QColor(Qt::red).rgb());
    // The group has a preview by now, and the mode without icons must still give a null icon.
    EXPECT_TRUE(model->getIcon(group, vProjectTreeModel::NoIcon).isNull());
    // Every row is in the one font.
    const QFont font = model->data(indexOf(inner), Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(font.weight(), 2);
}

// A section's icon is its picture painted from its children's previews. It
// is painted again only when something that shows in it changed; reading
// the row again without a change hands out the icon made before.
TEST(ProjectTreeModelSectionIcons, ASectionIconIsPaintedAgainOnlyAfterAChangeThatShowsInIt)
{
    // There is no fixture here, so the test makes sure of the environment itself.
    vEnvironment::instance();
    const auto filled = [](const QColor& color) {
        QImage image(20, 16, QImage::Format_ARGB32);
        image.fill(color);
        return TPict(image, 72, 72);
    };
    // The three meshes stand side by side, covering 0 to 100, 100 to 200 and 200 to 300. Samples
    // at a quarter, the middle and three quarters fall at 75, 150 and 225, one in each mesh.
    struct Scene
    {
        TLrSection outer{QStringLiteral("outer")};
        TLrSection nested{QStringLiteral("nested")};
        TFreeMesh left{QRectF(0, 0, 100, 80)};
        TFreeMesh right{QRectF(100, 0, 100, 80)};
        TFreeMesh inside{QRectF(200, 0, 100, 80)};
    };
    // What the icon must show after the change: the colours at a quarter,
    // the middle and three quarters of its width.
    struct Case
    {
        const char* name;
        std::function<void(Scene&)> change;
        QList<QRgb> expected;
    };
    // Colours without their alpha, as the samples below are read.
    const QRgb red = 0xff0000u, blue = 0x0000ffu, green = 0x00ff00u, yellow = 0xffff00u, none = 0;
    // Moving the left mesh by 300 makes the picture span 100 to 400. The samples then fall at 175,
    // 250 and 325, which gives blue, yellow, red. Removing the right mesh leaves a gap in the
    // middle, read as 0.
    const Case cases[] = {
        {"a child's preview replaced",
         [&](Scene& s) { s.right->setPreview(filled(Qt::green)); }, {red, green, yellow}},
        {"a child moved", [&](Scene& s) { s.left->setTransform(QTransform::fromTranslate(300, 0)); },
         {blue, yellow, red}},
        {"a child removed", [&](Scene& s) { s.outer->removeChild(s.right); }, {red, none, yellow}},
        {"a child added on top",
         [&](Scene& s) {
             TFreeMesh top(QRectF(0, 0, 200, 80));
             top->setPreview(filled(Qt::green));
             s.outer->addChild(top);
         },
         {green, green, yellow}},
        {"a preview inside a nested section replaced",
         [&](Scene& s) { s.inside->setPreview(filled(Qt::red)); }, {red, blue, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scene and model are built anew for each case, so neither a change nor a remembered icon
        // carries over to the next.
        Scene s;
        s.left->setPreview(filled(Qt::red));
        s.right->setPreview(filled(Qt::blue));
        s.inside->setPreview(filled(Qt::yellow));
        s.outer->addChild(s.left);
        s.outer->addChild(s.right);
        s.nested->addChild(s.inside);
        s.outer->addChild(s.nested);
        vProjectTreeModel model(s.outer);
        const QModelIndex row = model.index(0, 0);
        ASSERT_TRUE(row.isValid());
        const auto colours = [&](const QIcon& icon) {
            const QSize size = icon.availableSizes().value(0);
            const QImage image = icon.pixmap(size).toImage();
            QList<QRgb> seen;
            for (int quarter : {1, 2, 3})
                seen.append(image.pixel(image.width() * quarter / 4 - 1, image.height() / 2) & 0xffffffu);
            return seen;
        };
        const QIcon before = model.data(row, Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(before.isNull());
        // The inner parentheses keep the commas of the list from splitting the macro's arguments.
        ASSERT_EQ(colours(before), (QList<QRgb>{red, blue, yellow}));
        // Nothing changed: the same icon, not one painted anew.
        EXPECT_EQ(model.data(row, Qt::DecorationRole).value<QIcon>().cacheKey(), before.cacheKey());

        // The model gets neither a refresh nor a signal. It has to notice the change by itself
        // when the icon is read next.
        c.change(s);
        const QIcon after = model.data(row, Qt::DecorationRole).value<QIcon>();
        EXPECT_NE(after.cacheKey(), before.cacheKey());
        EXPECT_EQ(colours(after), c.expected);
        // The repainted icon must in turn be remembered, or every later read would paint again.
        EXPECT_EQ(model.data(row, Qt::DecorationRole).value<QIcon>().cacheKey(), after.cacheKey());
    }
}

} // namespace
