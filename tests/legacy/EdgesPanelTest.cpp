// The edges panel following the view's selection: which controls it shows,
// what a click or a typed multiplier writes to the template, and that every
// write marks the document modified.

#include "PanelTestSupport.h"

#include "legacy/EdgesTmplForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

using namespace editortest;

namespace {

// Object names of the panel's controls, which the tests look up by name; a renamed control has to
// be renamed here too.
const char* const ControlNames[] = {"edgeButton", "edgeGlobal", "edgedStrokes",
                                    "edgedDashes", "multiplierSpin", "edgeOrientation"};

// Called before an action, so that a flag found set afterwards can only come from that action. It
// must cover the same five flags as anyFlag.
void clearFlags(StrokesTemplateData* t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

bool anyFlag(const StrokesTemplateData* t)
{
    return t->needSources || t->needContinuity || t->needBasrelief || t->needThickness || t->needColors;
}

} // namespace

class EdgesPanel : public PanelFixture
{
protected:
    // Template 0 draws lines, template 1 solid shapes; both with every edge
    // switch on and an orientation of 1.
    EdgesTmplForm* open(double multiplier = 1.0)
    {
        FormRecipe recipe;
        recipe.templates = 2;
        recipe.setup = [multiplier](StrokesTemplateData* t) {
            t->is_edge = true;
            t->edge_global = true;
            t->edged_strokes = true;
            t->edged_dashes = true;
            t->dashes_orientation = 1;
            t->edge_mul = multiplier;
        };
        recipe.wrinkles << QLineF(10, 10, 60, 40);
        loadForms({recipe});
        // An ASSERT failing inside loadForms leaves only that function, so the failure is checked
        // for here. Null is passed on, and each test stops at its own check of the panel.
        if (HasFatalFailure())
            return nullptr;
        // The recipe's setup gives its templates the same switches, so the solid style is set on
        // this one after loading, before the panel exists.
        templates.at(1)->style = 2;
        auto* panel = new EdgesTmplForm(host.get());
        host->layout()->addWidget(panel);
        host->resize(220, 220);
        // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions returning
        // void.
        EXPECT_TRUE(testsupport::showAndWait(*host));
        return panel;
    }

    // The lookup goes by type as well as name, so a control of another class is reported as
    // missing.
    template <typename T>
    T* control(EdgesTmplForm* panel, const char* name)
    {
        auto* w = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void expectControlsShown(EdgesTmplForm* panel, bool shown)
    {
        for (const char* name : ControlNames)
            EXPECT_EQ(control<QWidget>(panel, name)->isVisible(), shown) << name;
    }
};

TEST_F(EdgesPanel, OnlyATemplateShowsTheSixControls)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    const QList<QList<TGraphicsBase>> others{{}, {forms.at(0)}, {forms.at(0)->wrinkles().first()}};
    for (const QList<TGraphicsBase>& selection : others) {
        // A template is selected again before every other selection, so each one has to hide
        // controls that were visible and drop a template that was being edited.
        select({templates.at(0)});
        expectControlsShown(panel, true);
        EXPECT_FALSE(panel->editedTemplate().isNull());
        select(selection);
        expectControlsShown(panel, false);
        EXPECT_TRUE(panel->editedTemplate().isNull());
    }
}

TEST_F(EdgesPanel, SolidShapesShowTheLineOnlySwitchesOffAndOnlyDashesAreStored)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    StrokesTemplateData* solid = templates.at(1).data();
    select({templates.at(1)});
    EXPECT_TRUE(control<QCheckBox>(panel, "edgeButton")->isChecked());
    // All three switches are on in the template itself. The boxes show them off because of its
    // style, so what is shown here is not what is stored.
    for (const char* name : {"edgedStrokes", "edgedDashes", "edgeGlobal"})
        EXPECT_FALSE(control<QCheckBox>(panel, name)->isChecked()) << name;
    EXPECT_FALSE(control<QComboBox>(panel, "edgeOrientation")->isEnabled());

