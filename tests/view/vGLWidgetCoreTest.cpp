// The view's document, update cycle, undo entry, flags and render state,
// all without an OpenGL context.

#include "ViewTestSupport.h"

#include "dialogs/WorkspaceControls.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "tools/vAbstractTool.h"

#include <gtest/gtest.h>

#include <QUndoStack>

using namespace viewtest;

namespace {

// A view holding a document whose model holds one counting box.
struct ViewWithBox
{
    // The members are initialised in declaration order, view, document, box, so all three exist
    // when the body runs. The view has already installed its default document by then, and the
    // body replaces it.
    ViewWithBox() : box(paintedBox(QRectF(10, 10, 20, 20)))
    {
        // The box joins the model before the installation, so the installation's own model update
        // may already have checked it. Tests should therefore compare modelUpdates() with a value
        // taken after construction, not with zero.
        document.model()->addChild(box);
        view.installDocument(document);
    }
    int modelUpdates() const { return boxData(box)->checks; }

    vGLWidget view;
    vDocument document{QSizeF(100, 80), 72};
    TGraphicsBase box;
};

} // namespace

TEST(ViewDocument, ConstructionInstallsTheDefaultDocument)
{
    // The recorder has to exist before the view, because the signals checked below are emitted
    // while the view's constructor runs.
    HubRecorder hub;
    vGLWidget view;
    ASSERT_FALSE(view.document().isNull());
    EXPECT_EQ(view.document().sizeMM(), QSizeF(150, 100));
    EXPECT_EQ(view.document().resolutionDPI(), 300.0);
    EXPECT_EQ(hub.names, QStringList({"activeLayerChanged", "documentInstalled", "modelChanged"}));
    EXPECT_EQ(view.widgetFlags(), 1u);
    EXPECT_EQ(view.background.color(), QColor::fromRgba(0xff747781u));
    // QRectF takes x, y, width and height, so the background spans -10000 to 10000 on both axes,
    // centred on the scene origin.
    EXPECT_EQ(view.background->boundingRect(), QRectF(-10000, -10000, 20000, 20000));
    EXPECT_FALSE(view.hasChanges());
    // -1 is the progress reported while no render is running; a started render reports at least 1.
    EXPECT_EQ(view.renderProgress(), -1);
}

TEST(ViewDocument, InstallingEmitsInOrderRunsThePassesAndEmptiesTheStacks)
{
    vGLWidget view;
    // The command, the control, the added box and the selection give the old document something in
    // each place that the installation must empty. The two assertions below confirm that the undo
    // entry and the change flag are there, since otherwise the later zero checks could pass
    // without proving anything.
    view.execute(new RecordingCommand("First", &view));
    view.appendControl(control(0x1001003u));
    const TGraphicsBase old = paintedBox(QRectF(0, 0, 5, 5));
    view.document().model()->addChild(old);
    view.setSelected(old, true, false);
    ASSERT_EQ(view.undoStack()->count(), 1);
    ASSERT_TRUE(view.hasChanges());

    const vDocument document(QSizeF(50, 40), 72);
    const TGraphicsBase box = paintedBox(QRectF(1, 1, 2, 2));
    document.model()->addChild(box);
    // Marks the box as changed, so that the passes run by the installation have work to do. The
    // change state of 0 checked further down shows that they consumed the mark.
    boxData(box)->doChanged_s();

    HubRecorder hub;
    // The model update runs inside the installation: the box is checked
    // before the installation is announced.
    int checksAtAnnouncement = -1;
    // The view is the connection's context object, so the connection ends with it. The hub
    // outlives this test, and the lambda refers to local variables that must not be reached from a
    // later one.
    QObject::connect(vEnvironment::instance(), &vEnvironment::documentInstalled, &view,
                     [&] { checksAtAnnouncement = boxData(box)->checks; });
    view.installDocument(document);

    EXPECT_EQ(hub.names, QStringList({"activeLayerChanged", "documentInstalled", "modelChanged"}));
    // Comparing the data pointers checks that the very same document was announced, not an equal
    // one.
    EXPECT_EQ(hub.installed.data(), document.data());
    EXPECT_EQ(checksAtAnnouncement, 1);
    EXPECT_EQ(boxData(box)->updates, 1);
    EXPECT_EQ(boxData(box)->resets, 1);
    EXPECT_EQ(box->changeState(), 0);
    EXPECT_EQ(view.undoStack()->count(), 0);
    EXPECT_FALSE(view.hasChanges());
    EXPECT_EQ(view.selection(false)->getChildsCount(), 0);
    EXPECT_TRUE(view.controls(0).isEmpty());
    TLayer active;
    ASSERT_TRUE(view.getActiveLayer(active));
    // No separate layer was added to this document, so the model root itself serves as the active
    // layer, and it is marked active.
    EXPECT_EQ(active.data(), document.model().data());
    EXPECT_TRUE(active.isActive());
    // The whole document, page and model, is the document's extent.
    EXPECT_TRUE(view.documentBounds().contains(document.documentPict()->boundingRect()));
}

