// The line style and colour editors filled by the property controller's
// widget path from a saved project, used with the keyboard: what they show,
// what they write to the templates and what they leave in the history.

#include "EditorTestSupport.h"

#include "dialogs/QtColorPicker.h"
#include "legacy/ColorControl.h"
#include "legacy/LineStyleControl.h"
#include "legacy/PropertiesControlNotifier.h"
#include "templates/advanced/TFreeStrokesTemplate.h"

#include <QComboBox>

using namespace editortest;

namespace {

enum : unsigned int {
    Style = 0x2030000u,
    Colour = 0x2040000u,
};

// Starts width_mode and both cups at 0, so that one step down in their boxes shows up as 1. The
// two numbers are the ones the tests vary: terminals may be fractional, smoothing is a whole
// number.
void styled(StrokesTemplateData* t, double terminals, int smoothing)
{
    t->width_mode = 0;
    t->curve_cup_front = 0;
    t->curve_cup_back = 0;
    t->null_tails_count = terminals;
    t->smooth_width = smoothing;
}

// A missing child is recorded as a failure under its object name and comes back as null; ASSERT
// cannot be used here because it returns without a value.
template <typename Widget>
Widget* child(QWidget* in, const char* name)
{
    auto* w = in->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The colour in the middle of the button's face, as the screen shows it.
QColor faceColour(QtColorPicker* picker)
{
    // grab() paints the widget into a pixmap, so this reads drawn pixels and not the picker's
    // stored value. QColor built from a QRgb drops the alpha, so the result is opaque and its
    // rgba() has 0xff on top.
    return QColor(picker->grab().toImage().pixel(picker->width() / 2, picker->height() / 2));
}

} // namespace

class StyleColorEditors : public EditorFixture
{
protected:
    // A key pressed on a box that holds the keyboard, as a person would.
    void key(QComboBox* box, Qt::Key which)
    {
        // A key sent to a box without focus would not show what the keyboard does. A failed ASSERT
        // leaves key() alone, not the test that called it, so the checks after the call still run.
        ASSERT_TRUE(testsupport::focusAndWait(*box));
        QTest::keyClick(box, which);
    }

    QString undoText(int i) const { return stack()->command(i)->text(); }
};

TEST_F(StyleColorEditors, TerminalsShowTheirCountAndNoWritesNoughtToEveryTemplateInOneStep)
{
    load([](StrokesTemplateData* t) { styled(t, 3, 5); });
    // The project is saved before the edit and again after the undo; comparing the whole bytes
    // would also show a field that the checks in the loop do not name.
    const QByteArray before = saved(QStringLiteral("before.strx"));
    auto* editor = editorOf<LineStyleControl>(Style);
    ASSERT_NE(editor, nullptr);
    auto* terminals = child<QComboBox>(editor, "terminalsBox");
    auto* smoothing = child<QComboBox>(editor, "smoothThicknessBox");
    EXPECT_EQ(terminals->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(terminals->isEditable());
    EXPECT_EQ(smoothing->currentText(), QStringLiteral("5"));
    EXPECT_EQ(child<QComboBox>(editor, "curveCup")->currentText(), QStringLiteral("quad"));
    EXPECT_EQ(stack()->count(), 0);
    QSignalSpy finished(editor->notifier(), &PropertiesControlNotifier::editingFinished);

    // "no" stands just above the number in the list, so one step up from 3 reaches it and writes 0
    // at once, with no Return needed.
    key(terminals, Qt::Key_Up);
    EXPECT_EQ(terminals->currentText(), QStringLiteral("no"));
    EXPECT_FALSE(terminals->isEditable());
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(undoText(0), QStringLiteral("edit style"));
    EXPECT_EQ(stack()->command(0)->id(), 14);
    EXPECT_EQ(finished.count(), 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(i)->null_tails_count, 0.0);
        EXPECT_EQ(at(i)->smooth_width, 5);
        EXPECT_EQ(at(i)->width_mode, 0);
        EXPECT_EQ(at(i)->curve_cup_front, 0);
        EXPECT_EQ(at(i)->curve_cup_back, 0);
    }
    view->undo();
    const QByteArray undone = saved(QStringLiteral("undone.strx"));
    EXPECT_EQ(undone, before) << firstDifference(undone, before);
}

TEST_F(StyleColorEditors, AFractionalCountIsANumberAndOtherBoxesLeaveIt)
{
    load([](StrokesTemplateData* t) { styled(t, 2.5, 0); });
    auto* editor = editorOf<LineStyleControl>(Style);
    ASSERT_NE(editor, nullptr);
    auto* terminals = child<QComboBox>(editor, "terminalsBox");
    auto* smoothing = child<QComboBox>(editor, "smoothThicknessBox");
    EXPECT_EQ(terminals->currentText(), QStringLiteral("2.5"));
    EXPECT_EQ(smoothing->currentText(), QStringLiteral("no"));
    EXPECT_FALSE(smoothing->isEditable());

    // Each box writes its own setting alone.
    key(child<QComboBox>(editor, "curvatureBox"), Qt::Key_Down);
    key(child<QComboBox>(editor, "curveCup"), Qt::Key_Down);
    // The file holds 0 for smoothing, so the 5 expected below is the number the editor itself
    // offers when leaving "no".
    key(smoothing, Qt::Key_Down);
    // Three edits in a row from three boxes stay three entries; they must not be merged into one.
    ASSERT_EQ(stack()->count(), 3);
    EXPECT_TRUE(smoothing->isEditable());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(i)->width_mode, 1);
        EXPECT_EQ(at(i)->curve_cup_front, 1);
        EXPECT_EQ(at(i)->curve_cup_back, 1);
        EXPECT_EQ(at(i)->smooth_width, 5);
        EXPECT_EQ(at(i)->null_tails_count, 2.5);
    }
    // Away to none and back: the count comes back as it was.
    key(terminals, Qt::Key_Up);
    EXPECT_EQ(at(2)->null_tails_count, 0.0);
    key(terminals, Qt::Key_Down);
    // Three entries from before, one for going to "no" and one for coming back make 5. The 2.5 has
    // to be remembered by the editor, because the templates held 0 in between.
    EXPECT_EQ(stack()->count(), 5);
    EXPECT_EQ(terminals->currentText(), QStringLiteral("2.5"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->null_tails_count, 2.5) << i;
}

