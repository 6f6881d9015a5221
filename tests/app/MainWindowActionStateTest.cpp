// What the window offers in each state: every menu entry's enabled, checked
// and visible state over a set of documents and selections, worked out here
// from what the user has in front of them (the page, the document, the
// selection, the clipboard, the curve under edit, one setting), and the top
// bar's buttons following their entries.

#include "MainWindowTestSupport.h"

#include "support/ClipboardLock.h"
#include "support/ServerTime.h"

#include "app/ToolbarForm.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <map>

using namespace windowtest;

namespace {

// Kinds as the type codes tell them.
bool isSection(unsigned int t) { return (t & 0x1000182u) == 0x1000182u; }
// These masks ask for all of their bits and ignore others, so more specific codes of the same kind
// pass as well. The code 0x1004101 passes isGroup(), but not this test, as it lacks the bit
// 0x1000.
bool isTemplate(unsigned int t) { return (t & 0x1001100u) == 0x1001100u; }
bool isGroup(unsigned int t) { return (t & 0x1004100u) == 0x1004100u; }
// An exact comparison, narrower than isGroup(): every free mesh is a group here, but a group with
// another code is no free mesh.
bool isFreeMesh(unsigned int t) { return t == 0x1004101u; }
// True for a code with the bit 0x4000, such as 0x1004101, or for exactly 0x1000182. A section code
// with further bits passes isSection() but needs the bit 0x4000 to pass here.
bool groupable(unsigned int t) { return (t & 0x4000u) != 0 || t == 0x1000182u; }

// A null handle gives 0, which fails all the kind tests above. The rules can therefore ask for the
// kind of "the one selected object" even when there is none.
unsigned int typeOf(const TGraphicsBase& object)
{
    return object.isNull() ? 0u : object->objectType();
}

// Lists the object itself and then its children, depth first, each parent before what lies below
// it. The object must not be null. first() relies on this order for which match it returns.
void collect(const TGraphicsBase& object, QList<TGraphicsBase>& out)
{
    out.append(object);
    for (int i = 0; i < object->getChildsCount(); ++i)
        collect(object->childAt(i), out);
}

// What the user sees in front of them when the entries are worked out.
struct Situation
{
    // The defaults describe an open workspace with a document, nothing selected and nothing to
    // undo. A case changes only what differs; for the welcome page, turning this one flag off is
    // enough.
    bool workspace = true;
    bool document = true;
    bool topLevel = true;
    bool canUndo = false;
    bool canRedo = false;
    bool clip = false;
    bool raster = false;
    QList<TGraphicsBase> selection;
    TGraphicsBase curve; // under edit, null when none
    // Indexed as canEdgeInsertTo() is asked: 0 above, 1 under, 2 left, 3 right. The rules for the
    // insert entries read them in the same order.
    bool edges[4] = {};
    bool transformBar = true;
};

// What one entry should show. The two int fields have a third value beside 0 and 1, so that a rule
// can speak about the enabled state alone.
struct State
{
    bool enabled = false;
    int checked = -1; // -1: not judged
    int visible = -1;
};

// Every entry's state, read from the rules entry by entry.
std::map<QString, State> expectedStates(const Situation& s)
{
    // Keyed by object name. An entry that no rule puts in is not judged at all, which is how a
    // rule abstains where the state has no meaning, as for the ruler on the welcome page.
    std::map<QString, State> out;
    auto put = [&](const char* name, bool enabled, int checked = -1, int visible = -1) {
        out[QString::fromLatin1(name)] = State{enabled, checked, visible};
    };
    const bool ws = s.workspace;
    const int n = s.selection.size();
    // Null unless exactly one object is selected. With two objects t is 0, and the rules about a
    // single kind are off without a check of their own.
    const TGraphicsBase one = n == 1 ? s.selection.first() : TGraphicsBase();
    const unsigned int t = typeOf(one);
    const bool oneSection = n == 1 && isSection(t);
    const bool oneGroup = n == 1 && isGroup(t);
    const bool oneTemplate = n == 1 && isTemplate(t);
    // Starts false for an empty selection, so "Group" is off with nothing selected. A single
    // groupable object is enough to turn it on, while one that is not groupable turns it off for
    // the whole selection.
    bool all = n > 0;
    for (const TGraphicsBase& o : s.selection)
        all = all && !o.isNull() && groupable(typeOf(o));

    for (const char* menu : {"menuTools", "menuStrokes", "menuEdit", "menuView"})
        put(menu, ws);
    for (const char* a : {"actionNew_section", "actionCreate_preset", "actionNew_Gallery", "actionOpen_Gallery",
                          "actionForm_Preview", "actionAuto", "actionWizard", "actionZoom_In", "actionZoom_Out",
                          "actionZoom_to_Fit", "actionZoom_to_Selected", "menuApply_to_files", "actionEdges"})
        put(a, ws);
    put("actionUndo", ws && s.canUndo);
    put("actionRedo", ws && s.canRedo);
    const bool doc = ws && s.document;
    // "Ruler" is no welcome-page entry: it is only judged on the workspace.
    if (ws)
        put("actionRuler", doc);
    for (const char* a : {"actionPencil", "actionFilling_mask_tool", "actionShow_Rulers",
                          "actionRender", "actionImport", "actionSave", "actionSave_As", "actionExport"})
        put(a, doc);
    for (const char* a : {"actionLasso_mask_tool", "actionMask_Painter", "actionVectorMask"})
        // A hidden action also reports itself disabled.
        put(a, doc && s.raster, -1, ws ? int(s.raster) : -1);
    // Depends on the document having any top-level object, not on what is selected.
    put("actionSelect_All", ws && s.topLevel);
    put("actionCopy_AICB", ws && s.topLevel);
    put("actionPaste", ws && s.clip);
    for (const char* a : {"actionClear_All", "actionApply", "actionCancel", "actionDelete", "actionCopy",
                          "actionCut", "actionTransform", "menuMask_2", "menuForms"})
        put(a, ws && n > 0);
    put("actionGroup", ws && all);
    for (const char* a : {"actionCreate_From_Template", "menuArrange", "actionDuplicate", "actionDuplicate_to_Back",
                          "actionFrame_Control"})
        put(a, ws && n == 1);
    put("actionPaste_in_Front", ws && n == 1 && s.clip);
    put("actionPaste_in_Back", ws && n == 1 && s.clip);
    put("actionSave_Image", ws && oneSection);
    put("actionUngroup", ws && oneSection);
    // The order of the conditions matters: the handle is turned into a section only after the kind
    // is known, so no other object is asked for its source picture.
    put("actionTransform_Image",
        ws && oneSection && !TLrSection(one).sourcePict(false).isNull());
    // Also judged as unchecked when the selection is no single section, so a check mark left over
    // from an earlier selection is an error.
    put("actionFusion_Of_Templates", ws && oneSection, ws && oneSection && TLrSection(one).isFusionTemplates());
    bool pinned = false;
    bool transparent = false;
    if (ws && oneGroup) {
        if (auto* g = dynamic_cast<StrokesGroupData*>(one.data())) {
            pinned = g->isMaskPinned();
            transparent = g->isTransparentMask();
        }
    }
    if (ws && oneSection)
        transparent = TLrSection(one).isMaskTransparent();
    put("actionNew_strokes", ws && oneGroup);
    put("actionIndexed_Color", ws && oneGroup);
    // On the welcome page these two are left out of the map. On the workspace their check marks
    // must be off whenever the selected object has no such setting, since both flags start false.
    if (ws) {
        put("actionPin_To_Form", oneGroup, pinned);
        // One entry serves two kinds: for a section the flag comes from its own mask setting, for
        // a strokes group from the group's data.
        put("actionLocal", oneSection || oneGroup, transparent);
    }
    bool clone = false;
    if (oneTemplate) {
        auto* d = dynamic_cast<StrokesTemplateData*>(one.data());
        // A template counts as a clone when it has a source, and also when its data is not of the
        // StrokesTemplateData type. Either way "Clone Strokes" is off.
        clone = !d || !d->sourceTemplate.isNull();
    }
    put("actionClone_Strokes", ws && oneTemplate && !clone);
    put("actionConvert_to_Handmade", ws && oneTemplate);
    put("menuSource_Image", ws && oneTemplate);
    const TGraphicsBase curveOwner = s.curve.isNull() ? TGraphicsBase() : s.curve->owner();
    // A curve under edit is not enough: its owner has to be the very template that is selected,
    // and that template has to be a free strokes template.
    put("actionClone_to_Form",
        ws && oneTemplate && TFreeStrokesTemplate::isFreeStrokesTemplate(one) && !s.curve.isNull() && curveOwner == one);
    // Stays false unless the curve's owner is a free mesh whose vector mask contains this curve. A
    // curve that the mesh merely owns can still be reversed.
    bool maskCurve = false;
    if (!s.curve.isNull() && isFreeMesh(typeOf(curveOwner)))
        maskCurve = dynamic_cast<StrokesGroupData*>(curveOwner.data())->vectorMaskIntf()->vectorMask().contains(s.curve);
    put("actionReverse_Curve", ws && n == 1 && !s.curve.isNull() && !maskCurve);
    // Create Vector has a form to act on: the one selected, or the one whose
    // template is selected.
    const TGraphicsBase form = oneTemplate ? one->owner() : one;
    // A template without an owner gives a null form, whose type is 0, and the entry is off.
    put("actionAdd_Vector_2", ws && n == 1 && isFreeMesh(typeOf(form)));
    // An object without an owner keeps index -1, and all four arrange entries are off. Of 4
    // siblings, the one at index 0 can only go forward, since 0 differs from 3, and the one at
    // index 3 only backward. An only child has index 0 and count 1, so neither direction is open.
    int index = -1;
    int count = 0;
    if (n == 1 && !one->owner().isNull()) {
        index = one->owner()->getChildIndex(one);
        count = one->owner()->getChildsCount();
    }
    put("actionSend_Backward", ws && index >= 1);
    put("actionSend_to_Back", ws && index >= 1);
    put("actionBring_Forward", ws && index >= 0 && index != count - 1);
    put("actionBring_to_Front", ws && index >= 0 && index != count - 1);
    // Judged for a single free mesh only; with any other selection the entry has no expected state
    // and is passed over.
    if (ws && n == 1 && isFreeMesh(t))
        put("actionRefresh_Form", TFreeMesh(one).needValidateFormRect());
    if (ws) {
        put("actionInsert_Edge_Above", s.edges[0]);
        put("actionInsert_Edge_Under", s.edges[1]);
        put("actionInsert_Edge_Left", s.edges[2]);
        put("actionInsert_Edge_Right", s.edges[3]);
        put("actionTransformTopBar", true, s.transformBar);
    }
    return out;
}

// A case goes through three steps in order: select() sets the selection and has the entries
// validated, situation() notes what the rules depend on, and judge() compares the window with
// expectedStates(). Judging without the validation would see the states of the case before.
class ActionStateTest : public MainWindowTest
{
protected:
    TGraphicsBase model() const { return window->view()->model(); }

