// The template-button strip as an embedding window uses it: a shown canvas
// with a document of strokes groups, the strip set on its view and shown,
// driven by clicks on its buttons and on the canvas, judged by what the
// buttons show, what the document holds and what the undo stack records.

#include "view/InputTestSupport.h"

#include "library/MiniBrowserTemplates.h"
#include "library/PresetsFrame.h"
#include "library/vPresetTemplate.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "support/Eventually.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUndoStack>

namespace {

// Drives the strip of template buttons over a live canvas and compares three views of the same
// state: the buttons in the row, the selection and children of the document, and the undo stack.
// The Strip fixture puts meshes straight into the model, each with a preset stored under this
// property number, and open() then attaches the strip and announces the model, which fills the
// row. Meshes added or brought back later need another modelChanged before the row is looked at.
// Helpers read the buttons from the layout on each call, and slots without a button to click are
// invoked by name.
constexpr unsigned int PresetProperty = 17;

// One flat colour, so that the middle pixel is the same however the strip scales the picture for
// its icon.
QImage filled(QColor colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The colour in the middle of what a button shows as its icon.
QColor iconColour(const QPushButton* button)
{
    // An icon may hand back a pixmap smaller than the size asked for, so the middle is worked out
    // from the real size: a picture 32 wide is read at column 16. A null image gives an invalid
    // colour, which equals none of the expected ones.
    const QImage image = button->icon().pixmap(QSize(45, 45)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// The preset is made from a group with one linear template. Its caption is what the tests look for
// as the button's tooltip, and its preview is what they look for in the icon.
vPresetTemplate makePreset(const QString& caption, QColor colour)
{
    TStrokesGroup source;
    source->addTemplate(TLinearStrokesTemplate());
    vPresetTemplate preset(source);
    preset->setCaption(caption);
    preset.setPreviewPreset(filled(colour));
    return preset;
}

// Answers the preset properties dialog as a user does: a new caption, then Ok.
class PropertiesAnswer : public QObject
{
public:
    // The filter sits on the application because the dialog doesn't exist yet: it is made inside
    // the slot under test. The object must therefore be created before that slot is invoked, and
    // the destructor takes the filter off again.
    explicit PropertiesAnswer(QString caption) : _caption(std::move(caption)) { qApp->installEventFilter(this); }
    ~PropertiesAnswer() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // An application filter sees the events of every object in the main thread, so the type,
        // the event and the object name are all tested. `shown` goes up once per Show event, which
        // lets a test also prove that no dialog came.
        if (dialog && event->type() == QEvent::Show && dialog->objectName() == QLatin1String("PresetProperties")) {
            ++shown;
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("captionEdit")))
                edit->setText(_caption);
            QPushButton* ok = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                                  ->button(QDialogButtonBox::Ok);
            // The click is queued so that it arrives from an event loop, after the handling of the
            // Show event is over. A direct click would try to close the dialog while it is still
            // being shown.
            QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
        }
        // False lets the event go on to the dialog, which still has to handle its own showing.
        return false;
    }

private:
    QString _caption;
};

struct Strip : ::testing::Test
{
    // Declared before the strip, and so destroyed after it: the strip is given a pointer to this
    // canvas's view, which has to outlive it.
    inputtest::CanvasView canvas{1.0};
    MiniBrowserTemplates strip;
    QList<TFreeMesh> groups;

    // Free meshes side by side on the page, one linear template each; the
    // preset of each is its own unless given.
    void addGroups(int count, const QList<vPresetTemplate>& presets = {})
    {
        // With i counted from 0 the meshes cover x from 10 to 50, 55 to 95, 100 to 140 and so on,
        // with a gap of 5 between them. Positions start again at each call, whereas captions and
        // colours go by the size of `groups`, so clearing that list restarts the numbering.
        for (int i = 0; i < count; ++i) {
            TFreeMesh mesh(QRectF(10 + 45 * i, 10, 40, 40));
            mesh->addTemplate(TLinearStrokesTemplate());
            mesh->setCaption(QStringLiteral("group %1").arg(groups.size()));
            const vPresetTemplate preset = i < presets.size()
                                               ? presets.at(i)
                                               : makePreset(QStringLiteral("preset %1").arg(groups.size()),
                                                            QColor(40 * groups.size(), 200, 90));
            mesh->setPropertyObject(PresetProperty, preset);
            TGraphicsGroup(canvas.root)->addChild(mesh);
            groups.append(mesh);
        }
    }

