// Selection, frame and lasso picking, the active layer and the control list.

#include "ViewTestSupport.h"
#include "model/TempSettings.h"

#include "model/TEngToolsProject.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TLrWorking.h"
#include "rendering/TCurlMesh.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Puts two separate boxes directly below the model and installs the document in the view. The
// members are initialised before the constructor body runs, so the boxes already exist when they
// are added. The view is declared first and is therefore destroyed last.
struct SelectionFixture : ::testing::Test
{
    SelectionFixture()
    {
        document.model()->addChild(a);
        document.model()->addChild(b);
        view.installDocument(document);
    }
    QList<TGraphicsBase> selected() const { return view.selection(false)->children(); }

    vGLWidget view;
    vDocument document{QSizeF(100, 100), 72};
    TGraphicsBase a = paintedBox(QRectF(0, 0, 10, 10));
    TGraphicsBase b = paintedBox(QRectF(50, 50, 10, 10));
};

} // namespace

TEST_F(SelectionFixture, SelectingAddsOnceAndRemovesControlsButForSections)
{
    // The control is appended before the recorder exists, so its own announcement does not show up
    // in the list checked below.
    view.appendControl(control(0x1001003u));
    HubRecorder hub;
    view.setSelected(a, true, true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(selected(), QList<TGraphicsBase>{a});
    EXPECT_TRUE(view.controls(0).isEmpty());
    // The list is compared in order: the controls go first, and the selection is announced after
    // that.
    EXPECT_EQ(hub.names, QStringList({"controlsChanged", "selectionGroupChanged", "selectionChanged",
                                      "selectionChangedDetails"}));

    // Again: controls go, nothing is announced and nothing is added.
    view.appendControl(control(0x1001003u));
    // Appending the control has announced a change too, so the names are cleared to leave only
    // what the second setSelected causes.
    hub.names.clear();
    view.setSelected(a, true, true);
    EXPECT_EQ(hub.names, QStringList({"controlsChanged"}));
    EXPECT_EQ(selected(), QList<TGraphicsBase>{a});

    // A layer section keeps the controls.
    const TLrSection section;
    document.model()->addChild(section);
    view.appendControl(control(0x1001003u));
    view.setSelected(section, true, false);
    EXPECT_TRUE(view.hasControl(0x1001003u));
    view.setSelected(section, false, false);
    EXPECT_TRUE(view.hasControl(0x1001003u));

    view.setSelected(a, false, true);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(SelectionFixture, DeselectingAStrokesGroupDeselectsItsTemplates)
{
    const TStrokesGroup group;
    TLinearStrokesTemplate strokes;
    group->addTemplate(strokes);
    document.model()->addChild(group);
    // The flag is set on the template itself, not through the view. Selecting the group leaves it
    // as it is; only deselecting the group clears it.
    strokes->setSelected(true);
    view.setSelected(group, true, false);
    EXPECT_TRUE(strokes->isSelected());
    view.setSelected(group, false, false);
    EXPECT_FALSE(strokes->isSelected());

    strokes->setSelected(true);
    view.setSelected(group, true, false);
    // unselectAll has to reach the templates of a selected group as well, not just the group that
    // was selected through the view.
    view.unselectAll(false);
    EXPECT_FALSE(strokes->isSelected());
}

TEST_F(SelectionFixture, OtherObjectsBecomeTheExternalSelection)
{
    const TGraphicsBase outside = control(0x77u);
    HubRecorder hub;
    // The object is a control that was not added to the document. It becomes selected although the
    // second argument is false, so that argument does not deselect an object of this kind.
    view.setSelected(outside, false, true);
    EXPECT_EQ(view.externalSelection(), outside);
    EXPECT_TRUE(outside->isSelected());
    // The details announcement carries the object itself here and is not marked as a group.
    EXPECT_FALSE(hub.lastDetailsGroup);
    EXPECT_EQ(hub.lastDetails, outside);

    // A null object is accepted and clears the external selection.
    view.setSelected(TGraphicsBase(), true, true);
    EXPECT_TRUE(view.externalSelection().isNull());
}

TEST_F(SelectionFixture, UnselectAllAnnouncesOnlyWhenSomethingWasSelected)
{
    HubRecorder hub;
    view.unselectAll(true);
    EXPECT_TRUE(hub.names.isEmpty());

    view.setSelection({a, b}, false);
    // The selection group has a transform of its own. unselectAll must reset it, or the next
    // selection would start out shifted by (3, 3).
    view.selection(false)->setTransform(QTransform::fromTranslate(3, 3));
    view.unselectAll(true);
    EXPECT_EQ(hub.count("selectionChanged"), 1);
    // Null details tell the listeners that nothing is selected any more.
    EXPECT_TRUE(hub.lastDetails.isNull());
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(view.selection(false)->transform().isIdentity());
}

TEST_F(SelectionFixture, SetSelectionReplacesAndListsEveryObjectOnce)
{
    view.setSelected(a, true, false);
    view.setSelection({b, b, b}, false);
    EXPECT_EQ(selected(), QList<TGraphicsBase>{b});
    EXPECT_FALSE(a->isSelected());
    // hasSelectedObject is true for a single object and false for the two selected next, so it
    // cannot serve as a test for a selection that is not empty.
    EXPECT_TRUE(view.hasSelectedObject());
    view.setSelection({a, b}, false);
    EXPECT_FALSE(view.hasSelectedObject());
}

TEST_F(SelectionFixture, FetchSelectionFollowsTheFlagsInWalkOrder)
{
    const TGraphicsGroup group;
    const TGraphicsBase inner = paintedBox(QRectF(0, 0, 4, 2));
    group->addChild(inner);
    group->setTransform(QTransform::fromTranslate(100, 200));
    document.model()->addChild(group);
    // The flags are set on the objects directly, and the inner box gets its flag before its group.
    // fetchSelection builds the list from the flags in tree order, so the group still comes before
    // its child.
    b->setSelected(true);
    inner->setSelected(true);
    group->setSelected(true);
    ASSERT_TRUE(view.fetchSelection());
    EXPECT_EQ(selected(), QList<TGraphicsBase>({b, group, inner}));
    // The group moves the inner box to (100, 200), so it ends at (104, 202). Together with b,
    // which starts at (50, 50), that makes 54 by 152.
    EXPECT_EQ(view.selectionBounds(), QRectF(50, 50, 54, 152));

    // The innermost selection drops a container whose child is selected too.
    EXPECT_EQ(view.selection(true)->children(), QList<TGraphicsBase>({b, inner}));

    // With every flag cleared, fetchSelection returns false and also empties the list left from
    // the call before.
    b->setSelected(false);
    inner->setSelected(false);
    group->setSelected(false);
    EXPECT_FALSE(view.fetchSelection());
    EXPECT_TRUE(selected().isEmpty());
}

TEST(ViewSelectionFrame, PicksContentsNotContainersAndSkipsLockedAndHidden)
{
    vGLWidget view;
    const vDocument document(QSizeF(200, 200), 72);
    const TGraphicsBase root = document.model();
    // The shift of the root keeps scene and model coordinates apart: the loose box at 0 to 10 lies
    // at 1000 to 1010 in the scene. A frame that was not mapped back would miss everything.
    root->setTransform(QTransform::fromTranslate(1000, 0));

    // The pickable boxes stand in a row, 20 units apart, so a frame can be sized to take in or cut
    // through a known number of them.
    const TGraphicsBase loose = paintedBox(QRectF(0, 0, 10, 10));
    const TLrWorking working;
    const TGraphicsBase inWorking = paintedBox(QRectF(20, 0, 10, 10));
    working->addChild(inWorking);
    const TLrSection section;
    const TGraphicsBase inSection = paintedBox(QRectF(0, 0, 10, 10));
    section->setTransform(QTransform::fromTranslate(40, 0));
    section->addChild(inSection);
    const TStrokesGroup strokes;
    strokes->addChild(paintedBox(QRectF(60, 0, 10, 10)));
    const TGraphicsGroup plain;
    plain->addChild(paintedBox(QRectF(80, 0, 10, 10)));
    // The boxes in the locked and the hidden section lie exactly over the loose one. Only the lock
    // and the visibility keep them out of the results, not their position.
    const TLrSection locked;
    locked->setLocked(true);
    locked->addChild(paintedBox(QRectF(0, 0, 10, 10)));
    const TLrSection hidden;
    hidden->setVisible(false);
    hidden->addChild(paintedBox(QRectF(0, 0, 10, 10)));
    for (const TGraphicsBase& child : {loose, TGraphicsBase(working), TGraphicsBase(section), TGraphicsBase(strokes),
                                       TGraphicsBase(plain), TGraphicsBase(locked), TGraphicsBase(hidden)})
        root->addChild(child);
    view.installDocument(document);

    // The working layer, the section and the strokes group give way to their children, while the
    // plain group is picked as a whole.
    const QList<TGraphicsBase> expected{loose, inWorking, inSection, strokes->childAt(0), plain};
    // The frame arrives in scene coordinates; dragged either way it is the same.
    const QRectF frame(995, -5, 100, 20);
    // The second argument chooses the mode: true takes whatever the frame touches, false only what
    // lies inside it. The third, when false, replaces the selection instead of extending it.
    view.selectByFrame(frame, true, false);
    EXPECT_EQ(view.selection(false)->children(), expected);
    // Built from the bottom right to the top left corner, this rectangle has a negative width and
    // height, as when the user drags up and to the left.
    view.selectByFrame(QRectF(frame.bottomRight(), frame.topLeft()), true, false);
    EXPECT_EQ(view.selection(false)->children(), expected);

    // Inside mode wants the whole bounds in the frame.
    view.selectByFrame(QRectF(995, -5, 20, 20), false, false);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{loose});
    // Moved by 10, the frame covers 5 to 25 and cuts through both the first and the second box, so
    // neither is inside.
    view.selectByFrame(QRectF(1005, -5, 20, 20), false, false);
    EXPECT_TRUE(view.selection(false)->children().isEmpty());

    // The lasso: a triangle touching the first two boxes' corners only.
    const QPolygonF lasso({QPointF(1005, 5), QPointF(1025, 5), QPointF(1015, -20)});
    // In model coordinates the base of the triangle runs from (5, 5) to (25, 5) and its tip is at
    // (15, -20). It overlaps the upper right of the first box and the upper left of the second but
    // contains neither, so the inside mode gives nothing.
    view.selectByPolygon(lasso, true, false);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>({loose, inWorking}));
    view.selectByPolygon(lasso, false, false);
    EXPECT_TRUE(view.selection(false)->children().isEmpty());
    const QPolygonF around({QPointF(990, -5), QPointF(1015, -5), QPointF(1015, 15), QPointF(990, 15)});
    view.selectByPolygon(around, false, false);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>{loose});
}