TEST_F(StyleColorEditors, RoundCapsOfTheKindShowAndStayUnwritten)
{
    // A drawn template of dots always has round caps, whatever it keeps.
    load(
        [](StrokesTemplateData* t) {
            styled(t, 0, 0);
            static_cast<FreeStrokesTemplateData*>(t)->type_conv = ConvolutionDots;
        },
        false, 0x100110au);
    // Without this the test would prove nothing: round must come from the kind, as the stored cups
    // are 0, which shows as "quad" in the first test.
    ASSERT_TRUE(at(0)->alwaysRoundCups());
    auto* editor = editorOf<LineStyleControl>(Style);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(child<QComboBox>(editor, "curveCup")->currentText(), QStringLiteral("round"));
    // An edit in another box is the risky moment: writing back what the cup box shows would turn
    // the stored 0 into round.
    key(child<QComboBox>(editor, "curvatureBox"), Qt::Key_Down);
    ASSERT_EQ(stack()->count(), 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(at(i)->width_mode, 1) << i;
        EXPECT_EQ(at(i)->curve_cup_front, 0) << i;
        EXPECT_EQ(at(i)->curve_cup_back, 0) << i;
    }
}

TEST_F(StyleColorEditors, ATypedNumberIsOneStepWhenConfirmed)
{
    // One typed entry and its outcome. written tells whether a history entry and an
    // editingFinished are due; terminals and smoothing are the values expected in the templates
    // afterwards, whichever box was used.
    struct Row
    {
        const char* box;
        const char* typed;
        Qt::Key confirm; // Return, or Tab to leave the box
        bool written;
        const char* shown; // what the box shows afterwards
        double terminals;
        int smoothing;
    };
    // The templates start at 3 terminals and smoothing 5. Typing 0 is accepted and shown as "no";
    // -4 and x1 are refused and the box returns to 3; 3 is the stored value, so confirming it
    // writes nothing; 2.5 is refused for smoothing, which takes whole numbers.
    const Row rows[] = {
        {"terminalsBox", "12", Qt::Key_Return, true, "12", 12, 5},
        {"terminalsBox", "0.75", Qt::Key_Tab, true, "0.75", 0.75, 5},
        {"terminalsBox", "0", Qt::Key_Return, true, "no", 0, 5},
        {"terminalsBox", "-4", Qt::Key_Return, false, "3", 3, 5},
        {"terminalsBox", "x1", Qt::Key_Tab, false, "3", 3, 5},
        {"terminalsBox", "3", Qt::Key_Return, false, "3", 3, 5},
        {"smoothThicknessBox", "17", Qt::Key_Tab, true, "17", 3, 17},
        {"smoothThicknessBox", "2.5", Qt::Key_Return, false, "5", 3, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.box) + " " + row.typed);
        load([](StrokesTemplateData* t) { styled(t, 3, 5); });
        auto* editor = editorOf<LineStyleControl>(Style);
        ASSERT_NE(editor, nullptr);
        auto* box = child<QComboBox>(editor, row.box);
        QSignalSpy finished(editor->notifier(), &PropertiesControlNotifier::editingFinished);
        // The false leaves the entry unconfirmed, so the templates can be checked before the
        // confirming key is sent.
        type(box, QString::fromLatin1(row.typed), false);
        // Keystrokes alone write nothing.
        EXPECT_EQ(stack()->count(), 0);
        EXPECT_EQ(at(0)->null_tails_count, 3.0);
        EXPECT_EQ(at(0)->smooth_width, 5);
        QTest::keyClick(box, row.confirm);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(box->currentText(), QString::fromLatin1(row.shown));
        EXPECT_EQ(stack()->count(), row.written ? 1 : 0);
        EXPECT_EQ(finished.count(), row.written ? 1 : 0);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(at(i)->null_tails_count, row.terminals);
            EXPECT_EQ(at(i)->smooth_width, row.smoothing);
        }
        delete editor;
        host->hide();
    }
}