    QList<TGraphicsBase> all() const
    {
        QList<TGraphicsBase> out;
        collect(model(), out);
        return out;
    }

    // Returns the first match in the order of collect(), or a null handle. The test asserts on the
    // result before using it.
    TGraphicsBase first(const std::function<bool(const TGraphicsBase&)>& test) const
    {
        for (const TGraphicsBase& object : all())
            if (test(object))
                return object;
        return TGraphicsBase();
    }

    void select(const QList<TGraphicsBase>& objects)
    {
        window->view()->setSelection(objects, false);
        // The validation is asked for here by hand, so that the entries are worked out for the new
        // selection before the method returns.
        emit vEnvironment::instance()->validateActions();
    }

    // The entries' states as the window shows them, against the rules.
    void judge(const Situation& s, const char* fixtureName)
    {
        // Names are looked up in the window, so an entry renamed there fails the assertion below
        // instead of going unnoticed. The map sorts by name, which is the order in which failures
        // are reported.
        for (const auto& entry : expectedStates(s)) {
            QObject* object = window->findChild<QObject*>(entry.first);
            ASSERT_TRUE(object) << entry.first.toStdString();
            bool enabled = false;
            if (auto* a = qobject_cast<QAction*>(object))
                enabled = a->isEnabled();
            else
                enabled = qobject_cast<QMenu*>(object)->isEnabled();
            EXPECT_EQ(enabled, entry.second.enabled) << fixtureName << ": " << entry.first.toStdString();
            if (auto* a = qobject_cast<QAction*>(object)) {
                if (entry.second.checked >= 0) {
                    EXPECT_EQ(a->isChecked(), bool(entry.second.checked))
                        << fixtureName << ": checked " << entry.first.toStdString();
                }
                if (entry.second.visible >= 0) {
                    EXPECT_EQ(a->isVisible(), bool(entry.second.visible))
                        << fixtureName << ": visible " << entry.first.toStdString();
                }
            }
        }
    }

