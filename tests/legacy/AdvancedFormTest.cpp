// The advanced properties form following the selection and curve picks:
// the template page as it shows each kind of template, what typing and
// clicking write to the template, and the wrinkle records of a picked
// wrinkle curve as they are saved and read back.

#include "PanelTestSupport.h"

#include "legacy/AAdvancedPropertiesForm.h"
#include "templates/WrinkleRec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

using namespace editortest;

// Fixture for the form's tests: open() builds a project and shows the form, and each test then
// picks something through select() or curveSelected. Expectations compare the form's controls with
// the template fields or curve properties behind them, so both directions are covered: data to
// control on a pick, control to data on an edit.
class AdvancedForm : public PanelFixture
{
protected:
    // Loads one form with two templates and two wrinkle lines, so index 1 is valid for both in the
    // tests. The setup goes in before loading, letting a test choose template values that exist
    // before the first selection.
    AAdvancedPropertiesForm* open(const TemplateSetup& setup = TemplateSetup())
    {
        FormRecipe recipe;
        recipe.templates = 2;
        recipe.setup = setup;
        recipe.wrinkles << QLineF(10, 10, 60, 40) << QLineF(10, 50, 70, 20);
        loadForms({recipe});
        // A fatal failure inside loadForms() only leaves that function, so it has to be checked
        // here. Callers assert on the null result before using the form.
        if (HasFatalFailure())
            return nullptr;
        return show();
    }

    // The host becomes the form's parent and deletes it, so tests must not. The host has to be
    // really on screen, because isVisible(), focus and simulated input depend on it.
    AAdvancedPropertiesForm* show()
    {
        auto* form = new AAdvancedPropertiesForm(host.get());
        host->layout()->addWidget(form);
        host->resize(340, 470);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        return form;
    }

    // Finds a child by its exact object name and by type. Asking for QWidget matches any control,
    // which suits checks that only need isEnabled(). ASSERT macros need a void function, hence the
    // EXPECT here.
    template <typename T>
    T* control(AAdvancedPropertiesForm* form, const char* name)
    {
        auto* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Parses the stored property text again, so tests check what was written to the curve rather
    // than what the boxes display.
    static WrinkleRec record(const TGraphicsBase& curve, unsigned int id)
    {
        WrinkleRec r;
        r.readData(curve->getPropertyVariant(id, QVariant()).toString());
        return r;
    }
};

TEST_F(AdvancedForm, TheTemplatePageShowsEachCombinationOfModeEdgeAndGlobal)
{
    auto* form = open();
    ASSERT_NE(form, nullptr);
    StrokesTemplateData* t = templates.at(0).data();
    for (int style : {1, 2}) {
        for (bool edge : {false, true}) {
            for (bool global : {false, true}) {
                for (bool crossed : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("style %1 edge %2 global %3 crossed %4")
                                     .arg(style).arg(edge).arg(global).arg(crossed).toStdString());
                    // The fields are set behind the form's back, so the select() below must run on
                    // every pass to make the page read them again.
                    t->style = style;
                    t->is_edge = edge;
                    t->edge_global = global;
                    t->edged_strokes = crossed;
                    select({templates.at(0)});
                    ASSERT_EQ(form->currentPage(), AAdvancedPropertiesForm::TemplatePage);
                    const bool line = style == 1;
                    EXPECT_EQ(control<QCheckBox>(form, "crossEdgesEnbl")->isChecked(), edge);
                    auto* local = control<QCheckBox>(form, "isLocal");
                    // With edge, global and style 1 the box is unchecked; with the same flags and
                    // style 2 it is checked, since the global flag counts only for style 1.
                    // Without edge it is unchecked and disabled whatever the rest.
                    EXPECT_EQ(local->isChecked(), edge && !(line && global));
                    EXPECT_EQ(local->isEnabled(), edge);
                    EXPECT_EQ(control<QCheckBox>(form, "crossedStrokesEnbl")->isChecked(), line && crossed);
                    for (const char* name : {"crossedDirecrion", "lengthBlack", "lengthWhite"})
                        EXPECT_EQ(control<QWidget>(form, name)->isEnabled(), line && crossed) << name;
                }
            }
        }
    }
    // Refreshing the controls sixteen times must not count as editing.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(AdvancedForm, PagesFollowTheSelection)
{
    auto* form = open();
    ASSERT_NE(form, nullptr);
    select({});
    EXPECT_EQ(form->currentPage(), AAdvancedPropertiesForm::EmptyPage);
    EXPECT_TRUE(control<QLabel>(form, "label")->isVisible());
    EXPECT_EQ(control<QLabel>(form, "label")->text(), QStringLiteral("No selected objects"));
    select({forms.at(0)});
    EXPECT_EQ(form->currentPage(), AAdvancedPropertiesForm::FormPage);
    // Selecting the form alone names no curve, so the wrinkle boxes have nothing to edit and stay
    // disabled.
    for (const char* name : {"wrinkleShiftA", "wrinkleShiftB", "wrinkleSmoothA", "wrinkleSmoothB"})
        EXPECT_FALSE(control<QWidget>(form, name)->isEnabled()) << name;
    select({templates.at(1)});
    EXPECT_EQ(form->currentPage(), AAdvancedPropertiesForm::TemplatePage);
}

TEST_F(AdvancedForm, ATypedLengthIsWrittenOnceAndOtherEditsKeepWhatTheBoxesCannotShow)
{
    auto* form = open([](StrokesTemplateData* t) {
        t->style = 1;
        t->edged_strokes = true;
        t->length_black = 40.5;
        t->length_white = 20.0;
        t->crossed_dir = 7;
    });
    ASSERT_NE(form, nullptr);
    StrokesTemplateData* t = templates.at(0).data();
    select({templates.at(0)});
    // The integer box shows 40 for 40.5, and direction 7 appears as index 3. Both displayed values
    // differ from the stored ones, so writing every control back on any edit would damage the
    // template.
    EXPECT_EQ(control<QSpinBox>(form, "lengthBlack")->value(), 40);
    EXPECT_EQ(control<QComboBox>(form, "crossedDirecrion")->currentIndex(), 3);

    // An unrelated switch leaves the direction no item names and the rounded length as stored.
    auto* wrinkles = control<QCheckBox>(form, "wrinklesEnbl");
    // The click lands near the left edge, on the check indicator, because a check box ignores
    // clicks beyond its indicator and text.
    click(wrinkles, QPoint(8, wrinkles->height() / 2));
    EXPECT_FALSE(t->wrinkles_enbl);
    EXPECT_EQ(t->crossed_dir, 7);
    EXPECT_DOUBLE_EQ(t->length_black, 40.5);

    // A direction change leaves the length the box rounded as it was.
    auto* direction = control<QComboBox>(form, "crossedDirecrion");
    ASSERT_TRUE(testsupport::focusAndWait(*direction));
    // Up moves from the displayed index 3 to 2, and that index is stored as the direction,
    // replacing 7.
    QTest::keyClick(direction, Qt::Key_Up);
    EXPECT_EQ(t->crossed_dir, 2);
    EXPECT_DOUBLE_EQ(t->length_black, 40.5);

    view->setHasChanges(false);
    // Earlier edits may already have raised these counters, so only the differences are compared.
    // Typing two digits must give one render and one update, not one per key.
    const int rendersBefore = rendersSeen();
    const int updatesBefore = workspaceUpdates->count();
    type(control<QWidget>(form, "lengthBlack"), QStringLiteral("55"));
    EXPECT_DOUBLE_EQ(t->length_black, 55.0);
    EXPECT_EQ(rendersSeen() - rendersBefore, 1);
    EXPECT_EQ(workspaceUpdates->count() - updatesBefore, 1);
    EXPECT_TRUE(view->hasChanges());
    EXPECT_EQ(t->crossed_dir, 2);
    EXPECT_DOUBLE_EQ(t->length_white, 20.0);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(AdvancedForm, WrinkleColumnsWriteRecordsThatSurviveSaveAndLoad)
{
    auto* form = open();
    ASSERT_NE(form, nullptr);
    const TGraphicsBase curve = forms.at(0)->wrinkles().at(1);
    // A record that does not parse shows the defaults.
    curve->setPropertyVariant(WrinkleRec::SideBProperty, QStringLiteral("<wrinkle smooth="));
    emit vEnvironment::instance()->curveSelected(curve);
    ASSERT_EQ(form->currentPage(), AAdvancedPropertiesForm::FormPage);
    const WrinkleRec defaults;
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(form, "wrinkleShiftB")->value(), defaults.shift);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(form, "wrinkleSmoothB")->value(), defaults.smooth);

