// The layers panel's tool buttons beside a real main window: which of them
// the selection enables, the z-order moves the window carries out, and the
// templates the panel adds at a free angle.

#include "LayersTestSupport.h"

#include "legacy/AngleFinder.h"
#include "legacy/TemplatesList.h"
#include "rendering/TStrokesGroup.h"

#include <QListWidget>
#include <QSignalSpy>

#include <array>
#include <cmath>
#include <functional>

namespace {

using namespace layerstest;

// Keeps a tree whose parts differ where the panel's rules do: A has its own picture while B relies
// on the document's, and M is full while E is empty.
class LayersPanel : public LayersFixture
{
public:
    // root { A (own picture) { M { T0 … T4 } }, B { E (empty mesh) } }
    void buildScene()
    {
        // Index 0 is the bottom of a group. A is therefore below B in the root, and T0 is the
        // lowest template of M.
        TLrSection model(QStringLiteral("root"));
        a = TLrSection(QStringLiteral("A"));
        a->setSourcePict(picture());
        mesh = makeMesh(QStringLiteral("M"), 5);
        a->addChild(mesh);
        b = TLrSection(QStringLiteral("B"));
        empty = makeMesh(QStringLiteral("E"), 0);
        b->addChild(empty);
        model->addChild(a);
        model->addChild(b);
        install(model);
    }

    // Looks up by present position, so the same i can name another object after a move or an
    // insertion; a test that follows an object keeps the returned handle.
    TGraphicsBase t(int i) const { return mesh->childAt(i); }

    // Counts the sections below group but not group itself; the built root gives 2. It goes down
    // through sections alone, so a section inside a group of another type would not be counted.
    static int sectionCount(const TGraphicsBase& group)
    {
        int count = 0;
        for (const TGraphicsBase& child : TGraphicsGroup(group)->children()) {
            if (TObjects::isSection(child->objectType()))
                count += 1 + sectionCount(child);
        }
        return count;
    }

    // Opens the kind chooser from the panel and picks the linear kind.
    void addLinearTemplate()
    {
        // The assertions in this helper return from the helper alone: a failure is recorded, but
        // the calling test runs on.
        clickButton(tool("createTemplate"));
        ASSERT_TRUE(panel->popup());
        auto* items = panel->popup()->findChild<QListWidget*>();
        ASSERT_TRUE(items);
        int linear = -1;
        for (int i = 0; i < items->count(); ++i) {
            if (items->item(i)->data(TemplatesList::TypeRole).toUInt() == LinearKind)
                linear = i;
        }
        ASSERT_GE(linear, 0);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                          items->visualItemRect(items->item(linear)).center());
        QCoreApplication::processEvents();
    }

    TLrSection a{vxGraphics()};
    TLrSection b{vxGraphics()};
    TFreeMesh mesh{vxGraphics()};
    TFreeMesh empty{vxGraphics()};
};

struct ButtonCase
{
    const char* name;
    // A function instead of a ready list, because the table is built once and kept, while
    // buildScene() makes new objects for each test. The objects are fetched from the running
    // fixture when the case is reached.
    std::function<QList<TGraphicsBase>(LayersPanel*)> selection;
    // createSection, createTemplate, removeObject, sendToBack, oneDown,
    // oneUp, sendToFront, transparentMaskButton
    std::array<bool, 8> enabled;
    bool maskChecked;
};