    // Collects the inputs of the rules from the view, the project handler and the settings. The
    // curve under edit is not looked up: it stays null, and a case that has one sets it
    // afterwards.
    Situation situation(const QList<TGraphicsBase>& selection) const
    {
        Situation s;
        s.selection = selection;
        s.topLevel = model()->getChildsCount() > 0;
        s.canUndo = window->view()->canUndo();
        s.canRedo = window->view()->canRedo();
        s.clip = vProjectHandler::_instance->hasClipboardData();
        // The setting is kept as text, and QVariant turns "0" into false and "1" into true.
        // Without a stored value the tools count as off.
        s.raster = projectStore().value(QStringLiteral("raster_mask_tools"), QStringLiteral("0")).toBool();
        for (int i = 0; i < 4; ++i)
            s.edges[i] = vProjectHandler::_instance->canEdgeInsertTo(i);
        return s;
    }

    // Looked up anew at each call, because a test may close its window and start another one,
    // which has its own bar.
    ToolbarForm* bar() const { return window->findChild<ToolbarForm*>(); }
};

TEST_F(ActionStateTest, EveryEntryFollowsThePageTheDocumentAndTheSelection)
{
    start();
    // The welcome page offers nothing that needs a document.
    {
        Situation s;
        s.workspace = false;
        judge(s, "welcome page");
    }
    // The window on the welcome page goes before another is started with a file, so that the names
    // are looked up in one window only.
    window.reset();

    // The clipboard is the X server's, shared with the test programs
    // beside this one: the lock keeps them off it, and the window's server
    // time is brought up to date before each change of owner.
    testsupport::ClipboardLock clipboardLock;
    ASSERT_TRUE(clipboardLock.locked());
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    ASSERT_TRUE(testsupport::refreshServerTime(window.get()));
    QApplication::clipboard()->clear();

    // Two more layers beside the project's own top-level objects, so that
    // an object can be first, in the middle or last among its siblings.
    TGraphicsGroup top(model());
    // Taken before anything is added, so it is the child at index 0 and stays there as long as
    // additions go to the end.
    const TGraphicsBase firstTop = top->childAt(0);
    TLayer middle;
    TLayer last;
    for (const TLayer& layer : {middle, last}) {
        layer->setOwner(top);
        ASSERT_TRUE(top->add(layer));
    }
    // Added after the two layers above, so this one ends the row and serves as the last child,
    // while "middle" has siblings on both sides. Its own child is alone below it and serves as the
    // only child.
    TLayer lone;
    TLayer loneChild;
    lone->setOwner(top);
    ASSERT_TRUE(top->add(lone));
    loneChild->setOwner(lone);
    ASSERT_TRUE(lone->add(loneChild));

    const TGraphicsBase section = first([](const TGraphicsBase& o) { return isSection(typeOf(o)); });
    const TGraphicsBase mesh = first([](const TGraphicsBase& o) { return isFreeMesh(typeOf(o)); });
    ASSERT_FALSE(mesh.isNull());
    // A second strokes group beside the project's own.
    TFreeMesh extra(QRectF(0, 0, 40, 40));
    extra->setOwner(mesh->owner());
    ASSERT_TRUE(TGraphicsGroup(mesh->owner())->add(extra));
    QList<TGraphicsBase> meshes;
    // The tree is walked again here, after the addition, so that the new mesh is in the list.
    for (const TGraphicsBase& o : all())
        if (isFreeMesh(typeOf(o)))
            meshes.append(o);
    const TGraphicsBase strokesTemplate = first([](const TGraphicsBase& o) { return isTemplate(typeOf(o)); });
    ASSERT_FALSE(section.isNull());
    ASSERT_GE(meshes.size(), 2);
    ASSERT_FALSE(strokesTemplate.isNull());

    struct Fixture
    {
        const char* name;
        QList<TGraphicsBase> selection;
    };
    // The selections cover none, one and several objects. With two or more, every rule that wants
    // a single object must be off, while entries that take any selection, such as Delete and Copy,
    // stay on. The last four cases are about the position among siblings.
    const Fixture fixtures[] = {
        {"no selection", {}},
        {"one section", {section}},
        {"one layer that is no section", {middle}},
        {"one strokes group", {mesh}},
        {"two strokes groups", {meshes[0], meshes[1]}},
        {"a group and a template", {mesh, strokesTemplate}},
        {"a group, a template and a section", {meshes[0], meshes[1], section}},
        {"a template", {strokesTemplate}},
        {"a template and its form", {strokesTemplate, strokesTemplate->owner()}},
        {"first child", {firstTop}},
        {"middle child", {middle}},
        {"last child", {lone}},
        {"only child", {loneChild}},
    };
    for (const Fixture& f : fixtures) {
        // Selecting comes before situation() is called, so that undo, clipboard and edge states
        // are read as they are after the selection.
        select(f.selection);
        judge(situation(f.selection), f.name);
    }

    // A clone: the template made from another one.
    {
        auto* data = dynamic_cast<StrokesTemplateData*>(strokesTemplate.data());
        ASSERT_TRUE(data);
        const TGraphicsBase before = data->sourceTemplate;
        // The rule only asks whether there is a source, so any object that is not null makes the
        // template a clone. The old value is put back below, because the same template is used
        // again.
        data->sourceTemplate = meshes[1];
        select({strokesTemplate});
        EXPECT_FALSE(action("actionClone_Strokes")->isEnabled());
        judge(situation({strokesTemplate}), "a clone");
        data->sourceTemplate = before;
        select({strokesTemplate});
        EXPECT_TRUE(action("actionClone_Strokes")->isEnabled());
    }

    // A curve under edit: a curve of its own, then one of the mesh's vector
    // mask, which cannot be reversed.
    {
        // The mesh owns this curve, but the curve is not in its vector mask, so reversing it is
        // allowed.
        vCurve plain(QPointF(0, 0), QPointF(10, 10));
        plain->setOwner(mesh);
        vCurveControl control(window->view());
        control.setCurve(plain, QTransform());
        window->view()->appendControl(control);
        select({mesh});
        Situation s = situation({mesh});
        // situation() knows nothing of the control, so the curve is entered by hand; otherwise the
        // rules would expect no curve under edit.
        s.curve = plain;
        judge(s, "a curve under edit");
        // Stated outright beside judge(), so the outcome does not rest on the rules above alone.
        EXPECT_TRUE(action("actionReverse_Curve")->isEnabled());

        auto* meshData = dynamic_cast<StrokesGroupData*>(mesh.data());
        ASSERT_TRUE(meshData);
        vCurve maskCurve(QRectF(0, 0, 5, 5));
        maskCurve->setOwner(mesh);
        // Now the owner is the same but the curve is part of the mask, which is the one difference
        // that turns "Reverse Curve" off. The control already in the view is pointed at the new
        // curve, and selecting again has the entries validated.
        meshData->vectorMaskIntf()->appendVectorMask(maskCurve);
        control.setCurve(maskCurve, QTransform());
        select({mesh});
        s.curve = maskCurve;
        judge(s, "a vector-mask curve under edit");
        EXPECT_FALSE(action("actionReverse_Curve")->isEnabled());
        // The control has to leave the view, or the cases that follow would still have a curve
        // under edit.
        window->view()->removeControl(control);
    }

    // The raster mask tools switched on and off again.
    for (const char* value : {"1", "0"}) {
        // Written before the selection, as the setting takes effect at the validation that
        // select() asks for. The loop ends with "0", so the later cases run with the tools off.
        projectStore().setValue(QStringLiteral("raster_mask_tools"), QString::fromLatin1(value));
        select({section});
        judge(situation({section}), value[0] == '1' ? "raster mask tools on" : "raster mask tools off");
    }

    // Our data on the clipboard enables pasting at the next validation,
    // not before.
    {
        select({section});
        // Not deleted here: the clipboard takes ownership of the data in setMimeData().
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("orvane/quillion"), QByteArray("<x/>"));
        ASSERT_TRUE(testsupport::refreshServerTime(window.get()));
        QApplication::clipboard()->setMimeData(mime);
        ASSERT_TRUE(QApplication::clipboard()->ownsClipboard());
        // No validation has run since the clipboard changed, so the entry still shows the state
        // worked out for the empty clipboard.
        EXPECT_FALSE(action("actionPaste")->isEnabled());
        select({section});
        Situation s = situation({section});
        // Makes sure that the handler sees the data; without it, an entry that is off would agree
        // with the rules and prove nothing.
        ASSERT_TRUE(s.clip);
        judge(s, "our data on the clipboard");
        QApplication::clipboard()->clear();
    }

