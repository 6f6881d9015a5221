// The transform panel and the project properties panel in a window under
// the test X server: the transform panel's enabling by the size of the
// selection, its "Relative coordinates" switch, its unit choice that
// converts nothing, and that none of its controls changes the project; the
// project properties panel's name and its narrowest width.

#include "PanelTestSupport.h"

#include "legacy/ProjectProps.h"
#include "legacy/TransformForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>

using namespace editortest;

namespace {

// These actions need at least one selected object. The tests check both the action and the button
// that shows it.
const char* const OneObjectActions[] = {"actionAlign_Top",  "actionAlign_Bottom",     "actionAlign_Left",
                                        "actionAlign_Right", "actionAlign_Horizontal", "actionAlign_Vertical"};
// These two work on a pair, so one selected object leaves them off.
const char* const TwoObjectActions[] = {"actionAlign_Horizontal_2", "actionAlign_Vertical_2"};

// Puts a real panel into a shown host window on top of what PanelFixture sets up, and gives the
// tests helpers that find controls by object name and work them through key and mouse events.
class TransformPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use the host. Three forms
        // are loaded because the largest selection tried is three.
        PanelFixture::SetUp();
        loadForms({FormRecipe(), FormRecipe(), FormRecipe()});
        panel = new TransformForm(host.get());
        host->layout()->addWidget(panel);
        host->resize(660, 70);
        ASSERT_TRUE(testsupport::showAndWait(*host));
    }

    template <typename T>
    T* child(const char* name) const
    {
        // The search goes through nested children too. ASSERT cannot be used in a function that
        // returns a value, so a wrong name is recorded as a failure and the null pointer is still
        // returned.
        auto* widget = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The tool button that shows the action.
    QToolButton* buttonOf(const char* action) const
    {
        // A button is found through its default action, so the tests need no button names and also
        // prove that the action is really on show.
        for (QToolButton* button : panel->findChildren<QToolButton*>()) {
            if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String(action))
                return button;
        }
        ADD_FAILURE() << "no button shows " << action;
        return nullptr;
    }

    // The slot is called by name, which works whatever its access level, and a misspelt name makes
    // the assertion fail. Panel and test share a thread, so the call is direct and the enabling is
    // up to date on return.
    void selectionChanged() { ASSERT_TRUE(QMetaObject::invokeMethod(panel, "_selection_changed")); }

    void type(const char* field, const QString& text)
    {
        auto* box = child<QDoubleSpinBox>(field);
        // Selecting the old text first makes the typed text replace it instead of being inserted
        // into it. Return then commits the entry.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The host's layout makes the host its parent, so the host deletes it.
    TransformForm* panel = nullptr;
};

} // namespace

TEST_F(TransformPanel, ControlsFollowTheSizeOfTheSelection)
{
    struct Row
    {
        int selected;
        bool single;
        bool pair;
    };
    // The order makes the states change in steps: the panel starts enabled, 0 turns both groups
    // off, 1 brings back only the first group, and 3 brings back the second.
    for (const Row& row : {Row{2, true, true}, Row{0, false, false}, Row{1, true, false}, Row{3, true, true}}) {
        QList<TGraphicsBase> objects;
        for (int i = 0; i < row.selected; ++i)
            objects << forms.at(i);
        // Clearing first keeps the previous row's objects from adding to this row's count.
        view->unselectAll(false);
        select(objects);
        ASSERT_EQ(view->selection(false)->getChildsCount(), row.selected);
        selectionChanged();
        EXPECT_EQ(child<QDoubleSpinBox>("editSelectedX")->isEnabled(), row.single) << row.selected;
        EXPECT_EQ(child<QDoubleSpinBox>("editSelectedY")->isEnabled(), row.single) << row.selected;
        for (const char* name : OneObjectActions) {
            EXPECT_EQ(child<QAction>(name)->isEnabled(), row.single) << name << " " << row.selected;
            EXPECT_EQ(buttonOf(name)->isEnabled(), row.single) << name << " " << row.selected;
        }
        EXPECT_EQ(child<QDoubleSpinBox>("editDeltaH")->isEnabled(), row.pair) << row.selected;
        EXPECT_EQ(child<QDoubleSpinBox>("editDeltaV")->isEnabled(), row.pair) << row.selected;
        for (const char* name : TwoObjectActions) {
            EXPECT_EQ(child<QAction>(name)->isEnabled(), row.pair) << name << " " << row.selected;
            EXPECT_EQ(buttonOf(name)->isEnabled(), row.pair) << name << " " << row.selected;
        }
    }
}

// Before a view is current, and after it is gone, the enabling keeps what it showed.
TEST_F(TransformPanel, EnablingWithoutAViewChangesNothing)
{
    // With no current view the slot has no selection to judge by, so the controls stay enabled as
    // they were at the start.
    vEnvironment::setCurrentGLWidget(nullptr);
    selectionChanged();
    EXPECT_TRUE(child<QDoubleSpinBox>("editDeltaH")->isEnabled());
    EXPECT_TRUE(child<QAction>("actionAlign_Left")->isEnabled());

    // A second view with nothing selected does count as a view, so here the controls are turned
    // off. That gives the next step a state different from the starting one.
    auto other = std::make_unique<vGLWidget>();
    vEnvironment::setCurrentGLWidget(other.get());
    selectionChanged();
    EXPECT_FALSE(child<QAction>("actionAlign_Left")->isEnabled());
    // Deleting the current view must also clear the environment's pointer to it, or the slot would
    // read a dead widget.
    other.reset();
    ASSERT_EQ(vEnvironment::glWidget(), nullptr);
    // Two selected objects would enable both groups if a view were current, so controls that stay
    // off show that the slot left them alone.
    select({forms.at(0), forms.at(1)});
    selectionChanged();
    EXPECT_FALSE(child<QAction>("actionAlign_Left")->isEnabled());
    EXPECT_FALSE(child<QDoubleSpinBox>("editDeltaH")->isEnabled());
}