TEST(ViewSelectionFrame, ExtendingNeverAddsAnObjectTwice)
{
    vGLWidget view;
    const vDocument document(QSizeF(200, 200), 72);
    const TGraphicsBase first = paintedBox(QRectF(0, 0, 10, 10));
    const TGraphicsBase second = paintedBox(QRectF(20, 0, 10, 10));
    document.model()->addChild(first);
    document.model()->addChild(second);
    view.installDocument(document);

    view.selectByFrame(QRectF(-5, -5, 20, 20), true, false);
    // The second frame covers the first box again. With the last argument true the selection is
    // kept, so that box must not be listed a second time.
    view.selectByFrame(QRectF(-5, -5, 40, 20), true, true);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>({first, second}));
    // The polygon covers the same area as the frame before, so frame and lasso have to share the
    // check for objects already listed.
    view.selectByPolygon(QPolygonF(QRectF(-5, -5, 40, 20)), true, true);
    EXPECT_EQ(view.selection(false)->children(), QList<TGraphicsBase>({first, second}));
}

TEST(ViewLayers, ActiveLayerAndCurrentSection)
{
    vGLWidget view;
    HubRecorder hub;
    const vDocument document(QSizeF(100, 100), 72);
    const TLayer layer;
    const TLrSection section;
    const TGraphicsBase inSection = paintedBox(QRectF(0, 0, 1, 1));
    section->addChild(inSection);
    document.model()->addChild(layer);
    document.model()->addChild(section);
    view.installDocument(document);

    // No active layer below the model: the model itself.
    TLayer active;
    ASSERT_TRUE(view.getActiveLayer(active));
    EXPECT_EQ(active.data(), document.model().data());

    // Installing the document may announce things of its own, so the names are cleared before the
    // active layer changes.
    hub.names.clear();
    view.setActiveLayer(layer);
    EXPECT_EQ(hub.names, QStringList{"activeLayerChanged"});
    EXPECT_TRUE(layer.isActive());
    EXPECT_FALSE(TLayer(document.model()).isActive());
    // A section is accepted as the active layer too. Activating it clears the flag of the layer
    // that was active before.
    view.setActiveLayer(section);
    EXPECT_FALSE(layer.isActive());
    EXPECT_TRUE(section.isActive());

    TLrSection current;
    // The section is active at this point, yet the model is returned: the current section follows
    // the selection, not the active layer. Once the box in the section is selected, its section is
    // the result.
    ASSERT_TRUE(view.getCurrentSection(current));
    EXPECT_EQ(current.data(), document.model().data());
    view.setSelected(inSection, true, false);
    ASSERT_TRUE(view.getCurrentSection(current));
    EXPECT_EQ(current, section);

    EXPECT_EQ(getOwnerSection(inSection), section);
    // The search starts at the object itself, so a section is its own owner. A box without a
    // parent and a null object both give a null section.
    EXPECT_EQ(getOwnerSection(section), section);
    EXPECT_TRUE(getOwnerSection(paintedBox(QRectF())).isNull());
    EXPECT_TRUE(getOwnerSection(TGraphicsBase()).isNull());
    EXPECT_TRUE(is_selection_control(control(0x1001001u)));
    EXPECT_FALSE(is_selection_control(control(0x1001002u)));
    EXPECT_FALSE(is_selection_control(TGraphicsBase()));

    // A project as the model is no layer and no section.
    const TEngToolsProject project;
    const vDocument other(QSizeF(10, 10), 72);
    other.setModel(project);
    view.installDocument(other);
    EXPECT_FALSE(view.getCurrentSection(current));
    EXPECT_FALSE(view.getActiveLayer(active));
}