    // Back on the welcome page everything that needs a document is off,
    // whatever was selected.
    select({section});
    // The section is still selected when the page changes. The expected situation names no
    // selection, since with the workspace flag off the rules for selected objects give false
    // anyway.
    emit vEnvironment::instance()->showWelcomeRequest();
    QCoreApplication::processEvents();
    ASSERT_EQ(stack()->currentIndex(), 0);
    Situation welcome;
    welcome.workspace = false;
    judge(welcome, "welcome page after a project");
}

// ------------------------------------------------------------ the top bar

// Main entry bound to each button, as the bar lists them.
const char* const kBound[][2] = {
    {"toolButton", "actionSelectorTool"},     {"penButton", "actionPencil"},
    {"lassoMaskButton", "actionLasso_mask_tool"}, {"paintMaskButton", "actionMask_Painter"},
    {"rulerButton", "actionRuler"},           {"wizardButton", "actionWizard"},
    {"emptyRectButton", "actionEmpty_Form"},  {"transformButtom", "actionTransform"},
    {"zoomIn", "actionZoom_In"},              {"zoomOut", "actionZoom_Out"},
    {"zoomSelected", "actionZoom_to_Selected"}, {"zoomToOne", "actionZoom_to_Fit"},
    {"go", "actionRender"},                   {"goAll", "actionRender_All"},
    {"autoGo", "actionAuto"},                 {"vectorMaskButton", "actionVectorMask"},
    {"squareButton", "actionSquare_Mask"},    {"circleButton", "actionCircle_Mask"},
    {"shapeButton", "actionShape_Mask"},      {"viewSource", "actionSource"},
    {"viewStrokes", "actionStrokes"},         {"undo", "actionUndo"},
    {"redo", "actionRedo"},                   {"viewBounds", "actionBounds"},
    {"viewSelection", "actionSelection"},
};

