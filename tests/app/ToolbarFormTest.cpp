// The top tool bar's buttons stand for the window's actions: a click
// triggers the action, and the button follows the action's states.

#include "app/ToolbarForm.h"
#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Binds real actions to the bar's slots and drives the pair from both ends: clicks on the buttons
// must reach the actions, and changes to the actions must show on the buttons. Creating the
// actions and binding them are separate steps, so a test can alter an action's state before the
// bar first sees it. A second fixture covers what needs no bound action: the area for a tool's
// widget, the mask buttons that depend on a stored setting, and the slot that passes a picked
// colour to the default strokes.
class ToolbarFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list holds the addresses of the members, so the loop fills the fields themselves.
        // The owner object deletes the actions.
        for (QAction** action : {&selector, &pencil, &autoRender, &render, &history}) {
            *action = new QAction(&owner);
        }
        selector->setText(QStringLiteral("Selector"));
        pencil->setText(QStringLiteral("Pencil"));
        autoRender->setText(QStringLiteral("Auto Render"));
        render->setText(QStringLiteral("Render"));
        history->setText(QStringLiteral("History"));
        // The window keeps its tools in an exclusive group of its own.
        auto* tools = new QActionGroup(&owner);
        // A QActionGroup is exclusive by default, so checking the pencil unchecks the selector
        // without any help from the bar.
        for (QAction* tool : {selector, pencil}) {
            tool->setCheckable(true);
            tools->addAction(tool);
        }
        selector->setChecked(true);
        autoRender->setCheckable(true);
        history->setCheckable(true);
    }

    // The bar is shown and exposed here because the tests click its buttons and ask whether they
    // are visible, which a hidden parent would make false for each of them.
    void bindAll()
    {
        bar.setAction(ToolbarForm::Selector, selector);
        bar.setAction(ToolbarForm::Pencil, pencil);
        bar.setAction(ToolbarForm::AutoRender, autoRender);
        bar.setAction(ToolbarForm::Render, render);
        bar.setAction(ToolbarForm::History, history);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    // Members are destroyed in reverse order, so the bar goes first, while the actions bound to it
    // still exist.
    QObject owner;
    ToolbarForm bar;
    QAction* selector = nullptr;
    QAction* pencil = nullptr;
    QAction* autoRender = nullptr;
    QAction* render = nullptr;
    QAction* history = nullptr;
};