TEST_F(TransformPanel, RelativeCoordinatesZeroThePositionAndUnitsConvertNothing)
{
    type("editSelectedX", QStringLiteral("12.3456"));
    type("editSelectedY", QStringLiteral("-7.5"));
    ASSERT_DOUBLE_EQ(child<QDoubleSpinBox>("editSelectedX")->value(), 12.3456);
    auto* relative = child<QCheckBox>("relativeCoordinates");
    // The click lands near the left edge, on the tick mark. The middle of a stretched check box
    // can be blank and would not react.
    QTest::mouseClick(relative, Qt::LeftButton, Qt::NoModifier, QPoint(6, relative->height() / 2));
    ASSERT_TRUE(relative->isChecked());
    EXPECT_EQ(child<QDoubleSpinBox>("editSelectedX")->value(), 0.0);
    EXPECT_EQ(child<QDoubleSpinBox>("editSelectedY")->value(), 0.0);

    // Switching on zeroes the fields, but switching off keeps what was typed meanwhile: 4.25
    // stays.
    type("editSelectedX", QStringLiteral("4.25"));
    QTest::mouseClick(relative, Qt::LeftButton, Qt::NoModifier, QPoint(6, relative->height() / 2));
    ASSERT_FALSE(relative->isChecked());
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("editSelectedX")->value(), 4.25);

    // Item 0 is current at first, so each Down key moves to the next item. Value, range, decimals
    // and the mm captions must be the same for each unit.
    auto* units = child<QComboBox>("metricsCombo");
    for (int item = 1; item < units->count(); ++item) {
        QTest::keyClick(units, Qt::Key_Down);
        ASSERT_EQ(units->currentIndex(), item);
        EXPECT_EQ(child<QLabel>("labelX")->text(), QStringLiteral("X[mm]:"));
        EXPECT_EQ(child<QLabel>("labelY")->text(), QStringLiteral("Y[mm]:"));
        auto* x = child<QDoubleSpinBox>("editSelectedX");
        EXPECT_DOUBLE_EQ(x->value(), 4.25);
        EXPECT_EQ(x->minimum(), -10000.0);
        EXPECT_EQ(x->maximum(), 10000.0);
        EXPECT_EQ(x->decimals(), 4);
    }
    EXPECT_EQ(units->currentText(), QStringLiteral("Inches"));
}

// Every button, field, box and switch of the panel used once: the saved
// project and the history stay as they were.
TEST_F(TransformPanel, NoControlChangesTheProject)
{
    // With two objects selected both action groups are enabled, so the clicks below reach live
    // buttons.
    select({forms.at(0), forms.at(1)});
    selectionChanged();
    const QByteArray before = saved(QStringLiteral("before.strx"));
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    for (const char* field : {"editSelectedX", "editSelectedY", "editDeltaH", "editDeltaV"})
        type(field, QStringLiteral("25"));
    for (const char* box : {"anchor", "nullAxis", "metricsCombo"})
        QTest::keyClick(child<QComboBox>(box), Qt::Key_Down);
    for (const char* check : {"relativeCoordinates", "checkRelativeWorkspace"}) {
        auto* box = child<QCheckBox>(check);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << check;
    }
    // The position reads zero although 25 was typed, in line with the relative switch being turned
    // on after the typing.
    EXPECT_EQ(panel->getEditPosition(), QPointF(0, 0));
    EXPECT_EQ(panel->getSignEditPosition(), QPointF(0, 0));
    const QByteArray after = saved(QStringLiteral("after.strx"));
    EXPECT_EQ(after, before) << firstDifference(after, before);
    // The history is checked apart from the bytes, since a command that changes nothing in the
    // file would still be counted here.
    EXPECT_EQ(stack()->count(), 0);
}

TEST(ProjectPropsPanel, KeepsItsNameAndStopsShrinkingAt200)
{
    ProjectProps panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("ProjectProps"));
    // Renaming before the first show proves that showing the panel does not put the built-in name
    // back.
    panel.setObjectName(QStringLiteral("projectPage"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.objectName(), QStringLiteral("projectPage"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Project properties"));

    auto* label = panel.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Project properties"));
    // The asked width of 50 is below the minimum, so it ends at 200, while both heights are taken
    // as asked.
    for (int height : {135, 400}) {
        panel.resize(50, height);
        // The window system answers the resize in its own time.
        QElapsedTimer waited;
        waited.start();
        // Waits until the new height has arrived and the layout has moved the label off the top
        // edge. After five seconds it gives up without failing, and the checks below report what
        // is wrong.
        while ((panel.height() != height || label->y() <= 0) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(panel.width(), 200);
        EXPECT_EQ(panel.height(), height);
        // The caption stays at the top; the space below is empty.
        EXPECT_LT(label->geometry().bottom(), 60) << height;
        EXPECT_GE(panel.height() - label->geometry().bottom(), height / 2) << height;
    }
}