// The number is the sum of the two tables: 25 pairs in kBound and the 8 context buttons listed
// below. A button added to the bar needs its entry in one of them and a new count here.
TEST_F(ActionStateTest, TheTopBarHasThirtyThreeButtonsEachStandingForItsEntry)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    ToolbarForm* form = bar();
    ASSERT_TRUE(form);
    int bound = 0;
    // Only buttons with a default action are counted; a button that stands for no entry does not
    // change the number.
    for (QToolButton* button : form->findChildren<QToolButton*>())
        if (button->defaultAction())
            ++bound;
    EXPECT_EQ(bound, 33);
    for (const auto& pair : kBound) {
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(pair[0]));
        ASSERT_TRUE(button && button->defaultAction()) << pair[0];
        QAction* main = action(pair[1]);
        // Button and entry are matched by their text, so the button's default action may be an
        // object of its own and need not be the window's action.
        EXPECT_EQ(button->defaultAction()->text(), main->text()) << pair[0];
        // The button is enabled exactly when its entry is.
        EXPECT_EQ(button->isEnabled(), main->isEnabled()) << pair[0];
    }
    // The eight context buttons under the row stand for the panels and the
    // edge inserts.
    const std::pair<ToolbarForm::Actions, const char*> context[] = {
        {ToolbarForm::History, "actionHistory"},
        {ToolbarForm::Layers, "actionLayers"},
        {ToolbarForm::Properties, "actionProperties"},
        {ToolbarForm::Preview, "actionPreview"},
        {ToolbarForm::InsertRowLeft, "actionInsert_Edge_Left"},
        {ToolbarForm::InsertRowRight, "actionInsert_Edge_Right"},
        {ToolbarForm::InsertColumnAbove, "actionInsert_Edge_Above"},
        {ToolbarForm::InsertColumnBelow, "actionInsert_Edge_Under"},
    };
    for (const auto& pair : context) {
        // These buttons are asked for through the bar's own enumeration instead of by object name,
        // so the table pairs each value with the entry it must show.
        QToolButton* button = form->button(pair.first);
        ASSERT_TRUE(button && button->defaultAction()) << pair.second;
        EXPECT_EQ(button->defaultAction()->text(), action(pair.second)->text()) << pair.second;
    }
}

