// The layers form beside a real main window, used with the mouse.

#include "LayersFormTestSupport.h"

#include "legacy/TemplatesList.h"

#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using layersformtest::LayersFormFixture;
using layersformtest::makeMesh;
using layersformtest::makeTemplate;

QImage grey()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

// Builds a small tree of known shape and keeps handles to its parts. Tests call build()
// themselves, because some need another tree or first check a form that has no model.
class LayersFormTest : public LayersFormFixture
{
public:
    // root { section S { group G, mesh M { t1..t5 } }, group H }
    void build()
    {
        // Children are added from the bottom up: index 0 lies lowest and the last index shows as
        // the top row. In S, G gets index 0 and M index 1; in the root, S gets 0 and H gets 1. The
        // expected places in the tests rest on this.
        TLrSection model(QStringLiteral("root"));
        section = TLrSection(QStringLiteral("S"));
        group = TStrokesGroup();
        group->setCaption(QStringLiteral("G"));
        mesh = makeMesh(QStringLiteral("M"), 5);
        section->addChild(group);
        section->addChild(mesh);
        other = TStrokesGroup();
        other->setCaption(QStringLiteral("H"));
        model->addChild(section);
        model->addChild(other);
        install(model);
    }

    TStrokesTemplate templ(int i) const { return TStrokesTemplate(mesh->childAt(i)); }

    // Placeholders until a test assigns real objects, through build() or by itself.
    TLrSection section{vxGraphics()};
    TStrokesGroup group{vxGraphics()};
    TFreeMesh mesh{vxGraphics()};
    TStrokesGroup other{vxGraphics()};
};

TEST_F(LayersFormTest, SelectingAGroupAloneMakesItsLayerActive)
{
    build();
    TLayer active;
    clickCell(group, 0);
    EXPECT_EQ(selected(), QList<TGraphicsBase>{group});
    ASSERT_TRUE(view->getActiveLayer(active));
    EXPECT_EQ(active.data(), section.data());

    // A second row with Control selects both and leaves the active layer alone.
    clickCell(other, 0, Qt::ControlModifier);
    EXPECT_EQ(selected().size(), 2);
    ASSERT_TRUE(view->getActiveLayer(active));
    EXPECT_EQ(active.data(), section.data());
    EXPECT_EQ(enabledButtons(), "removeObject");

    // A selection made on the canvas side shows in the tree.
    view->setSelection({templ(3)}, true);
    QCoreApplication::processEvents();
    const QModelIndexList rows = tree()->selectionModel()->selectedRows(0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model()->itemOf(rows.first())->objectRef(), vxGraphics(templ(3)));
    // The clicks above opened just the parents of G and H, so M can only have been opened by the
    // selection of t4, whose row lies inside it.
    EXPECT_TRUE(tree()->isExpanded(model()->indexOfObject(mesh)));
}

TEST_F(LayersFormTest, TheVisibilityAndLockColumnsWriteTheFlagsAtOnce)
{
    build();
    const int entries = history()->count();
    clickCell(mesh, 2);
    EXPECT_FALSE(mesh->isVisible());
    EXPECT_TRUE(view->hasChanges());
    // Hidden: only Remove is left.
    EXPECT_EQ(enabledButtons(), "removeObject");
    clickCell(mesh, 2);
    EXPECT_TRUE(mesh->isVisible());
    clickCell(group, 3);
    EXPECT_TRUE(group->isLocked());
    clickCell(group, 3);
    EXPECT_FALSE(group->isLocked());
    // Four clicks have flipped two flags and flipped them back without an undo entry, although the
    // first one marked the document as changed.
    EXPECT_EQ(history()->count(), entries);

    // The pictures follow: the eye column of a hidden row differs from a shown one.
    clickCell(other, 2);
    const QImage shot = tree()->viewport()->grab().toImage();
    const QRect hidden = tree()->visualRect(rowOf(other, 2));
    const QRect shown = tree()->visualRect(rowOf(group, 2));
    // QImage compares size as well as pixels, so the second cell is cut to the size of the first;
    // a difference then comes from what is drawn.
    EXPECT_NE(shot.copy(hidden), shot.copy(shown.translated(0, 0)).copy(0, 0, hidden.width(), hidden.height()));
}

TEST_F(LayersFormTest, ButtonsFollowTheSelection)
{
    build();
    EXPECT_EQ(enabledButtons(), "");

    struct Case
    {
        const char* name;
        std::function<void(LayersFormTest&)> pick;
        std::string enabled;
    };
    // The root section takes a new section when it has a picture of its own or the document's.
    const std::string rootButtons = root.sourcePict(true).isNull() ? "" : "createSection";
    const Case cases[] = {
        {"the root", [](LayersFormTest& f) { f.clickCell(f.root, 0); }, rootButtons},
        {"a plain group at the bottom of its section", [](LayersFormTest& f) { f.clickCell(f.group, 0); },
         "removeObject oneUp sendToFront"},
        {"a template in the middle of five", [](LayersFormTest& f) { f.clickCell(f.templ(2), 0); },
         "createTemplate removeObject sendToBack oneDown oneUp sendToFront"},
        {"a section with a picture",
         [](LayersFormTest& f) {
             f.section->setSourcePict(TPict(grey(), 72, 72));
             f.clickCell(f.section, 0);
         },
         "createSection removeObject oneUp sendToFront"},
        {"two objects",
         [](LayersFormTest& f) {
             f.clickCell(f.group, 0);
             f.clickCell(f.other, 0, Qt::ControlModifier);
         },
         "removeObject"},
    };
    // The cases share one tree and run in order. A plain click replaces the selection of the case
    // before, so no reset is needed; the picture given to S stays for the last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick(*this);
        EXPECT_EQ(enabledButtons(), c.enabled);
    }
}

