// The flags a Layers row shows and changes (caption, visibility, lock, pinned
// mask, transparency, fusion, gathers, page mode, halftone items) and the
// action bar: what reaches the document, what is announced, that each change
// marks the document modified and survives a save and a read.

#include "LayerTreeScene.h"

#include "project/vXProjectReader.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QBuffer>
#include <QSignalSpy>

using namespace paneltest;

namespace {

// The object reached from the model by child indices.
TGraphicsBase objectAt(const TGraphicsBase& model, const QList<int>& path)
{
    // Walks down one level per index: {2, 0, 1} is the second child of the first child of the
    // model's third child. An empty path gives the model itself. The null check comes before each
    // step, so a path that breaks off returns null instead of dereferencing it.
    TGraphicsBase object = model;
    for (int index : path) {
        if (object.isNull())
            return object;
        object = object->childAt(index);
    }
    return object;
}

} // namespace

TEST_F(LayerTree, EveryRowChangeReachesTheDocumentMarksItModifiedAndSurvivesSaving)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    using Read = std::function<QVariant(const TGraphicsBase&)>;
    // One change made through a row. The live object serves while the tree is edited; after
    // reading, the objects are new ones and only the path finds them again. The stored function
    // asks the document object directly, so a row that merely remembered its value would not pass.
    struct Case
    {
        const char* name;
        TGraphicsBase object;
        // Child indices from the model root, to find the object after reading.
        QList<int> path;
        const char* setter;
        QVariant value;
        const char* getter;
        Read stored;
    };
    const Read caption = [](const TGraphicsBase& o) { return QVariant(o->caption()); };
    const Read visible = [](const TGraphicsBase& o) { return QVariant(o->isVisible()); };
    const Read locked = [](const TGraphicsBase& o) { return QVariant(o->isLocked()); };
    const Read pinned = [](const TGraphicsBase& o) { return QVariant(TStrokesGroup(o)->isMaskPinned()); };
    const Read sectionTransparent = [](const TGraphicsBase& o) { return QVariant(TLrSection(o).isMaskTransparent()); };
    const Read groupTransparent = [](const TGraphicsBase& o) { return QVariant(TStrokesGroup(o)->isTransparentMask()); };
    const Read fusion = [](const TGraphicsBase& o) { return QVariant(TLrSection(o).isFusionTemplates()); };
    const Read gathers = [](const TGraphicsBase& o) { return QVariant(TFreeMesh(o).isZMaskEnbl()); };
    // The page mode is turned into an int so that it compares equal to the int values in the
    // table.
    const Read page = [](const TGraphicsBase& o) { return QVariant(int(TStrokesTemplate(o)->page_b)); };
    // Paths: A = 0, B = 1, C = 2; in A, mA = 0 and A2 = 1.
    const QList<Case> cases = {
        {"caption", tB, {1, 0, 0}, "setCaption", QStringLiteral("strokes of B"), "caption", caption},
        {"visibility", mB, {1, 0}, "setVisible", false, "isVisible", visible},
        {"lock", sectionC, {2}, "setLocked", true, "isLocked", locked},
        {"pinned mask", mA, {0, 0}, "setPinnedMask", !TStrokesGroup(mA)->isMaskPinned(), "isPinnedMask", pinned},
        {"section mask transparency", sectionB, {1}, "setMaskTransparent", true, "isMaskTransparent",
         sectionTransparent},
        {"mesh mask transparency", mC, {2, 0}, "setMaskTransparent", !TStrokesGroup(mC)->isTransparentMask(),
         "isMaskTransparent", groupTransparent},
        {"fusion of templates", sectionA, {0}, "setFusionOfTemplates", true, "isFusionOfTemplates", fusion},
        {"gathers", mA2, {0, 1, 0}, "setGathersEnabled", true, "gathersEnabled", gathers},
        {"page mode", tA1, {0, 0, 0}, "setPageMode", 2, "pageMode", page},
    };
    // The cases run on the same tree and their changes add up, because the single save after the
    // loop has to contain them all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the table itself: a wrong path would otherwise show up only after reading, as a
        // seeming loss of data.
        ASSERT_EQ(objectAt(treeRoot, c.path).data(), c.object.data());
        // A value the object already has would let a setter that does nothing pass. That is why
        // two of the cases use the negation of the current value.
        ASSERT_NE(c.stored(c.object), c.value);
        // Cleared for each case, so that the modified mark checked below comes from this change
        // and not from an earlier one.
        view.setHasChanges(false);
        item(c.object, c.setter, {c.value});
        EXPECT_EQ(c.stored(c.object), c.value);
        EXPECT_EQ(item(c.object, c.getter), c.value);
        EXPECT_TRUE(view.hasChanges());
    }

    QByteArray bytes;
    ASSERT_TRUE(vProjectHandler::projectFileBytes(tree, QColor(Qt::white), bytes));
    // The buffer reads straight from bytes, which must stay unchanged and alive until the reader
    // is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    vXProjectReader reader(QStringLiteral("flags.strx"), true, nullptr);
    ASSERT_TRUE(reader.readFrom(&buffer));
    const TGraphicsBase model = reader.document().model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGraphicsBase back = objectAt(model, c.path);
        ASSERT_FALSE(back.isNull());
        // Comes before the value is read, because the reading functions wrap the object in a
        // handle of a particular kind.
        ASSERT_EQ(back->objectType(), c.object->objectType());
        EXPECT_EQ(c.stored(back), c.value);
    }
    // The lock reached every row below C.
    for (const QList<int>& path : {QList<int>{2, 0}, QList<int>{2, 0, 0}, QList<int>{2, 0, 1}})
        EXPECT_TRUE(objectAt(model, path)->isLocked());
}