TEST_F(StyleColorEditors, ChoosingPaletteWritesTheModeAndTheShownColourInOneStep)
{
    // Mode 0 is shown as Black. Mode 3 has no entry in the box, so the box opens with empty text;
    // both have to be left for Palette and brought back by undo.
    for (const int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        load([mode](StrokesTemplateData* t) {
            t->color_mode = mode;
            t->color_argb = mode == 3 ? 0xff804020u : 0;
        });
        const QByteArray before = saved(QStringLiteral("before.strx"));
        auto* editor = editorOf<ColorControl>(Colour);
        ASSERT_NE(editor, nullptr);
        auto* box = child<QComboBox>(editor, "colorMode");
        auto* picker = child<QtColorPicker>(editor, "colorPicker");
        EXPECT_EQ(box->currentText(), mode == 0 ? QStringLiteral("Black") : QString());
        EXPECT_FALSE(picker->isVisible());
        QSignalSpy repaints(vEnvironment::instance(), &vEnvironment::colorChanged);
        QSignalSpy finished(editor->notifier(), &PropertiesControlNotifier::editingFinished);

        // End goes to the last entry, so it reaches Palette from Black as well as from a box with
        // nothing chosen.
        key(box, Qt::Key_End);
        EXPECT_EQ(box->currentText(), QStringLiteral("Palette"));
        EXPECT_TRUE(picker->isVisible());
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(undoText(0), QStringLiteral("edit color"));
        EXPECT_EQ(stack()->command(0)->id(), 12);
        EXPECT_EQ(repaints.count(), 1);
        EXPECT_EQ(finished.count(), 1);
        // The expected colour is read from the painted button, so the test holds the templates to
        // the colour the user sees, whatever that is.
        const QColor shown = faceColour(picker);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(at(i)->color_mode, 2);
            EXPECT_EQ(at(i)->color_argb, shown.rgba());
        }
        view->undo();
        const QByteArray undone = saved(QStringLiteral("undone.strx"));
        EXPECT_EQ(undone, before) << firstDifference(undone, before);
        delete editor;
        host->hide();
    }
}

TEST_F(StyleColorEditors, APickedColourAndWhiteAreOneStepEachAndWhiteKeepsTheColour)
{
    load([](StrokesTemplateData* t) {
        t->color_mode = 2;
        t->color_argb = 0xff00a651u;
    });
    auto* editor = editorOf<ColorControl>(Colour);
    ASSERT_NE(editor, nullptr);
    auto* picker = child<QtColorPicker>(editor, "colorPicker");
    EXPECT_EQ(picker->text(), QStringLiteral("Pure Green"));
    EXPECT_EQ(faceColour(picker), QColor(0x00, 0xa6, 0x51));

    // What a pick from the button's swatches does.
    picker->setCurrentColor(QColor(QStringLiteral("#0054a6")));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->id(), 12);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(i)->color_argb, 0xff0054a6u) << i;

    auto* box = child<QComboBox>(editor, "colorMode");
    // White stands just above Palette. Choosing it changes color_mode from 2 to 1 and leaves
    // color_argb alone, so the picked colour stays in the template.
    key(box, Qt::Key_Up);
    EXPECT_EQ(box->currentText(), QStringLiteral("White"));
    EXPECT_FALSE(picker->isVisible());
    ASSERT_EQ(stack()->count(), 2);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(i)->color_mode, 1);
        EXPECT_EQ(at(i)->color_argb, 0xff0054a6u);
    }
}

TEST_F(StyleColorEditors, ShowingAColourOutsideTheSwatchesAddsCustomAndWritesNothing)
{
    // A translucent colour: the button shows it opaque, the file keeps it.
    load([](StrokesTemplateData* t) {
        t->color_mode = 2;
        t->color_argb = 0x80123456u;
    });
    const QByteArray before = saved(QStringLiteral("before.strx"));
    // The spy starts before the editor is made, so that a write caused by filling the boxes would
    // be counted.
    QSignalSpy repaints(vEnvironment::instance(), &vEnvironment::colorChanged);
    auto* editor = editorOf<ColorControl>(Colour);
    ASSERT_NE(editor, nullptr);
    auto* picker = child<QtColorPicker>(editor, "colorPicker");
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->text(), QStringLiteral("Custom"));
    // 0x80123456 is alpha 80, red 12, green 34 and blue 56 in hexadecimal; the picker holds the
    // last three with full alpha.
    EXPECT_EQ(picker->currentColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(faceColour(picker), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(repaints.count(), 0);
    const QByteArray after = saved(QStringLiteral("after.strx"));
    EXPECT_EQ(after, before) << firstDifference(after, before);
}
