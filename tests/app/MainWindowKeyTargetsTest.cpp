// Keys reach what the person aimed them at: a Properties field clicked into
// while the canvas still had the keyboard, the canvas only for the Escape it
// had the press of, and the tooltips of the window's buttons after a click on
// the canvas or into a panel. Keys are pressed and released on the window the
// window system sends them to, pointer events come through the windows, and
// what the project holds afterwards is read back.

#include "MainWindowTestSupport.h"

#include "FormInkSupport.h"
#include "PanelSupport.h"

#include "dialogs/DlgPreferences.h"
#include "dialogs/TransformBar.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include "support/Eventually.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QToolTip>
#include <QUndoStack>

#include <functional>
#include <vector>

namespace keytargetstest {

using windowtest::MainWindowTest;
using windowtest::settle;
using windowtest::type;
using windowtest::waitFor;

// How long the window system may take to hand a window the keyboard: a wait
// for it fails within seconds, never hangs the run.
constexpr int KeyboardDeadlineMs = 20000;

// The id of a linear engraving's angle among the panel's parameters.
constexpr unsigned int AngleProperty = 0x11000002u;

class MainWindowKeyTargets : public MainWindowTest
{
protected:
    // Opens the example (one form, two line engravings) with the window
    // holding the keyboard and the form selected.
    void openExample()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = windowtest::firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_EQ(form->getChildsCount(), 2);
        ASSERT_TRUE(testsupport::activateAndWait(
            *window, [] { return true; }, KeyboardDeadlineMs));
        view->setSelection({form}, true);
        settle();
    }

    // The panel shown in the dock of that name.
    QtQuick2ApplicationViewer* panelIn(const char* dockName) const
    {
        QDockWidget* holder = dock(dockName);
        for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
            if (holder && holder->isAncestorOf(panel))
                return panel;
        return nullptr;
    }
    static QList<QQuickItem*> shownItems(const QString& name)
    {
        QList<QQuickItem*> found;
        for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
            paneltest::collectShown(
                panel->quickWindow()->contentItem(),
                [&name](QQuickItem* item) { return item->objectName() == name && item->width() > 0; }, found);
        return found;
    }
    // The numeric field inside a parameter's editor.
    static QQuickItem* spinOf(QQuickItem* editor)
    {
        QList<QQuickItem*> spins;
        paneltest::collectShown(
            editor,
            [](QQuickItem* item) { return item->property("incriment").isValid() && item->property("text").isValid(); },
            spins);
        return spins.value(0, nullptr);
    }
    static QString shownText(QQuickItem* spin) { return spin->property("text").toString(); }

    // The first engraving selected: the panel shows its parameters.
    void selectEngraving()
    {
        view->setSelected(form->childAt(0), true, true);
        settle();
    }
    // The angle field of the first engraving: the one showing its angle.
    QQuickItem* angleField() const
    {
        const TLinearStrokesTemplate lines(form->childAt(0));
        for (QQuickItem* editor : shownItems(QStringLiteral("propertyEdit_%1").arg(AngleProperty))) {
            QQuickItem* spin = spinOf(editor);
            if (spin && shownText(spin).toDouble() == lines->angle)
                return spin;
        }
        return nullptr;
    }
    // Where a person clicks into a numeric field: left of its middle, on its
    // text.
    static QPointF onText(const QQuickItem* field) { return QPointF(field->width() / 2 - 6, field->height() / 2); }
    // A click into the field as the pointer gives it, through the window.
    static void clickInto(QQuickItem* field)
    {
        ASSERT_TRUE(paneltest::click(field, onText(field))) << "the field shows in no panel";
    }
    // The keyboard back on the canvas.
    bool canvasTakesKeyboard() { return testsupport::focusAndWait(*view, KeyboardDeadlineMs); }

    int entries() const { return view->undoStack()->index(); }
    QString history() const { return windowtest::doneSteps(view->undoStack()); }
    int formsLeft() const { return windowtest::formsIn(view->model()).size(); }
    double angle() const { return TLinearStrokesTemplate(form->childAt(0))->angle; }

    vGLWidget* view = nullptr;
    TFreeMesh form;
};

// ------------------------------------------------------------ a Properties
// field