TEST(ViewDocument, InstallingTheSameDocumentAgainDoesNothing)
{
    vGLWidget view;
    // Leaves one undo entry and a set change flag. A repeated installation that did run would
    // clear both, as the test above shows for a different document.
    view.execute(new RecordingCommand("Keep", &view));
    HubRecorder hub;
    view.installDocument(view.document());
    EXPECT_TRUE(hub.names.isEmpty());
    EXPECT_EQ(view.undoStack()->count(), 1);
    EXPECT_TRUE(view.hasChanges());
}

TEST(ViewDocument, TenDelayedUpdatesWithinTheDelayGiveOneModelUpdate)
{
    ManualClock clock;
    ViewWithBox fixture;
    // Taken after the fixture's installation, so only updates caused by the delayed calls are
    // counted.
    const int before = fixture.modelUpdates();
    for (int i = 0; i < 10; ++i) {
        fixture.view.delayedUpdate();
        clock.advance(10);
    }
    // The last call was 10 ms ago: 189 ms more are not yet the delay.
    clock.advance(189);
    // Each call restarts the delay. The calls come at 0, 10, up to 90 ms, and the loop ends at 100
    // ms. Adding 189 gives 289 ms, which is 199 ms after the last call; one more millisecond
    // completes the 200 ms delay.
    EXPECT_EQ(fixture.modelUpdates(), before);
    clock.advance(1);
    EXPECT_EQ(fixture.modelUpdates(), before + 1);
    // The delay fires once and does not repeat: a long wait without a new call brings no further
    // update.
    clock.advance(5000);
    EXPECT_EQ(fixture.modelUpdates(), before + 1);

    // Calls spread wider than the delay update every time.
    for (int i = 0; i < 3; ++i) {
        fixture.view.delayedUpdate();
        clock.advance(250);
    }
    // One update came from the burst and three from the spaced calls, because each 250 ms step
    // outlasts the 200 ms delay before the next call.
    EXPECT_EQ(fixture.modelUpdates(), before + 4);
}

TEST(ViewUndo, ExecuteKeepsTheTextWhileRunningThenLowersIt)
{
    vGLWidget view;
    HubRecorder hub;
    // The undo stack takes ownership of the command when it is pushed. The pointer stays valid for
    // the checks below as long as the entry remains on the stack.
    auto* command = new RecordingCommand("Insert From File", &view);
    view.execute(command, true);
    EXPECT_EQ(command->redos, 1);
    // The command recorded its text while redo ran, so this shows the lowering happens only after
    // the command has done its work.
    EXPECT_EQ(command->textDuringRedo, "Insert From File");
    EXPECT_EQ(command->text(), "insert from file");
    EXPECT_TRUE(view.currentCommandText().isEmpty());
    EXPECT_TRUE(view.hasChanges());
    EXPECT_EQ(hub.count("commandExecuted"), 1);

    // Without notification the change still counts.
    view.setHasChanges(false);
    // The recorder's count stays at 1 from the first command, so the second argument controls only
    // the announcement, not the undo entry or the change flag.
    auto* quiet = new RecordingCommand("Quiet", &view);
    view.execute(quiet, false);
    EXPECT_EQ(quiet->text(), "quiet");
    EXPECT_TRUE(view.hasChanges());
    EXPECT_EQ(hub.count("commandExecuted"), 1);
    // Two commands of one kind stay two entries.
    EXPECT_EQ(view.undoStack()->count(), 2);
}