TEST_F(ActionStateTest, TheTopBarRunsTheEntriesAndFollowsThem)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    ToolbarForm* form = bar();
    ASSERT_TRUE(form);

    // The pencil chosen by its key: its button is checked, the selector's not.
    QToolButton* pen = form->findChild<QToolButton*>(QStringLiteral("penButton"));
    QToolButton* selector = form->findChild<QToolButton*>(QStringLiteral("toolButton"));
    ASSERT_TRUE(action("actionPencil")->isEnabled());
    EXPECT_TRUE(selector->isChecked());
    // A key reaches a window's shortcuts only while that window is active, so it is made active
    // before the key is sent.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_B);
    QCoreApplication::processEvents();
    EXPECT_TRUE(action("actionPencil")->isChecked());
    EXPECT_TRUE(pen->isChecked());
    EXPECT_FALSE(selector->isChecked());

    // A click on the selector's button runs the Tools entry's command: the
    // view gets the selection tool back.
    window->view()->setTool(vAbstractTool());
    // The tool is emptied first and seen to be null. A tool found after the click can then only
    // come from the command, not from the state before it.
    ASSERT_TRUE(window->view()->tool().isNull());
    QSignalSpy chosen(action("actionSelectorTool"), &QAction::triggered);
    QTest::mouseClick(selector, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(window->view()->tool().isNull());
    EXPECT_TRUE(action("actionSelectorTool")->isChecked());
    EXPECT_TRUE(selector->isChecked());
    EXPECT_FALSE(pen->isChecked());

    // A disabled entry's button is disabled at once, and a click on it
    // reaches nothing.
    QToolButton* render = form->findChild<QToolButton*>(QStringLiteral("go"));
    // Set on the action directly, without a validation and without running the event loop, so the
    // button has to follow the change by itself.
    action("actionRender")->setEnabled(false);
    EXPECT_FALSE(render->isEnabled());
    QSignalSpy renders(action("actionRender"), &QAction::triggered);
    QTest::mouseClick(render, Qt::LeftButton);
    EXPECT_EQ(renders.count(), 0);
    // Turned on again to show that the button follows in both directions.
    action("actionRender")->setEnabled(true);
    EXPECT_TRUE(render->isEnabled());
}

