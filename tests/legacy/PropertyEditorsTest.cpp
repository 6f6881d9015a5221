// The line-break, thickness, dash and bas-relief editors filled by the
// property controller's widget path from a saved project, used with the
// mouse and keyboard: what they write to the templates and to the history.

#include "EditorTestSupport.h"

#include "commands/commChangeTypeTemplates.h"
#include "legacy/BasreliefControl.h"
#include "legacy/DashAdvancedControl.h"
#include "legacy/DashControl.h"
#include "legacy/DashedLineAdvancedControl.h"
#include "legacy/LineAdvancedControl.h"
#include "legacy/LineControl.h"
#include "legacy/PropertiesControlNotifier.h"
#include "legacy/RiseControl.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "legacy/ThicknessControl.h"
#include "legacy/ThresholdControl.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

using namespace editortest;

namespace {

// Checks the legacy editors against templates loaded from a saved project, by what a gesture
// leaves in the five templates and on the undo stack. A test loads a setup, asks the fixture for
// the editor of a group id, works its handles, fields or switches, and reads the templates back
// through at(i). The order matters: an editor is requested after the load, because it shows the
// templates present at that moment. The stack count shared by all steps of a test tells one edit
// from several and from none. Tests that loop over rows delete the editor and hide the host before
// loading again.
enum : unsigned int {
    Continuity = 0x2010000u,
    Thickness = 0x2020000u,
    Dashes = 0x2050000u,
    Emboss = 0x2060000u,
};

// Settings every test starts from: a band of 100 ... 200, widths 0.2 to 1,
// dashes on with threshold 128, relief on with rise -1.5, a red line.
void baseline(StrokesTemplateData* t)
{
    t->uplimit = 100;
    t->downlimit = 200;
    t->null_in_cut = 0;
    t->base_width = 0.2;
    t->multiplier = 1.0;
    t->enbl_dotted = true;
    t->black_min_constlen = 0.4;
    t->black_max_len = 1.2;
    t->white_min_const_len = 0.3;
    t->white_max_len = 0.9;
    t->white_down_limit = 128;
    t->enbl_basrelief = true;
    t->bsrf_rise = -1.5;
    t->bsrf_random = 0.0;
    t->bsrf_smoothness = 0;
    t->color_mode = 2;
    t->color_argb = 0xffff0000u;
}

// Baseline runs first, so the extra settings win over it. The function is captured by value,
// because the returned setup outlives the argument.
TemplateSetup with(std::function<void(StrokesTemplateData*)> more)
{
    return [more](StrokesTemplateData* t) {
        baseline(t);
        more(t);
    };
}

// Searches at any depth for the object name. A miss is recorded as a failure but does not stop the
// test, and null is returned. Callers cast the result statically, so the name has to belong to a
// widget of the type they cast to.
QWidget* named(QWidget* in, const char* name)
{
    auto* w = in->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A point on the strip of a scale that no handle covers.
QPoint freeStripPoint(QWidget* scale, QWidget* strip)
{
    // Starts a tenth of the way in and moves on by 3 pixels until the topmost child at that point
    // is the strip itself; over a handle childAt returns the handle instead. The result is in the
    // strip's own coordinates, ready for a click on it.
    for (int x = strip->width() / 10; x < strip->width(); x += 3) {
        const QPoint p = strip->mapTo(scale, QPoint(x, strip->height() / 2));
        if (scale->childAt(p) == strip)
            return QPoint(x, strip->height() / 2);
    }
    ADD_FAILURE() << "no free point on the strip";
    return QPoint();
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PropertyEditors : public EditorFixture
{
};

// Runs each drag on a freshly loaded project and checks three things: the signals of the scale and
// of the editor's notifier, the single history entry with its text and id, and the values in all
// five templates.
TEST_F(PropertyEditors, EveryDragIsOneNamedStepWithItsSignals)
{
    struct Row
    {
        const char* name;
        unsigned int group;
        const char* scaleClass;
        const char* handle;
        int dx;
        int steps;
        const char* text;
        int code;
        // What the templates hold afterwards, from the values before and the
        // scale's width, by the Part's formulas.
        std::function<void(StrokesTemplateData*, double width)> check;
    };
    // Rows with 600 pixels run into an end of the scale and have exact results. Rows with one
    // short move depend on the width the layout gave the scale, so their checks compute the result
    // from it. For the rise that is 5 units per full width: 12 pixels on a scale of 240 turn -1.5
    // into -1.25.
    const Row rows[] = {
        {"line upper past the right end", Continuity, "LineControl", "upButton", 600, 6, "Edit break", 10,
         [](StrokesTemplateData* t, double) {
             // The handle stops at 255 on the scale, which is stored as 255 - 255 = 0.
             EXPECT_EQ(t->uplimit, 0);
             EXPECT_EQ(t->downlimit, 200);
         }},
        {"line lower past the left end", Continuity, "LineControl", "downButton", -600, 6, "Edit break", 10,
         [](StrokesTemplateData* t, double) {
             // The left end is 0 on the scale and is stored as 255; the other limit must keep its
             // 100.
             EXPECT_EQ(t->downlimit, 255);
             EXPECT_EQ(t->uplimit, 100);
         }},
        {"line lower past the upper", Continuity, "LineControl", "downButton", 500, 5, "Edit break", 10,
         [](StrokesTemplateData* t, double) { EXPECT_EQ(t->downlimit, t->uplimit); }},
        {"line upper 30 px right in one move", Continuity, "LineControl", "upButton", 30, 1, "Edit break", 10,
         [](StrokesTemplateData* t, double w) {
             // The handle starts at 155 and a pixel is worth 255 / w levels. With w = 510, 30
             // pixels add 15, so the scale stands at 170 and 85 is stored.
             const int up = std::min(255, int(155 + 30 * 255.0 / w));
             EXPECT_EQ(t->uplimit, 255 - up);
         }},
        {"threshold past the right end", Dashes, "ThresholdControl", "thresholdButton", 600, 6, "Edit dash", 13,
         [](StrokesTemplateData* t, double) { EXPECT_EQ(t->white_down_limit, 255); }},
        {"threshold past the left end", Dashes, "ThresholdControl", "thresholdButton", -600, 6, "Edit dash", 13,
         [](StrokesTemplateData* t, double) { EXPECT_EQ(t->white_down_limit, 0); }},
        {"threshold 20 px left in one move", Dashes, "ThresholdControl", "thresholdButton", -20, 1, "Edit dash",
         13,
         [](StrokesTemplateData* t, double w) {
             // Fractions are cut off after the clamp and not before it. With w = 510, 20 pixels
             // are 10 levels and the threshold becomes 118.
             EXPECT_EQ(t->white_down_limit, int(std::min(std::max(128 - 20 * 255.0 / w, 0.0), 255.0)));
         }},
        {"thickness upper past the right end", Thickness, "ThicknessControl", "thickButton", 600, 6,
         "Edit thickess", 11,
         [](StrokesTemplateData* t, double) {
             // The scale ends at 2.0, so the upper width stops there and the lower one is left
             // alone.
             EXPECT_EQ(t->multiplier, 2.0);
             EXPECT_EQ(t->base_width, 0.2);
         }},
        {"thickness lower past the upper", Thickness, "ThicknessControl", "baseButton", 600, 6, "Edit thickess",
         11,
         [](StrokesTemplateData* t, double) {
             // Unlike the limits of the line scale, the lower width is not stopped by the upper
             // one: it pushes the upper one along, and both end at 2.0.
             EXPECT_EQ(t->base_width, 2.0);
             EXPECT_EQ(t->multiplier, 2.0);
         }},
        {"thickness upper below the lower", Thickness, "ThicknessControl", "thickButton", -600, 6,
         "Edit thickess", 11,
         [](StrokesTemplateData* t, double) {
             // The same push in the other direction: the upper width takes the lower one down to 0
             // with it.
             EXPECT_EQ(t->multiplier, 0.0);
             EXPECT_EQ(t->base_width, 0.0);
         }},
        {"thickness lower 25 px right in one move", Thickness, "ThicknessControl", "baseButton", 25, 1,
         "Edit thickess", 11,
         [](StrokesTemplateData* t, double w) {
             // The full width stands for 2.0, so on a scale of 250 pixels 25 of them add 0.2 and
             // give 0.4. The computed value is compared with a tolerance of a few rounding steps,
             // the untouched one exactly.
             EXPECT_DOUBLE_EQ(t->base_width, 0.2 + 2.0 * 25 / w);
             EXPECT_EQ(t->multiplier, 1.0);
         }},
        {"dash past the right end", Dashes, "DashControl", "valueButton", 600, 6, "Edit dash", 13,
         [](StrokesTemplateData* t, double) {
             // The handle moves the shortest dash, which cannot exceed the longest one, so it
             // stops at 1.2 and not at an end of the scale.
             EXPECT_EQ(t->black_min_constlen, 1.2);
             EXPECT_EQ(t->black_max_len, 1.2);
         }},
        {"dash past the left end", Dashes, "DashControl", "valueButton", -600, 6, "Edit dash", 13,
         [](StrokesTemplateData* t, double) {
             EXPECT_EQ(t->black_min_constlen, 0.0);
             EXPECT_EQ(t->black_max_len, 1.2);
         }},
        {"rise past the right end", Emboss, "RiseControl", "riseButton", 600, 6, "Edit basrelief", 15,
         [](StrokesTemplateData* t, double) { EXPECT_EQ(t->bsrf_rise, 5.0); }},
        {"rise past the left end", Emboss, "RiseControl", "riseButton", -600, 6, "Edit basrelief", 15,
         [](StrokesTemplateData* t, double) { EXPECT_EQ(t->bsrf_rise, -5.0); }},
        {"rise 12 px right in one move", Emboss, "RiseControl", "riseButton", 12, 1, "Edit basrelief", 15,
         [](StrokesTemplateData* t, double w) { EXPECT_DOUBLE_EQ(t->bsrf_rise, -1.5 + 5.0 * 12 / w); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh project for each row: values and history start again, so a row does not depend
        // on the ones before it.
        load(baseline);
        QWidget* editor = nullptr;
        switch (row.group) {
        case Continuity: editor = editorOf<LineAdvancedControl>(row.group); break;
        case Thickness: editor = editorOf<ThicknessAdvancedControl>(row.group); break;
        case Dashes: editor = editorOf<DashedLineAdvancedControl>(row.group); break;
        default: editor = editorOf<BasreliefControl>(row.group); break;
        }
        ASSERT_NE(editor, nullptr);
        QWidget* scale = nullptr;
        for (QWidget* w : editor->findChildren<QWidget*>()) {
            // The table names the scale by its class, so the search compares the exact class name
            // from the meta object; an object of a derived class would not match.
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(row.scaleClass)) {
                scale = w;
                break;
            }
        }
        ASSERT_NE(scale, nullptr);
        QWidget* handle = named(scale, row.handle);
        // The scale is known here only as a QWidget, so its signals are looked up by name and not
        // by member pointer.
        auto started = spyOn(scale, "editingStarted");
        auto changed = spyOn(scale, "valueChanged");
        auto finished = spyOn(scale, "editingFinished");
        // The pointer is a plain QWidget, so the PropertiesBasics part that offers the notifier
        // has to be found at run time; null means the editor has none.
        auto* basics = dynamic_cast<PropertiesBasics*>(editor);
        ASSERT_NE(basics, nullptr);
        PropertiesControlNotifier* notifier = basics->notifier();
        QSignalSpy formStarted(notifier, &PropertiesControlNotifier::editingStarted);
        QSignalSpy formFinished(notifier, &PropertiesControlNotifier::editingFinished);
        // Read before the drag, because the checks need the width in force while the handle moves.
        const double width = scale->width();

        const int moves = drag(handle, row.dx, row.steps);
        EXPECT_EQ(started->count(), 1);
        // One more change than the moves reported by the drag: six moves must give seven, while
        // start and finish come once each.
        EXPECT_EQ(changed->count(), moves + 1);
        EXPECT_EQ(finished->count(), 1);
        EXPECT_EQ(formStarted.count(), 1);
        EXPECT_EQ(formFinished.count(), 1);
        // However many moves the drag had, the history gains a single entry, and the checks below
        // show that it covers all five templates.
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(stack()->command(0)->text(), QString::fromLatin1(row.text).toLower());
        EXPECT_EQ(stack()->command(0)->id(), row.code);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            row.check(at(i), width);
        }
        // Removed before the next row loads other templates, so that no editor of this row is left
        // behind in the host.
        delete editor;
        host->hide();
    }
}

TEST_F(PropertyEditors, APressAndReleaseWithoutMoveAddsNothing)
{
    load(baseline);
    struct Target
    {
        QWidget* editor;
        const char* handle;
    };
    QList<Target> targets;
    // Entries come in pairs: the second handle of an editor is added through targets.last(), so it
    // must directly follow the entry that created the editor.
    targets << Target{editorOf<LineAdvancedControl>(Continuity), "upButton"};
    targets << Target{targets.last().editor, "downButton"};
    targets << Target{editorOf<ThicknessAdvancedControl>(Thickness), "thickButton"};
    targets << Target{targets.last().editor, "baseButton"};
    targets << Target{editorOf<DashedLineAdvancedControl>(Dashes), "thresholdButton"};
    targets << Target{targets.last().editor, "valueButton"};
    targets << Target{editorOf<BasreliefControl>(Emboss), "riseButton"};
    for (const Target& target : targets) {
        SCOPED_TRACE(target.handle);
        QWidget* handle = named(target.editor, target.handle);
        // The events go to the window, so the centre of the handle is converted to window
        // coordinates. Press and release use the same point, which keeps the pointer from moving.
        const QPoint middle = inWindow(handle, handle->rect().center());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, middle);
        release(middle);
    }
    // Checked once after all seven handles; a single stray entry from one of them is enough to
    // fail.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(PropertyEditors, AStripClickFlipsTheDirectionOfAllFiveInOneStepThatUndoes)
{
    struct Row
    {
        const char* name;
        unsigned int group;
        const char* scaleClass;
        const char* before;
        const char* after;
        const char* text;
        std::function<bool(StrokesTemplateData*)> flag;
    };
    const Row rows[] = {
        {"line breaks", Continuity, "LineControl", "Break line on light", "Break line on dark", "Edit break",
         [](StrokesTemplateData* t) { return t->invert_cont; }},
        {"thickness", Thickness, "ThicknessControl", "Thicker on dark", "Thicker on light", "Edit thickess",
         [](StrokesTemplateData* t) { return t->invert_wdth; }},
        {"dash threshold", Dashes, "ThresholdControl", "Dashed line on light", "Dashed line on dark", "Edit dash",
         [](StrokesTemplateData* t) { return t->invert_dotted; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(baseline);
        // The saved bytes are the reference for the undo further down.
        const QByteArray before = saved(QStringLiteral("before.strx"));
        ASSERT_FALSE(before.isEmpty());
        // The three editors are unrelated types to the conditional operator, so each branch is
        // cast to QWidget* to give it one result type.
        QWidget* editor = row.group == Continuity  ? static_cast<QWidget*>(editorOf<LineAdvancedControl>(row.group))
                          : row.group == Thickness ? static_cast<QWidget*>(editorOf<ThicknessAdvancedControl>(row.group))
                                                   : static_cast<QWidget*>(editorOf<DashedLineAdvancedControl>(row.group));
        ASSERT_NE(editor, nullptr);
        QWidget* scale = nullptr;
        for (QWidget* w : editor->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(row.scaleClass))
                scale = w;
        ASSERT_NE(scale, nullptr);
        QWidget* strip = named(scale, "scaleWidget");
        EXPECT_EQ(strip->toolTip(), QString::fromLatin1(row.before));
        // The click must land on the strip and not on a handle, since pressing and releasing a
        // handle changes nothing.
        click(strip, freeStripPoint(scale, strip));
        EXPECT_EQ(strip->toolTip(), QString::fromLatin1(row.after));
        // The flags are false after loading and must be true in all five templates, not just in
        // the first.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(row.flag(at(i))) << i;
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(stack()->command(0)->text(), QString::fromLatin1(row.text).toLower());
        view->undo();
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(row.flag(at(i))) << i;
        // Comparing whole files also catches a side effect in a setting that the flags do not
        // show, for example a limit rewritten by the edit and not restored.
        const QByteArray undone = saved(QStringLiteral("undone.strx"));
        EXPECT_EQ(undone, before) << firstDifference(undone, before);
        delete editor;
        host->hide();
    }
}

TEST_F(PropertyEditors, LineFieldsShowTheLimitsAndConfirmingThemUnchangedWritesNothing)
{
    load(baseline);
    auto* editor = editorOf<LineAdvancedControl>(Continuity);
    ASSERT_NE(editor, nullptr);
    auto* up = static_cast<QSpinBox*>(named(editor, "upEdit"));
    auto* down = static_cast<QSpinBox*>(named(editor, "downEdit"));
    // The fields show the scale's side of the values: 255 - 100 = 155 and 255 - 200 = 55.
    EXPECT_EQ(up->text(), QStringLiteral("155"));
    EXPECT_EQ(down->text(), QStringLiteral("55"));
    type(up, QStringLiteral("155"));
    type(down, QStringLiteral("55"));
    // Typing the number already shown and confirming it must not count as an edit, or a history
    // entry would appear that changes nothing.
    EXPECT_EQ(stack()->count(), 0);
    // A lower limit above the upper one is held at it.
    type(down, QStringLiteral("200"));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(down->text(), QStringLiteral("155"));
    // The 200 typed is cut to 155, and 255 - 155 = 100 is stored, which equals the upper limit.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->downlimit, 100);
}

TEST_F(PropertyEditors, ATemplateWithoutBreakStyleKeepsNone)
{
    // The traced-area kind has no break style.
    load(baseline, false, 0x1001109u);
    // The baseline asks for 0, yet templates of this kind come back with -1, the value that stands
    // for no break style.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(at(i)->null_in_cut, -1);
    auto* editor = editorOf<LineAdvancedControl>(Continuity);
    ASSERT_NE(editor, nullptr);
    auto* box = static_cast<QComboBox*>(named(editor, "breakStyleBox"));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->currentText(), QStringLiteral("---"));
    // Moving a limit must not replace the -1 with a style read from the disabled box.
    drag(named(editor, "upButton"), 40, 2);
    ASSERT_EQ(stack()->count(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->null_in_cut, -1);
}

TEST_F(PropertyEditors, WidthFieldsMoveNothingWhileTypingZeroAndClampOnReturn)
{
    load(baseline);
    auto* editor = editorOf<ThicknessAdvancedControl>(Thickness);
    ASSERT_NE(editor, nullptr);
    auto* scale = editor->findChild<ThicknessControl*>();
    auto* base = static_cast<QDoubleSpinBox*>(named(editor, "baseEdit"));
    // The last argument leaves out the Return key, so the text stands in the field while the scale
    // and the history must still be unchanged.
    type(base, QStringLiteral("0"), false);
    EXPECT_EQ(scale->baseValue(), 0.2);
    EXPECT_EQ(stack()->count(), 0);
    // Return hands the typed 0 over: the lower width becomes 0, which is a valid width here, and
    // the upper one stays at 1.0.
    QTest::keyClick(base, Qt::Key_Return);
    EXPECT_EQ(scale->baseValue(), 0.0);
    ASSERT_EQ(stack()->count(), 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->base_width, 0.0);
        EXPECT_EQ(at(i)->multiplier, 1.0);
    }
    // Confirming a field as it stands records nothing.
    auto* thick = named(editor, "thicknessEdit");
    // The field needs the keyboard focus for Return to reach it. Nothing is typed, so the count
    // must stay at the one entry from above.
    ASSERT_TRUE(testsupport::focusAndWait(*thick));
    QTest::keyClick(thick, Qt::Key_Return);
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(PropertyEditors, EditsWriteOnlyWhatTheGestureChanged)
{
    // A 3 mm template on a scale that ends at 2; a rise the field would
    // round and clamp and a trembling the box shows to six digits, as other
    // editors of the system may leave them.
    load(with([](StrokesTemplateData* t) {
        t->multiplier = 3.0;
        t->bsrf_smoothness = 3;
    }));
    // Written straight into the loaded templates, after saving and reading, so the editors meet
    // values that did not pass through a field first.
    for (int i = 0; i < 5; ++i) {
        at(i)->bsrf_rise = 12.345678;
        at(i)->bsrf_random = 0.123456789;
    }
    auto* thickness = editorOf<ThicknessAdvancedControl>(Thickness);
    ASSERT_NE(thickness, nullptr);
    QWidget* strip = named(thickness->findChild<ThicknessControl*>(), "scaleWidget");
    click(strip, freeStripPoint(thickness->findChild<ThicknessControl*>(), strip));
    ASSERT_EQ(stack()->count(), 1);
    // Only the direction may change. A width of 3.0 written back from the scale would have become
    // 2.0.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(at(i)->invert_wdth);
        EXPECT_EQ(at(i)->multiplier, 3.0);
        EXPECT_EQ(at(i)->base_width, 0.2);
    }

    auto* relief = editorOf<BasreliefControl>(Emboss);
    ASSERT_NE(relief, nullptr);
    auto* rise = named(relief, "riseEdit");
    ASSERT_TRUE(testsupport::focusAndWait(*rise));
    QTest::keyClick(rise, Qt::Key_Return);
    // The field shows a rounded and limited rise, so Return on it must not be taken for a new
    // value; the count is still that of the strip click.
    EXPECT_EQ(stack()->count(), 1);
    // Switching off writes the switch alone.
    QTest::mouseClick(static_cast<QToolButton*>(named(relief, "basreliefSwitcher")), Qt::LeftButton);
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->command(1)->id(), 15);
    // Exact comparison on purpose: a number read back from the text of a field would have lost its
    // last digits.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(at(i)->enbl_basrelief);
        EXPECT_EQ(at(i)->bsrf_rise, 12.345678);
        EXPECT_EQ(at(i)->bsrf_random, 0.123456789);
        EXPECT_EQ(at(i)->bsrf_smoothness, 3);
    }
}

TEST_F(PropertyEditors, ThresholdFieldTakesAGreyLevel)
{
    load(baseline);
    auto* editor = editorOf<DashedLineAdvancedControl>(Dashes);
    ASSERT_NE(editor, nullptr);
    auto* field = static_cast<QLineEdit*>(named(editor, "thresholdEdit"));
    EXPECT_EQ(field->text(), QStringLiteral("128"));
    type(field, QStringLiteral("128"));
    // Confirming the 128 already shown leaves the history empty, so the single entry checked next
    // belongs to the 999.
    EXPECT_EQ(stack()->count(), 0);
    type(field, QStringLiteral("999"));
    ASSERT_EQ(stack()->count(), 1);
    // Grey levels end at 255; the field is corrected to the value that was stored.
    EXPECT_EQ(field->text(), QStringLiteral("255"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->white_down_limit, 255);
}

TEST_F(PropertyEditors, DashLengthFieldsShowAndTakeWholeLengths)
{
    load(with([](StrokesTemplateData* t) {
        t->black_min_constlen = 0.5;
        t->black_max_len = 12.5;
        t->white_min_const_len = 1.0;
    }));
    // As another editor of the system may leave it: more digits than the field shows.
    for (int i = 0; i < 5; ++i)
        at(i)->white_max_len = 3.14159265;
    auto* editor = editorOf<DashedLineAdvancedControl>(Dashes);
    ASSERT_NE(editor, nullptr);
    // Both controls contain fields named minEdit and maxEdit, so those are looked up inside one
    // control and not in the whole editor, where the first match would win.
    auto* dashes = static_cast<DashAdvancedControl*>(named(editor, "dashControl"));
    auto* gaps = static_cast<DashAdvancedControl*>(named(editor, "spaceControl"));
    auto* dashMax = static_cast<QLineEdit*>(named(dashes, "maxEdit"));
    EXPECT_EQ(dashMax->text(), QStringLiteral("12.5"));
    // Confirming the other field keeps the longest dash whole.
    type(named(dashes, "minEdit"), QStringLiteral("2"));
    // Only the minimum was typed, so one entry is expected; the maximum beside it must not be
    // written from its text.
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->id(), 13);
    // A gap maximum the field shows to six digits is kept whole too.
    type(named(gaps, "minEdit"), QStringLiteral("1.5"));
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->black_min_constlen, 2.0);
        EXPECT_EQ(at(i)->black_max_len, 12.5);
        EXPECT_EQ(at(i)->white_min_const_len, 1.5);
        // Had the gap maximum been taken from its field, six digits would have turned it into
        // 3.14159.
        EXPECT_EQ(at(i)->white_max_len, 3.14159265);
    }
    // A maximum typed below the minimum changes nothing.
    type(dashMax, QStringLiteral("1"));
    // The shortest dash is 2.0 by now, so a longest dash of 1 is refused: no entry and no change
    // to the 12.5, while the field keeps the typed text.
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(dashMax->text(), QStringLiteral("1"));
    EXPECT_EQ(at(0)->black_max_len, 12.5);
}