const QList<ButtonCase>& buttonCases()
{
    // The four move flags follow from the place among the siblings: A is 0 of 2 and can only go
    // up, B is 1 of 2 and can only go down, and M has no sibling and cannot move.
    static const QList<ButtonCase> table = {
        {"nothing", [](LayersPanel*) { return QList<TGraphicsBase>(); }, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"two objects", [](LayersPanel* p) { return QList<TGraphicsBase>{p->t(0), p->t(1)}; },
         {0, 0, 1, 0, 0, 0, 0, 0}, false},
        // Sections inherit the document's page picture.
        {"the root", [](LayersPanel* p) { return QList<TGraphicsBase>{p->root}; }, {1, 0, 0, 0, 0, 0, 0, 1}, false},
        {"template in the middle of five", [](LayersPanel* p) { return QList<TGraphicsBase>{p->t(2)}; },
         {0, 1, 1, 1, 1, 1, 1, 0}, false},
        {"first template", [](LayersPanel* p) { return QList<TGraphicsBase>{p->t(0)}; },
         {0, 1, 1, 0, 0, 1, 1, 0}, false},
        {"mesh alone in its section", [](LayersPanel* p) { return QList<TGraphicsBase>{p->mesh}; },
         {0, 1, 1, 0, 0, 0, 0, 1}, true},
        {"section with a picture", [](LayersPanel* p) { return QList<TGraphicsBase>{p->a}; },
         {1, 0, 1, 0, 0, 1, 1, 1}, false},
        {"section with the page's picture", [](LayersPanel* p) { return QList<TGraphicsBase>{p->b}; },
         {1, 0, 1, 1, 1, 0, 0, 1}, false},
    };
    return table;
}

TEST_F(LayersPanel, ButtonsFollowTheSelection)
{
    buildScene();
    const char* names[] = {"createSection", "createTemplate", "removeObject", "sendToBack",
                           "oneDown",       "oneUp",          "sendToFront",  "transparentMaskButton"};
    for (const ButtonCase& c : buttonCases()) {
        view->unselectAll(true);
        select(c.selection(this));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tool(names[i])->isEnabled(), c.enabled[size_t(i)]) << c.name << ": " << names[i];
        if (c.enabled[7]) {
            EXPECT_EQ(tool("transparentMaskButton")->isChecked(), c.maskChecked) << c.name;
        }
    }
}

TEST_F(LayersPanel, ZOrderButtonsMoveOneStepAsOneHistoryEntry)
{
    buildScene();
    struct Move
    {
        const char* button;
        int from;
        int to;
        const char* entry;
    };
    const Move moves[] = {{"oneDown", 3, 2, "move down"},
                          {"oneUp", 3, 4, "move up"},
                          {"sendToBack", 3, 0, "send to back"},
                          {"sendToFront", 1, 4, "send to front"}};
    for (const Move& move : moves) {
        const TGraphicsBase object = t(move.from);
        // The target is the index after the object has been taken out, hence remove first and
        // insert second. For 1 to 4, the order 0 1 2 3 4 becomes 0 2 3 4 and then 0 2 3 4 1.
        QList<const void*> expected;
        for (int i = 0; i < 5; ++i)
            expected.append(t(i).data());
        expected.removeAt(move.from);
        expected.insert(move.to, object.data());

        select({object});
        // index() is used and not count(), because each move is undone at the end of the loop and
        // an undone entry stays in the stack until the next push replaces it. From the second move
        // on, count() would be 1 both before and after the click, while index() goes from 0 to 1.
        const int entries = history()->index();
        clickButton(tool(move.button));
        QList<const void*> order;
        for (int i = 0; i < 5; ++i)
            order.append(t(i).data());
        EXPECT_EQ(order, expected) << move.button;
        EXPECT_EQ(object->owner().data(), mesh.data()) << move.button;
        ASSERT_EQ(history()->index(), entries + 1) << move.button;
        EXPECT_EQ(history()->text(entries), QString::fromLatin1(move.entry));
        // The rows follow: the moved template's row sits where the new order puts it.
        mesh->setExpanded(true);
        // The expanded flag was set straight on the mesh, so the signal is sent by hand before the
        // rows are read.
        emit vEnvironment::instance()->modelChanged();
        const QList<ListRowWidget*> shown = rows();
        const int meshRow = shown.indexOf(row(mesh));
        ASSERT_GE(meshRow, 0);
        // Rows run from the top, so index 4 comes directly under the mesh's row and index 0 five
        // rows under it. A template moved to index 2 is expected at meshRow + 3.
        EXPECT_EQ(shown.indexOf(row(object)), meshRow + 1 + (4 - move.to)) << move.button;
        history()->undo();
        QCoreApplication::processEvents();
    }
}

