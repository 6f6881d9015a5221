// The line-interval editor over the five templates of a form: the drawn
// slider dragged with the mouse, the field typed into, the even/odd box,
// and what reaches the templates and the history.

#include "PanelTestSupport.h"

#include "commands/commChangeTypeTemplates.h"
#include "legacy/IntervalControl.h"
#include "legacy/LinePropertiesControl.h"

#include <QComboBox>
#include <QLineEdit>

using namespace editortest;

namespace {

// The tests read these two properties straight from the templates, so they check what was stored
// and not just what the editor shows.
const unsigned int IntervalId = 0x11000001u;
const unsigned int MiddleId = 0x11000003u;

// Most tenths have no exact binary form, so the distance to the nearest whole number is compared
// with a tolerance: 2.34 gives 23.4, which is 0.4 away from 23 and fails, while 2.3 passes despite
// rounding noise.
bool onTenths(double v)
{
    return std::abs(v * 10.0 - std::round(v * 10.0)) < 1e-9;
}

} // namespace

class IntervalEditor : public PanelFixture
{
protected:
    // Returns null when loading the form failed, so callers must check the result before using it.
    // The editor is parented to host and gets every loaded template, which is why one edit is
    // expected in all five.
    LinePropertiesControl* open(double interval, double middle = 0.0)
    {
        FormRecipe recipe;
        recipe.templates = 5;
        recipe.setup = [=](StrokesTemplateData* t) {
            t->setPropertyDouble(IntervalId, interval);
            t->setPropertyDouble(MiddleId, middle);
        };
        loadForms({recipe});
        // A fatal failure inside a helper only leaves that helper, so it has to be asked for here
        // before the templates are used.
        if (HasFatalFailure())
            return nullptr;
        auto* editor = new LinePropertiesControl(host.get());
        for (const TStrokesTemplate& t : templates)
            editor->appendObject(t);
        host->layout()->addWidget(editor);
        host->resize(420, 60);
        // An ASSERT macro returns void and would not compile in a function that returns a pointer.
        EXPECT_TRUE(testsupport::showAndWait(*host));
        return editor;
    }

    double interval(int i) const { return templates.at(i)->getPropertyDouble(IntervalId, -1); }
    double middle(int i) const { return templates.at(i)->getPropertyDouble(MiddleId, -1); }
    QWidget* handle(LinePropertiesControl* e) const { return e->findChild<QWidget*>(QStringLiteral("sliderButton")); }
    IntervalControl* slider(LinePropertiesControl* e) const { return e->findChild<IntervalControl*>(); }
    QLineEdit* field(LinePropertiesControl* e) const { return e->findChild<QLineEdit*>(QStringLiteral("intervalEdit")); }
};

TEST_F(IntervalEditor, DragsHoldTheEndsAndMoveInTenthsWithOneStepEach)
{
    auto* editor = open(3.0);
    ASSERT_NE(editor, nullptr);
    IntervalControl* scale = slider(editor);
    EXPECT_DOUBLE_EQ(scale->intervalValue(), 3.0);
    QList<double> seen;
    // The connection stays for the later drags too, so seen keeps growing, but it is examined only
    // after the first one.
    QObject::connect(scale, &IntervalControl::valueChanged, [&](IntervalControl* c) { seen << c->intervalValue(); });

    drag(handle(editor), 37, 7);
    ASSERT_FALSE(seen.isEmpty());
    // Values announced on the way are checked as well as the final one.
    for (double v : seen) {
        EXPECT_TRUE(onTenths(v)) << v;
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 10.0);
    }
    EXPECT_GT(scale->intervalValue(), 3.0);
    // However many values the drag announced, the history gains a single command.
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->text(), QStringLiteral("edit interval"));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(interval(i), scale->intervalValue(), 1e-9) << i;

    // The distance is far larger than the 420 wide host, so the value must stop at the end, 10.
    drag(handle(editor), 3000, 4);
    EXPECT_DOUBLE_EQ(scale->intervalValue(), 10.0);
    EXPECT_EQ(field(editor)->text(), QStringLiteral("10"));
    // Confirming the end as shown writes nothing.
    type(field(editor), QStringLiteral("10"));
    // One command for each of the two drags; the retyped 10 added none.
    EXPECT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(interval(i), 10.0, 1e-9) << i;

    // At the left end the slider shows 0; the templates get the smallest interval they take.
    drag(handle(editor), -3000, 4);
    EXPECT_DOUBLE_EQ(scale->intervalValue(), 0.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(interval(i), 0.1, 1e-9) << i;
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(IntervalEditor, TypedValuesAreRoundedToTenthsAndTheShownValueRecordsNothing)
{
    auto* editor = open(1.0);
    ASSERT_NE(editor, nullptr);
    type(field(editor), QStringLiteral("2.34"));
    EXPECT_DOUBLE_EQ(slider(editor)->intervalValue(), 2.3);
    EXPECT_EQ(field(editor)->text().trimmed(), QStringLiteral("2.3"));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(interval(i), 2.3, 1e-9) << i;
    ASSERT_EQ(stack()->count(), 1);
    // The text differs from the shown 2.3 but the number is the same, so the count must stay at 1.
    type(field(editor), QStringLiteral("2.30"));
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(IntervalEditor, OddAndEvenWriteTheMiddleOnlyToEveryTemplate)
{
    // 12 lies beyond the slider's end, so shown (10) and stored (12) values differ. Had the box
    // written the shown interval along with the middle, the templates would drop to 10.
    auto* editor = open(12.0);
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(slider(editor)->intervalValue(), 10.0);
    auto* position = editor->findChild<QComboBox*>(QStringLiteral("positionControl"));
    ASSERT_TRUE(testsupport::focusAndWait(*position));
    QTest::keyClick(position, Qt::Key_Down);
    ASSERT_EQ(position->currentText(), QStringLiteral("Odd"));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->text(), QStringLiteral("edit interval"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(middle(i), 50.0) << i;
        // The interval the slider cannot show stays as stored.
        EXPECT_NEAR(interval(i), 12.0, 1e-9) << i;
    }
    QTest::keyClick(position, Qt::Key_Up);
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(middle(i), 0.0) << i;
    // Undo takes back only the second choice, so the middle returns to 50 from the first one.
    view->undo();
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(middle(i), 50.0) << i;
}

TEST_F(IntervalEditor, AShownOddTemplateRecordsNothingAndAfterAKindChangeEditsReachTheNewTemplates)
{
    auto* editor = open(1.5, 50.0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QComboBox*>(QStringLiteral("positionControl"))->currentText(), QStringLiteral("Odd"));
    // Showing stored values in the editor must not count as an edit.
    EXPECT_EQ(stack()->count(), 0);
    QList<TGraphicsBase> old;
    for (const TStrokesTemplate& t : templates)
        old << t;
    // The circle kind.
    view->execute(new commChangeTypeTemplates(QStringLiteral("change kind"), old, 0x1001103u, view.get()), true);
    // interval() reads through this list, so it is refilled from the model; otherwise the last
    // loop would look at the replaced templates.
    templates.clear();
    collect(TGraphicsGroup(view->model()));
    ASSERT_EQ(templates.size(), 5);
    // Proves the command really put new objects in place, without which the edit below would show
    // nothing about following them.
    ASSERT_NE(templates.first().data(), old.first().data());
    type(field(editor), QStringLiteral("4.00"));
    // The kind change is the first command, the typed interval the second.
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(interval(i), 4.0, 1e-9) << i;
}