    // The embedding window's steps: the view, the strip shown, the model announced.
    bool open()
    {
        // The order counts: the strip needs its view before modelChanged is sent, since that
        // signal is what builds the row. When the window doesn't show, the result is false and the
        // signal isn't sent.
        canvas.view.updateModel();
        strip.setWorkspace(&canvas.view);
        strip.move(0, 400);
        if (!testsupport::showAndWait(strip))
            return false;
        emit vEnvironment::instance()->modelChanged();
        return true;
    }

    QWidget* row() const { return strip.findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget(); }

    // What the row holds, left to right: "group" buttons by tooltip, "+" for
    // Add strokes, "-" for Remove strokes (hidden ones in brackets), "~" for a spacer.
    QStringList rowItems() const
    {
        QStringList items;
        QLayout* layout = row()->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            // An item of a layout holds either a widget or a spacer, so the cast gives null for a
            // spacer. "?" is left for a widget that is no push button, and would make the
            // comparison in a test fail visibly.
            QLayoutItem* item = layout->itemAt(i);
            auto* button = qobject_cast<QPushButton*>(item->widget());
            QString text = item->spacerItem() ? QStringLiteral("~") : QStringLiteral("?");
            if (button && button->toolTip() == QLatin1String("Add strokes"))
                text = QStringLiteral("+");
            else if (button && button->toolTip() == QLatin1String("Remove strokes"))
                text = QStringLiteral("-");
            else if (button)
                text = button->toolTip();
            // isHidden() looks at the button's own state; isVisible() would also be false whenever
            // a parent isn't on screen, and would then put every button in brackets.
            if (button && button->isHidden())
                text = QStringLiteral("[%1]").arg(text);
            items << text;
        }
        return items;
    }

    QList<QPushButton*> groupButtons() const
    {
        QList<QPushButton*> out;
        QLayout* layout = row()->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget());
            // Being checkable is what tells the buttons of groups from Add strokes and Remove
            // strokes here. They come in layout order, which the tests rely on when they match
            // button i with group i.
            if (button && button->isCheckable())
                out << button;
        }
        return out;
    }

    QPushButton* byTip(const char* tip) const
    {
        for (QPushButton* button : row()->findChildren<QPushButton*>())
            if (button->toolTip() == QLatin1String(tip))
                return button;
        return nullptr;
    }
    QPushButton* addButton() const { return byTip("Add strokes"); }
    QPushButton* removeButton() const { return byTip("Remove strokes"); }

    // This list and the two below have one entry per group in the same order, so a test can
    // compare all three with a single expected list.
    QList<bool> checks() const
    {
        QList<bool> out;
        for (QPushButton* button : groupButtons())
            out << button->isChecked();
        return out;
    }
    QList<bool> selectedGroups() const
    {
        QList<bool> out;
        for (const TFreeMesh& g : groups)
            out << g->isSelected();
        return out;
    }
    QList<bool> selectedTemplates() const
    {
        QList<bool> out;
        for (const TFreeMesh& g : groups)
            out << g->childAt(0)->isSelected();
        // The first child is the linear template that addGroups puts into each mesh.
        return out;
    }
    QList<TGraphicsBase> modelChildren() const { return TGraphicsGroup(canvas.root)->children(); }
};

} // namespace