TEST(ViewUndo, UndoAndRedoStepTheStackAndAnnounceTheSelection)
{
    vGLWidget view;
    int value = 0;
    // The first function runs on redo, the second on undo. Executing the command runs redo once,
    // so value is 1 before the undo below.
    view.execute(new RecordingCommand("Set", &view, [&] { value = 1; }, [&] { value = 0; }));
    const TGraphicsBase box = paintedBox(QRectF(0, 0, 1, 1));
    view.document().model()->addChild(box);
    view.setSelected(box, true, false);
    view.setHasChanges(false);

    // Created after the setup, so the list compared below holds only what the single undo emitted.
    HubRecorder hub;
    ASSERT_TRUE(view.canUndo());
    view.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(view.canUndo());
    EXPECT_TRUE(view.canRedo());
    // A step taken back after a save (which clears the changes) leaves the
    // project unlike its file: it counts as a change, and the title hears of it.
    EXPECT_TRUE(view.hasChanges());
    // The whole list is compared, so both the order and the absence of further recorded signals
    // are part of the expectation. The selected box is announced again although the undone command
    // never touched it.
    EXPECT_EQ(hub.names, QStringList({"updateStatusBarRequest", "commandExecuted", "selectionGroupChanged",
                                      "selectionChanged", "selectionChangedDetails"}));
    EXPECT_EQ(hub.lastGroup->children(), QList<TGraphicsBase>{box});
    EXPECT_TRUE(hub.lastDetailsGroup);
    view.setHasChanges(false);
    view.redo();
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(view.hasChanges());

    // At the ends of the stack the step does nothing, changes nothing, but
    // still announces.
    view.setHasChanges(false);
    // Clearing the names limits the counts below to the redo at the end of the stack.
    hub.names.clear();
    view.redo();
    EXPECT_EQ(value, 1);
    // The change flag follows an actual step of the stack, not the mere call: the only command is
    // already redone, so the flag stays cleared.
    EXPECT_FALSE(view.hasChanges());
    EXPECT_EQ(hub.count("commandExecuted"), 1);
    EXPECT_EQ(hub.count("selectionChanged"), 1);
}

TEST(ViewUndo, WithoutFocusCancellingDoesNothing)
{
    vGLWidget view;
    view.appendControl(control(0x1001003u));
    HubRecorder hub;
    EXPECT_FALSE(view.cancelCurrentOperation());
    EXPECT_TRUE(hub.names.isEmpty());
    // The control was not cancelled either: a refused cancel leaves the view's controls as they
    // were.
    EXPECT_TRUE(view.hasControl(0x1001003u));
}

TEST(ViewFlags, TheOverlayIsMadeOnceAndNeverRemoved)
{
    vGLWidget view(nullptr, 2);
    // The constructor's own flags take effect at the first change.
    EXPECT_EQ(view.workspaceControls(), nullptr);
    view.setWidgetFlags(6);
    WorkspaceControls* overlay = view.workspaceControls();
    ASSERT_NE(overlay, nullptr);
    // As a child of the view, the overlay is deleted by Qt together with it; nothing else has to
    // free it.
    EXPECT_EQ(overlay->parent(), &view);
    EXPECT_EQ(overlay->objectName(), "frameZoom");
    // Bit 1 stays set although the argument lacks it: 6 joined with 1 gives 7. Clearing the two
    // named flags below leaves just that 1.
    EXPECT_EQ(view.widgetFlags(), 7u);
    view.setWidgetFlag(vGLWidget::WorkspaceControlsOverlay, false);
    view.setWidgetFlag(vGLWidget::RenderProgressBar, false);
    EXPECT_EQ(view.widgetFlags(), 1u);
    // Clearing the flag keeps the same object, so a pointer to the overlay stays usable while the
    // flag is off, and setting the flag again does not make a second one.
    EXPECT_EQ(view.workspaceControls(), overlay);
    view.setWidgetFlag(vGLWidget::WorkspaceControlsOverlay, true);
    EXPECT_EQ(view.workspaceControls(), overlay);
}