TEST_F(LayerTree, UnlockingARowUnlocksItsParentButNotTheLevelsAbove)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    // Locking goes all the way down: section A, its mesh mA with tA1, and the nested section A2
    // with mA2 and tA3.
    item(sectionA, "setLocked", {true});
    for (const TGraphicsBase& o : {TGraphicsBase(sectionA), TGraphicsBase(sectionA2), TGraphicsBase(mA2),
                                   TGraphicsBase(tA3), TGraphicsBase(mA), TGraphicsBase(tA1)})
        EXPECT_TRUE(o->isLocked());
    view.setHasChanges(false);
    // Unlocking mA2 frees tA3 below it and A2 directly above it. Section A, two levels up, stays
    // locked, and so does mA in the neighbouring branch.
    item(mA2, "setLocked", {false});
    EXPECT_FALSE(mA2->isLocked());
    EXPECT_FALSE(tA3->isLocked());
    EXPECT_FALSE(sectionA2->isLocked());
    EXPECT_TRUE(sectionA->isLocked());
    EXPECT_TRUE(mA->isLocked());
    EXPECT_TRUE(view.hasChanges());

    // Rows never made keep their flag: a template added after the rebuild.
    TLinearStrokesTemplate late;
    // No modelChanged follows, so the bridge has made no row for this template. The lock on
    // section B passes from row to row and misses it, though it reaches mB.
    mB->addTemplate(late);
    item(sectionB, "setLocked", {true});
    EXPECT_TRUE(mB->isLocked());
    EXPECT_FALSE(late->isLocked());
}