TEST_F(Strip, AModelWithoutStrokesGroupsShowsOnlyAddStrokes)
{
    REQUIRE_CANVAS_VIEW(canvas);
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("Frame"));
    EXPECT_EQ(strip.size(), QSize(608, 84));
    // Until the first model change after the view is set there is no row.
    strip.setWorkspace(&canvas.view);
    // Setting the view alone builds nothing: the buttons are expected only once open() has sent
    // the signal.
    EXPECT_TRUE(strip.findChildren<QPushButton*>().isEmpty());

    // A layer section and a plain group under the model are no strokes groups.
    TGraphicsGroup(canvas.root)->addChild(TLrSection());
    TGraphicsGroup(canvas.root)->addChild(TGraphicsGroup());
    ASSERT_TRUE(open());
    // The Remove button is part of the row from the start but hidden, as nothing is selected yet.
    EXPECT_EQ(rowItems(), QStringList({"+", "[-]", "~"}));
    EXPECT_TRUE(addButton()->text().isEmpty());
    EXPECT_FALSE(addButton()->icon().isNull());
    EXPECT_EQ(addButton()->size(), QSize(70, 70));
    EXPECT_EQ(removeButton()->text(), QStringLiteral("-"));

    // Beside strokes groups they still get no button.
    addGroups(2);
    // These meshes went into the model directly, without a command or a signal, so the strip has
    // to be told.
    emit vEnvironment::instance()->modelChanged();
    EXPECT_EQ(rowItems(), QStringList({"preset 0", "preset 1", "+", "[-]", "~"}));
    for (QPushButton* button : groupButtons()) {
        EXPECT_EQ(button->size(), QSize(70, 70));
        EXPECT_EQ(button->iconSize(), QSize(45, 45));
    }
    // Each shows its preset's preview.
    EXPECT_EQ(iconColour(groupButtons().at(1)), QColor(40, 200, 90));
}

TEST_F(Strip, AGroupWithoutPresetShowsNullAndTheEmptyIcon)
{
    REQUIRE_CANVAS_VIEW(canvas);
    addGroups(1);
    // Done before open(), so the row is built for a group that has no preset from the start.
    groups.first()->removePropertyObject(PresetProperty);
    ASSERT_TRUE(open());
    EXPECT_EQ(rowItems(), QStringList({"null", "+", "[-]", "~"}));
    EXPECT_FALSE(groupButtons().first()->icon().isNull());
}