TEST(ViewRendering, ProgressCountsOnlyAfterOneSecondAndTheStateEndsWithTheRender)
{
    ManualClock clock;
    vGLWidget view;
    // The overlay has to exist before the checks below, which call isHidden() on it without
    // testing for null.
    view.setWidgetFlags(6);
    vEnvironment* hub = vEnvironment::instance();
    // The hub reaches the view once its context exists; without one the
    // slots are driven through the meta-object as the hub would.
    auto begin = [&] { QMetaObject::invokeMethod(&view, "_render_started", Q_ARG(QString, "r")); };
    auto progress = [&](int p) { QMetaObject::invokeMethod(&view, "_render_progress", Q_ARG(QString, "r"), Q_ARG(int, p)); };
    auto finish = [&] { QMetaObject::invokeMethod(&view, "_render_finished", Q_ARG(bool, true)); };
    Q_UNUSED(hub);

    begin();
    EXPECT_TRUE(view.isRendering());
    EXPECT_EQ(view.renderProgress(), 1);
    clock.advance(600);
    progress(40);
    // Only 600 ms have passed since the start, so the reported 40 is dropped and the starting
    // value 1 remains.
    EXPECT_EQ(view.renderProgress(), 1);
    // isHidden() tells whether the overlay itself was hidden explicitly. isVisible() would be
    // false throughout, since the view is never shown.
    EXPECT_FALSE(view.workspaceControls()->isHidden());
    // A second start neither resets the progress nor restarts the clock.
    begin();
    clock.advance(400);
    progress(40);
    // 600 and 400 ms make the full second since the first start. Had the second start reset the
    // clock, only 400 ms would have counted and the value would still be 1.
    EXPECT_EQ(view.renderProgress(), 40);
    EXPECT_TRUE(view.workspaceControls()->isHidden());
    // Progress never moves backwards within a render: 30 after 40 is ignored.
    progress(30);
    EXPECT_EQ(view.renderProgress(), 40);
    finish();
    EXPECT_FALSE(view.isRendering());
    EXPECT_EQ(view.renderProgress(), -1);
    EXPECT_FALSE(view.workspaceControls()->isHidden());

    // Progress without a start changes nothing.
    clock.advance(5000);
    progress(70);
    EXPECT_EQ(view.renderProgress(), -1);
}

TEST(ViewRendering, NeedRenderAllFlagsTheGroupsTheRectangleMeets)
{
    // The group's scene bounds, moved by its own transform.
    const QRectF bounds(100, 0, 60, 40);
    struct Case
    {
        const char* what;
        QRectF rect;
        bool flagged;
    };
    // The bounds run from x 100 to 160. The overlapping rectangle starts at 130 and shares 30
    // units with them; the one beside starts at 300 and shares none.
    const Case cases[] = {
        {"inside the group", bounds.adjusted(5, 5, -5, -5), true},
        {"around it", bounds.adjusted(-5, -5, 5, 5), true},
        {"overlapping", bounds.translated(30, 0), true},
        {"beside it", bounds.translated(200, 0), false},
    };
    for (const Case& c : cases) {
        // Each case gets its own view and group, so a render step left pending by one case cannot
        // satisfy the next.
        vGLWidget view;
        const vDocument document(QSizeF(100, 100), 72);
        const TStrokesGroup group;
        group->addChild(paintedBox(QRectF(0, 0, 60, 40)));
        group->setTransform(QTransform::fromTranslate(100, 0));
        document.model()->addChild(group);
        view.installDocument(document);
        // Mapping to a null object means mapping to the scene. This confirms that the box at 0 to
        // 60, moved by 100, fills exactly the bounds from which the cases were built.
        ASSERT_EQ(group->transformTo(TGraphicsBase()).mapRect(group->boundingRect()), bounds);
        // The flag lives in the hub shared by all tests. It is cleared after the installation so
        // that the true value below can only come from setNeedRenderAll, and again after the loop
        // so that later tests do not inherit it.
        vEnvironment::instance()->_need_render = false;
        view.setNeedRenderAll(c.rect);
        EXPECT_EQ((group->pendingRenderSteps() & RenderContinuity) != 0, c.flagged) << c.what;
        // The next render covers the whole model either way.
        EXPECT_TRUE(vEnvironment::instance()->_need_render) << c.what;
    }
    vEnvironment::instance()->_need_render = false;
}