TEST_F(PropertyEditors, ANumberTypedIntoATremblingOrSmoothingBoxIsOneStep)
{
    load(with([](StrokesTemplateData* t) {
        t->bsrf_random = 0.5;
        t->bsrf_smoothness = 4;
    }));
    auto* editor = editorOf<BasreliefControl>(Emboss);
    ASSERT_NE(editor, nullptr);
    auto* trembling = static_cast<QComboBox*>(named(editor, "tremblingBox"));
    auto* smoothing = static_cast<QComboBox*>(named(editor, "smoothBox"));
    // Typing below works only while the box is editable, so this is checked before the first key.
    ASSERT_TRUE(trembling->isEditable());
    EXPECT_EQ(trembling->currentText(), QStringLiteral("0.5"));
    type(trembling, QStringLiteral("12"));
    ASSERT_EQ(stack()->count(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->bsrf_random, 12.0);
    // The second box gets its own entry, and the loop after it confirms that the trembling of 12
    // is not written over by the smoothing edit.
    type(smoothing, QStringLiteral("12"));
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->bsrf_smoothness, 12);
        EXPECT_EQ(at(i)->bsrf_random, 12.0);
    }
    // Choosing "no" writes 0 at once.
    trembling->setCurrentIndex(0);
    ASSERT_EQ(stack()->count(), 3);
    // With "no" chosen the box stops taking typed numbers.
    EXPECT_FALSE(trembling->isEditable());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->bsrf_random, 0.0);
}

