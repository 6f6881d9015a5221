// The window's Edit and arrange commands on a real project: three forms made
// from the example's one by the window's own Duplicate, then grouped,
// reordered, cut, deleted and transformed as a user would through the menu
// actions and keys.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"

#include "support/CanonicalXml.h"
#include "support/ClipboardLock.h"
#include "support/ServerTime.h"
#include "support/ViewFramebuffer.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QUndoStack>


class MainWindowEditProbe
{
public:
    static void rememberTool(MainWindow* window, int type) { window->_tool_to_restore = type; }
};

namespace {

using windowtest::MainWindowTest;

constexpr unsigned int TransformControl = AbstractToolData::TransformControl;
constexpr unsigned int CurveEditControl = AbstractToolData::CurveEditControl;

class MainWindowEditCommands : public MainWindowTest
{
protected:
    // Duplicate and Cut go through the system clipboard, which every test
    // program on the X server shares: the lock keeps the others off it while
    // this test runs, and the window's server time is brought up to date
    // before each copy (a window without input holds a stale one, and the
    // server refuses an owner older than the last).
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clipboardLock = std::make_unique<testsupport::ClipboardLock>();
        ASSERT_TRUE(clipboardLock->locked());
    }

    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        MainWindowTest::TearDown();
        clipboardLock.reset();
    }

    void refreshServerTime() { ASSERT_TRUE(testsupport::refreshServerTime(window.get())); }

    // Opens the example and makes its one form three with Duplicate.
    void openThreeForms()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        root = TGraphicsGroup(view->document().model());
        ASSERT_FALSE(root.isNull());
        ASSERT_EQ(root->getChildsCount(), 1);
        for (int copies = 0; copies < 2; ++copies) {
            select({root->childAt(0)});
            refreshServerTime();
            action("actionDuplicate")->trigger();
            QCoreApplication::processEvents();
            ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard()) << "the copy reached the clipboard";
        }
        ASSERT_EQ(root->getChildsCount(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(TObjects::isStrokesGroup(root->childAt(i)->objectType()));
        forms = order();
        ASSERT_EQ(QSet<const void*>(forms.begin(), forms.end()).size(), 3);
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        view->setSelection(objects, true);
        QCoreApplication::processEvents();
    }

    QList<const void*> order() const
    {
        QList<const void*> result;
        for (int i = 0; i < root->getChildsCount(); ++i)
            result.append(root->childAt(i).data());
        return result;
    }

    // Steps done so far (an undone step is dropped by the next one).
    int entries() const { return view->undoStack()->index(); }
    QString lastEntry() const { return view->undoStack()->text(view->undoStack()->index() - 1); }

    // The project file as it would be saved now, in canonical form.
    QByteArray canonicalProject()
    {
        QByteArray bytes;
        EXPECT_TRUE(vProjectHandler::projectFileBytes(view->document(), QColor(Qt::white), bytes));
        const QByteArray canonical = testsupport::canonicalXml(bytes);
        EXPECT_FALSE(canonical.isEmpty());
        return canonical;
    }

    vGLWidget* view = nullptr;
    TGraphicsGroup root;
    QList<const void*> forms;
    std::unique_ptr<testsupport::ClipboardLock> clipboardLock;
};