    clearFlags(solid);
    view->setHasChanges(false);
    auto* strokes = control<QCheckBox>(panel, "edgedStrokes");
    // A check box reacts only on its indicator and label, so the click goes near the left edge;
    // the centre of a stretched box could miss both.
    click(strokes, QPoint(8, strokes->height() / 2));
    EXPECT_FALSE(solid->edged_strokes);
    EXPECT_FALSE(anyFlag(solid));
    // The view is marked as modified even though this click raises no update flag on the template.
    EXPECT_TRUE(view->hasChanges());

    // Switched off first, so that the true expected below can come only from the click. Selecting
    // the template again lets the panel take up the value written behind its back.
    solid->edged_dashes = false;
    select({templates.at(1)});
    const int rendersBefore = rendersSeen();
    auto* dashes = control<QCheckBox>(panel, "edgedDashes");
    click(dashes, QPoint(8, dashes->height() / 2));
    EXPECT_TRUE(solid->edged_dashes);
    EXPECT_TRUE(solid->needContinuity);
    EXPECT_FALSE(solid->needSources);
    EXPECT_EQ(rendersSeen() - rendersBefore, 1);
    // These edits are written straight to the template and leave nothing on the stack.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(EdgesPanel, TheOrientationFollowsEdgedStrokesInLineMode)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    StrokesTemplateData* line = templates.at(0).data();
    select({templates.at(0)});
    auto* orientation = control<QComboBox>(panel, "edgeOrientation");
    EXPECT_TRUE(orientation->isEnabled());
    EXPECT_EQ(orientation->currentIndex(), 1);
    auto* strokes = control<QCheckBox>(panel, "edgedStrokes");
    // The first click turns edged strokes off and disables the orientation, the second restores
    // both, so the link is checked in each direction.
    click(strokes, QPoint(8, strokes->height() / 2));
    EXPECT_FALSE(line->edged_strokes);
    EXPECT_FALSE(orientation->isEnabled());
    click(strokes, QPoint(8, strokes->height() / 2));
    EXPECT_TRUE(line->edged_strokes);
    EXPECT_TRUE(orientation->isEnabled());

    // An orientation beyond the items shows the last one and is kept.
    line->dashes_orientation = 7;
    // Selecting again makes the panel read the 7. Showing the last item instead must not write
    // that item's index back into the template.
    select({templates.at(0)});
    EXPECT_EQ(orientation->currentIndex(), orientation->count() - 1);
    EXPECT_EQ(line->dashes_orientation, 7);
}

TEST_F(EdgesPanel, TheMultiplierIsWrittenOnlyWhenTheUserChangesIt)
{
    auto* panel = open(20.0);
    ASSERT_NE(panel, nullptr);
    StrokesTemplateData* line = templates.at(0).data();
    select({templates.at(0)});
    auto* spin = control<QDoubleSpinBox>(panel, "multiplierSpin");
    // The template holds 20, but the spin box shows 10, the most it can. From here on the shown
    // and stored values differ, which is what the next step relies on.
    EXPECT_DOUBLE_EQ(spin->value(), 10.0);
    clearFlags(line);
    view->setHasChanges(false);
    const int rendersBefore = rendersSeen();
    ASSERT_TRUE(testsupport::focusAndWait(*spin));
    // Return finishes editing with the text untouched. Writing the shown value at this point would
    // turn the stored 20 into 10 without the user having changed anything.
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(line->edge_mul, 20.0);
    EXPECT_FALSE(anyFlag(line));
    EXPECT_FALSE(view->hasChanges());
    // A render is still requested although nothing was written.
    EXPECT_GE(rendersSeen() - rendersBefore, 1);

    // A value really typed is stored. It raises needContinuity but not needSources, and marks the
    // view as modified.
    type(spin, QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(line->edge_mul, 2.5);
    EXPECT_TRUE(line->needContinuity);
    EXPECT_FALSE(line->needSources);
    EXPECT_TRUE(view->hasChanges());
    EXPECT_EQ(stack()->count(), 0);
}