// A click into the angle field, then at once Ctrl+A, Backspace, the new angle
// and Return: once after the canvas got the keyboard back from an earlier
// edit, once while the render that edit started runs. The keys reach the field
// alone: each round is one edit of the angle, no form is selected by Ctrl+A nor
// deleted by Backspace.
TEST_F(MainWindowKeyTargets, KeysTypedAfterAClickIntoAPropertiesFieldReachTheFieldAlone)
{
    openExample();
    ASSERT_TRUE(action("actionAuto")->isChecked());
    selectEngraving();
    QQuickItem* field = angleField();
    ASSERT_TRUE(field) << "no angle field shows the engraving's angle";

    const auto editRound = [&](const QString& typed) {
        // The panel may have built its page anew after the last edit.
        field = angleField();
        ASSERT_TRUE(field);
        clickInto(field);
        type(Qt::Key_A, Qt::ControlModifier);
        type(Qt::Key_Backspace);
        type(typed);
        type(Qt::Key_Return);
    };

    // The first round: the canvas holds the keyboard.
    ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
    int before = entries();
    const int selected = view->selection(false)->getChildsCount();
    editRound(QStringLiteral("45"));
    EXPECT_EQ(view->selection(false)->getChildsCount(), selected) << "Ctrl+A selected the forms";
    EXPECT_EQ(formsLeft(), 1) << "Backspace deleted the form";
    ASSERT_TRUE(waitFor([this] { return angle() == 45.0; }, 10000)) << "the angle is " << angle();
    EXPECT_EQ(formsLeft(), 1) << history().toStdString();
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    ASSERT_TRUE(angleField());
    EXPECT_EQ(shownText(angleField()), QStringLiteral("45"));
    // The finished edit gives the keyboard back to the canvas.
    EXPECT_EQ(QApplication::focusWidget(), view);
    EVENTUALLY(QGuiApplication::focusWindow() == window->windowHandle());

    // The second round while the render of the first edit runs.
    before = entries();
    bool typedDuringRender = false;
    QMetaObject::Connection during =
        QObject::connect(vEnvironment::instance(), &vEnvironment::renderingProgress, window.get(), [&] {
            if (typedDuringRender)
                return;
            typedDuringRender = true;
            editRound(QStringLiteral("60"));
        });
    for (int i = 0; i < 60 && !typedDuringRender; ++i) {
        ViewClock::advance(200);
        QCoreApplication::processEvents();
    }
    QObject::disconnect(during);
    ASSERT_TRUE(typedDuringRender) << "no render ran after the first edit";
    windowtest::awaitRender();
    ASSERT_TRUE(waitFor([this] { return angle() == 60.0; }, 10000)) << "the angle is " << angle();
    settle();
    EXPECT_EQ(formsLeft(), 1) << history().toStdString();
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    ASSERT_TRUE(angleField());
    EXPECT_EQ(shownText(angleField()), QStringLiteral("60"));
    EXPECT_FALSE(history().contains(QStringLiteral("delete"), Qt::CaseInsensitive)) << history().toStdString();
}