// The angle a new template gets, worked out the other way round: the first
// of the candidates in order of preference that no template's whole degrees
// take.
int preferredFree(const QList<double>& angles)
{
    // The order is the preference, not the size of the angle. With all eight taken the function
    // falls back to 45, so angles may then repeat.
    const int preference[] = {90, 0, -35, 35, -15, 15, -45, 45};
    for (int candidate : preference) {
        bool used = false;
        // Truncation goes towards zero: 90.9 takes 90, -15.7 takes -15 and -0.5 takes 0.
        for (double angle : angles)
            used = used || static_cast<int>(std::trunc(angle)) == candidate;
        if (!used)
            return candidate;
    }
    return 45;
}

TEST(LayersPanelAngle, FreeAngleSkipsTheAnglesInUse)
{
    // Expected in turn: 0; 45 as the fallback, since all eight are taken; 15, since -15.7 takes
    // -15; 90 for no templates; 45 as the last one free; and -35, since 90.9 and -0.5 take 90 and
    // 0.
    const QList<QList<double>> cases = {
        {45, 90}, {45, -45, 15, -15, 35, -35, 0, 90}, {-15.7, 90, 0, -35, 35}, {}, {90, 0, -35, 35, -15, 15, -45},
        {90.9, -0.5}};
    for (const QList<double>& angles : cases) {
        TFreeMesh group(QRectF(0, 0, 10, 10));
        for (double angle : angles)
            group->addTemplate(makeTemplate(QString(), angle));
        EXPECT_EQ(LayersWidget::_get_available_rotation(group), preferredFree(angles)) << angles.size();
    }
    // 45 and 90 in use leave 0; a fraction below a candidate strikes nothing.
    TFreeMesh group(QRectF(0, 0, 10, 10));
    group->addTemplate(makeTemplate(QString(), 44.9));
    AngleFinder finder;
    group->iterate(&finder);
    // 44.9 truncates to 44, which is no candidate, so all eight are left.
    EXPECT_EQ(finder.candidates().size(), 8);
}

TEST(LayersPanelAngle, TemplatesBelowCountButNotThoseInsideATemplate)
{
    TLrSection section(QStringLiteral("S"));
    TFreeMesh inner(QRectF(0, 0, 10, 10));
    TStrokesTemplate outer = makeTemplate(QStringLiteral("outer"), 90);
    outer->add(makeTemplate(QStringLiteral("nested"), 0));
    inner->addTemplate(outer);
    section->addChild(inner);
    // The mesh's 90 counts from the section; the nested 0 does not.
    EXPECT_EQ(LayersWidget::_get_available_rotation(TGraphicsGroup(section)), 0);
    // The result 0 proves two things: the outer template's 90 is taken, or 90 would come first,
    // and the nested 0 is not, or the answer would be -35.
    EXPECT_EQ(LayersWidget::_get_available_rotation(TGraphicsGroup(inner)), 0);
}