TEST_F(LayerTree, PageModeCyclesAndAlwaysAnnouncesItself)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    ModelItem* row = bridge->modelItemByObjectId(id(tC1));
    ASSERT_TRUE(row);
    QSignalSpy preview(row, &ModelItem::previewChanged);
    QSignalSpy workspace(vEnvironment::instance(), &vEnvironment::updateWorkspace);
    StrokesTemplateData* data = TStrokesTemplate(tC1).data();
    // Starting from the mode the template really has keeps the first comparison right whatever
    // that mode is.
    int previous = data->page_b;
    int n = 0;
    // The second 0 repeats the mode before it. On that step sources and the modified mark must
    // stay untouched, while the preview is announced all the same.
    for (int mode : {1, 2, 0, 0, 2}) {
        SCOPED_TRACE(mode);
        // Both marks are cleared before each step, so what is found afterwards was set by this
        // call.
        data->needSources = false;
        view.setHasChanges(false);
        item(tC1, "setPageMode", {mode});
        ++n;
        EXPECT_EQ(item(tC1, "pageMode"), QVariant(mode));
        EXPECT_EQ(preview.count(), n);
        // At least one workspace update per step is required and more are allowed, whereas the
        // preview must be announced exactly once.
        EXPECT_GE(workspace.count(), n);
        EXPECT_EQ(data->needSources, mode != previous);
        EXPECT_EQ(view.hasChanges(), mode != previous);
        previous = mode;
    }
    // Other kinds have no page mode.
    EXPECT_EQ(item(mC, "pageMode"), QVariant(-1));
    // On a mesh the setter has no effect, and the getter keeps answering -1.
    item(mC, "setPageMode", {1});
    EXPECT_EQ(item(mC, "pageMode"), QVariant(-1));
}

TEST_F(LayerTree, TemplateRowsShowTheirColourOnAContrastingGrey)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    // Modes 0 and 1 give black and white without regard to the colour value; mode 2 takes the
    // colour from argb. The expected grey gets darker as the colour gets lighter: black with
    // lightness 0 gives 240, (30, 60, 90) with (30 + 90) / 2 = 60 gives 185, and white with 255
    // gives 10.
    struct Case
    {
        const char* name;
        qint32 mode;
        QRgb argb;
        QVariantList colour;
        int lightness;
    };
    const QList<Case> cases = {
        {"black", 0, 0, {0, 0, 0, 255}, 240},
        {"white", 1, 0, {255, 255, 255, 255}, 10},
        {"(30, 60, 90)", 2, qRgb(30, 60, 90), {30, 60, 90, 255}, 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrokesTemplate(tC1)->restoreColor(c.mode, c.argb);
        EXPECT_EQ(qml("itemColor", {id(tC1), QStringLiteral("color")}).toList(), c.colour);
        const QVariantList back = qml("itemColor", {id(tC1), QStringLiteral("backColor")}).toList();
        // The size is checked first because the next line reads four elements.
        ASSERT_EQ(back.size(), 4);
        const QColor grey(back[0].toInt(), back[1].toInt(), back[2].toInt(), back[3].toInt());
        // Equal channels make the colour a grey, and the lightness of a grey is its channel value,
        // so together with the alpha these checks fix the colour completely.
        EXPECT_EQ(grey.red(), grey.green());
        EXPECT_EQ(grey.green(), grey.blue());
        EXPECT_EQ(grey.alpha(), 255);
        EXPECT_EQ(grey.lightness(), c.lightness);
    }
    // Rows that are no template: black, on the project's back colour.
    EXPECT_EQ(qml("itemColor", {id(mC), QStringLiteral("color")}).toList(), (QVariantList{0, 0, 0, 255}));
    // Taken from a new document instead of being written as numbers, so the test follows the
    // default back colour if that changes.
    const QColor page = vDocument().color();
    EXPECT_EQ(qml("itemColor", {id(sectionC), QStringLiteral("backColor")}).toList(),
              (QVariantList{page.red(), page.green(), page.blue(), page.alpha()}));
}

