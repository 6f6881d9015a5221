// The context bar's node buttons and options on a real view: curves under
// edit smoothed, opened and broken with one history entry each; template
// and form options stored without undo but marking the document changed;
// the plug-in buttons in step with their actions.

#include "ContextBarScene.h"

#include "dialogs/YSelector.h"
#include "geometry/vCurve.h"
#include "model/TLayer.h"
#include "plugins/vPluginsManager.h"
#include "templates/TLinearStrokesTemplate.h"
#include "tools/vCurveControl.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

using namespace contextbar;

namespace {

// Exercises node editing, template options, form options and plug-in buttons by pressing the bar's
// real widgets and reading the curve, template or form behind them. NodeScene, TemplateScene and
// FormScene each extend the common Scene with the data one group of tests needs. Two signs
// separate the kinds of edit: curve edits are checked through the undo history, options through
// the view's changed mark with the history still empty. Setup itself can raise that mark and the
// template's flags, so tests that check them clear both first and then make a single edit.
// Refreshes are delayed, hence the calls to settle before many checks.
const unsigned int CurveControlType = 0x1001004u;

struct NodeScene : Scene
{
    TLayer layer;
    NodeScene() { model->addChild(layer); }
    // Removes the curve controls while the view and layer still exist. This body runs before the
    // members and the Scene base are destroyed, and the controls were made with a pointer to the
    // view.
    ~NodeScene() { view.clearControls(CurveControlType); }