TEST(ViewUndo, InsertingADocumentIsOneStepThatUndoes)
{
    vGLWidget view;
    const TGraphicsBase first = paintedBox(QRectF(0, 0, 1, 1));
    view.document().model()->addChild(first);
    const vDocument other(QSizeF(20, 20), 72);
    const TGraphicsBase inserted = paintedBox(QRectF(2, 2, 3, 3));
    other.model()->addChild(inserted);

    int uiRequests = 0;
    int workspaceUpdates = 0;
    vEnvironment* hub = vEnvironment::instance();
    // These connections have no context object, so nothing ends them automatically. They must be
    // cut through their handles before the test returns, because the lambdas write to its local
    // counters.
    const auto ui = QObject::connect(hub, &vEnvironment::updateUIRequest, [&] { ++uiRequests; });
    const auto workspace = QObject::connect(hub, &vEnvironment::updateWorkspace, [&] { ++workspaceUpdates; });
    HubRecorder recorder;
    view.insertFromDocument(other);
    QObject::disconnect(ui);
    QObject::disconnect(workspace);

    const TGraphicsBase root = view.document().model();
    ASSERT_EQ(root->getChildsCount(), 2);
    // The other document's model root goes in as a whole, as the same object and not a copy, and
    // is placed before the existing child.
    EXPECT_EQ(root->childAt(0).data(), other.model().data());
    EXPECT_EQ(root->childAt(1), first);
    EXPECT_EQ(view.undoStack()->count(), 1);
    EXPECT_EQ(view.undoStack()->text(0), "insert from file");
    EXPECT_TRUE(view.hasChanges());
    EXPECT_EQ(recorder.count("commandExecuted"), 1);
    EXPECT_EQ(uiRequests, 1);
    EXPECT_EQ(workspaceUpdates, 1);

    view.undo();
    ASSERT_EQ(root->getChildsCount(), 1);
    EXPECT_EQ(root->childAt(0), first);
    view.redo();
    // Redo puts the same model object back at the front, not a fresh copy.
    EXPECT_EQ(root->childAt(0).data(), other.model().data());
}

namespace {

// A tool that says when it is gone.
class CountedTool : public AbstractToolData
{
public:
    CountedTool(vGLWidget* view, bool* gone) : AbstractToolData(view), gone(gone) {}
    // Writes through the pointer given at construction, so the flag must still exist when the last
    // handle to the tool is dropped.
    ~CountedTool() override { *gone = true; }
    bool* gone;
};

} // namespace

TEST(ViewRendering, ToolsReplacedDuringARenderLiveUntilItEnds)
{
    ManualClock clock;
    vGLWidget view;
    bool gone[3] = {false, false, false};
    QMetaObject::invokeMethod(&view, "_render_started", Q_ARG(QString, "r"));
    // Each call replaces the tool set before it, and the empty tool after the loop replaces the
    // third. The handles passed in are temporaries, so the test itself keeps none of the tools
    // alive.
    for (bool& flag : gone)
        view.setTool(vAbstractTool(new CountedTool(&view, &flag)));
    view.setTool(vAbstractTool());
    // Each replaced tool is held by the view alone now.
    EXPECT_FALSE(gone[0] || gone[1] || gone[2]);
    QMetaObject::invokeMethod(&view, "_render_finished", Q_ARG(bool, true));
    // The end of the render releases every held tool at once, not just the latest.
    EXPECT_TRUE(gone[0] && gone[1] && gone[2]);
}