TEST_F(LayersPanel, AddTemplateTakesAFreeAngleAndGoesBelowTheSelection)
{
    buildScene();
    const double angles[] = {45, 90, 0, -35, 35};
    for (int i = 0; i < 5; ++i)
        TGraphicsBase(t(i))->setPropertyDouble(AngleId, angles[i]);

    // The first template selected: the new one goes directly below it.
    const TGraphicsBase first = t(0);
    select({first});
    int entries = history()->count();
    addLinearTemplate();
    ASSERT_EQ(mesh->getChildsCount(), 6);
    EXPECT_EQ(mesh->getChildIndex(first), 1);
    const TGraphicsBase added = t(0);
    // The five angles leave -15, 15 and -45, and -15 is preferred. The fallback 999 is no
    // candidate, so a missing property cannot pass as a match.
    EXPECT_EQ(added->getPropertyDouble(AngleId, 999), double(preferredFree({45, 90, 0, -35, 35})));
    ASSERT_EQ(history()->count(), entries + 1);
    EXPECT_TRUE(history()->text(entries).startsWith(QStringLiteral("add "))) << history()->text(entries).toStdString();
    EXPECT_FALSE(panel->popup());

    // The third template (position 2) selected: the new one goes to position 1.
    const TGraphicsBase third = t(2);
    select({third});
    addLinearTemplate();
    ASSERT_EQ(mesh->getChildsCount(), 7);
    EXPECT_EQ(mesh->getChildIndex(third), 3);
    // The -15 given to the first new template is now in use as well, so the next choice is 15.
    EXPECT_EQ(t(1)->getPropertyDouble(AngleId, 999), double(preferredFree({45, 90, 0, -35, 35, -15})));

    // An empty mesh selected: the template keeps its kind's angle.
    select({empty});
    addLinearTemplate();
    ASSERT_EQ(empty->getChildsCount(), 1);
    const TGraphicsBase fresh(TObjects::createObject(LinearKind));
    EXPECT_EQ(empty->childAt(0)->getPropertyDouble(AngleId, 999), fresh->getPropertyDouble(AngleId, 999));
    EXPECT_EQ(history()->count(), entries + 3);
}

TEST_F(LayersPanel, KindsThatAreNoTemplatesAddNothing)
{
    buildScene();
    // A mesh can take templates, as the tests above show, so if nothing is added the cause is the
    // kind and not the selection.
    select({mesh});
    const int entries = history()->count();
    for (uint kind : {0x10011ffu, 0x1000182u, 0u}) {
        QMetaObject::invokeMethod(panel.get(), "_template_selected", Q_ARG(uint, kind));
        EXPECT_EQ(mesh->getChildsCount(), 5) << kind;
    }
    EXPECT_EQ(history()->count(), entries);
}