TEST_F(MainWindowEditCommands, GroupTakesFormsAndSectionsOnly)
{
    openThreeForms();
    const TGraphicsBase a = root->childAt(0);
    const TGraphicsBase b = root->childAt(1);
    const TGraphicsBase c = root->childAt(2);

    // One form alone becomes a section: the section of the next step.
    select({c});
    int before = entries();
    action("actionGroup")->trigger();
    ASSERT_EQ(entries(), before + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("group"));
    const TGraphicsBase section = c->owner();
    ASSERT_FALSE(section.isNull());
    ASSERT_EQ(section->objectType(), 0x1000182u);

    // A template among the selection: nothing at all happens.
    const TGraphicsBase strokesTemplate = TGraphicsGroup(a)->childAt(0);
    ASSERT_TRUE(TObjects::isStrokesTemplate(strokesTemplate->objectType()));
    select({a, b, strokesTemplate});
    const QByteArray untouched = canonicalProject();
    before = entries();
    action("actionGroup")->trigger();
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(canonicalProject(), untouched);

    // Two forms and a section: one step, one new section holding all three.
    select({a, b, section});
    const QByteArray saved = canonicalProject();
    before = entries();
    action("actionGroup")->trigger();
    ASSERT_EQ(entries(), before + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("group"));
    ASSERT_EQ(root->getChildsCount(), 1);
    const TGraphicsGroup group(root->childAt(0));
    EXPECT_EQ(group->objectType(), 0x1000182u);
    QSet<const void*> held;
    for (int i = 0; i < group->getChildsCount(); ++i)
        held.insert(group->childAt(i).data());
    EXPECT_EQ(held, (QSet<const void*>{a.data(), b.data(), section.data()}));

    action("actionUndo")->trigger();
    EXPECT_EQ(canonicalProject(), saved);
}

TEST_F(MainWindowEditCommands, UngroupTakesExactlyOneSection)
{
    openThreeForms();
    const TGraphicsBase a = root->childAt(0);
    const TGraphicsBase b = root->childAt(1);
    select({a});
    action("actionGroup")->trigger();
    select({b});
    action("actionGroup")->trigger();
    const TGraphicsBase sectionA = a->owner();
    const TGraphicsBase sectionB = b->owner();
    ASSERT_EQ(root->getChildsCount(), 3);

    const struct
    {
        const char* what;
        QList<TGraphicsBase> selected;
        bool ungroups;
    } cases[] = {
        {"two sections", {sectionA, sectionB}, false},
        {"one form", {root->childAt(2)}, false},
        {"one section", {sectionA}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        select(test.selected);
        const int before = entries();
        action("actionUngroup")->trigger();
        EXPECT_EQ(entries(), before + (test.ungroups ? 1 : 0));
        if (test.ungroups) {
            EXPECT_EQ(lastEntry(), QStringLiteral("ungroup"));
            EXPECT_EQ(a->owner().data(), root.data());
        }
    }
}

// The place each command gives the object, read from its description:
// front is the end of the child list, back its start.
QList<const void*> expectedOrder(QList<const void*> order, int i, const QString& command)
{
    const void* moved = order.at(i);
    if (command == QLatin1String("Bring to Front")) {
        order.removeAt(i);
        order.append(moved);
    } else if (command == QLatin1String("Bring Forward")) {
        if (i + 1 < order.size())
            order.swapItemsAt(i, i + 1);
    } else if (command == QLatin1String("Send Backward")) {
        if (i > 0)
            order.swapItemsAt(i, i - 1);
    } else {
        order.removeAt(i);
        order.prepend(moved);
    }
    return order;
}

TEST_F(MainWindowEditCommands, StackingOrderMovesAndUndoRestoresTheFile)
{
    openThreeForms();
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    const struct
    {
        const char* action;
        const char* text;
        void (MainWindow::*slot)();
    } commands[] = {
        {"actionBring_to_Front", "Bring to Front", &MainWindow::on_actionBring_to_Front_triggered},
        {"actionBring_Forward", "Bring Forward", &MainWindow::on_actionBring_Forward_triggered},
        {"actionSend_Backward", "Send Backward", &MainWindow::on_actionSend_Backward_triggered},
        {"actionSend_to_Back", "Send to Back", &MainWindow::on_actionSend_to_Back_triggered},
    };
    for (const auto& command : commands) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(command.text) + " on child " + std::to_string(i));
            ASSERT_EQ(order(), forms);
            select({root->childAt(i)});
            const QByteArray saved = canonicalProject();
            const QList<const void*> expected = expectedOrder(forms, i, QString::fromLatin1(command.text));
            const int before = entries();
            renders.clear();
            if (expected == forms) {
                // Already at that end: the menu entry is off, and the
                // command itself leaves no trace when reached anyway.
                (window.get()->*command.slot)();
                EXPECT_EQ(entries(), before);
                EXPECT_EQ(renders.count(), 0);
                EXPECT_EQ(order(), forms);
                continue;
            }
            QAction* entry = action(command.action);
            ASSERT_TRUE(entry->isEnabled());
            entry->trigger();
            EXPECT_EQ(order(), expected);
            ASSERT_EQ(entries(), before + 1);
            // The history shows its entries in lower case.
            EXPECT_EQ(lastEntry(), QString::fromLatin1(command.text).toLower());
            EXPECT_GE(renders.count(), 1);
            action("actionUndo")->trigger();
            EXPECT_EQ(canonicalProject(), saved);
        }
    }
}