TEST_F(ToolbarFormTest, ClickingAButtonTriggersItsActionWithTheNewCheckedState)
{
    bindAll();
    struct Case {
        ToolbarForm::Actions slot;
        QAction* action;
        bool checkedAfter;
    };
    // Auto render toggles on and off; a plain command carries false; the
    // checked tool stays checked when clicked again.
    const Case cases[] = {
        {ToolbarForm::AutoRender, autoRender, true},
        {ToolbarForm::AutoRender, autoRender, false},
        {ToolbarForm::Render, render, false},
        {ToolbarForm::History, history, true},
        {ToolbarForm::Selector, selector, true},
    };
    // The cases share one bar and build on each other: the first click leaves auto render checked,
    // so the second must uncheck it. Reordering them changes the expected states.
    for (const Case& c : cases) {
        QToolButton* button = bar.button(c.slot);
        ASSERT_TRUE(button) << c.action->text().toStdString();
        // A fresh spy for each case counts that click alone. The signal's first argument is the
        // checked state, which must agree with both the action and the button.
        QSignalSpy triggered(c.action, &QAction::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(triggered.count(), 1) << c.action->text().toStdString();
        EXPECT_EQ(triggered.at(0).at(0).toBool(), c.checkedAfter) << c.action->text().toStdString();
        EXPECT_EQ(c.action->isChecked(), c.checkedAfter) << c.action->text().toStdString();
        EXPECT_EQ(button->isChecked(), c.checkedAfter) << c.action->text().toStdString();
    }
}

TEST_F(ToolbarFormTest, ButtonsFollowTheirActionsEnabledAndCheckedStates)
{
    // Bound while disabled: the button is disabled from the start.
    render->setEnabled(false);
    bindAll();
    QToolButton* renderButton = bar.button(ToolbarForm::Render);
    EXPECT_FALSE(renderButton->isEnabled());
    render->setEnabled(true);
    EXPECT_TRUE(renderButton->isEnabled());
    render->setEnabled(false);
    EXPECT_FALSE(renderButton->isEnabled());
    // A disabled button must swallow the click, so the spy has to stay empty.
    QSignalSpy triggered(render, &QAction::triggered);
    QTest::mouseClick(renderButton, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);

    // A tool chosen by menu or shortcut moves the check on the bar.
    EXPECT_TRUE(bar.button(ToolbarForm::Selector)->isChecked());
    // Triggering the pencil checks it and the group unchecks the selector. Both changes have to
    // arrive at the bar.
    pencil->trigger();
    EXPECT_TRUE(bar.button(ToolbarForm::Pencil)->isChecked());
    EXPECT_FALSE(bar.button(ToolbarForm::Selector)->isChecked());

    // And a click on the bar moves it on the actions.
    QTest::mouseClick(bar.button(ToolbarForm::Selector), Qt::LeftButton);
    EXPECT_TRUE(selector->isChecked());
    EXPECT_FALSE(pencil->isChecked());
    EXPECT_FALSE(bar.button(ToolbarForm::Pencil)->isChecked());
}

TEST_F(ToolbarFormTest, SlotsWithoutAButtonBindNothing)
{
    // Counted beforehand because the bar may own actions already; only growth would betray a
    // proxy.
    const int actionsBefore = bar.findChildren<QAction*>().size();
    // Two named slots that have no button, and two bare numbers cast to the enum, must all be
    // ignored alike.
    for (int value : {int(ToolbarForm::MaskBucket), int(ToolbarForm::TransformImage), -1, 35}) {
        bar.setAction(static_cast<ToolbarForm::Actions>(value), render);
        EXPECT_FALSE(bar.button(static_cast<ToolbarForm::Actions>(value))) << value;
    }
    // No proxy was made and no button stands for the action.
    EXPECT_EQ(bar.findChildren<QAction*>().size(), actionsBefore);
    for (QToolButton* button : bar.findChildren<QToolButton*>())
        EXPECT_FALSE(button->defaultAction()) << button->objectName().toStdString();
}

TEST_F(ToolbarFormTest, ZoomButtonsAndTransformBarShowAndHide)
{
    bindAll();
    auto* zoomIn = new QAction(QStringLiteral("Zoom In"), &owner);
    bar.setAction(ToolbarForm::ZoomIn, zoomIn);
    // Zoom in is bound before the hiding and zoom out after it, so a button bound late must
    // respect the hidden state too.
    bar.setZoomToolbarVisible(false);
    auto* zoomOut = new QAction(QStringLiteral("Zoom Out"), &owner);
    bar.setAction(ToolbarForm::ZoomOut, zoomOut);
    EXPECT_FALSE(bar.zoomToolBarIsVisible());
    EXPECT_FALSE(bar.button(ToolbarForm::ZoomIn)->isVisible());
    EXPECT_FALSE(bar.button(ToolbarForm::ZoomOut)->isVisible());
    // Hiding the zoom buttons must leave the others alone.
    EXPECT_TRUE(bar.button(ToolbarForm::Render)->isVisible());
    bar.setZoomToolbarVisible(true);
    EXPECT_TRUE(bar.button(ToolbarForm::ZoomIn)->isVisible());
    EXPECT_TRUE(bar.button(ToolbarForm::ZoomOut)->isVisible());

    // The history button stands witness for the transform bar: it has to vanish and return with
    // it.
    QToolButton* historyButton = bar.button(ToolbarForm::History);
    bar.setTransformBarVisible(false);
    EXPECT_FALSE(bar.transformBarIsVisible());
    EXPECT_FALSE(historyButton->isVisible());
    bar.setTransformBarVisible(true);
    EXPECT_TRUE(bar.transformBarIsVisible());
    EXPECT_TRUE(historyButton->isVisible());
}

} // namespace