TEST_F(LayersFormTest, ZOrderButtonsMoveOnePlaceWithOneHistoryEntryEach)
{
    build();
    struct Case
    {
        const char* button;
        int from;
        int to;
        const char* text;
    };
    const Case cases[] = {
        {"oneDown", 3, 2, "move down"},
        {"oneUp", 3, 4, "move up"},
        {"sendToBack", 3, 0, "send to back"},
        {"sendToFront", 1, 4, "send to front"},
    };
    // Positions are read afresh for each case and nothing is undone in between. From t1 t2 t3 t4
    // t5, oneDown on index 3 gives t1 t2 t4 t3 t5, so oneUp on index 3 then moves t3, not t4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const TStrokesTemplate t = templ(c.from);
        clickCell(t, 0);
        const int entries = history()->count();
        clickButton(c.button);
        EXPECT_EQ(mesh->getChildIndex(t), c.to);
        ASSERT_EQ(history()->count(), entries + 1);
        EXPECT_EQ(history()->text(history()->count() - 1), QString::fromLatin1(c.text));
        // The moved row stays selected where it now shows.
        const QModelIndexList rows = tree()->selectionModel()->selectedRows(0);
        ASSERT_EQ(rows.size(), 1);
        // The tree lists the five templates from the top, so row and index add up to 4: index 2
        // shows in row 2, index 0 in row 4.
        EXPECT_EQ(rows.first().row(), 4 - c.to);
    }
}

TEST_F(LayersFormTest, DropsLandWhereTheyFallAndNeverMakeACycle)
{
    build();
    // Onto the section's own row: the top child.
    std::unique_ptr<QMimeData> drag(model()->mimeData({rowOf(other)}));
    int entries = history()->count();
    // Row -1 with a valid parent is Qt's form for a drop on the item itself. S held G at 0 and M
    // at 1, so the new top child gets index 2.
    ASSERT_TRUE(model()->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, rowOf(section)));
    EXPECT_EQ(section->getChildIndex(other), 2);
    ASSERT_EQ(history()->count(), entries + 1);
    EXPECT_EQ(history()->text(entries), QStringLiteral("order changed"));

    // Between the rows of M (row 0) and G (row 2): it lands between them.
    drag.reset(model()->mimeData({rowOf(other)}));
    entries = history()->count();
    // After the first drop the rows of S are H 0, M 1 and G 2. A drop at row 2 means in front of
    // G's row, so H lands between M and G, which from the bottom reads G 0, H 1, M 2.
    ASSERT_TRUE(model()->dropMimeData(drag.get(), Qt::MoveAction, 2, 0, rowOf(section)));
    EXPECT_EQ(section->getChildIndex(group), 0);
    EXPECT_EQ(section->getChildIndex(other), 1);
    EXPECT_EQ(section->getChildIndex(mesh), 2);
    EXPECT_EQ(history()->count(), entries + 1);

    // A template onto the plain group is ignored; onto the free mesh it moves.
    const TStrokesTemplate t = templ(0);
    drag.reset(model()->mimeData({rowOf(t)}));
    entries = history()->count();
    // The call reports true although nothing moves, so the return value cannot tell an ignored
    // drop from a completed one; the history count and the index do.
    ASSERT_TRUE(model()->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, rowOf(group)));
    EXPECT_EQ(history()->count(), entries);
    EXPECT_EQ(mesh->getChildIndex(t), 0);

    // The root into its own section: refused, nothing changes.
    drag.reset(model()->mimeData({rowOf(root), rowOf(other)}));
    // H is in the same drag, and its drop on S was accepted above. The drag is refused as a whole,
    // so H does not move without the root.
    EXPECT_FALSE(model()->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, rowOf(section)));
    EXPECT_EQ(history()->count(), entries);
    EXPECT_EQ(root->getChildIndex(section), 0);
}