TEST_F(MainWindowEditCommands, ReorderRequestThatMovesNothingLeavesNoTrace)
{
    openThreeForms();
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    const TGraphicsBase last = root->childAt(2);
    const TGraphicsBase first = root->childAt(0);
    const struct
    {
        const char* what;
        TGraphicsBase object;
        int position;
        bool moves;
    } cases[] = {
        {"last to the end", last, 0, false},
        {"last one further toward the end", last, -1, false},
        {"first to the start", first, 3, false},
        {"first one before the start", first, 4, false},
        {"first to the end", first, 0, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const int before = entries();
        renders.clear();
        emit vEnvironment::instance()->requestReorder(root, {test.object}, test.position, QStringLiteral("reorder"));
        EXPECT_EQ(entries(), before + (test.moves ? 1 : 0));
        EXPECT_EQ(renders.count() > 0, test.moves);
    }
    EXPECT_EQ(root->childAt(2).data(), first.data());
}

TEST_F(MainWindowEditCommands, CutIsOneStepAndLeavesTheFormOnTheClipboard)
{
    openThreeForms();
    const TGraphicsBase a = root->childAt(0);
    select({a});
    const int before = entries();
    refreshServerTime();
    action("actionCut")->trigger();
    EXPECT_EQ(entries(), before + 1);
    EXPECT_EQ(root->getChildsCount(), 2);
    EXPECT_FALSE(order().contains(a.data()));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("orvane/quillion")));

    // Undo and redo go through the menu to the view's history.
    action("actionUndo")->trigger();
    EXPECT_EQ(root->getChildsCount(), 3);
    action("actionRedo")->trigger();
    EXPECT_EQ(root->getChildsCount(), 2);

    // What was cut comes back with Paste, as a form of its own.
    select({root->childAt(0)});
    action("actionPaste")->trigger();
    ASSERT_EQ(root->getChildsCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TObjects::isStrokesGroup(root->childAt(i)->objectType()));

    select({});
    action("actionSelect_All")->trigger();
    EXPECT_EQ(view->selection(false)->getChildsCount(), 3);
}

// A form cut and pasted back shows its strokes on the canvas with no Render
// asked for, as every other step that makes a form does (the pasted form
// showed the picture until Render).
TEST_F(MainWindowEditCommands, APastedFormShowsItsStrokesAtOnce)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    view = window->view();
    ASSERT_TRUE(view);
    root = TGraphicsGroup(view->document().model());
    ASSERT_EQ(root->getChildsCount(), 1);
    ASSERT_TRUE(action("actionAuto")->isChecked());
    windowtest::awaitRender();
    const QImage before = testsupport::viewFramebuffer(*view);

    select({root->childAt(0)});
    refreshServerTime();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionCut")));
    ASSERT_EQ(root->getChildsCount(), 0);
    windowtest::awaitRender();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionPaste")));
    ASSERT_EQ(root->getChildsCount(), 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("paste item"));
    windowtest::awaitRender();
    QCoreApplication::processEvents();
    const QImage pasted = testsupport::viewFramebuffer(*view);

    // Against the canvas a Render of the pasted form gives, and the one the
    // form showed before it was cut (the selection's frame aside).
    select({});
    const QImage unselected = testsupport::viewFramebuffer(*view);
    select({root->childAt(0)});
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionRender")));
    windowtest::awaitRender();
    QCoreApplication::processEvents();
    const QImage rendered = testsupport::viewFramebuffer(*view);

    const int ink = windowtest::inkIn(rendered, rendered.rect());
    ASSERT_GT(ink, 1000);
    EXPECT_LT(windowtest::differingPixels(pasted, rendered), ink / 100) << "of " << ink << " inked pixels";
    EXPECT_LT(windowtest::differingPixels(unselected, before), ink / 100) << "of " << ink << " inked pixels";
}