// Something handled between the press and the release of a click into the
// angle field, as happens on a busy machine: the end of an earlier field's
// edit, or the canvas asking for the keyboard. The click still leaves the
// keyboard in the panel, and the Ctrl+A, Backspace, digits and Return typed
// next never select nor delete a form; after an edit's end the field takes
// them and the angle is the one typed.
TEST_F(MainWindowKeyTargets, KeysTypedAfterAClickStayInThePanelWhatHappensMidClick)
{
    openExample();
    selectEngraving();
    const int selected = view->selection(false)->getChildsCount();
    struct Case
    {
        const char* midClick;
        std::function<void()> happen;
        QString typed;
        bool fieldTakesKeys;
    };
    const std::vector<Case> cases{
        {"an edit ends", [] { emit vEnvironment::instance()->editPropertiesFinished(); }, QStringLiteral("33"), true},
        {"the canvas asks for the keyboard", [this] { view->setFocus(); }, QStringLiteral("44"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midClick);
        ASSERT_TRUE(canvasTakesKeyboard());
        QQuickItem* field = angleField();
        ASSERT_TRUE(field) << "no angle field shows the engraving's angle";
        const paneltest::WindowPoint point = paneltest::windowPointOf(field, onText(field));
        ASSERT_TRUE(point.window);
        const int before = entries();
        const double was = angle();

        QTest::mouseMove(point.window, point.at);
        QTest::mousePress(point.window, Qt::LeftButton, Qt::NoModifier, point.at);
        c.happen();
        QTest::mouseRelease(point.window, Qt::LeftButton, Qt::NoModifier, point.at);
        EXPECT_NE(QApplication::focusWidget(), view) << "the canvas holds the keyboard after the click";
        type(Qt::Key_A, Qt::ControlModifier);
        type(Qt::Key_Backspace);
        type(c.typed);
        type(Qt::Key_Return);
        settle();

        EXPECT_EQ(view->selection(false)->getChildsCount(), selected) << "Ctrl+A selected the forms";
        EXPECT_EQ(formsLeft(), 1) << history().toStdString();
        EXPECT_EQ(angle(), c.fieldTakesKeys ? c.typed.toDouble() : was) << history().toStdString();
        EXPECT_EQ(entries(), before + (c.fieldTakesKeys ? 1 : 0)) << history().toStdString();
        windowtest::awaitRender();
        settle();
    }
}

// Ctrl+A, Backspace, Delete and Ctrl+Backspace act on forms only when the
// person last pressed on the canvas: not while a panel holds the keyboard, and
// not when the end of a field's edit handed the canvas the keyboard. On a busy
// desktop the keys typed after a click into the next field can reach the
// window before the click does, while the canvas still holds it. A press on
// the canvas makes them act again, and so does closing what was pressed.
TEST_F(MainWindowKeyTargets, SelectAllAndDeleteKeysActOnlyAfterAPressOnTheCanvas)
{
    openExample();
    QtQuick2ApplicationViewer* layers = panelIn("layers");
    ASSERT_TRUE(layers);
    struct Case
    {
        const char* lastPress;
        std::function<void()> press;
    };
    const std::vector<Case> cases{
        {"below the Layers panel's rows, which takes the keyboard",
         [&] {
             ASSERT_TRUE(paneltest::clickPanel(layers, QPoint(layers->width() / 2, layers->height() / 2)));
             EXPECT_EQ(QApplication::focusWidget(), layers);
         }},
        {"into the angle field, whose edit Return ended",
         [&] {
             selectEngraving();
             QQuickItem* field = angleField();
             ASSERT_TRUE(field) << "no angle field shows the engraving's angle";
             clickInto(field);
             type(Qt::Key_A, Qt::ControlModifier);
             type(Qt::Key_Backspace);
             type(QStringLiteral("47"));
             type(Qt::Key_Return);
             ASSERT_TRUE(waitFor([this] { return angle() == 47.0; }, 10000)) << history().toStdString();
             windowtest::awaitRender();
             settle();
             EXPECT_EQ(QApplication::focusWidget(), view) << "the edit's end left the canvas without the keyboard";
         }},
    };
    const auto selectedCount = [this] { return view->selection(false)->getChildsCount(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPress);
        ASSERT_TRUE(canvasTakesKeyboard());
        view->setSelection({form}, true);
        settle();
        c.press();
        const int selected = selectedCount();
        const int before = entries();
        type(Qt::Key_A, Qt::ControlModifier);
        settle();
        EXPECT_EQ(selectedCount(), selected) << "Ctrl+A changed the selection";
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
            for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete})
                type(key, modifiers);
        settle();
        EXPECT_EQ(formsLeft(), 1) << history().toStdString();
        EXPECT_EQ(form->getChildsCount(), 2) << history().toStdString();
        EXPECT_EQ(entries(), before) << history().toStdString();
    }

    // A press whose place shows no more leaves the keys to the canvas: the
    // Layers panel pressed, then its dock closed.
    view->unselectAll(true);
    settle();
    ASSERT_TRUE(paneltest::clickPanel(layers, QPoint(layers->width() / 2, layers->height() / 2)));
    dock("layers")->hide();
    ASSERT_TRUE(canvasTakesKeyboard());
    type(Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(form->isSelected()) << "Ctrl+A after the pressed panel was closed";
    dock("layers")->show();

    // A press on the empty canvas, and both act.
    view->unselectAll(true);
    settle();
    const QPoint empty = view->mapTo(window.get(), QPoint(4, 4));
    ASSERT_EQ(window->childAt(empty), view);
    QTest::mouseMove(window->windowHandle(), empty);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, empty);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), view);
    type(Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(form->isSelected());
    type(Qt::Key_Backspace, Qt::ControlModifier);
    settle();
    EXPECT_EQ(formsLeft(), 0);
}

// ------------------------------------------------------------ Escape