TEST_F(LayerTree, PinningAMaskBakesTheTransformAsOneUndoStep)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    mA->setTransform(QTransform::fromTranslate(5, 7));
    mA->setMaskPinned(false);
    // Saved after the transform and the flag are set up, so this is the state that undo has to
    // bring back.
    const QByteArray before = saved();
    ASSERT_FALSE(before.isEmpty()) << "xmllint is needed";
    // The corner is taken on the page and not in the mesh's own coordinates, because baking
    // changes the latter.
    const QPointF corner = mA->transformTo(TGraphicsBase()).mapRect(mA->boundingRect()).topLeft();
    const int steps = stack()->count();
    view.setHasChanges(false);
    item(mA, "setPinnedMask", {true});
    EXPECT_TRUE(mA->isMaskPinned());
    // The shift of (5, 7) now has to be in the geometry itself: a corner at (x, y) becomes (x + 5,
    // y + 7), and the page position below stays the same.
    EXPECT_TRUE(mA->transform().isIdentity());
    // Baked: the mesh stays where it was on the page.
    const QPointF after = mA->transformTo(TGraphicsBase()).mapRect(mA->boundingRect()).topLeft();
    // Mapping the points can leave rounding errors, hence the small tolerance.
    EXPECT_NEAR(after.x(), corner.x(), 1e-6);
    EXPECT_NEAR(after.y(), corner.y(), 1e-6);
    ASSERT_EQ(stack()->count(), steps + 1);
    // Commands are numbered from 0, so the one just added has the old count as its index. The
    // check above makes sure that it exists.
    EXPECT_EQ(stack()->text(steps), QStringLiteral("pin mask"));
    EXPECT_TRUE(view.hasChanges());
    stack()->undo();
    // Comparing the whole saved project shows that undo restores the geometry, the transform and
    // the flag together.
    EXPECT_EQ(saved(), before);

    // Only strokes groups have a pinned mask.
    item(tA1, "setPinnedMask", {true});
    item(sectionA, "setPinnedMask", {true});
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(item(sectionA, "isPinnedMask"), QVariant(false));
}

TEST_F(LayerTree, HalftoneItemsAreListedAndRemovedOnlyByValidIndexAndId)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    THalftoneStrokesTemplate halftone;
    // A new halftone template may come with items of its own. They are removed first, so that the
    // three added below have the indices 0 to 2. The list can also be null, which has to be ruled
    // out before its children are counted.
    while (!halftone->basicItems.isNull() && halftone->basicItems->getChildsCount() > 0)
        halftone->removeBasicItemAt(0);
    // The second point moves from x = 10 to 11 and 12, so no two of the curves are equal.
    for (int i = 0; i < 3; ++i)
        halftone.insertBasicItemTo(i, vCurve(QVector<QPointF>{{0, 0}, {10.0 + i, 0}, {10, 10}}, true));
    mB->addTemplate(halftone);
    // Makes the bridge take in the new template; its row is needed by every call below.
    emit vEnvironment::instance()->modelChanged();
    ASSERT_EQ(item(halftone, "halftoneItemsCount"), QVariant(3));
    // Reads the ids from the document anew on each call, so it shows the effect of a removal and
    // can be compared with what the row reports.
    auto ids = [&] {
        QVariantList out;
        for (int i = 0; i < halftone.basicItems()->getChildsCount(); ++i)
            out << int(halftone.basicItems()->childAt(i)->objectId());
        return out;
    };
    QVariantList listed;
    for (int i = 0; i < 3; ++i)
        listed << item(halftone, "halftoneItemIdAt", {i});
    EXPECT_EQ(listed, ids());
    // Index 3 is the first one past the end. The answer 0 means no item, and templates of other
    // kinds give it too.
    EXPECT_EQ(item(halftone, "halftoneItemIdAt", {3}), QVariant(0));
    EXPECT_EQ(item(tB, "halftoneItemsCount"), QVariant(0));
    EXPECT_EQ(item(tB, "halftoneItemIdAt", {0}), QVariant(0));

    struct Case
    {
        const char* name;
        int index;
        int objectId;
        bool removes;
    };
    // Remembers the ids from before any removal, for the final check.
    const QVariantList all = ids();
    const QList<Case> cases = {
        {"index past the end", 3, id(halftone), false},
        {"negative index", -1, id(halftone), false},
        {"id without an item", 0, 987654321, false},
        {"id of a template of another kind", 0, id(tB), false},
        {"the middle item", 1, id(halftone), true},
    };
    // The only case that removes something comes last, so each of the others still finds three
    // items, and index 3 is really past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantList before = ids();
        view.setHasChanges(false);
        qml("removeHalftone", {c.index, c.objectId});
        // The expectation is built from the list before the call, so a removal must take out
        // exactly the item at that index and keep the order of the rest.
        QVariantList expected = before;
        if (c.removes)
            expected.removeAt(c.index);
        EXPECT_EQ(ids(), expected);
        EXPECT_EQ(view.hasChanges(), c.removes);
    }
    EXPECT_EQ(ids(), (QVariantList{all[0], all[2]}));
    // Straight on the row, out of range.
    item(halftone, "removeHalftoneItem", {2});
    // Two items are left, with the indices 0 and 1. Index 2 was valid before the removal and must
    // now be ignored.
    EXPECT_EQ(ids(), (QVariantList{all[0], all[2]}));
}