TEST_F(ActionStateTest, ZoomAndMaskButtonsFollowTheirSettings)
{
    // Gives 1 when all four buttons are shown, 0 when none is, and -1 for a mixture. The tests
    // expect 1 or 0, so a bar that shows only some of them fails either way.
    const auto zoomShown = [this] {
        bool all = true;
        bool none = true;
        for (const char* name : {"zoomIn", "zoomOut", "zoomSelected", "zoomToOne"}) {
            const bool shown = bar()->findChild<QToolButton*>(QString::fromLatin1(name))->isVisible();
            all = all && shown;
            none = none && !shown;
        }
        return all ? 1 : none ? 0 : -1;
    };
    // Counts instead of answering yes or no, so that a failure tells how many of the three buttons
    // were shown.
    const auto masksShown = [this] {
        int count = 0;
        for (const char* name : {"vectorMaskButton", "lassoMaskButton", "paintMaskButton"})
            count += bar()->findChild<QToolButton*>(QString::fromLatin1(name))->isVisible() ? 1 : 0;
        return count;
    };
    for (const char* zoom : {"1", "0"}) {
        // Both settings are written before the window is made, as the first checks look at its
        // state right after the start. Each turn of the loop therefore has a window of its own.
        projectStore().setValue(QStringLiteral("show_zoom_toolbar"), QString::fromLatin1(zoom));
        projectStore().setValue(QStringLiteral("raster_mask_tools"), QString::fromLatin1(zoom));
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        const bool on = zoom[0] == '1';
        EXPECT_EQ(zoomShown(), on ? 1 : 0) << zoom;
        EXPECT_EQ(action("actionZoomToolbar")->isChecked(), on) << zoom;
        EXPECT_EQ(masksShown(), on ? 3 : 0) << zoom;
        // The mask setting is read again at each validation.
        projectStore().setValue(QStringLiteral("raster_mask_tools"), on ? QStringLiteral("0") : QStringLiteral("1"));
        // The mask setting was just turned round, so the count goes from 3 to 0 in the first turn
        // and from 0 to 3 in the second, in the same window and without a restart.
        emit vEnvironment::instance()->validateActions();
        EXPECT_EQ(masksShown(), on ? 0 : 3) << zoom;
        EXPECT_EQ(action("actionVectorMask")->isVisible(), !on) << zoom;
        // Closed before the next turn starts another window, so the lookups by name cannot find
        // the old bar.
        window.reset();
    }
    // Without the setting the zoom buttons stay hidden.
    projectStore().remove(QStringLiteral("show_zoom_toolbar"));
    // The loop left the mask setting at "1", but only the zoom buttons are judged here, so that
    // value does not matter.
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    EXPECT_EQ(zoomShown(), 0);
}

} // namespace