TEST_F(LayersPanel, MaskTransparencyWritesTheFlagAndMarksTheDocument)
{
    buildScene();
    select({mesh});
    ASSERT_TRUE(tool("transparentMaskButton")->isChecked());
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    clickButton(tool("transparentMaskButton"));
    EXPECT_FALSE(mesh->isTransparentMask());
    EXPECT_TRUE(mesh->isMaskChanged());
    EXPECT_TRUE(view->hasChanges());
    EXPECT_GE(renders.count(), 1);

    // Cleared so that the second check of the flag depends on the click for the section and not on
    // the one for the mesh.
    view->setHasChanges(false);
    select({a});
    ASSERT_FALSE(tool("transparentMaskButton")->isChecked());
    clickButton(tool("transparentMaskButton"));
    EXPECT_TRUE(a.isMaskTransparent());
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(LayersPanel, SectionAndRemoveGoThroughTheWindowEscapeClears)
{
    buildScene();
    select({a});
    const int sections = sectionCount(root);
    int entries = history()->count();
    clickButton(tool("createSection"));
    EXPECT_EQ(history()->count(), entries + 1);
    EXPECT_EQ(sectionCount(root), sections + 1);

    select({t(4)});
    entries = history()->count();
    clickButton(tool("removeObject"));
    EXPECT_EQ(mesh->getChildsCount(), 4);
    EXPECT_EQ(history()->count(), entries + 1);

    select({t(0)});
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(LayersPanel, HandlersDoNothingBeforeInitOrAfterTheViewWent)
{
    buildScene();
    select({a});
    const int entries = history()->count();
    const int sections = TGraphicsGroup(root)->getChildsCount();

    LayersWidget early(nullptr);
    early.resize(320, 300);
    ASSERT_TRUE(testsupport::showAndWait(early));
    emit vEnvironment::instance()->selectionChanged();
    for (const char* name : {"createSection", "createTemplate"}) {
        auto* b = early.findChild<QToolButton*>(QString::fromLatin1(name));
        // Enabled by force, since a disabled button ignores the click and its handler would not be
        // tried. The local b is a button and hides the fixture's section of that name.
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_FALSE(early.popup());
    QMetaObject::invokeMethod(&early, "_template_selected", Q_ARG(uint, LinearKind));

    {
        // This view is destroyed at the end of the block, so early has been through init() but its
        // view no longer exists when the clicks below arrive.
        auto gone = std::make_unique<vGLWidget>();
        early.init(gone.get());
    }
    vEnvironment::setCurrentGLWidget(view);
    emit vEnvironment::instance()->selectionChanged();
    for (const char* name : {"createSection", "createTemplate", "removeObject", "oneUp", "transparentMaskButton"}) {
        auto* b = early.findChild<QToolButton*>(QString::fromLatin1(name));
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QMetaObject::invokeMethod(&early, "_template_selected", Q_ARG(uint, LinearKind));
    QTest::keyClick(&early, Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_EQ(history()->count(), entries);
    EXPECT_EQ(TGraphicsGroup(root)->getChildsCount(), sections);
    EXPECT_EQ(mesh->getChildsCount(), 5);
    // A is still selected, so the Escape sent to early did not clear the selection in the real
    // view.
    EXPECT_EQ(selected().size(), 1);
}

// The panel docked in the window beside the view over the example project:
// one row per section and free mesh of the opened model, in the list's order.
TEST_F(LayersPanel, DockedBesideTheViewShowsTheOpenedProject)
{
    window.reset();
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    // The old view went with the first window, so the pointer must be renewed before the panel or
    // the fixture uses it again.
    view = window->view();
    panel->init(view);
    LayersWidget* shown = panel.release();
    emit vEnvironment::instance()->appendDockWidgetRequest(QStringLiteral("Layers"), shown, Qt::LeftDockWidgetArea,
                                                           true);
    // The fixture owns the panel again, although the dock now holds it. A QObject deleted before
    // its parent leaves the parent's child list, so the panel has to go before the window or it
    // would be deleted twice.
    panel.reset(shown);
    emit vEnvironment::instance()->modelChanged();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());

    QStringList expected;
    std::function<void(const TGraphicsBase&)> walk = [&](const TGraphicsBase& object) {
        expected.append(object->caption().isEmpty() ? TObjects::typeToCaption(object->objectType())
                                                    : object->caption());
        // A collapsed object still has its own row; just its children are left out.
        if (!object->isExpanded())
            return;
        const QList<TGraphicsBase> children = TGraphicsGroup(object)->children();
        // Walked backwards because the last child is the topmost row. Children of other types are
        // skipped together with whatever lies below them.
        for (int i = children.size() - 1; i >= 0; --i) {
            const unsigned int type = children.at(i)->objectType();
            if (TObjects::isSection(type) || type == 0x1004101u)
                walk(children.at(i));
        }
    };
    walk(view->document().model());
    EXPECT_EQ(captions(), expected);
    // Guards against a comparison that proves little: the root and at least one row below it must
    // be there.
    EXPECT_GE(expected.size(), 2);
}

TEST(LayersPanelStyle, StyleSheetIsShippedButNotApplied)
{
    QFile sheet(QStringLiteral(":/styles/resources/styles/kestrane_layers.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sheet.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("QFrame#ListRowTemlatesOdd")));
    LayersWidget panel(nullptr);
    EXPECT_TRUE(panel.styleSheet().isEmpty());
    // Checks the application too, because a sheet set there would style the panel while its own
    // styleSheet() stayed empty.
    EXPECT_FALSE(qApp->styleSheet().contains(QStringLiteral("ListRowTemlatesOdd")));
}

} // namespace