TEST_F(LayerTree, ShadesGathersAndTransparencyReachTheRowsBelow)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    // Hiding a section redraws the shade of every row below it.
    QList<std::shared_ptr<QSignalSpy>> shades;
    // The last object, mB, lies in another section and shows that the signal goes no further than
    // the rows below C. Shared pointers are used because a QList needs elements that can be
    // copied, which a QSignalSpy cannot be.
    for (const TGraphicsBase& o : {TGraphicsBase(sectionC), TGraphicsBase(mC), TGraphicsBase(tC1),
                                   TGraphicsBase(tC2), TGraphicsBase(mB)})
        shades << std::make_shared<QSignalSpy>(bridge->modelItemByObjectId(id(o)), &ModelItem::visibleChanged);
    item(sectionC, "setVisible", {false});
    EXPECT_EQ(shades[0]->count(), 1);
    EXPECT_EQ(shades[1]->count(), 1);
    EXPECT_EQ(shades[2]->count(), 1);
    EXPECT_EQ(shades[3]->count(), 1);
    EXPECT_EQ(shades[4]->count(), 0);
    // The template keeps its own flag; only its row reports it as hidden, because the section
    // above it is. Showing the section again therefore needs no restoring of flags below.
    EXPECT_TRUE(tC1->isVisible());
    EXPECT_EQ(item(tC1, "isVisible"), QVariant(false));

    // A gather change of a mesh refreshes it and its templates alone.
    QList<std::shared_ptr<QSignalSpy>> previews;
    for (const TGraphicsBase& o : {TGraphicsBase(mC), TGraphicsBase(tC1), TGraphicsBase(tC2), TGraphicsBase(mB)})
        previews << std::make_shared<QSignalSpy>(bridge->modelItemByObjectId(id(o)), &ModelItem::previewChanged);
    // The signal is sent by hand, without any change to the mesh, so the test covers only who
    // listens to it.
    emit vEnvironment::instance()->objectGatherChanged(mC);
    EXPECT_EQ(previews[0]->count(), 1);
    EXPECT_EQ(previews[1]->count(), 1);
    EXPECT_EQ(previews[2]->count(), 1);
    EXPECT_EQ(previews[3]->count(), 0);
    // A template reads the gathers of its mesh; one lying in a section has none.
    item(mC, "setGathersEnabled", {true});
    // The value was set on the mesh, yet the template's row shows it.
    EXPECT_EQ(item(tC1, "gathersEnabled"), QVariant(true));
    // This template goes straight into a section. With no mesh above it there is nothing to hold
    // the setting, so the setter below changes nothing.
    TLinearStrokesTemplate loose;
    sectionB->addChild(loose);
    emit vEnvironment::instance()->modelChanged();
    EXPECT_EQ(item(loose, "gathersEnabled"), QVariant(false));
    item(loose, "setGathersEnabled", {true});
    EXPECT_EQ(item(loose, "gathersEnabled"), QVariant(false));

    // Transparency on a template: announced, nothing changed.
    const QByteArray before = saved();
    // Connected after the last modelChanged, so that the spy watches the row now in use.
    QSignalSpy announced(bridge->modelItemByObjectId(id(tB)), &ModelItem::previewChanged);
    view.setHasChanges(false);
    item(tB, "setMaskTransparent", {true});
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(view.hasChanges());
    // The modified mark alone could miss a silent change, so the saved project is compared as
    // well.
    EXPECT_EQ(saved(), before);
}

