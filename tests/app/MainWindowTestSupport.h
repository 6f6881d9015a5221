#pragma once

// A main window started inside the test process with arguments of the
// test's own, settings in a folder of its own and the view's clock in the
// test's hand; helpers that answer the window's message boxes.

#include "app/MainWindow.h"
#include "model/TGraphicsGroup.h"
#include "model/TempSettings.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "view/ViewClock.h"

#include "support/FileDialogAnswer.h"
#include "support/WindowFocus.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace windowtest {

inline QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

inline QSettings organisationStore()
{
    return QSettings(QStringLiteral("quillion_config"), QString());
}

// What a message box showed, and whether one came at all.
struct Answered
{
    bool seen = false;
    QString title;
    QString text;
};

// Presses `button` on the next message box that opens (modal, from any
// nested event loop), recording what it said. Gives up after a minute.
// `look`, when given, sees the box first, shown on the screen.
inline std::shared_ptr<Answered> answerNextBox(QMessageBox::StandardButton button,
                                               std::function<void(QMessageBox*)> look = {})
{
    auto answered = std::make_shared<Answered>();
    // The pending timer owns the poll; the poll only knows itself weakly,
    // so nothing is left behind once it stops asking.
    auto poll = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [answered, button, self, look](int left) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (left > 0) {
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
            }
            return;
        }
        answered->seen = true;
        answered->title = box->windowTitle();
        answered->text = box->text();
        if (look) {
            QPointer<QMessageBox> shown = box;
            if (QTest::qWaitForWindowExposed(box))
                look(box);
            if (!shown)
                return;
        }
        if (QAbstractButton* pressed = box->button(button))
            pressed->click();
        else
            box->reject();
    };
    QTimer::singleShot(10, [poll] { (*poll)(6000); });
    return answered;
}

// Lets events in until the condition holds: for the work of the reader
// thread, never for a timer of the program (those run on the test clock).
inline bool waitFor(const std::function<bool()>& condition, int deadlineMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Lets the program's timers run out (on the test clock) and its events be
// handled.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        ViewClock::advance(1000);
    }
    QCoreApplication::processEvents();
}

// A key pressed and released on the window the window system sends keys
// to: the one that holds the keyboard by its account.
inline void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_TRUE(focused);
    QTest::keyClick(focused, key, modifiers);
}
inline void type(const QString& text)
{
    for (const QChar c : text)
        type(Qt::Key(c.toLatin1()));
}

// File dialogs are answered at the keyboard: the path typed into the name
// field and Return pressed, or Escape for an empty path.
using testsupport::FileDialogSeen;
using testsupport::answerNextFileDialog;

// A modal widget that `act` was to close and left open (an assertion in it
// failed, a key missed its mark) would hold the test in its loop for good:
// it fails the test and is closed once it has stood for half a minute more.
inline void closeIfLeftOpen(QPointer<QWidget> widget, int attempts = 600)
{
    QTimer::singleShot(50, [widget, attempts] {
        if (!widget || !widget->isVisible() || QApplication::activeModalWidget() != widget)
            return;
        if (attempts > 0) {
            closeIfLeftOpen(widget, attempts - 1);
            return;
        }
        ADD_FAILURE() << "a " << widget->metaObject()->className() << " was left open; closed";
        if (auto* dialog = qobject_cast<QDialog*>(widget.data()))
            dialog->reject();
        else
            widget->close();
    });
}

// Runs `act` on the next modal widget of type T once it shows.
template <class T>
void onNextModal(std::function<void(T*)> act, int attempts = 6000)
{
    QTimer::singleShot(10, [act, attempts] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) {
            if (attempts > 0)
                onNextModal<T>(act, attempts - 1);
            return;
        }
        act(widget);
        closeIfLeftOpen(widget);
    });
}

// The names of the history's steps up to its current one, oldest first.
inline QString doneSteps(const QUndoStack* stack)
{
    QStringList steps;
    for (int i = 0; i < stack->index(); ++i)
        steps << stack->text(i);
    return steps.join(QStringLiteral(", "));
}

// Opens a menu of the window's menu bar with a click on its title. False
// when the menu never showed.
inline bool openFromMenuBar(QMainWindow& window, QMenu* menu)
{
    QMenuBar* bar = window.menuBar();
    if (!bar || !menu)
        return false;
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (title.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title.center());
    return QTest::qWaitForWindowExposed(menu);
}

// Chooses `entry` of a menu of the window's menu bar with the pointer:
// a click on the menu's title, then on the entry once the menu shows.
// False when the menu never showed.
inline bool chooseFromMenuBar(QMainWindow& window, QMenu* menu, QAction* entry)
{
    if (!entry || !openFromMenuBar(window, menu))
        return false;
    QTest::mouseMove(menu, menu->actionGeometry(entry).center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    return true;
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(files.filePath(QStringLiteral("data"))));
        ViewClock::setManual(true);
        // No project is open before the window starts.
        vEnvironment::setActiveProject(TGraphicsGroup());
        QFile::copy(QStringLiteral(QUILLION_SOURCE_DIR "/examples/example.strx"), fixture());
        QFile(fixture()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    void TearDown() override
    {
        window.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
        vEnvironment::setActiveProject(TGraphicsGroup());
        ViewClock::setManual(false);
        qunsetenv("XDG_DATA_HOME");
    }

    QString path(const QString& name) const { return files.filePath(name); }
    QString fixture() const { return path(QStringLiteral("fixture.strx")); }

    // Starts the window as the program would with these arguments after
    // the program path, and shows it.
    void start(const QStringList& arguments = {})
    {
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("quillion")} + arguments);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Waits for the workspace and lets the read's follow-up steps run.
    bool waitForWorkspace()
    {
        if (!waitFor([this] { return stack()->currentIndex() == 1 && !readerRunning(); }))
            return false;
        QCoreApplication::processEvents();
        ViewClock::advance(1000);
        QCoreApplication::processEvents();
        return true;
    }

    // The fixture project opened in a window that holds the keyboard.
    void openFixtureActive()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        ASSERT_TRUE(testsupport::activateAndWait(*window));
    }

    bool readerRunning() const
    {
        return vProjectHandler::_instance && !vProjectHandler::_instance->findChildren<QThread*>().isEmpty();
    }

    template <class T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    QMenu* menu(const char* name) const { return child<QMenu>(name); }
    QDockWidget* dock(const char* name) const { return child<QDockWidget>(name); }
    QStackedWidget* stack() const { return child<QStackedWidget>("stackedWidget"); }

    TempSettings settings;
    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
};

} // namespace windowtest