    view->setHasChanges(false);
    type(control<QWidget>(form, "wrinkleShiftA"), QStringLiteral("2.5"));
    type(control<QWidget>(form, "wrinkleSmoothA"), QStringLiteral("4.25"));
    // Side B gets zero for both values, which makes its record inactive, while side A with 2.5 and
    // 4.25 stays active. The two sides are separate properties of the same curve.
    type(control<QWidget>(form, "wrinkleShiftB"), QStringLiteral("0"));
    type(control<QWidget>(form, "wrinkleSmoothB"), QStringLiteral("0"));
    EXPECT_TRUE(view->hasChanges());
    const WrinkleRec a = record(curve, WrinkleRec::SideAProperty);
    EXPECT_DOUBLE_EQ(a.shift, 2.5);
    EXPECT_DOUBLE_EQ(a.smooth, 4.25);
    EXPECT_TRUE(a.active);
    const WrinkleRec b = record(curve, WrinkleRec::SideBProperty);
    EXPECT_DOUBLE_EQ(b.shift, 0.0);
    EXPECT_DOUBLE_EQ(b.smooth, 0.0);
    EXPECT_FALSE(b.active);

    const QString file = path(QStringLiteral("wrinkles.strx"));
    ASSERT_TRUE(controller->saveProject(file));
    ASSERT_TRUE(read(file).finished);
    const TFreeMesh reloaded(TGraphicsGroup(view->model())->children().first());
    ASSERT_EQ(reloaded->wrinkles().size(), 2);
    const TGraphicsBase back = reloaded->wrinkles().at(1);
    // Loading must have produced a new object; otherwise the loop below would compare the curve
    // with itself and pass without testing the file.
    ASSERT_NE(back.data(), curve.data());
    // The inactive side is compared too, so its zeros and its flag must come through the file just
    // as the active side's values do.
    for (unsigned int id : {WrinkleRec::SideAProperty, WrinkleRec::SideBProperty}) {
        const WrinkleRec was = record(curve, id);
        const WrinkleRec now = record(back, id);
        EXPECT_DOUBLE_EQ(now.shift, was.shift) << id;
        EXPECT_DOUBLE_EQ(now.smooth, was.smooth) << id;
        EXPECT_EQ(now.active, was.active) << id;
    }
    EXPECT_EQ(stack()->count(), 0);
}