namespace {

class ToolbarFormPartsTest : public ::testing::Test
{
protected:
    // Declared before the bar, so it is constructed first and outlives it.
    TempSettings settings;
    ToolbarForm bar;
    // Found by object name, so renaming that widget in the form makes this return null.
    QWidget* toolArea() const { return bar.findChild<QWidget*>(QStringLiteral("toolWidget")); }
};

TEST_F(ToolbarFormPartsTest, TheToolAreaShowsOneWidgetAndKeepsOneHandedToItAgain)
{
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // A QPointer turns null when its widget is deleted, which is how this test tells a replaced
    // widget from one merely hidden.
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    bar.setToolParamsWidget(first);
    EXPECT_TRUE(toolArea()->isVisible());
    EXPECT_EQ(first->parentWidget(), toolArea());
    // The same widget again: it stays, shown.
    bar.setToolParamsWidget(first);
    // Clearing the area before looking at what was handed in would delete this very widget, and
    // the pointer would be null here.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Another one replaces it; the first is gone.
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    bar.setToolParamsWidget(second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second->isVisible());
    bar.clearToolWidget();
    EXPECT_FALSE(second);
    EXPECT_FALSE(toolArea()->isVisible());
    EXPECT_TRUE(toolArea()->findChildren<QLabel*>().isEmpty());
    // After a clear the area is hidden, so handing in a widget must show the area again as well as
    // the widget.
    QPointer<QLabel> third = new QLabel(QStringLiteral("third"));
    bar.setToolParamsWidget(third);
    EXPECT_TRUE(toolArea()->isVisible());
    EXPECT_TRUE(third->isVisible());
}

TEST_F(ToolbarFormPartsTest, TheMaskButtonsFollowTheRasterMaskSetting)
{
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const char* names[] = {"vectorMaskButton", "lassoMaskButton", "paintMaskButton"};
    struct Case {
        const char* value; // null: absent
        bool shown;
    };
    // "1" comes before each hiding case, so both the absent value and "0" have to hide buttons
    // that were showing, rather than find them hidden already.
    for (const Case& c : {Case{"1", true}, Case{nullptr, false}, Case{"1", true}, Case{"0", false}}) {
        if (c.value)
            store.setValue(QStringLiteral("raster_mask_tools"), QString::fromLatin1(c.value));
        else
            store.remove(QStringLiteral("raster_mask_tools"));
        // The stored value is changed behind the bar's back; this call makes it look again.
        bar.updateControls();
        for (const char* name : names)
            EXPECT_EQ(bar.findChild<QToolButton*>(QString::fromLatin1(name))->isVisible(), c.shown)
                << name << " " << (c.value ? c.value : "absent");
    }
}

TEST_F(ToolbarFormPartsTest, TheColourSlotColoursTheFirstTemplateOrTouchesNothing)
{
    vEnvironment::init();
    QSignalSpy told(vEnvironment::instance(), &vEnvironment::selectionChanged);
    // The default strokes are shared by the whole process, so they are kept here and put back at
    // the end.
    const TGraphicsPersistent before = vEnvironment::instance()->defaultStrokes();
    const QColor colour(10, 20, 30, 200);
    // Default strokes without a template: nothing is set, nobody is told.
    vEnvironment::setDefaultStrokes(TStrokesGroup());
    // The slot is called by name. invokeMethod returns false when no slot matches the name and
    // argument, so a rename fails here rather than passing unnoticed.
    ASSERT_TRUE(QMetaObject::invokeMethod(&bar, "_color_picker_changed", Q_ARG(QColor, colour)));
    EXPECT_EQ(told.count(), 0);

    TFreeMesh mesh(QRectF(0, 0, 50, 50));
    mesh->addTemplate(TLinearStrokesTemplate());
    vEnvironment::setDefaultStrokes(mesh);
    ASSERT_TRUE(QMetaObject::invokeMethod(&bar, "_color_picker_changed", Q_ARG(QColor, colour)));
    EXPECT_EQ(told.count(), 1);
    StrokesTemplateData* first = nullptr;
    // Children of other types cast to null and are passed over; the search ends at the first
    // template.
    for (int i = 0; i < mesh->getChildsCount() && !first; ++i)
        first = dynamic_cast<StrokesTemplateData*>(mesh->childAt(i).data());
    ASSERT_TRUE(first);
    // The colour is read back through the local mesh, so the slot must have changed the data this
    // mesh refers to. rgba() includes alpha, so the 200 has to survive as well.
    EXPECT_EQ(first->getPropertyVariant(0x2040000, QVariant()).value<QColor>().rgba(), colour.rgba());
    vEnvironment::setDefaultStrokes(before);
}

} // namespace