TEST_F(MainWindowEditCommands, DeleteWhileNodesAreEditedDeletesTheNodes)
{
    openThreeForms();
    const TGraphicsBase a = root->childAt(0);
    select({a});
    // A curve of five points under edit beside the selected form.
    const vCurve curve(QVector<QPointF>{{0, 0}, {50, 20}, {100, 0}, {150, 20}, {200, 0}}, false);
    const vCurveControl control(view);
    control.setCurve(curve, QTransform());
    view->appendControl(control);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->hasControl(CurveEditControl));
    ASSERT_EQ(view->selection(false)->getChildsCount(), 1);
    const int onCurve = [&curve] {
        int count = 0;
        for (int i = 0; i < curve->nodesCount(); ++i)
            count += curve->nodeAt(i).state & CurveControlData::OnCurveBit ? 1 : 0;
        return count;
    }();
    ASSERT_EQ(onCurve, 5);
    const QPointF middle = control->transformTo(TGraphicsBase()).map(control->mapNode(QPointF(100, 0)));
    control.selectByFrame(QRectF(middle - QPointF(1, 1), QSizeF(2, 2)), false);
    ASSERT_TRUE(control.hasSelectedNodeOn());

    const int before = entries();
    ASSERT_TRUE(action("actionDelete")->isEnabled());
    action("actionDelete")->trigger();
    ASSERT_EQ(entries(), before + 1);
    EXPECT_EQ(lastEntry(), QStringLiteral("remove node"));
    QVector<QPointF> left;
    for (int i = 0; i < control.curve()->nodesCount(); ++i)
        if (control.curve()->nodeAt(i).state & CurveControlData::OnCurveBit)
            left.append(control.curve()->nodeAt(i).position);
    EXPECT_EQ(left, (QVector<QPointF>{{0, 0}, {50, 20}, {150, 20}, {200, 0}}));
    // The selected form stays.
    EXPECT_EQ(root->getChildsCount(), 3);
    EXPECT_EQ(root->childAt(0).data(), a.data());
}

// Each entry of Edit > Mesh names the kind of edge it adds: with a border
// edge of the form under edit, the row entries add a row, the column
// entries a column, each as one step that Undo takes back.
TEST_F(MainWindowEditCommands, MeshEntriesAddTheRowOrColumnTheySay)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    view = window->view();
    root = TGraphicsGroup(view->document().model());
    TFreeMesh mesh{vxGraphics()};
    for (int i = 0; i < root->getChildsCount() && mesh.isNull(); ++i)
        if (root->childAt(i)->objectType() == 0x1004101u)
            mesh = TFreeMesh(root->childAt(i));
    ASSERT_FALSE(mesh.isNull());
    ASSERT_GE(mesh.rowsEdges().size(), 2);
    ASSERT_GE(mesh.colsEdges().size(), 2);

    const struct
    {
        const char* entry;
        const char* text;
        bool rowEdge;   // the edge under edit separates rows, not columns
        bool lastEdge;  // the last such edge, not the first
        int moreRows;
        int moreColumns;
    } cases[] = {
        {"actionInsert_Edge_Above", "Insert Row Above", true, true, 1, 0},
        {"actionInsert_Edge_Under", "Insert Row Below", true, false, 1, 0},
        {"actionInsert_Edge_Left", "Insert Column to the Left", false, true, 0, 1},
        {"actionInsert_Edge_Right", "Insert Column to the Right", false, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QList<vCurve> edges = c.rowEdge ? mesh.rowsEdges() : mesh.colsEdges();
        const vCurveControl control(view);
        control.setCurve(c.lastEdge ? edges.last() : edges.first(), QTransform());
        view->appendControl(control);
        select({mesh});
        emit vEnvironment::instance()->validateActions();
        QAction* entry = action(c.entry);
        EXPECT_EQ(entry->text(), QLatin1String(c.text));
        EXPECT_TRUE(menu("menuEdges")->actions().contains(entry));
        ASSERT_TRUE(entry->isEnabled());
        const int rows = mesh.rowsCount();
        const int columns = mesh.colsCount();
        const int before = entries();
        entry->trigger();
        EXPECT_EQ(entries(), before + 1);
        EXPECT_EQ(mesh.rowsCount(), rows + c.moreRows);
        EXPECT_EQ(mesh.colsCount(), columns + c.moreColumns);
        action("actionUndo")->trigger();
        EXPECT_EQ(mesh.rowsCount(), rows);
        EXPECT_EQ(mesh.colsCount(), columns);
        view->removeControl(control);
    }
}