TEST(ViewLayers, SelectedMeshIsTheFreeMeshOfTheOneSelectedObject)
{
    vGLWidget view;
    const vDocument document(QSizeF(100, 100), 72);
    const TStrokesGroup plainGroup;
    const TFreeMesh mesh(QRectF(0, 0, 50, 50));
    TLinearStrokesTemplate strokes;
    mesh->addTemplate(strokes);
    document.model()->addChild(plainGroup);
    document.model()->addChild(mesh);
    view.installDocument(document);

    // A default-constructed TStrokesGroup is a live group, so the variable is built from an empty
    // vxGraphics to start out null. That shows whether a failed call wrote to it.
    TStrokesGroup found{vxGraphics()};
    // A plain strokes group is not a free mesh. The flag is set on the object with no
    // fetchSelection in between, so getSelectedMesh has to notice it by itself.
    plainGroup->setSelected(true);
    EXPECT_FALSE(view.getSelectedMesh(found));
    EXPECT_TRUE(found.isNull());
    plainGroup->setSelected(false);

    // A template stands for its mesh.
    strokes->setSelected(true);
    ASSERT_TRUE(view.getSelectedMesh(found));
    EXPECT_EQ(found, mesh);
    // Two selected objects give none.
    found = TStrokesGroup(vxGraphics());
    // The mesh and its own template are selected together. They would lead to the same mesh, but
    // they count as two objects.
    mesh->setSelected(true);
    EXPECT_FALSE(view.getSelectedMesh(found));
    EXPECT_TRUE(found.isNull());
    mesh->setSelected(false);
    strokes->setSelected(false);

    // A curl mesh is a free mesh like any other.
    const TCurlMesh curl;
    TLinearStrokesTemplate curlStrokes;
    curl->addTemplate(curlStrokes);
    document.model()->addChild(curl);
    curlStrokes->setSelected(true);
    ASSERT_TRUE(view.getSelectedMesh(found));
    EXPECT_EQ(found, curl);
}