    vCurve addCurve(const QVector<QPointF>& points, bool closed)
    {
        return addCurve(vCurve(points, closed));
    }
    // The returned vCurve and the one in the layer share the same curve, so tests can click a
    // button and then read the result through the value they kept.
    vCurve addCurve(vCurve curve)
    {
        curve->updateCurve();
        layer->addChild(curve);
        return curve;
    }
    // Puts a curve under edit as a tool would, with the given node indices selected, and settles
    // so that the bar's buttons match before the test goes on.
    vCurveControl open(const vCurve& curve, const QList<int>& selected)
    {
        vCurveControl control(&view);
        control.setCurve(curve, QTransform());
        // The owner decides what the bar allows: for a form's outline it is the mesh, and opening
        // must then be refused.
        control->setOwner(curve->owner());
        view.appendControl(control);
        for (int i : selected) {
            // Catches a node with a frame of 1 by 1 around it: for a node at 100, 100 that is 99.5
            // to 100.5 both ways. Other nodes must lie further off than half a unit.
            const QPointF p = curve->nodes().at(i).position;
            control.selectByFrame(QRectF(p - QPointF(0.5, 0.5), QSizeF(1, 1)), true);
        }
        settle();
        return control;
    }
};

// Collects the state of each node for comparing whole curves. Bit 0x10 is masked out, so a
// difference in that bit alone does not count.
QVector<int> states(const vCurve& curve)
{
    QVector<int> out;
    for (const vNode& node : curve->nodes())
        out << (node.state & ~0x10);
    return out;
}

TEST(TransformBarNodes, SmoothChangesOnlyTheNodeThatIsNotSmooth)
{
    NodeScene s;
    // Cubic pieces: anchors at 0, 3, 6 and 9 with their handles between.
    QVector<vNode> nodes;
    // Each piece adds an anchor and its two handles, 60 units wide, with the handles 30 above or
    // below in turn. With the end anchor added afterwards the curve has ten nodes.
    for (int piece = 0; piece < 3; ++piece) {
        const double x = piece * 60;
        const double dy = piece % 2 ? -30 : 30;
        nodes << vNode(x, 0, vNode::Corner) << vNode(x + 20, dy, vNode::Control) << vNode(x + 40, dy, vNode::Control);
    }
    nodes << vNode(180, 0, vNode::Corner);
    // The second selected anchor is smooth already.
    nodes[6].state |= vNode::Smooth;
    const vCurve curve = s.addCurve(vCurve(nodes, false));
    // Both are inner anchors with a piece on either side. One is a plain corner and the other
    // already smooth.
    s.open(curve, {3, 6});
    const QVector<int> before = states(curve);
    ASSERT_TRUE(s.bar->nodeSmooth->isVisible());
    const int entries = s.entries();

    QTest::mouseClick(s.bar->nodeSmooth, Qt::LeftButton);
    EXPECT_EQ(s.entries(), entries + 1);
    EXPECT_EQ(s.lastEntry(), QStringLiteral("smooth node"));
    // Built from the earlier states, so the nodes that were not selected must come back unchanged
    // as well.
    QVector<int> expected = before;
    for (int i : {3, 6})
        expected[i] |= 8;
    EXPECT_EQ(states(curve), expected);
    // The newest entry. Its one child stands for node 3; a second would mean that node 6, smooth
    // before the click, was edited too.
    const QUndoCommand* entry = s.view.undoStack()->command(s.entries() - 1);
    EXPECT_EQ(entry->childCount(), 1);

    // Every selected node smooth: nothing to do, no entry.
    s.settle();
    QTest::mouseClick(s.bar->nodeSmooth, Qt::LeftButton);
    EXPECT_EQ(s.entries(), entries + 1);

    // A single undo is enough, because the second click added nothing on top.
    s.view.undo();
    EXPECT_EQ(states(curve), before);
}

TEST(TransformBarNodes, OpenOnAClosedCurveBreakOnAnOpenOneNeverOnAFormOutline)
{
    {
        NodeScene s;
        const vCurve loop = s.addCurve({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}, true);
        // The curve is closed, so the button must offer to open it, and its tooltip tells which of
        // its two actions a click will take.
        s.open(loop, {2});
        ASSERT_TRUE(s.bar->openButton->isVisible());
        ASSERT_TRUE(s.bar->openButton->isEnabled());
        EXPECT_EQ(s.bar->openButton->toolTip(), QStringLiteral("Open curve"));
        QTest::mouseClick(s.bar->openButton, Qt::LeftButton);
        EXPECT_EQ(s.lastEntry(), QStringLiteral("open curve"));
        EXPECT_FALSE(loop->isClosed());
        s.view.undo();
        EXPECT_TRUE(loop->isClosed());
    }
    {
        NodeScene s;
        const vCurve line =
            s.addCurve({QPointF(0, 0), QPointF(50, 40), QPointF(100, 0), QPointF(150, 40)}, false);
        s.open(line, {2});
        ASSERT_TRUE(s.bar->openButton->isEnabled());
        EXPECT_EQ(s.bar->openButton->toolTip(), QStringLiteral("Break curve"));
        // Breaking at the inner node 2 leaves two curves where there was one, so the layer must
        // gain exactly one child.
        const int curves = s.layer->getChildsCount();
        QTest::mouseClick(s.bar->openButton, Qt::LeftButton);
        EXPECT_EQ(s.lastEntry(), QStringLiteral("break curve"));
        EXPECT_EQ(s.layer->getChildsCount(), curves + 1);
    }
    {
        NodeScene s;
        const TFreeMesh mesh = s.addMesh(QRectF(10, 10, 100, 80));
        // This curve belongs to the mesh and not to a layer, which the checks below confirm before
        // the button is tried.
        const vCurve outline = mesh.rowsEdges().first();
        ASSERT_FALSE(outline.isNull());
        ASSERT_EQ(outline->owner(), TGraphicsBase(mesh));
        s.open(outline, {1});
        EXPECT_FALSE(s.bar->openButton->isEnabled());
        const int entries = s.entries();
        // click() does nothing on a disabled button, so no entry may appear.
        s.bar->openButton->click();
        EXPECT_EQ(s.entries(), entries);
    }
}

// A mesh carrying one strokes template, with the template selected. The mesh is made by a member
// initializer, which works because the Scene base is built first.
struct TemplateScene : Scene
{
    TFreeMesh mesh = addMesh(QRectF(20, 20, 200, 100));
    TLinearStrokesTemplate strokes;
    TemplateScene()
    {
        mesh->addTemplate(strokes);
        strokes->edged_strokes = true;
        strokes->crossed_dir = 1;
        // Comes last so that the bar reads the options just set and not the defaults.
        select({strokes});
    }
    // Clears what setup or an earlier edit raised, so that flagged() and hasChanges() answer for
    // the next edit alone. It writes through the template's data pointer, which is shared with
    // strokes.
    void clearFlags()
    {
        StrokesTemplateData* t = TStrokesTemplate(strokes).data();
        t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
        view.setHasChanges(false);
    }
    // True if any of the five parts is due to be rebuilt. Tests ask whether an edit had an effect,
    // not which part it touched.
    bool flagged() const
    {
        StrokesTemplateData* t = TStrokesTemplate(strokes).data();
        return t->needSources || t->needContinuity || t->needBasrelief || t->needThickness || t->needColors;
    }
};

TEST(TransformBarOptions, LengthFieldsTakeNumbersFlagOnlyChangesAndMarkTheDocument)
{
    TemplateScene s;
    ASSERT_TRUE(s.bar->editS->isVisible());
    // The text comes from the stored direction 1 set in TemplateScene.
    EXPECT_EQ(s.bar->crossDir->text(), QStringLiteral("horz"));
    s.clearFlags();
    s.type("editS", QStringLiteral("40"));
    EXPECT_EQ(s.strokes->length_white, 40.0);
    EXPECT_TRUE(s.flagged());
    EXPECT_TRUE(s.view.hasChanges());
    // The same again changes and flags nothing.
    s.clearFlags();
    // An edit that leaves the value at 40 must neither ask for a rebuild nor make the user save
    // again.
    s.type("editS", QStringLiteral("40"));
    EXPECT_FALSE(s.flagged());
    EXPECT_FALSE(s.view.hasChanges());
    // A fraction is a length; text that is no number leaves the length.
    s.type("editB", QStringLiteral("12.5"));
    EXPECT_EQ(s.strokes->length_black, 12.5);
    // Each text is checked against the 12.5 typed before, so a field that fell back to zero would
    // fail here.
    for (const char* text : {"abc", "", "nan"}) {
        s.type("editB", QString::fromLatin1(text));
        EXPECT_EQ(s.strokes->length_black, 12.5) << text;
    }
    // Options stay outside the history.
    EXPECT_EQ(s.entries(), 0);
}

// Local cutting belongs to the first style: for the others the switch
// shows no change, and the project stays unmodified; with the first style
// it changes the strokes and marks the project.
TEST(TransformBarOptions, LocalCuttingMarksTheProjectOnlyWhereItCuts)
{
    struct Case
    {
        int style;
        bool marked;
    };
    for (const Case& c : {Case{2, false}, Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(c.style);
        TemplateScene s;
        StrokesTemplateData* t = TStrokesTemplate(s.strokes).data();
        // Written straight into the data, behind the bar's back. The template is selected again
        // afterwards so that the bar reads it.
        t->style = c.style;
        t->is_edge = true;
        t->edge_global = true;
        s.select({s.strokes});
        // Enabled for all three styles, so the click does arrive and the effect has to depend on
        // the style.
        ASSERT_TRUE(s.bar->buttonLocalStrokes->isEnabled());
        s.clearFlags();
        QTest::mouseClick(s.bar->buttonLocalStrokes, Qt::LeftButton);
        s.settle();
        // Only style 1 has its stored value checked; for styles 2 and 3 the test looks at the
        // changed mark alone.
        if (c.style == 1) {
            EXPECT_FALSE(t->edge_global) << "cut at the form's own edges";
        }
        EXPECT_EQ(s.view.hasChanges(), c.marked);
        EXPECT_EQ(s.entries(), 0);
    }
}

// Crossed strokes belong to the first style too: for the others a press
// changes nothing the user sees and leaves the project unmodified; with the
// first style each press turns the crossing on or off and marks the project.
TEST(TransformBarOptions, CrossedStrokesMarkTheProjectOnlyWhereTheyCross)
{
    struct Case
    {
        int style;
        bool storedBefore;
        bool storedAfter;
        bool marked;
    };
    // In the rows with style 2 or 3 a stored true drops to false without marking the project, and
    // a stored false stays false. With style 1 the press toggles in both directions and marks it.
    for (const Case& c : {Case{2, true, false, false}, Case{3, true, false, false}, Case{2, false, false, false},
                          Case{1, true, false, true}, Case{1, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " crossed " << c.storedBefore);
        TemplateScene s;
        StrokesTemplateData* t = TStrokesTemplate(s.strokes).data();
        t->style = c.style;
        t->edged_strokes = c.storedBefore;
        s.select({s.strokes});
        ASSERT_TRUE(s.bar->buttonCrossedStrokes->isEnabled());
        s.clearFlags();
        QTest::mouseClick(s.bar->buttonCrossedStrokes, Qt::LeftButton);
        s.settle();
        // The stored value is checked apart from the mark, because for styles 2 and 3 the two
        // disagree on purpose.
        EXPECT_EQ(t->edged_strokes, c.storedAfter);
        EXPECT_EQ(s.flagged(), c.marked);
        EXPECT_EQ(s.view.hasChanges(), c.marked);
        EXPECT_EQ(s.entries(), 0);
    }
}

TEST(TransformBarOptions, DirectionEntriesAndStoredValuesOutsideTheMenu)
{
    TemplateScene s;
    s.clearFlags();
    // An action that is no entry of the menu changes nothing.
    QAction foreign(QStringLiteral("ccw"), nullptr);
    // The action is handed in directly, as a menu would do it. Its text must not be enough to
    // choose a direction.
    s.bar->crossDir->doItemTriggered(&foreign);
    EXPECT_EQ(s.strokes->crossed_dir, 1);
    EXPECT_FALSE(s.flagged());
    // The position in the menu is the stored value: the entry at 3 stores 3.
    QAction* ccw = s.bar->crossDir->actions().at(3);
    s.bar->crossDir->doItemTriggered(ccw);
    EXPECT_EQ(s.strokes->crossed_dir, 3);
    EXPECT_TRUE(s.flagged());
    EXPECT_TRUE(s.view.hasChanges());

    // A stored direction outside the menu shows a fallback and reads
    // nothing past it.
    s.strokes->crossed_dir = 9;
    // Clears the selection first, so that choosing the same template again is a real change and
    // the bar reads the new value.
    s.view.setSelection({}, true);
    s.select({s.strokes});
    EXPECT_EQ(s.bar->crossDir->text(), QStringLiteral("9"));
    // Showing the fallback must not correct the stored number.
    EXPECT_EQ(s.strokes->crossed_dir, 9);
}

// A mesh with its z mask on, made with z order 2 and quality 3, and masked by form, so the form's
// options start out different from those of a plain mesh. The changed mark is cleared last, after
// the setup that may have raised it.
struct FormScene : Scene
{
    TFreeMesh mesh = addMesh(QRectF(20, 20, 200, 100));
    TLinearStrokesTemplate strokes;
    FormScene()
    {
        mesh->addTemplate(strokes);
        mesh.setZMaskEnbl(true);
        mesh.createZMask(2, 3);
        mesh.setMaskByForm(true);
        view.setHasChanges(false);
    }
};

TEST(TransformBarOptions, ARefreshShowsTheFormWithoutChangingIt)
{
    FormScene s;
    // A plain mesh whose options are off. Going from one form to the other forces the buttons to
    // change state, which is when a refresh could write back by mistake.
    const TFreeMesh other = s.addMesh(QRectF(300, 20, 100, 100));
    s.view.setHasChanges(false);
    s.select({s.mesh});
    EXPECT_TRUE(s.bar->button3d->isChecked());
    EXPECT_TRUE(s.bar->maskByForm->isChecked());
    EXPECT_EQ(s.bar->quality->text(), QStringLiteral("norm"));
    EXPECT_EQ(s.bar->zOrder->value(), 2);
    // Selecting a form with the other states: shown, not written.
    s.view.setSelection({other}, false);
    // Saved after the new selection but before the bar is told of it, so any difference found
    // later comes from the refresh.
    const QByteArray before = s.saved();
    emit vEnvironment::instance()->selectionChanged();
    s.settle();
    EXPECT_FALSE(s.bar->button3d->isChecked());
    EXPECT_FALSE(s.bar->maskByForm->isChecked());
    EXPECT_FALSE(other.maskByForm());
    EXPECT_FALSE(other.isZMaskEnbl());
    // The buttons went from on to off above. If their change signals were taken for clicks, the
    // saved bytes or the changed mark would show it.
    EXPECT_EQ(s.saved(), before);
    EXPECT_FALSE(s.view.hasChanges());

    // The user's click does change the form, outside the history.
    QTest::mouseClick(s.bar->maskByForm, Qt::LeftButton);
    EXPECT_TRUE(other.maskByForm());
    EXPECT_TRUE(s.view.hasChanges());
    EXPECT_EQ(s.entries(), 0);

    // A stored quality outside the menu shows a fallback.
    s.mesh.createZMask(2, 30);
    // The selection moves back from the other mesh, so the bar reads the new quality and shows the
    // bare number.
    s.select({s.mesh});
    EXPECT_EQ(s.bar->quality->text(), QStringLiteral("30"));
}

TEST(TransformBarOptions, QualityAndZOrderRebuildTheZMask)
{
    FormScene s;
    s.select({s.mesh});
    QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
    QSignalSpy gathered(vEnvironment::instance(), &vEnvironment::objectGatherChanged);
    // The entry's position is not the quality: the entry at 3 gives 9, while FormScene's quality
    // of 3 reads as norm.
    s.bar->quality->doItemTriggered(s.bar->quality->actions().at(3));
    EXPECT_EQ(s.mesh.zMaskQuality(), 9);
    EXPECT_EQ(s.bar->quality->text(), QStringLiteral("great"));
    // Changing the quality alone must not start a render.
    EXPECT_EQ(renders.count(), 0);
    EXPECT_TRUE(s.view.hasChanges());
    // An action that is no entry builds nothing (no quality -3).
    QAction foreign(QStringLiteral("x"), nullptr);
    s.bar->quality->doItemTriggered(&foreign);
    EXPECT_EQ(s.mesh.zMaskQuality(), 9);

    // Three moves within 300 ms: one rebuild, at the last position.
    s.bar->zOrder->setSliderDown(true);
    // The slider is held down as in a drag, with a move at 0, 100 and 200 ms.
    for (int v : {3, 4, 5}) {
        s.bar->zOrder->setSliderPosition(v);
        ViewClock::advance(100);
    }
    s.bar->zOrder->setSliderDown(false);
    // 300 ms have passed since the first move but only 100 since the last, and nothing has been
    // rebuilt.
    EXPECT_EQ(gathered.count(), 0);
    ViewClock::advance(300);
    EXPECT_EQ(gathered.count(), 1);
    EXPECT_EQ(s.mesh.zOrder(), 5);
    // The rebuild for the new z order must keep the quality chosen before it and not go back to
    // the 3 of the setup.
    EXPECT_EQ(s.mesh.zMaskQuality(), 9);
    // Letting go of the slider must not cause a second rebuild later on.
    ViewClock::advance(1000);
    EXPECT_EQ(gathered.count(), 1);
}

TEST(TransformBarOptions, PluginButtonsFollowTheirActionsBothWays)
{
    vPluginsManager::instance()->loadPlugins(QDir(QStringLiteral(QUILLION_SAMPLE_PLUGINS_DIR)));
    // The window fills its plug-in menu before it makes its tool bar.
    QMenu menu;
    vPluginsManager::instance()->fillMenuPlugins(&menu);
    Scene s;
    // The rosette sample has to be present, since the rest of the test clicks its button.
    QAction* rosette = vPluginsManager::instance()->actionAt(0x80000002u);
    ASSERT_TRUE(rosette);
    EXPECT_TRUE(s.bar->rosettePlugin->isVisible());
    // Pairs each button with the number its action is found under.
    const QList<QPair<unsigned int, QToolButton*>> bound = {{0x01001111u, s.bar->guillochePlugin},
                                                            {0x01001113u, s.bar->textPlugin},
                                                            {0x80000002u, s.bar->rosettePlugin},
                                                            {0x80000003u, s.bar->formulaPlugin}};
    // A button shows exactly when its action exists, so the check holds whichever of the other
    // plug-ins the sample folder provides.
    for (const auto& pair : bound)
        EXPECT_EQ(pair.second->isVisible(), vPluginsManager::instance()->actionAt(pair.first) != nullptr)
            << pair.second->objectName().toStdString();
    // Only a checkable action has a state for the button to follow.
    rosette->setCheckable(true);
    QSignalSpy triggered(rosette, &QAction::triggered);
    QTest::mouseClick(s.bar->rosettePlugin, Qt::LeftButton);
    // One click triggers the action once. Copying the checked state between action and button must
    // not trigger it again.
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(rosette->isChecked());
    EXPECT_TRUE(s.bar->rosettePlugin->isChecked());
    // Now the other direction: the action runs without the button, as from the menu, and the
    // button must come up again. The total of 2 shows that updating the button did not trigger the
    // action back.
    rosette->trigger();
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_FALSE(s.bar->rosettePlugin->isChecked());
    EXPECT_FALSE(rosette->isChecked());
}

TEST(TransformBarOptions, PluginButtonsHideWithoutTheirPlugins)
{
    Scene s;
    // No plug-ins are loaded before this scene is made, so the four buttons have no action to run
    // and must stay out of sight.
    for (QToolButton* button : {s.bar->guillochePlugin, s.bar->textPlugin, s.bar->formulaPlugin, s.bar->rosettePlugin})
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
}

} // namespace