TEST_F(LayerTree, TheActionBarActsOnTheSelectedRows)
{
    ASSERT_TRUE(treeScene) << treeSceneErrors.toStdString();
    vEnvironment* hub = vEnvironment::instance();
    QSignalSpy ui(hub, &vEnvironment::updateUIRequest);
    QSignalSpy layer(hub, &vEnvironment::addLayer);
    QSignalSpy form(hub, &vEnvironment::addForm);
    QSignalSpy tmpl(hub, &vEnvironment::addTemplate);
    QSignalSpy removal(hub, &vEnvironment::removeSelected);
    QSignalSpy clone(hub, &vEnvironment::cloneStrokes);
    // The order matters: the request table below refers to these counters by position, and the UI
    // updates have to stay first.
    auto counts = [&] {
        return QList<int>{ui.count(), layer.count(), form.count(), tmpl.count(), removal.count(), clone.count()};
    };
    const QByteArray before = saved();

    // Unknown actions and a lock of nothing.
    qml("action", {12});
    // No action has the number 12, so both entry points must ignore it without sending any signal.
    qml("actionOn", {12, true});
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0, 0, 0, 0}));
    view.setHasChanges(false);
    qml("actionOn", {int(vDataServer::LockSelected), true});
    // Locking with nothing selected still asks for one UI update, but leaves the document as it
    // was.
    EXPECT_EQ(counts(), (QList<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(view.hasChanges());
    EXPECT_EQ(saved(), before);

    // The requests for the project controller, each once. Nothing is
    // selected, so the removal and the clone find nothing to act on.
    const QList<std::pair<int, int>> requests = {
        {vDataServer::AddLayer, 1}, {vDataServer::AddForm, 2}, {vDataServer::AddTmpl, 3},
        {vDataServer::RemoveSelected, 4}, {vDataServer::CloneStrokes, 5}};
    // The second number of each pair is a position in counts(). For AddForm it is 2, so only the
    // form counter may rise by one and the others must stand still.
    for (const auto& r : requests) {
        SCOPED_TRACE(r.first);
        const QList<int> was = counts();
        qml("action", {r.first});
        QList<int> expected = was;
        ++expected[r.second];
        // mid(1) leaves out the UI updates, since a request may cause those as well and their
        // number is not fixed here.
        EXPECT_EQ(counts().mid(1), expected.mid(1));
    }

    // The panel-editing flag.
    qml("action", {int(vDataServer::EditingStarted)});
    EXPECT_TRUE(hub->_panel_editing);
    qml("action", {int(vDataServer::EditingFinished)});
    EXPECT_FALSE(hub->_panel_editing);

    // Per selected row: lock, transparency, fusion.
    view.setSelection({TGraphicsBase(mB), TGraphicsBase(tC1), TGraphicsBase(sectionA)}, true);
    view.setHasChanges(false);
    qml("actionOn", {int(vDataServer::LockSelected), true});
    EXPECT_TRUE(mB->isLocked());
    // The lock reaches tB through its selected mesh. Template tC1 was selected itself, so its
    // neighbour tC2 stays unlocked.
    EXPECT_TRUE(tB->isLocked());
    EXPECT_TRUE(tC1->isLocked());
    EXPECT_FALSE(tC2->isLocked());
    EXPECT_TRUE(view.hasChanges());
    // Set to false first, so that the true found after the action must come from the action.
    mB->setTransparentMask(false);
    qml("actionOn", {int(vDataServer::MaskTransparent), true});
    EXPECT_TRUE(mB->isTransparentMask());
    EXPECT_TRUE(TLrSection(sectionA).isMaskTransparent());
    qml("actionOn", {int(vDataServer::FusionOfTemplates), true});
    EXPECT_TRUE(TLrSection(sectionA).isFusionTemplates());
    // Section B holds the selected mesh but is not selected itself, so the action must not climb
    // up to it.
    EXPECT_FALSE(TLrSection(sectionB).isFusionTemplates());
}