TEST(ViewControls, AppendRemoveAndClearRunTheHooksAndAnnounce)
{
    vGLWidget view;
    HubRecorder hub;
    const TGraphicsBase transform = control(0x1001003u);
    const TGraphicsBase curveA = control(0x1001004u);
    const TGraphicsBase curveB = control(0x1001004u);
    view.appendControl(transform);
    view.appendControl(curveA);
    view.appendControl(curveB);
    // Appending a control that is already listed does nothing: four calls give three
    // announcements, and curveA is activated once.
    view.appendControl(curveA);
    EXPECT_EQ(hub.count("controlsChanged"), 3);
    EXPECT_EQ(boxData(curveA)->activations, 1);
    // A kind of 0 stands for all controls, listed in the order they were appended. Any other value
    // filters by kind, and getControl takes the first match.
    EXPECT_EQ(view.controls(0), QList<TGraphicsBase>({transform, curveA, curveB}));
    EXPECT_EQ(view.controls(0x1001004u), QList<TGraphicsBase>({curveA, curveB}));
    TGraphicsBase found;
    ASSERT_TRUE(view.getControl(0x1001004u, found));
    EXPECT_EQ(found, curveA);
    EXPECT_FALSE(view.getControl(0x1001005u, found));

    hub.names.clear();
    // Clearing a kind that has no control in the list stays silent, without even the closing
    // announcement.
    view.clearControls(0x1001005u);
    EXPECT_TRUE(hub.names.isEmpty());
    view.clearControls(0x1001004u);
    // One announcement per removal and one at the end.
    EXPECT_EQ(hub.count("controlsChanged"), 3);
    EXPECT_EQ(boxData(curveB)->deactivations, 1);
    EXPECT_EQ(view.controls(0), QList<TGraphicsBase>{transform});

    // Removing what is not there still runs the hook and announces.
    hub.names.clear();
    // curveA was already deactivated once when its kind was cleared, so this call brings its count
    // to 2. Hooks must therefore cope with being run again.
    view.removeControl(curveA);
    EXPECT_EQ(boxData(curveA)->deactivations, 2);
    EXPECT_EQ(hub.count("controlsChanged"), 1);

    hub.names.clear();
    // Without a kind the whole list goes with a single announcement, unlike the clearing by kind
    // above. Each control still gets its deactivation hook, and a second call on the empty list
    // announces nothing.
    view.clearControls();
    EXPECT_EQ(hub.count("controlsChanged"), 1);
    EXPECT_EQ(boxData(transform)->deactivations, 1);
    view.clearControls();
    EXPECT_EQ(hub.count("controlsChanged"), 1);
}

TEST(ViewControls, ShowParametersOptionIsStoredAndAnnounced)
{
    // Declared first, the settings object outlives the view and the recorder.
    TempSettings settings;
    vGLWidget view;
    HubRecorder hub;
    view.setShowParamsSelection(true);
    EXPECT_TRUE(view.showParamsSelection());
    EXPECT_EQ(hub.names, QStringList{"parameterChanged 4"});
    // The value is read through a separate QSettings object, so keeping the option only in the
    // view would not be enough. It is stored as the text 1 or 0.
    EXPECT_EQ(QSettings("quillion_config", "project_config").value("004").toString(), "1");
    view.setShowParamsSelection(false);
    EXPECT_FALSE(view.showParamsSelection());
    EXPECT_EQ(QSettings("quillion_config", "project_config").value("004").toString(), "0");
}