TEST_F(Strip, ClickingAButtonSelectsItsGroupAlone)
{
    REQUIRE_CANVAS_VIEW(canvas);
    addGroups(3);
    ASSERT_TRUE(open());
    struct Step {
        int button;
        QList<bool> selected; // groups, and their templates alike, after the click
    };
    // The steps build on each other and can't be reordered freely: the third one unchecks button 0
    // only because the second one has checked it, and the last starts with nothing selected.
    const QList<Step> steps = {
        {1, {false, true, false}},  // unchecked: its group alone
        {0, {true, false, false}},  // another one: the former is let go
        {0, {false, false, false}}, // checked: nothing is left selected
        {2, {false, false, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        QTest::mouseClick(groupButtons().at(step.button), Qt::LeftButton);
        EXPECT_EQ(selectedGroups(), step.selected);
        EXPECT_EQ(selectedTemplates(), step.selected);
        EXPECT_EQ(checks(), step.selected);
        EXPECT_EQ(removeButton()->isVisible(), step.selected.contains(true));
        // The view's own selection has to agree with the flags on the groups: one child when a
        // group is selected, none after button 0 has been unchecked.
        EXPECT_EQ(canvas.view.selection(false)->getChildsCount(), step.selected.count(true));
    }
}

TEST_F(Strip, ASelectionMadeOnTheCanvasChecksItsButton)
{
    REQUIRE_CANVAS_VIEW(canvas);
    addGroups(3);
    ASSERT_TRUE(open());
    canvas.view.setTool(AbstractToolData::SelectionTool);

    // The point is (75, 30), the middle of the second mesh, which covers x from 55 to 95 and y
    // from 10 to 50. The empty spot used below, (180, 100), lies right of the third mesh, which
    // ends at 140, and under the whole row.
    canvas.click(QPointF(10 + 45 + 20, 30));
    EVENTUALLY_EQ(checks(), (QList<bool>{false, true, false}));
    EXPECT_TRUE(removeButton()->isVisible());

    // A click on the empty page clears the selection.
    canvas.click(QPointF(180, 100));
    EVENTUALLY_EQ(checks(), (QList<bool>{false, false, false}));
    EXPECT_FALSE(removeButton()->isVisible());

    // The hub's unselect-all request reaches the groups through the strip too.
    canvas.view.setSelection({groups.at(0), groups.at(2)}, true);
    EXPECT_EQ(checks(), (QList<bool>{true, false, true}));
    emit vEnvironment::instance()->unselectAll(true);
    EXPECT_EQ(selectedGroups(), (QList<bool>{false, false, false}));
    EXPECT_EQ(checks(), (QList<bool>{false, false, false}));
}

TEST_F(Strip, RemovingSelectedGroupsIsOneUndoStep)
{
    REQUIRE_CANVAS_VIEW(canvas);
    struct Case {
        QList<int> selected;
        QString text;
    };
    // The text names the group when just one is removed, and is general for two or more. Each case
    // starts from the full model, because the one before ends with an undo.
    const QList<Case> cases = {
        {{1}, QStringLiteral("delete 'group 1'")},
        {{0, 2}, QStringLiteral("delete selected")},
        {{0, 1, 2}, QStringLiteral("delete selected")},
    };
    addGroups(3);
    ASSERT_TRUE(open());
    const QList<TGraphicsBase> before = modelChildren();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<TGraphicsBase> chosen;
        for (int i : c.selected)
            chosen << groups.at(i);
        canvas.view.setSelection(chosen, true);
        ASSERT_TRUE(removeButton()->isVisible());
        QUndoStack* stack = canvas.view.undoStack();
        // Noted before the click because text() counts commands from 0: the command about to be
        // pushed gets exactly this number, and the index then moves one further.
        const int index = stack->index();
        QTest::mouseClick(removeButton(), Qt::LeftButton);

        ASSERT_EQ(stack->index(), index + 1);
        EXPECT_EQ(stack->text(index), c.text);
        // Built by taking the chosen groups out of the old list, so the comparison also covers the
        // order of those that stay.
        QList<TGraphicsBase> left = before;
        for (const TGraphicsBase& g : chosen)
            left.removeAll(g);
        EXPECT_EQ(modelChildren(), left);
        // The row follows at once.
        EXPECT_EQ(groupButtons().size(), left.size());

        // One undo brings every removed group back in its place.
        canvas.view.undo();
        EXPECT_EQ(modelChildren(), before);
        // After the undo the test announces the model itself, while after the removal above the
        // row had to follow without any help.
        emit vEnvironment::instance()->modelChanged();
        EXPECT_EQ(groupButtons().size(), before.size());
    }
}

TEST_F(Strip, RemovalWithNothingSelectedPushesNothing)
{
    REQUIRE_CANVAS_VIEW(canvas);
    addGroups(2);
    ASSERT_TRUE(open());
    canvas.view.unselectAll(true);
    // The button is hidden when nothing is selected and can't be clicked, so its slot is invoked
    // by name. invokeMethod returns false when it finds no such slot, and the ASSERT then reports
    // a renamed one.
    ASSERT_TRUE(QMetaObject::invokeMethod(&strip, "_remove_button_clicked"));
    EXPECT_EQ(canvas.view.undoStack()->count(), 0);
    EXPECT_EQ(modelChildren().size(), 2);
}

TEST_F(Strip, RemovingAnOpaqueMaskRendersTheOthersFromTheMaskStep)
{
    REQUIRE_CANVAS_VIEW(canvas);
    struct Case {
        const char* name;
        bool enabled;
        bool transparent;
        bool renders;
    };
    const Case cases[] = {
        {"opaque", true, false, true},
        {"transparent", true, true, false},
        {"disabled", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the model from the case before. The loop runs over a list returned by value, so
        // removing children doesn't disturb it; clearing `groups` as well makes the new captions
        // start at 0 again.
        for (const TGraphicsBase& g : modelChildren())
            TGraphicsGroup(canvas.root)->removeChild(g);
        groups.clear();
        addGroups(3);
        ASSERT_TRUE(open());
        groups.at(1)->setMaskEnabled(c.enabled);
        groups.at(1)->setTransparentMask(c.transparent);
        for (const TFreeMesh& g : groups) {
            // The flags are cleared after the mask settings and before the removal, so whatever is
            // set later comes from what follows. Without this, marks left over from building the
            // groups would make the "transparent" and "disabled" cases fail.
            g->setMaskChanged(false);
            auto* t = static_cast<StrokesTemplateData*>(g->childAt(0).data());
            t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
        }
        // Created after the setup, so that only render requests made from here on are counted.
        QSignalSpy renders(vEnvironment::instance(), &vEnvironment::startRender);
        canvas.view.setSelection({groups.at(1)}, true);
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        ASSERT_EQ(modelChildren().size(), 2);

        EXPECT_EQ(renders.count(), c.renders ? 1 : 0);
        // These are the two groups left in the model. The list still holds the removed one at
        // index 1, so the numbers haven't shifted.
        for (int i : {0, 2}) {
            auto* t = static_cast<StrokesTemplateData*>(groups.at(i)->childAt(0).data());
            EXPECT_EQ(groups.at(i)->isMaskChanged(), c.renders) << i;
            EXPECT_EQ(t->needContinuity, c.renders) << i;
            EXPECT_EQ(t->needColors, c.renders) << i;
            // From the mask step on, not from the sources.
            EXPECT_FALSE(t->needSources) << i;
        }
    }
}

TEST_F(Strip, APresetChangeRefreshesEveryButtonOfThatPreset)
{
    REQUIRE_CANVAS_VIEW(canvas);
    const vPresetTemplate shared = makePreset(QStringLiteral("shared"), Qt::red);
    const vPresetTemplate other = makePreset(QStringLiteral("other"), Qt::blue);
    addGroups(3, {shared, other, shared});
    ASSERT_TRUE(open());
    EXPECT_EQ(rowItems().mid(0, 3), QStringList({"shared", "other", "shared"}));

    shared->setCaption(QStringLiteral("renamed"));
    // The preset is changed through a handle that the first and third groups share, and a single
    // signal has to refresh both of their buttons. The second button is checked as well, to see
    // that it keeps its own caption and picture.
    shared.setPreviewPreset(filled(Qt::green));
    emit vEnvironment::instance()->presetChanged(shared);
    EXPECT_EQ(rowItems().mid(0, 3), QStringList({"renamed", "other", "renamed"}));
    EXPECT_EQ(iconColour(groupButtons().at(0)), QColor(Qt::green));
    EXPECT_EQ(iconColour(groupButtons().at(1)), QColor(Qt::blue));
    EXPECT_EQ(iconColour(groupButtons().at(2)), QColor(Qt::green));

    // The edit button of an embedding window: the selected group's preset is
    // edited and every button of it follows.
    QTest::mouseClick(groupButtons().at(2), Qt::LeftButton);
    PropertiesAnswer answer(QStringLiteral("edited"));
    QSignalSpy changed(vEnvironment::instance(), &vEnvironment::presetChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(&strip, "_edit_preset_button_clicked"));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(shared->caption(), QStringLiteral("edited"));
    EXPECT_EQ(rowItems().mid(0, 3), QStringList({"edited", "other", "edited"}));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().first().value<TGraphicsBase>(), TGraphicsBase(shared));

    // With nothing selected there is nothing to edit.
    canvas.view.unselectAll(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(&strip, "_edit_preset_button_clicked"));
    // Still 1: the object that answers the dialog is alive and would have counted a second one.
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(Strip, AddStrokesOpensThePresetsAboveItselfAndEnablesTheStripAgain)
{
    REQUIRE_CANVAS_VIEW(canvas);
    addGroups(1);
    ASSERT_TRUE(open());

    QTest::mouseClick(addButton(), Qt::LeftButton);
    auto* popup = strip.findChild<PresetsFrame*>();
    ASSERT_NE(popup, nullptr);
    EVENTUALLY(popup->isVisible());
    // The popup is found as a child of the strip, so both states are checked: the strip must not
    // take clicks while the choice is open, but the popup has to.
    EXPECT_FALSE(strip.isEnabled());
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_EQ(popup->mode(), PresetsFrame::PopupMode);
    // bottom() of a QRect is its last row, top + height - 1, so one is added to get the first row
    // under the frame. A frame at 100 that is 50 high has bottom 149, and the button then has to
    // start at 150.
    EXPECT_EQ(popup->frameGeometry().bottom() + 1, addButton()->mapToGlobal(QPoint(0, 0)).y());

    // Escape cancels: nothing is added.
    QTest::keyRelease(popup, Qt::Key_Escape);
    EVENTUALLY(strip.isEnabled());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(canvas.view.undoStack()->count(), 0);

    // A preset chosen adds one group made from it, as one undo step.
    QTest::mouseClick(addButton(), Qt::LeftButton);
    // Still one frame after the second click, so the pointer found earlier is the popup now being
    // shown.
    EXPECT_EQ(strip.findChildren<PresetsFrame*>().size(), 1);
    EVENTUALLY(popup->isVisible());
    auto* list = popup->findChild<QTabWidget*>()->widget(0)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    const QString caption = list->item(0)->text();
    // The click goes to the viewport because the items are drawn there and visualItemRect() gives
    // its coordinates. Nothing confirms the choice afterwards: one click has to add the group and
    // close the popup.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    EVENTUALLY(strip.isEnabled());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(canvas.view.undoStack()->count(), 1);
    ASSERT_EQ(modelChildren().size(), 2);
    const TStrokesGroup added(modelChildren().last());
    EXPECT_GT(added->getChildsCount(), 0);
    EXPECT_EQ(rowItems(), QStringList({"preset 0", caption, "+", "[-]", "~"}));
    canvas.view.undo();
    EXPECT_EQ(modelChildren().size(), 1);
}

TEST_F(Strip, AnAddedGroupTakesARotationTheOthersLeaveFree)
{
    REQUIRE_CANVAS_VIEW(canvas);
    struct Case {
        QList<double> rotations;
        int free;
    };
    // Read together, the cases show the order of choice. With 44.9 alone nothing is taken and 90
    // comes first; with 90 gone, 0 is next; with 90 and 0 gone, -35. -35.7 counts as -35, the
    // fraction being dropped. In the second case the eight listed angles are all taken, and the
    // result is 45 again.
    const QList<Case> cases = {
        {{90, 0}, -35},
        {{45, -45, 15, -15, 35, -35, 0, 90}, 45},
        {{44.9}, 90}, // counts as 44, which is no candidate
        {{-35.7, 90}, 0},
    };
    addGroups(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        // Groups beyond the length of the case's list get 7, which no case expects as a result, so
        // they don't influence the choice.
        for (int i = 0; i < groups.size(); ++i)
            groups.at(i)->setExtRotation(i < c.rotations.size() ? c.rotations.at(i) : 7.0);
        ASSERT_TRUE(open());
        canvas.view.undoStack()->clear();
        const vPresetTemplate preset = makePreset(QStringLiteral("any"), Qt::gray);
        // Stands in for a choice made in the popup. Q_ARG passes the type by its name, which has
        // to match the slot's parameter, or the call returns false.
        ASSERT_TRUE(QMetaObject::invokeMethod(&strip, "_preset_selected", Q_ARG(vPresetTemplate, preset)));
        ASSERT_EQ(modelChildren().size(), groups.size() + 1);
        const TStrokesGroup added(modelChildren().last());
        EXPECT_EQ(added->rotationMul(), c.free);
        // Takes the added group out again, so that the next case also starts with eight groups in
        // the model.
        canvas.view.undo();
    }
}