TEST_F(LayersFormTest, ExpandedRowsStayOpenAcrossCommandsAndDeletions)
{
    build();
    const QModelIndex meshRow = rowOf(mesh);
    tree()->expand(meshRow);
    clickCell(group, 0);
    clickButton("sendToFront");
    // Indexes are looked up again because a plain QModelIndex must not be kept across changes of
    // the model: sending G to the front shifts M from row 0 to row 1.
    EXPECT_TRUE(tree()->isExpanded(model()->indexOfObject(mesh)));
    EXPECT_TRUE(tree()->isExpanded(model()->indexOfObject(section)));

    // Collapsed stays collapsed after the next command.
    tree()->collapse(model()->indexOfObject(mesh));
    clickCell(group, 0);
    // Works because G was sent to the front before; at the bottom the button is disabled and
    // clickButton() would stop on its assertion.
    clickButton("sendToBack");
    EXPECT_FALSE(tree()->isExpanded(model()->indexOfObject(mesh)));
    tree()->expand(model()->indexOfObject(mesh));

    // The expanded mesh is deleted; the next command finds nothing to reopen.
    clickCell(mesh, 0);
    const int place = section->getChildIndex(mesh);
    clickButton("removeObject");
    EXPECT_EQ(section->getChildIndex(mesh), -1);
    EXPECT_FALSE(model()->indexOfObject(mesh).isValid());
    view->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(section->getChildIndex(mesh), place);
    EXPECT_TRUE(model()->indexOfObject(templ(0)).isValid());
}

TEST_F(LayersFormTest, AddTemplateTakesAFreeAngleAndGoesBelowTheSelection)
{
    TLrSection model(QStringLiteral("root"));
    mesh = makeMesh(QStringLiteral("M"), 0);
    mesh->addChild(makeTemplate(QStringLiteral("a"), 45));
    mesh->addChild(makeTemplate(QStringLiteral("b"), 90));
    TFreeMesh empty = makeMesh(QStringLiteral("E"), 0);
    model->addChild(mesh);
    model->addChild(empty);
    install(model);

    // The ASSERT macros return from the lambda alone, so a failure in here is recorded but the
    // test goes on to its own checks.
    const auto choose = [this](unsigned int kind) {
        clickButton("createTemplate");
        auto* chooser = form->findChild<TemplatesList*>();
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(chooser->isVisible());
        auto* list = chooser->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(TemplatesList::TypeRole).toUInt() == kind) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(i)).center());
                break;
            }
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(chooser->isVisible());
    };

    // The first template of M selected: the new one goes directly below it.
    const TGraphicsBase first = mesh->childAt(0);
    clickCell(first, 0);
    const int entries = history()->count();
    choose(layersformtest::LinearKind);
    ASSERT_EQ(mesh->getChildsCount(), 3);
    EXPECT_EQ(mesh->getChildIndex(first), 1);
    const TGraphicsBase added = mesh->childAt(0);
    EXPECT_EQ(added->objectType(), layersformtest::LinearKind);
    // 45 and 90 are taken, so 0 is expected. The fallback of -1 differs from it, so a template
    // without the property would fail here.
    EXPECT_EQ(added->getPropertyDouble(layersformtest::AngleId, -1), 0.0);
    ASSERT_EQ(history()->count(), entries + 1);
    EXPECT_TRUE(history()->text(entries).startsWith(QStringLiteral("add ")));

    // An empty mesh selected: the kind keeps its own angle.
    const double own = TGraphicsBase(TObjects::createObject(layersformtest::LinearKind))
                           ->getPropertyDouble(layersformtest::AngleId, -1);
    clickCell(empty, 0);
    choose(layersformtest::LinearKind);
    ASSERT_EQ(empty->getChildsCount(), 1);
    EXPECT_EQ(empty->childAt(0)->getPropertyDouble(layersformtest::AngleId, -1), own);
}

TEST_F(LayersFormTest, ColumnWidthsFollowTheWidth)
{
    build();
    for (int width : {360, 250, 500}) {
        SCOPED_TRACE(width);
        form->resize(width, 300);
        QCoreApplication::processEvents();
        int w = tree()->width();
        if (tree()->verticalScrollBar()->isVisible())
            w -= tree()->verticalScrollBar()->width();
        // The three narrow columns take 60 pixels, 2 more stay free and column 0 gets the rest: a
        // tree 360 wide without a scroll bar gives 298. A visible scroll bar is taken off first.
        EXPECT_EQ(tree()->columnWidth(0), w - 62);
        for (int column = 1; column < 4; ++column)
            EXPECT_EQ(tree()->columnWidth(column), 20);
    }
}

TEST_F(LayersFormTest, HandlersWithoutAViewDoNothing)
{
    vLayersForm lonely;
    lonely.resize(300, 300);
    QTest::mouseClick(lonely.findChild<QToolButton*>(QStringLiteral("sendToFront")), Qt::LeftButton);
    // Calling the slot by name reaches the handler directly, with no chooser open and no button
    // state in the way.
    QMetaObject::invokeMethod(&lonely, "_template_selected", Q_ARG(uint, layersformtest::LinearKind));
    lonely.invalidateModel();
    EXPECT_EQ(lonely.treeModel(), nullptr);

    build();
    clickCell(group, 0);
    // The view goes; the buttons and clicks that reach the form change nothing.
    form->setTreeModel(new vProjectTreeModel(root, form.get()), nullptr, true);
    QMetaObject::invokeMethod(form.get(), "_template_selected", Q_ARG(uint, layersformtest::LinearKind));
    QMetaObject::invokeMethod(form.get(), "on_oneUp_clicked");
    // G was selected before the view went and had M above it, so a working oneUp would have
    // brought it to index 1.
    EXPECT_EQ(section->getChildIndex(group), 0);
}

} // namespace
