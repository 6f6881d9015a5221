// The place-image and mask-modify dialogs as a person answers them: choices
// clicked, amounts typed and stepped by keys, OK and Cancel pressed, judged by
// what the dialogs show and the number they hand back.

#include "dialogs/MaskModifyDialog.h"
#include "dialogs/PlaceImageDialog.h"

#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

QRadioButton* choice(QDialog& dialog, const char* name)
{
    return dialog.findChild<QRadioButton*>(QString::fromLatin1(name));
}

void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Which choices are offered, which one shows checked, and the number OK
// hands back, for each way the caller can open the dialog; a choice clicked
// by the person wins when it is offered.
TEST(PlaceImageDialogTest, OkHandsBackTheCheckedChoiceAndOnlyAnOfferedOne)
{
    const struct
    {
        const char* name;
        bool newProject, replaceCurrent, newLayer;
        const char* click;
        const char* checked;
        int action;
    } cases[] = {
        {"only a new project", true, false, false, nullptr, "newProject", 1},
        {"all offered, untouched", true, true, true, nullptr, "newProject", 1},
        {"new layer clicked", true, true, true, "createLayer", "createLayer", 3},
        {"replace current clicked", true, true, true, "replaceCurrent", "replaceCurrent", 2},
        {"no new project offered", false, true, true, nullptr, "createLayer", 3},
        {"only replace current offered", false, true, false, nullptr, "replaceCurrent", 2},
        {"nothing offered", false, false, false, nullptr, "newProject", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceImageDialog dialog(c.newProject, c.replaceCurrent, c.newLayer);
        ASSERT_TRUE(testsupport::showAndWait(dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Place Image"));
        QRadioButton* project = choice(dialog, "newProject");
        QRadioButton* layer = choice(dialog, "createLayer");
        QRadioButton* replace = choice(dialog, "replaceCurrent");
        ASSERT_TRUE(project && layer && replace);
        EXPECT_EQ(project->text(), QStringLiteral("New Project"));
        EXPECT_EQ(layer->text(), QStringLiteral("New Layer"));
        EXPECT_EQ(replace->text(), QStringLiteral("Replace Current"));
        // Top to bottom: New Project, New Layer, Replace Current.
        EXPECT_LT(project->y(), layer->y());
        EXPECT_LT(layer->y(), replace->y());
        EXPECT_EQ(project->isEnabled(), c.newProject);
        EXPECT_EQ(replace->isEnabled(), c.replaceCurrent);
        EXPECT_EQ(layer->isEnabled(), c.newLayer);
        if (c.click) {
            QRadioButton* clicked = choice(dialog, c.click);
            QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, QPoint(4, clicked->height() / 2));
        }
        EXPECT_TRUE(choice(dialog, c.checked)->isChecked());
        // Only one choice is ever checked.
        EXPECT_EQ(int(project->isChecked()) + int(layer->isChecked()) + int(replace->isChecked()), 1);
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(dialog.action(), c.action);
    }
}

// A click on a choice that is not offered changes nothing.
TEST(PlaceImageDialogTest, AClickOnAChoiceNotOfferedIsIgnored)
{
    PlaceImageDialog dialog(true, false, false);
    ASSERT_TRUE(testsupport::showAndWait(dialog));
    QRadioButton* layer = choice(dialog, "createLayer");
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(4, layer->height() / 2));
    EXPECT_FALSE(layer->isChecked());
    EXPECT_EQ(dialog.action(), 1);
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

// Each mode's label, set as plain text; a mode outside the three keeps the
// form's own text.
TEST(MaskModifyDialogTest, EachModeShowsItsLabel)
{
    const struct
    {
        int mode;
        const char* text;
    } cases[] = {{0, "Contract by:"}, {1, "Expand by:"}, {2, "Width:"}, {5, "TextLabel"}, {-1, "TextLabel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MaskModifyDialog dialog(static_cast<MaskModifyDialog::MaskMode>(c.mode));
        ASSERT_TRUE(testsupport::showAndWait(dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modify Mask"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("modifyLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(label->isVisible());
    }
}

// Border (mode 2): the amount shows " px"; OK untouched gives 1; keys and
// typing never take it below 1 or above 99.
TEST(MaskModifyDialogTest, TheAmountStaysWithinOneAndNinetyNine)
{
    struct Step
    {
        const char* name;
        std::function<void(QSpinBox*)> act;
        int value;
    };
    const Step steps[] = {
        {"untouched", [](QSpinBox*) {}, 1},
        {"down from 1", [](QSpinBox* edit) { QTest::keyClick(edit, Qt::Key_Down); }, 1},
        {"page up twelve times",
         [](QSpinBox* edit) {
             for (int i = 0; i < 12; ++i)
                 QTest::keyClick(edit, Qt::Key_PageUp);
         },
         99},
        {"typed 250",
         [](QSpinBox* edit) {
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("250"));
         },
         25},
        {"typed 0",
         [](QSpinBox* edit) {
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("0"));
         },
         1},
        {"typed 7", [](QSpinBox* edit) {
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("7"));
         },
         7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        MaskModifyDialog dialog(MaskModifyDialog::Border);
        auto* edit = dialog.findChild<QSpinBox*>(QStringLiteral("modifyEdit"));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(testsupport::focusAndWait(*edit));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("modifyLabel"))->text(), QStringLiteral("Width:"));
        EXPECT_EQ(edit->suffix(), QStringLiteral(" px"));
        EXPECT_TRUE(edit->text().endsWith(QStringLiteral(" px")));
        step.act(edit);
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(dialog.value(), step.value);
    }
}

} // namespace