TEST_F(PropertyEditors, AUniformPictureGivesOneWidth)
{
    // The second argument asks for the uniform picture, for which the editor offers a single
    // width.
    load(baseline, true);
    auto* editor = editorOf<ThicknessAdvancedControl>(Thickness);
    ASSERT_NE(editor, nullptr);
    auto* scale = editor->findChild<ThicknessControl*>();
    EXPECT_TRUE(scale->isSingleValue());
    EXPECT_FALSE(named(scale, "thickButton")->isVisible());
    EXPECT_FALSE(named(editor, "thicknessEdit")->isVisible());
    // A widget counts as visible only when its parents are shown too. This check proves that the
    // editor is on screen, so the two hidden results above are not true by accident.
    EXPECT_TRUE(named(editor, "baseEdit")->isVisible());
    drag(named(scale, "baseButton"), 40, 4);
    ASSERT_EQ(stack()->count(), 1);
    // The baseline has two different widths, 0.2 and 1.0; moving the one handle must write the
    // same new width to both fields.
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(at(i)->base_width, 0.2);
        EXPECT_EQ(at(i)->base_width, at(i)->multiplier);
    }
}

TEST_F(PropertyEditors, AColourChangeRepaintsTheWedgeAndTheDashBar)
{
    load(baseline);
    auto* thickness = editorOf<ThicknessAdvancedControl>(Thickness);
    auto* dashes = editorOf<DashedLineAdvancedControl>(Dashes);
    ASSERT_NE(thickness, nullptr);
    ASSERT_NE(dashes, nullptr);
    auto* wedgeScale = thickness->findChild<ThicknessControl*>();
    auto* dashScale = static_cast<DashAdvancedControl*>(named(dashes, "dashControl"))->scale();
    // Where the wedge lies: a few pixels left of the upper handle, on the
    // middle line (half height t * 4 / W there).
    const double L = std::max(wedgeScale->width() - 11.0, 7.0);
    // Position of the upper handle in pixels. On a scale from 0 to 2 that is 211 wide, L is 200
    // and a width of 1.0 lies at 100, so the colour is sampled at 97.
    const int t = int(wedgeScale->thickValue() * L / (wedgeScale->maxValue() - wedgeScale->minValue()));
    const QPoint inWedge(t - 3, wedgeScale->height() / 2);
    QWidget* bar = named(dashScale, "scaleWidget");
    // Taken on the strip but mapped to the dash scale, because the picture is grabbed from the
    // scale and is read in its coordinates.
    const QPoint inBar = bar->mapTo(dashScale, QPoint(bar->width() * 4 / 5, bar->height() / 2));
    const auto colourAt = [](QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); };
    EXPECT_EQ(colourAt(wedgeScale, inWedge), QColor(Qt::red));
    EXPECT_EQ(colourAt(dashScale, inBar), QColor(Qt::red));

    // The colour is changed directly in the data, so the signal sent next is what tells the
    // editors to paint again. No command is involved, which the empty history confirms.
    for (int i = 0; i < 5; ++i)
        at(i)->color_argb = 0xff0000ffu;
    emit vEnvironment::instance()->colorChanged();
    EXPECT_EQ(colourAt(wedgeScale, inWedge), QColor(Qt::blue));
    EXPECT_EQ(colourAt(dashScale, inBar), QColor(Qt::blue));
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(PropertyEditors, AfterAKindChangeEditsGoToTheNewTemplates)
{
    load(baseline);
    auto* editor = editorOf<LineAdvancedControl>(Continuity);
    ASSERT_NE(editor, nullptr);
    // The templates from before the change are kept, to show at the end that the edit did not
    // reach them.
    QList<TGraphicsBase> old;
    for (const TStrokesTemplate& t : templates)
        old << t;
    // The circle kind.
    view->execute(new commChangeTypeTemplates(QStringLiteral("change kind"), old, 0x1001103u, view.get()), true);
    // The list still names the replaced templates, so it is filled again from the model before
    // at(i) is used.
    templates.clear();
    collect(TGraphicsGroup(view->model()));
    ASSERT_EQ(templates.size(), 5);
    // Different data pointers prove that the change of kind put new objects in place; otherwise
    // the test would show nothing.
    ASSERT_NE(templates.first().data(), old.first().data());
    // The editor was opened before the change and is not opened again, so it has to find the new
    // templates by itself.
    drag(named(editor, "upButton"), 600, 3);
    // The change of kind and the drag.
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->uplimit, 0) << i;
        EXPECT_EQ(TStrokesTemplate(old.at(i))->uplimit, 100) << i;
    }
}