// An Escape whose press closed a menu or the preferences, or left the
// context bar's field, is released where the keyboard is afterwards, on the
// canvas: the form stays selected. An Escape pressed on the canvas drops it.
TEST_F(MainWindowKeyTargets, EscapeActsOnTheCanvasOnlyWhenTheCanvasHadThePress)
{
    openExample();
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar);
    // Escape pressed where the keyboard is: on an open menu, else on the
    // focused widget. Its release comes where the keyboard is afterwards.
    const auto escape = [] {
        QWidget* pressedOn =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        ASSERT_TRUE(pressedOn);
        QTest::keyPress(pressedOn, Qt::Key_Escape);
    };
    const auto releaseEscape = [this] {
        // A closed menu or dialog leaves the keyboard to the window.
        ASSERT_TRUE(testsupport::activateAndWait(
            *window, [] { return true; }, KeyboardDeadlineMs));
        QWidget* releasedOn = QApplication::focusWidget();
        ASSERT_TRUE(releasedOn);
        QTest::keyRelease(releasedOn, Qt::Key_Escape);
        settle();
    };

    const struct
    {
        const char* what;
        std::function<void()> pressEscape;
    } cases[] = {
        {"closing the Window menu",
         [&] {
             QMenuBar* menuBar = window->menuBar();
             QMenu* windowMenu = menu("menuWindow");
             ASSERT_TRUE(windowMenu);
             QTest::mouseClick(menuBar, Qt::LeftButton, Qt::NoModifier,
                               menuBar->actionGeometry(windowMenu->menuAction()).center());
             ASSERT_TRUE(QTest::qWaitForWindowExposed(windowMenu));
             ASSERT_EQ(QApplication::activePopupWidget(), windowMenu);
             escape();
             EXPECT_FALSE(windowMenu->isVisible());
         }},
        {"closing the preferences",
         [&] {
             bool closed = false;
             windowtest::onNextModal<DlgPreferences>([&](DlgPreferences* dialog) {
                 // Escape goes to the focused widget: the dialog's, once the
                 // widget layer has caught up with the window system.
                 EXPECT_TRUE(testsupport::activateAndWait(
                     *dialog,
                     [dialog] {
                         QWidget* focused = QApplication::focusWidget();
                         return focused && focused->window() == dialog;
                     },
                     KeyboardDeadlineMs));
                 escape();
                 closed = !dialog->isVisible();
             });
             action("actionPreferences")->trigger();
             EXPECT_TRUE(closed);
         }},
        {"abandoning a value typed into the context bar",
         [&] {
             QTest::mouseClick(bar->editX, Qt::LeftButton, Qt::NoModifier, bar->editX->rect().center());
             ASSERT_TRUE(testsupport::focusAndWait(*bar->editX, KeyboardDeadlineMs));
             QTest::keyClicks(bar->editX, QStringLiteral("12"));
             escape();
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        view->setSelection({form}, true);
        ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
        settle();
        test.pressEscape();
        releaseEscape();
        EXPECT_TRUE(form->isSelected()) << "the form was deselected";
    }

    // Pressed and released on the canvas, Escape drops the selection.
    ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
    ASSERT_TRUE(form->isSelected());
    QTest::keyPress(view, Qt::Key_Escape);
    QTest::keyRelease(view, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(form->isSelected());
}

// ------------------------------------------------------------ tooltips

// The window's buttons show their tooltips when the pointer rests on them,
// also after a click on the canvas and after a click into a panel.
TEST_F(MainWindowKeyTargets, ButtonsShowTheirTooltipsAfterAClickOnTheCanvasOrInAPanel)
{
    openExample();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (!button && b->isVisible() && !b->toolTip().isEmpty() && b->window() == window.get() && b->width() > 4)
            button = b;
    ASSERT_TRUE(button) << "no button with a tooltip shows";
    QWindow* own = window->windowHandle();
    const QPoint onButton = button->mapTo(window.get(), button->rect().center());
    const QRectF page = form->transform().mapRect(form->boundingRect());
    const QPoint onCanvas = view->mapTo(window.get(), view->viewTransform().map(page.center()).toPoint());

    const auto hoverButton = [&] {
        QToolTip::hideText();
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(own, onCanvas + (onButton - onCanvas) * i / 10);
        return waitFor([button] { return QToolTip::isVisible() && QToolTip::text() == button->toolTip(); }, 10000);
    };

    ASSERT_TRUE(hoverButton()) << "no tooltip before any click";

    // A click on the canvas.
    QTest::mouseMove(own, onCanvas);
    QTest::mouseClick(own, Qt::LeftButton, Qt::NoModifier, onCanvas);
    settle();
    EXPECT_TRUE(hoverButton()) << "after a click on the canvas";

    // A click into a panel, which then gets the keyboard.
    QtQuick2ApplicationViewer* panel = panelIn("layers");
    ASSERT_TRUE(panel);
    ASSERT_TRUE(paneltest::clickPanel(panel, QPoint(panel->width() / 2, panel->height() - 8)));
    EXPECT_EQ(QApplication::focusWidget(), panel);
    settle();
    EXPECT_TRUE(hoverButton()) << "after a click into a panel";
}

} // namespace keytargetstest