TEST_F(MainWindowEditCommands, ReturnAppliesTheFrameAndBringsBackTheTool)
{
    openThreeForms();
    select({root->childAt(1)});
    QAction* transform = action("actionTransform");
    transform->trigger();
    ASSERT_TRUE(transform->isChecked());
    ASSERT_TRUE(view->hasControl(TransformControl));
    MainWindowEditProbe::rememberTool(window.get(), AbstractToolData::PencilTool);

    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    window->activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->hasControl(TransformControl));
    EXPECT_FALSE(transform->isChecked());
    EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::PencilTool));
    EXPECT_GE(renders.count(), 1);

    // With no frame but a curve under edit, Return is taken and changes nothing.
    action("actionSelectorTool")->trigger();
    select({root->childAt(1)});
    vProjectHandler::_instance->actionFrameTransform(true);
    ASSERT_TRUE(view->hasControl(CurveEditControl));
    const QByteArray saved = canonicalProject();
    const int before = entries();
    renders.clear();
    QTest::keyClick(view, Qt::Key_Enter);
    EXPECT_TRUE(view->hasControl(CurveEditControl));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(renders.count(), 0);
    EXPECT_EQ(canonicalProject(), saved);

    // Cancel brings the remembered tool back too, once.
    MainWindowEditProbe::rememberTool(window.get(), AbstractToolData::PencilTool);
    action("actionCancel")->trigger();
    EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::PencilTool));
    action("actionSelectorTool")->trigger();
    action("actionCancel")->trigger();
    EXPECT_EQ(view->tool()->objectType(), unsigned(AbstractToolData::SelectionTool));
}

TEST_F(MainWindowEditCommands, CopyOfAFormLeavesTheDocumentPictureBehind)
{
    openThreeForms();
    const vDocument document = view->document();
    const TPict picture = document.documentPict();
    ASSERT_FALSE(picture.isNull());

    TStrokesGroup form(root->childAt(0));
    form->setOwnSourcePict(picture);
    const TStrokesGroup copy(window->duplicate(form));
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.data(), form.data());
    EXPECT_TRUE(copy->ownSourcePict().isNull());
    EXPECT_EQ(copy->getChildsCount(), form->getChildsCount());
    EXPECT_EQ(form->ownSourcePict().data(), picture.data());

    // A picture of the form's own travels with it, as data of the copy's own.
    QImage own(6, 4, QImage::Format_RGB32);
    own.fill(Qt::gray);
    form->setOwnSourcePict(TPict(own, 1.0, 1.0));
    const TStrokesGroup withOwn(window->duplicate(form));
    ASSERT_FALSE(withOwn.isNull());
    ASSERT_FALSE(withOwn->ownSourcePict().isNull());
    EXPECT_NE(withOwn->ownSourcePict().data(), form->ownSourcePict().data());
    EXPECT_EQ(withOwn->ownSourcePict().width(), 6);

    // A section carries its pictures.
    const TLrSection section(document.model());
    const TPict sectionPicture = section.sourcePict(false);
    ASSERT_FALSE(sectionPicture.isNull());
    const TLrSection sectionCopy(window->duplicate(section));
    ASSERT_FALSE(sectionCopy.isNull());
    const TPict copied = sectionCopy.sourcePict(false);
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied.data(), sectionPicture.data());
    EXPECT_EQ(copied.width(), sectionPicture.width());
    EXPECT_EQ(sectionCopy->getChildsCount(), section->getChildsCount());
}

} // namespace