TEST_F(PropertyEditors, ADoubleClickJoinsTheTwoWidths)
{
    struct Row
    {
        const char* handle;
        double width;  // both widths afterwards
    };
    // On the upper handle the lower one comes up to it; on the lower handle
    // the upper one comes down to it.
    const Row rows[] = {{"thickButton", 1.0}, {"baseButton", 0.2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handle);
        load(baseline);
        auto* editor = editorOf<ThicknessAdvancedControl>(Thickness);
        ASSERT_NE(editor, nullptr);
        QWidget* handle = named(editor->findChild<ThicknessControl*>(), row.handle);
        // Sent to the window at the centre of the handle, in window coordinates. The presses and
        // releases that make up a double click must still give a single entry.
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(handle, handle->rect().center()));
        ASSERT_EQ(stack()->count(), 1);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(at(i)->base_width, row.width);
            EXPECT_EQ(at(i)->multiplier, row.width);
        }
        delete editor;
        host->hide();
    }
}

TEST_F(PropertyEditors, SwitchingDashesOffGreysTheScalesOutInOneStep)
{
    load(baseline);
    auto* editor = editorOf<DashedLineAdvancedControl>(Dashes);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(static_cast<QToolButton*>(named(editor, "switcher")), Qt::LeftButton);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->text(), QStringLiteral("edit dash"));
    // The threshold and the dash scales sit in separate containers, and both have to follow the
    // switch.
    EXPECT_FALSE(named(editor, "thresholdControls")->isEnabled());
    EXPECT_FALSE(named(editor, "dashControls")->isEnabled());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(at(i)->enbl_dotted);
    // A greyed scale ignores the mouse.
    drag(named(editor, "valueButton"), 60, 3);
    drag(named(editor, "thresholdButton"), 60, 3);
    // Neither drag added an entry; the one counted is the switch itself.
    EXPECT_EQ(stack()->count(), 1);
    // Switching on again is an edit of its own, so the count goes to two and the containers accept
    // input again.
    QTest::mouseClick(static_cast<QToolButton*>(named(editor, "switcher")), Qt::LeftButton);
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_TRUE(named(editor, "dashControls")->isEnabled());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(at(i)->enbl_dotted);
}
