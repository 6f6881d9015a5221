// Keys and clicks as a person's desktop delivers them. A window manager
// (openbox, which gives the keyboard to the window clicked, as a person's
// desktop does) decides which window holds the keyboard, xdotool presses the
// buttons and keys at the X server at the pace of a person in a hurry, and
// every core of the machine is kept busy meanwhile. What the project holds
// afterwards, and the names of the history's steps, are read back.

#include "MainWindowTestSupport.h"

#include "FormInkSupport.h"
#include "IndexedColorSupport.h"
#include "PanelSupport.h"

#include "dialogs/TransformBar.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/ColorIndexDialog.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include "support/CanvasSquares.h"
#include "support/ColourContrast.h"
#include "support/RequiredTool.h"

#include <QDialog>
#include <QCursor>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QWindow>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <signal.h>
#include <vector>

namespace windowmanagertest {

using windowtest::MainWindowTest;
using windowtest::waitFor;

// The ids of a linear engraving's interval and angle among the panel's
// parameters.
constexpr unsigned int IntervalProperty = 0x11000001u;
constexpr unsigned int AngleProperty = 0x11000002u;

// How long one run of the person's clicks and keys may take, the program's
// renders on a busy machine included.
constexpr int ActDeadlineMs = 30000;

// What happened to the keyboard while the person typed, in order: clicks,
// keys where they first arrived and where they ended, the widget and the
// scene item holding the keyboard, the steps recorded and the edits ended. A
// failed run prints it: the races it looks for are too rare to catch twice.
class KeyboardTrail : public QObject
{
public:
    KeyboardTrail() { clock.start(); }
    ~KeyboardTrail() override { qApp->removeEventFilter(this); }

    void add(const QString& line)
    {
        if (lines.size() < 100000)
            lines << QStringLiteral("%1 %2").arg(clock.elapsed(), 7).arg(line);
    }
    std::string text() const { return lines.join(QLatin1Char('\n')).toStdString(); }
    // Starts logging what reaches the application and every move of the
    // keyboard between widgets.
    void follow()
    {
        qApp->installEventFilter(this);
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            add(QStringLiteral("keyboard from %1 to %2").arg(nameOf(from), nameOf(to)));
        });
    }

    static QString nameOf(QObject* object)
    {
        if (!object)
            return QStringLiteral("none");
        QString name = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            name += QLatin1Char('/') + object->objectName();
        if (auto* panel = qobject_cast<QQuickWidget*>(object)) {
            const QQuickItem* item = panel->quickWindow() ? panel->quickWindow()->activeFocusItem() : nullptr;
            name += QStringLiteral("[%1]").arg(item ? QString::fromLatin1(item->metaObject()->className())
                                                    : QStringLiteral("no item"));
        }
        return name;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (watched->isWidgetType()) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                add(QStringLiteral("%1 on %2 at %3,%4")
                        .arg(event->type() == QEvent::MouseButtonPress ? "press" : "release", nameOf(watched))
                        .arg(mouse->globalX())
                        .arg(mouse->globalY()));
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (qobject_cast<QWindow*>(watched) || watched->inherits("QQuickTextInput")
                || watched->inherits("vGLWidget")) {
                const auto* key = static_cast<QKeyEvent*>(event);
                const char* what = event->type() == QEvent::KeyPress     ? "key press"
                                   : event->type() == QEvent::KeyRelease ? "key release"
                                                                         : "shortcut override";
                add(QStringLiteral("%1 %2 (modifiers %3) on %4")
                        .arg(what)
                        .arg(key->key(), 0, 16)
                        .arg(int(key->modifiers()), 0, 16)
                        .arg(nameOf(watched)));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QStringList lines;
    QElapsedTimer clock;
};

// Whichever check of a test fails, the run says what happened to the keyboard.
struct TrailOnFailure
{
    const KeyboardTrail& trail;
    ~TrailOnFailure()
    {
        if (::testing::Test::HasFailure())
            std::cerr << "what happened:\n" << trail.text() << std::endl;
    }
};

// Counts the keys and buttons released in the program's windows as they
// arrive: xdotool ends once the X server has them, the window gets them when
// the window manager lets them through.
class ReleaseCounter : public QObject
{
public:
    ReleaseCounter() { qApp->installEventFilter(this); }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The native windows only: a panel hands its events on to a window of
        // its own as well.
        if (!watched->inherits("QWidgetWindow"))
            return false;
        if (event->type() == QEvent::MouseButtonRelease
            || (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()))
            ++count;
        return false;
    }
};

// Where the pointer's buttons were let go where they were pressed (clicks),
// in the order the program's windows got the releases from the X server;
// and the last press let go elsewhere. The end of a drag may never reach the
// program (the window manager takes a floating panel's), so only clicks are
// counted.
class ReleasePlaces : public QObject
{
public:
    ReleasePlaces() { qApp->installEventFilter(this); }
    ~ReleasePlaces() override { qApp->removeEventFilter(this); }
    QList<QPoint> places;
    QPoint pressed{-1, -1};
    // The window of the last press: once it is gone or hidden, its release
    // will not come.
    QPointer<QWindow> pressedIn;
    // Presses let go elsewhere: where each was pressed and where let go.
    QList<QPair<QPoint, QPoint>> strayed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous() || !watched->inherits("QWidgetWindow"))
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            pressed = static_cast<QMouseEvent*>(event)->globalPos();
            pressedIn = qobject_cast<QWindow*>(watched);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPos();
            if (at == pressed)
                places << at;
            else
                strayed.append({pressed, at});
        }
        return false;
    }
};

// The text of the last tool tip the program showed: on a busy machine a tip
// may have timed out by the time a check looks for it.
class TipWatcher : public QObject
{
public:
    TipWatcher() { qApp->installEventFilter(this); }
    ~TipWatcher() override { qApp->removeEventFilter(this); }
    QString shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QTipLabel"))
            shown = static_cast<QLabel*>(watched)->text();
        return false;
    }
};

// One xdotool command and its arguments.
struct HandStep
{
    QString command;
    QStringList arguments;
};

// A run of steps cut into commands: every word xdotool takes as a command
// starts one, the words after it are its arguments.
inline QList<HandStep> handSteps(const QStringList& words)
{
    static const QStringList commands{QStringLiteral("mousemove"), QStringLiteral("mousedown"),
                                      QStringLiteral("mouseup"),   QStringLiteral("click"),
                                      QStringLiteral("key"),       QStringLiteral("sleep")};
    QList<HandStep> steps;
    for (const QString& word : words) {
        if (commands.contains(word) || steps.isEmpty())
            steps.append({word, {}});
        else
            steps.last().arguments << word;
    }
    return steps;
}

class UnderWindowManager : public MainWindowTest
{
protected:
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& spinner : spinners) {
            spinner->kill();
            spinner->waitForFinished(5000);
        }
        spinners.clear();
        MainWindowTest::TearDown();
        if (manager) {
            manager->terminate();
            if (!manager->waitForFinished(5000)) {
                manager->kill();
                manager->waitForFinished(5000);
            }
        }
    }

    // The window manager takes the X server before the window opens; true
    // once it frames the window, within seconds.
    bool startManager()
    {
        manager = std::make_unique<QProcess>();
        manager->setProcessChannelMode(QProcess::ForwardedChannels);
        manager->start(testsupport::findProgram("openbox"), {QStringLiteral("--sm-disable")});
        return manager->waitForStarted(10000);
    }
    bool windowIsFramed()
    {
        return waitFor(
            [this] {
                QWindow* own = window->windowHandle();
                return own && own->isExposed() && own->frameMargins().top() > 0;
            },
            10000);
    }

    // Every core spins while the person works.
    void keepMachineBusy()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            spinners.push_back(std::make_unique<QProcess>());
            spinners.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }

    // The person's hands: xdotool's clicks and keys, while the program
    // handles what arrives and its timers run. False when xdotool failed or
    // did not end within seconds, or a click did not land where it was aimed.
    //
    // The window manager holds each press until it has run, and the X
    // server holds what follows meanwhile; a release held so reaches the
    // window where the pointer is once it is let through, not where it was
    // made. So each button is pressed once the pointer is where it was sent,
    // and the pointer never moves on before the release of the click before
    // has reached the window, where the click was aimed: the steps are cut
    // into runs there, and each run that moves or presses the pointer waits
    // for that first. Keys follow their click at once, as a person's do.
    bool act(const QStringList& words)
    {
        struct Run
        {
            QStringList words;
            bool pointer = false;
            // Where the pointer must be before the run starts.
            QPoint at{-1, -1};
            QList<QPoint> releases;
        };
        QList<Run> runs{Run()};
        bool released = false;
        bool moved = false;
        for (const HandStep& step : handSteps(words)) {
            const bool pointer = step.command.startsWith(QLatin1String("mouse")) || step.command == QLatin1String("click");
            const bool press = step.command == QLatin1String("click") || step.command == QLatin1String("mousedown");
            if ((pointer && released) || (press && moved)) {
                runs << Run();
                if (press && moved)
                    runs.last().at = aim;
                released = false;
                moved = false;
            }
            Run& run = runs.last();
            run.pointer = run.pointer || pointer;
            if (step.command == QLatin1String("mousemove") && step.arguments.size() == 2) {
                aim = QPoint(step.arguments.at(0).toInt(), step.arguments.at(1).toInt());
                moved = true;
            } else if (step.command == QLatin1String("click")) {
                const int repeat = step.arguments.indexOf(QStringLiteral("--repeat"));
                const int clicks =
                    repeat >= 0 && repeat + 1 < step.arguments.size() ? step.arguments.at(repeat + 1).toInt() : 1;
                for (int i = 0; i < clicks; ++i)
                    run.releases << aim;
                released = true;
            } else if (step.command == QLatin1String("mouseup")) {
                // The end of a drag: where it is let go is the drag's own
                // affair, and the window manager may keep it.
                released = true;
            } else if (step.command == QLatin1String("mousedown")) {
                // The moves of a drag go on at the person's pace.
                moved = false;
            }
            run.words << step.command << step.arguments;
        }
        for (const Run& run : qAsConst(runs)) {
            if (run.words.isEmpty())
                continue;
            if (run.pointer && !releasesArrived())
                return false;
            if (run.at != QPoint(-1, -1) && !waitFor([&run] { return QCursor::pos() == run.at; }, 10000)) {
                ADD_FAILURE() << "the pointer sent to " << run.at.x() << "," << run.at.y()
                              << " did not get there within seconds; it is at " << QCursor::pos().x() << ","
                              << QCursor::pos().y();
                return false;
            }
            if (!hands(run.words))
                return false;
            awaited += run.releases;
        }
        return true;
    }

    // act(), then until the program's windows have had the releases (keys
    // and buttons) that the steps make.
    bool actArrived(const ReleaseCounter& arrived, const QStringList& steps, int releases)
    {
        const int before = arrived.count;
        return act(steps) && waitFor([&] { return arrived.count >= before + releases; }, 10000);
    }

    // The item of that name that the panel shows, whole and not fading.
    static QQuickItem* shownIn(QtQuick2ApplicationViewer* panel, const char* name)
    {
        QList<QQuickItem*> found;
        paneltest::collectShown(
            panel->quickWindow()->contentItem(),
            [name](QQuickItem* item) {
                return item->objectName() == QLatin1String(name) && item->width() > 0 && item->opacity() > 0.99;
            },
            found);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Pixels of the refusal's colour where the panel shows the item, with
    // `margin` pixels round it.
    static int refusalPixelsIn(QtQuick2ApplicationViewer* panel, const QQuickItem* item, int margin)
    {
        const QImage look = panel->grabFramebuffer();
        const QRectF box =
            item->mapRectToScene(QRectF(-margin, -margin, item->width() + 2 * margin, item->height() + 2 * margin));
        int marked = 0;
        for (int y = int(box.top()); y <= int(box.bottom()); ++y)
            for (int x = int(box.left()); x <= int(box.right()); ++x) {
                const QColor c = look.pixelColor(QPoint(x, y) * look.devicePixelRatio());
                marked += c.red() > 200 && c.green() < 150 && c.blue() < 140 ? 1 : 0;
            }
        return marked;
    }

    // Ctrl+A, Backspace and the text, each character a key of its own: three
    // releases and one a character.
    static QStringList typingOver(const QString& text)
    {
        QStringList keys{QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")};
        for (const QChar c : text)
            keys << (c == QLatin1Char('.')   ? QStringLiteral("period")
                     : c == QLatin1Char('-') ? QStringLiteral("minus")
                                             : QString(c));
        return keys;
    }
    // One xdotool run.
    bool hands(const QStringList& steps)
    {
        QProcess hands;
        hands.setProcessChannelMode(QProcess::ForwardedChannels);
        bool done = false;
        QObject::connect(&hands, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         [&done](int code, QProcess::ExitStatus status) {
                             done = true;
                             if (status != QProcess::NormalExit || code != 0)
                                 ADD_FAILURE() << "xdotool failed: " << code;
                         });
        hands.start(testsupport::findProgram("xdotool"), steps);
        if (!hands.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < ActDeadlineMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ViewClock::advance(50);
        }
        // On a busy machine the program can be held in one event past the
        // deadline while xdotool has long ended: the process itself says.
        if (!done)
            hands.waitForFinished(1000);
        if (!done) {
            ADD_FAILURE() << "xdotool " << steps.join(QLatin1Char(' ')).toStdString() << " still ran after "
                          << waited.elapsed() << " ms";
            hands.kill();
            hands.waitForFinished(5000);
            return false;
        }
        return hands.exitStatus() == QProcess::NormalExit && hands.exitCode() == 0;
    }
    // Every click made so far was let go where it was aimed, within
    // seconds. A click whose press takes its window away (a double click
    // that docks a floating panel back) may never see its release: that is
    // no fault, but a release that arrives elsewhere is.
    bool releasesArrived()
    {
        const auto strayedClick = [this]() -> const QPair<QPoint, QPoint>* {
            for (const QPair<QPoint, QPoint>& stray : releases.strayed) {
                for (int i = checked; i < awaited.size(); ++i)
                    if (stray.first == awaited.at(i))
                        return &stray;
            }
            return nullptr;
        };
        waitFor(
            [&] {
                ViewClock::advance(50);
                return releases.places.size() >= awaited.size() || strayedClick()
                       || !releases.pressedIn || !releases.pressedIn->isVisible();
            },
            10000);
        if (const QPair<QPoint, QPoint>* stray = strayedClick()) {
            ADD_FAILURE() << "a click pressed at " << stray->first.x() << "," << stray->first.y() << " was released at "
                          << stray->second.x() << "," << stray->second.y();
            return false;
        }
        releases.strayed.clear();
        bool landed = true;
        for (; checked < awaited.size() && checked < releases.places.size(); ++checked) {
            const QPoint aimed = awaited.at(checked);
            const QPoint got = releases.places.at(checked);
            if (got != aimed) {
                ADD_FAILURE() << "a click aimed at " << aimed.x() << "," << aimed.y()
                              << " was released at " << got.x() << "," << got.y();
                landed = false;
            }
        }
        // Releases that went with their window: what comes next is counted
        // from here.
        while (awaited.size() > releases.places.size())
            awaited.removeLast();
        return landed;
    }
    // Where a person clicks into a numeric field: left of its middle, on
    // its text.
    static QPoint clickPoint(const QQuickItem* field)
    {
        const paneltest::WindowPoint point =
            paneltest::windowPointOf(field, QPointF(field->width() / 2 - 6, field->height() / 2));
        return point.window ? point.window->mapToGlobal(point.at) : QPoint(-1, -1);
    }
    static QStringList clickAt(const QPoint& global)
    {
        return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                QStringLiteral("click"), QStringLiteral("1")};
    }
    // The pointer moved onto a point of an item, and a click there.
    static QStringList clickOn(const QQuickItem* item, const QPointF& local)
    {
        const paneltest::WindowPoint point = paneltest::windowPointOf(item, local);
        return clickAt(point.window ? point.window->mapToGlobal(point.at) : QPoint(-1, -1));
    }
    // A field's text selected and deleted, the value typed and, with
    // `confirm`, Return pressed.
    static QStringList retype(const QString& value, bool confirm = true)
    {
        // Each character as a key of its own: xdotool's "type" would take
        // the rest of the run for its text.
        QStringList keys{QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")};
        for (const QChar c : value)
            keys << (c == QLatin1Char('.') ? QStringLiteral("period") : QString(c));
        if (confirm)
            keys << QStringLiteral("Return");
        return keys;
    }
    // A click into a numeric field and the value typed into it at once.
    static QStringList typeInto(const QPoint& field, const QString& value, bool confirm = true)
    {
        return clickAt(field) + retype(value, confirm);
    }
    // The keyboard is in the panel's numeric field under the point (on the
    // screen): the click there has landed.
    static bool keyboardInFieldAt(const QPoint& global)
    {
        for (const unsigned int property : {AngleProperty, IntervalProperty})
            for (QQuickItem* field : fieldsOf(property)) {
                const paneltest::WindowPoint corner = paneltest::windowPointOf(field, QPointF(0, 0));
                if (!corner.window)
                    continue;
                const QRect onScreen(corner.window->mapToGlobal(corner.at),
                                     QSize(int(field->width()), int(field->height())));
                if (!onScreen.contains(global))
                    continue;
                // A page being built anew can show a second field in the same place.
                const QQuickItem* focused = field->window() ? field->window()->activeFocusItem() : nullptr;
                if (focused && (focused == field || field->isAncestorOf(focused)))
                    return true;
            }
        return false;
    }

    // Closes the next modal dialog once it shows, within seconds, whatever it
    // is: a dialog left open would hold the test in its loop for good. The
    // string names its class once it closed.
    static std::shared_ptr<QString> closeNextModal()
    {
        auto closed = std::make_shared<QString>();
        auto poll = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = poll;
        *poll = [closed, self](int left) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                *closed = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
                return;
            }
            if (left > 0)
                if (auto again = self.lock())
                    QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
        };
        QTimer::singleShot(20, [poll] { (*poll)(1000); });
        return closed;
    }

    // Lets the program's timers run out and its events be handled.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            ViewClock::advance(1000);
        }
        QCoreApplication::processEvents();
    }

    // The example (one form, two line engravings) in a framed window that
    // the person has clicked into, the form selected.
    bool openExample()
    {
        start({fixture()});
        if (!windowIsFramed() || !waitForWorkspace())
            return false;
        view = window->view();
        form = windowtest::firstFormIn(view->model());
        if (form.isNull() || form->getChildsCount() != 2)
            return false;
        // The person's first click, on the window's status area, gives it
        // the keyboard through the window manager.
        const QPoint corner = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 4));
        if (!act({QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()),
                  QStringLiteral("click"), QStringLiteral("1")}))
            return false;
        if (!waitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 10000))
            return false;
        view->setSelection({form}, true);
        settle();
        return true;
    }

    // The numeric fields of a parameter that the panels show.
    static QList<QQuickItem*> fieldsOf(unsigned int property)
    {
        QList<QQuickItem*> editors;
        for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
            paneltest::collectShown(
                panel->quickWindow()->contentItem(),
                [property](QQuickItem* item) {
                    return item->objectName() == QStringLiteral("propertyEdit_%1").arg(property) && item->width() > 0;
                },
                editors);
        QList<QQuickItem*> fields;
        for (QQuickItem* editor : editors)
            paneltest::collectShown(
                editor,
                [](QQuickItem* item) {
                    return item->property("incriment").isValid() && item->property("text").isValid();
                },
                fields);
        return fields;
    }
    // The first engraving's angle field: the one showing its angle (a page
    // the panel is building anew may show another's).
    QQuickItem* angleField() const
    {
        for (QQuickItem* field : fieldsOf(AngleProperty))
            if (field->property("text").toString().toDouble() == lines()->angle)
                return field;
        return nullptr;
    }
    // The interval field beside it, in the same row of the same page.
    QQuickItem* intervalField() const
    {
        QQuickItem* angle = angleField();
        if (!angle)
            return nullptr;
        const QPointF row = angle->mapToScene(QPointF(0, angle->height() / 2));
        for (QQuickItem* field : fieldsOf(IntervalProperty)) {
            const QPointF at = field->mapToScene(QPointF(0, field->height() / 2));
            if (field->window() == angle->window() && std::abs(at.y() - row.y()) < 2)
                return field;
        }
        return nullptr;
    }

    void quickPairs(int pairs, bool angleByClick);

    // A dock's title bar, half way across, in the middle of its height.
    static QPoint titleOf(const QDockWidget* dock)
    {
        return dock->mapToGlobal(QPoint(dock->width() / 2, std::max(4, dock->widget()->geometry().top() / 2)));
    }
    // The pointer pressed on a dock's title bar, carried to `to` at a
    // person's pace and let go there: the dock floats.
    static QStringList dragTitleTo(const QDockWidget* dock, const QPoint& to)
    {
        const QPoint from = titleOf(dock);
        QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = from + (to - from) * i / 10;
            steps << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
        }
        return steps << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
                     << QStringLiteral("1");
    }
    // A double-click on a floating dock's title bar: it docks back.
    static QStringList doubleClickTitle(const QDockWidget* dock)
    {
        const QPoint at = titleOf(dock);
        return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")};
    }
    // Where a person drops a panel that should float: over the left of the
    // page, clear of the dock areas and of the status area below.
    QPoint floatingPlace() const { return window->mapToGlobal(QPoint(window->width() / 4, window->height() / 4)); }
    // The dock floats as a window of its own that the window manager shows.
    bool floatsShown(const QDockWidget* dock) const
    {
        return waitFor(
            [dock] {
                return dock->isFloating() && dock->isVisible() && dock->windowHandle()
                       && dock->windowHandle()->isExposed();
            },
            10000);
    }
    // The window manager's windows from the bottom of its stack to the top
    // (its _NET_CLIENT_LIST_STACKING).
    static QList<WId> stacking()
    {
        QProcess xprop;
        xprop.start(testsupport::findProgram("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        if (!xprop.waitForFinished(10000))
            return {};
        const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
        QList<WId> windows;
        for (const QString& id : text.mid(text.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(','))) {
            bool read = false;
            const WId window = id.trimmed().toULongLong(&read, 16);
            if (read)
                windows << window;
        }
        return windows;
    }
    // The panel a dock holds.
    static QtQuick2ApplicationViewer* panelIn(const QDockWidget* dock)
    {
        const QList<QtQuick2ApplicationViewer*> panels = dock->findChildren<QtQuick2ApplicationViewer*>();
        return panels.size() == 1 ? panels.first() : nullptr;
    }
    // The panel's canvases that do not show what they showed `before`: none
    // as soon as all of them do, those still lost when seconds passed.
    static QStringList awaitDrawings(QQuickWidget* panel, const testsupport::CanvasSquares& before, int* compared)
    {
        QStringList lost;
        waitFor(
            [&] {
                lost = testsupport::lostDrawings(before, testsupport::canvasSquares(panel), compared);
                return lost.isEmpty();
            },
            10000);
        return lost;
    }
    // The panel's canvases once at least `least` of them draw something,
    // or as they are when seconds passed.
    static testsupport::CanvasSquares drawnCanvases(QQuickWidget* panel, int least)
    {
        testsupport::CanvasSquares seen;
        waitFor(
            [&] {
                seen = testsupport::canvasSquares(panel);
                return testsupport::inkedCanvases(seen) >= least;
            },
            10000);
        return seen;
    }

    // A shown item of the Layers panel by its name (a list's rows have no
    // QObject parent, so the item tree is searched).
    static QQuickItem* shownInLayers(const QString& name)
    {
        QtQuick2ApplicationViewer* layers = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
        if (!layers || !layers->isVisible())
            return nullptr;
        QList<QQuickItem*> found;
        paneltest::collectShown(
            layers->quickWindow()->contentItem(),
            [&name](QQuickItem* item) { return item->objectName() == name && item->width() > 0 && item->height() > 0; },
            found);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QQuickItem* layersRow(const TGraphicsBase& object)
    {
        return shownInLayers(QStringLiteral("layerRow_") + QString::number(object->objectId()));
    }
    // A click on a row of the Layers panel, right of its name.
    static QStringList clickRow(const QQuickItem* row)
    {
        return clickOn(row, QPointF(row->width() * 0.75, row->height() / 2));
    }
    // A point of the canvas, on the screen.
    QPoint onCanvas(double x, double y) const
    {
        return view->mapToGlobal(QPoint(int(view->width() * x), int(view->height() * y)));
    }

    TLinearStrokesTemplate lines() const { return TLinearStrokesTemplate(form->childAt(0)); }
    int entries() const { return view->undoStack()->index(); }
    QString history() const { return windowtest::doneSteps(view->undoStack()); }

    // Where the clicks xdotool made were aimed, in order.
    ReleasePlaces releases;
    QList<QPoint> awaited;
    int checked = 0;
    QPoint aim{-1, -1};

    std::unique_ptr<QProcess> manager;
    std::vector<std::unique_ptr<QProcess>> spinners;
    vGLWidget* view = nullptr;
    TFreeMesh form;
};

// Quick pairs of edits in the Properties panel, on a busy machine, while the
// renders they start run: the angle field clicked, its text selected, deleted
// and a new angle typed, then at once the interval field the same way, each
// ended with Return. With `angleByClick` the angle is left without Return:
// the click into the interval field ends its edit. Every value typed is a step
// of its own, in the order typed; no form or engraving is deleted, the
// selection stays the engraving.
void UnderWindowManager::quickPairs(int pairs, bool angleByClick)
{
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    ASSERT_TRUE(action("actionAuto")->isChecked());
    view->setSelected(form->childAt(0), true, true);
    settle();
    const QList<TGraphicsBase> selected = view->selection(false)->children();
    ASSERT_TRUE(angleField() && intervalField()) << "the engraving's fields do not show";
    ASSERT_TRUE(paneltest::waitShown(angleField()));

    // The values typed: each angle and each interval differs from the one
    // before it, none is the engraving's own, and the intervals stay within
    // the field's range (it takes at most 2 mm).
    const double firstAngle = lines()->angle;
    const double firstInterval = lines()->interval;
    const int firstTyped = firstAngle >= 11 && firstAngle <= 11 + pairs ? 41 : 11;
    QList<double> angles;
    QList<double> intervals;
    for (int i = 0; i < pairs; ++i) {
        angles << firstTyped + i;
        intervals << 1.05 + 0.05 * i;
    }

    KeyboardTrail trail;
    const TrailOnFailure printOnFailure{trail};
    trail.follow();
    for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
        QObject::connect(panel->quickWindow(), &QQuickWindow::activeFocusItemChanged, &trail, [&trail, panel] {
            trail.add(QStringLiteral("scene keyboard in %1").arg(KeyboardTrail::nameOf(panel)));
        });
    QObject::connect(view->undoStack(), &QUndoStack::indexChanged, &trail, [&trail, this](int index) {
        trail.add(QStringLiteral("step %1: %2").arg(index).arg(view->undoStack()->text(index - 1)));
    });
    QObject::connect(vEnvironment::instance(), &vEnvironment::editPropertiesFinished, &trail, [&trail] {
        trail.add(QStringLiteral("edit ended, buttons held %1").arg(int(QGuiApplication::mouseButtons())));
    });
    keepMachineBusy();
    const int before = entries();
    // The person clicks where the fields show now, pair after pair: the
    // panel builds its page anew in the same place after an edit.
    const QPoint angleAt = clickPoint(angleField());
    const QPoint intervalAt = clickPoint(intervalField());
    // The window manager holds each click until it has run (see the test of
    // keys that overtake their click): on a busy desktop a run of keys sent
    // with the click can reach the window first. The person types once the
    // caret shows; the click into the next field still follows the Return
    // (or the angle left without one) at once.
    const auto landed = [&](const QPoint& at, const char* field) {
        if (waitFor([&] { return keyboardInFieldAt(at); }, 10000))
            return true;
        // What happened to the keyboard is printed once, as the test ends.
        ADD_FAILURE() << "the click never gave the " << field << " field the keyboard";
        return false;
    };
    ASSERT_TRUE(act(clickAt(angleAt)));
    ASSERT_TRUE(landed(angleAt, "angle"));
    for (int i = 0; i < pairs; ++i) {
        SCOPED_TRACE(i);
        trail.add(QStringLiteral("pair %1").arg(i));
        ASSERT_TRUE(act(retype(QString::number(angles.at(i)), !angleByClick) + clickAt(intervalAt)));
        ASSERT_TRUE(landed(intervalAt, "interval"));
        ASSERT_TRUE(act(retype(QString::number(intervals.at(i))) + (i + 1 < pairs ? clickAt(angleAt) : QStringList())));
        if (i + 1 < pairs) {
            ASSERT_TRUE(landed(angleAt, "angle"));
        }
    }
    ASSERT_TRUE(waitFor(
        [&] {
            ViewClock::advance(100);
            return lines()->angle == angles.last() && entries() == before + 2 * pairs;
        },
        20000))
        << "angle " << lines()->angle << ", " << entries() - before << " steps: " << history().toStdString();
    qApp->removeEventFilter(&trail);
    windowtest::awaitRender();
    settle();

    EXPECT_EQ(windowtest::formsIn(view->model()).size(), 1) << history().toStdString();
    EXPECT_EQ(form->getChildsCount(), 2) << history().toStdString();
    EXPECT_EQ(view->selection(false)->children(), selected) << "the selection changed";
    EXPECT_FALSE(history().contains(QStringLiteral("delete"), Qt::CaseInsensitive)) << history().toStdString();
    ASSERT_EQ(entries(), before + 2 * pairs) << history().toStdString();

    // Each step holds the value typed for it: stepping back through the
    // history meets every pair in turn. The interval is kept in points, the
    // field shows millimetres: the scale is read off the last value.
    const double scale = lines()->interval / intervals.last();
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b)); };
    for (int i = pairs - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(lines()->interval, intervals.at(i) * scale)) << lines()->interval;
        view->undoStack()->undo();
        EXPECT_EQ(lines()->angle, angles.at(i));
        EXPECT_TRUE(near(lines()->interval, i > 0 ? intervals.at(i - 1) * scale : firstInterval)) << lines()->interval;
        view->undoStack()->undo();
        EXPECT_EQ(lines()->angle, i > 0 ? angles.at(i - 1) : firstAngle);
    }
}

TEST_F(UnderWindowManager, QuickEditsInThePropertiesPanelEachReachTheirField)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    quickPairs(20, false);
}

// The person leaves the angle without Return and clicks into the interval
// field: the angle's edit ends there, and Ctrl+A, Backspace and the new
// interval are the interval field's. Before, the end of the angle's edit gave
// the keyboard to the canvas, and those keys deleted the form.
TEST_F(UnderWindowManager, AValueLeftByAClickIntoTheNextFieldLeavesTheKeysToThatField)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    quickPairs(6, true);
}

// The window manager takes every click on a window before the window does,
// and lets it through once it has run: while it waits for the processor on a
// busy desktop, the keys typed after a click reach the window first. Here it
// is held outright while the person clicks into the interval field and types
// Ctrl+A, Backspace and Delete, just after an angle whose Return handed the
// canvas the keyboard. Those keys were aimed at the field: they select and
// delete nothing, and the click then gives the field the keyboard.
TEST_F(UnderWindowManager, KeysThatOvertakeTheirClickIntoAFieldDeleteNothing)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    view->setSelected(form->childAt(0), true, true);
    settle();
    ASSERT_TRUE(angleField() && intervalField()) << "the engraving's fields do not show";
    ASSERT_TRUE(paneltest::waitShown(angleField()));
    const QPoint intervalAt = clickPoint(intervalField());
    const double typedAngle = lines()->angle == 23 ? 24 : 23;
    ASSERT_TRUE(act(typeInto(clickPoint(angleField()), QString::number(typedAngle))));
    ASSERT_TRUE(waitFor([&] { return lines()->angle == typedAngle; }, 10000)) << history().toStdString();
    windowtest::awaitRender();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), view) << "the angle's Return left the canvas without the keyboard";
    const QList<TGraphicsBase> selected = view->selection(false)->children();
    const int before = entries();

    // What reaches the window first, a key or the click, and where the
    // keyboard goes.
    KeyboardTrail trail;
    trail.follow();
    struct Held
    {
        qint64 pid;
        ~Held() { ::kill(pid, SIGCONT); }
    };
    {
        const Held held{manager->processId()};
        ASSERT_EQ(::kill(held.pid, SIGSTOP), 0);
        ASSERT_TRUE(act(clickAt(intervalAt) + QStringList{QStringLiteral("key"), QStringLiteral("ctrl+a"),
                                                          QStringLiteral("BackSpace"), QStringLiteral("Delete")}));
    }
    ASSERT_TRUE(waitFor(
        [] {
            auto* panel = qobject_cast<QQuickWidget*>(QApplication::focusWidget());
            const QQuickItem* item = panel ? panel->quickWindow()->activeFocusItem() : nullptr;
            return item && item->inherits("QQuickTextInput");
        },
        10000))
        << "the click never gave the field the keyboard:\n"
        << trail.text();
    settle();
    qApp->removeEventFilter(&trail);
    const std::string order = trail.text();
    ASSERT_LT(order.find("key press"), order.find("press on")) << "the click came first:\n" << order;

    EXPECT_EQ(windowtest::formsIn(view->model()).size(), 1) << history().toStdString();
    EXPECT_EQ(form->getChildsCount(), 2) << history().toStdString();
    EXPECT_EQ(view->selection(false)->children(), selected) << "Ctrl+A changed the selection";
    EXPECT_EQ(entries(), before) << history().toStdString();
}

// A layer's row clicked in the Layers panel, then its trash button: the
// window's shortcuts act at once, with no click elsewhere first. Ctrl+Z
// brings the layer back, Ctrl+minus zooms out, Ctrl+O asks for a project.
TEST_F(UnderWindowManager, WindowShortcutsActAfterTheLayersTrashButton)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    QtQuick2ApplicationViewer* layers = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
    ASSERT_TRUE(layers);
    QList<QQuickItem*> rows;
    ASSERT_TRUE(waitFor(
        [&] {
            rows.clear();
            paneltest::collectShown(
                layers->quickWindow()->contentItem(),
                [](QQuickItem* item) {
                    return item->objectName().startsWith(QLatin1String("layerRow_")) && item->height() > 0;
                },
                rows);
            return !rows.isEmpty();
        },
        10000));
    QQuickItem* trash = layers->rootObject()->findChild<QQuickItem*>(QStringLiteral("layersRemove"));
    ASSERT_TRUE(trash);
    ASSERT_TRUE(paneltest::waitShown(trash));
    const int forms = windowtest::formsIn(view->model()).size();
    ASSERT_GT(forms, 0);

    keepMachineBusy();
    ASSERT_TRUE(act(clickOn(rows.first(), QPointF(rows.first()->width() / 2, rows.first()->height() / 2))
                    + clickOn(trash, QPointF(trash->width() / 2, trash->height() / 2))));
    ASSERT_TRUE(waitFor([&] { return windowtest::formsIn(view->model()).size() < forms; }, 10000))
        << "the trash button removed nothing: " << history().toStdString();

    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    EXPECT_TRUE(waitFor([&] { return windowtest::formsIn(view->model()).size() == forms; }, 10000))
        << "Ctrl+Z did not bring the layer back: " << history().toStdString();

    const double zoom = view->viewTransform().m11();
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("ctrl+minus")}));
    EXPECT_TRUE(waitFor(
        [&] {
            ViewClock::advance(100);
            return view->viewTransform().m11() < zoom;
        },
        10000))
        << "Ctrl+minus did not zoom out";

    // The project has changed: Ctrl+O asks first whether to save it.
    const std::shared_ptr<QString> asked = closeNextModal();
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
    EXPECT_TRUE(waitFor([&] { return !asked->isEmpty(); }, 10000)) << "Ctrl+O asked nothing";
}

// A project named at the start that cannot be read: once the person has
// pressed Return on the message, the window is the welcome page of a bare
// start, whole (no dock, no panel over the menu bar), and holds the keyboard:
// Ctrl+O asks for a project at once.
TEST_F(UnderWindowManager, AFailedOpenFromTheCommandLineLeavesTheWelcomePageWhole)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    const QString broken = path(QStringLiteral("broken.strx"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Project version=\"2.0.2\"><Unclosed");
    }
    const struct
    {
        const char* what;
        QString name;
    } cases[] = {
        {"a file that does not exist", path(QStringLiteral("missing.strx"))},
        {"a damaged file", broken},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        window.reset();
        // The message runs a loop of its own: the person presses Return on
        // it once it holds the keyboard.
        QString told;
        QProcess hands;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (hands.state() == QProcess::NotRunning && told.isEmpty() && box && box->isVisible()
                && QGuiApplication::focusWindow() == box->windowHandle()) {
                told = box->text();
                hands.start(testsupport::findProgram("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            }
        });
        poll.start(20);
        start({test.name});
        ASSERT_TRUE(windowIsFramed());
        ASSERT_TRUE(waitFor(
            [&] {
                return !told.isEmpty() && hands.state() == QProcess::NotRunning && !QApplication::activeModalWidget();
            },
            10000))
            << "no message held the keyboard, or Return did not close it";
        poll.stop();
        EXPECT_TRUE(told.contains(QStringLiteral("cannot be opened"))) << told.toStdString();
        ASSERT_TRUE(waitFor([this] { return !readerRunning(); }, 10000));
        settle();

        EXPECT_EQ(stack()->currentIndex(), 0);
        EXPECT_TRUE(child<QWidget>("welcomePage")->isVisible());
        for (QDockWidget* dock : window->findChildren<QDockWidget*>())
            EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
        for (QtQuick2ApplicationViewer* panel : paneltest::panels())
            EXPECT_FALSE(panel->isVisible()) << panel->source().toString().toStdString();
        EXPECT_FALSE(menu("menuEdit")->isEnabled());

        const std::shared_ptr<QString> asked = closeNextModal();
        ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
        EXPECT_TRUE(waitFor([&] { return !asked->isEmpty(); }, 10000)) << "Ctrl+O asked for no project";
        EXPECT_EQ(*asked, QStringLiteral("QFileDialog"));
    }
}

// Each panel floated by a drag of its dock's title bar and docked back by a
// double-click on it. Floating and docked again, every canvas of the panel
// (the knobs, wedges and waves of Properties, the expand arrows of Layers)
// shows at once what it showed before; they stayed empty until the selection
// changed. Back in its dock, a drag of the Thickness knob is its History step.
TEST_F(UnderWindowManager, PanelsDrawEveryControlWhenTheirDocksFloatAndDockBack)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    const struct
    {
        const char* dock;
        // Canvases showing ink: the example's Properties page draws a dozen,
        // its one layer's row an expand arrow.
        int leastDrawn;
    } cases[] = {{"properties", 10}, {"layers", 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.dock);
        QDockWidget* panelDock = dock(test.dock);
        ASSERT_TRUE(panelDock && panelDock->isVisible() && !panelDock->isFloating());
        QtQuick2ApplicationViewer* panel = panelIn(panelDock);
        ASSERT_TRUE(panel);
        const testsupport::CanvasSquares docked = drawnCanvases(panel, test.leastDrawn);
        ASSERT_GE(testsupport::inkedCanvases(docked), test.leastDrawn) << docked.names.join(QLatin1Char(' ')).toStdString();

        ASSERT_TRUE(act(dragTitleTo(panelDock, floatingPlace())));
        ASSERT_TRUE(floatsShown(panelDock)) << "the dock did not float";
        int compared = 0;
        QStringList lost = awaitDrawings(panel, docked, &compared);
        EXPECT_TRUE(lost.isEmpty()) << "floating: " << lost.join(QStringLiteral("; ")).toStdString();
        EXPECT_GE(compared, test.leastDrawn);

        ASSERT_TRUE(act(doubleClickTitle(panelDock)));
        ASSERT_TRUE(waitFor([&] { return !panelDock->isFloating() && panelDock->isVisible(); }, 10000))
            << "the dock did not dock back";
        lost = awaitDrawings(panel, docked, &compared);
        EXPECT_TRUE(lost.isEmpty()) << "docked back: " << lost.join(QStringLiteral("; ")).toStdString();
        EXPECT_GE(compared, test.leastDrawn);
    }

    // The line width's knob dragged towards the side with room.
    QList<QQuickItem*> knobs;
    paneltest::collectShown(
        panelIn(dock("properties"))->quickWindow()->contentItem(),
        [](QQuickItem* item) { return item->objectName() == QStringLiteral("thicknessMax") && item->width() > 0; },
        knobs);
    ASSERT_EQ(knobs.size(), 1);
    QQuickItem* knob = knobs.first();
    ASSERT_TRUE(paneltest::waitShown(knob));
    const paneltest::WindowPoint point = paneltest::windowPointOf(knob, QPointF(knob->width() / 2, knob->height() / 2));
    ASSERT_TRUE(point.window);
    const QPoint from = point.window->mapToGlobal(point.at);
    const int step = knob->parentItem()->width() - knob->x() - knob->width() > 40 ? 6 : -6;
    QStringList drag{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(from.x() + step * i) << QString::number(from.y());
    drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    const int before = entries();
    ASSERT_TRUE(act(drag));
    EXPECT_TRUE(waitFor(
        [&] {
            ViewClock::advance(100);
            return entries() == before + 1;
        },
        10000))
        << history().toStdString();
    EXPECT_TRUE(view->undoStack()->text(entries() - 1).contains(QStringLiteral("thickness"), Qt::CaseInsensitive))
        << history().toStdString();
}

// The title of a floating panel reads on its bar whether the panel is the
// active window or the person works in the main window: the text's colour
// stands off the bar's by a contrast of at least 4.5 to 1, as the screen
// shows it (the window manager's frame included).
TEST_F(UnderWindowManager, AFloatingPanelsTitleReadsOnItsBarActiveOrNot)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    for (const char* name : {"properties", "layers"}) {
        SCOPED_TRACE(name);
        QDockWidget* panelDock = dock(name);
        ASSERT_TRUE(panelDock && panelDock->isVisible() && !panelDock->isFloating());
        ASSERT_TRUE(act(dragTitleTo(panelDock, floatingPlace())));
        ASSERT_TRUE(floatsShown(panelDock)) << "the dock did not float";
        for (const bool active : {true, false}) {
            SCOPED_TRACE(active ? "active" : "inactive");
            QWindow* wanted = active ? panelDock->windowHandle() : window->windowHandle();
            const QPoint click = active ? titleOf(panelDock)
                                        : window->mapToGlobal(QPoint(window->width() / 2, window->height() - 4));
            ASSERT_TRUE(act(clickAt(click)));
            ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == wanted; }, 10000));
            settle();
            // The title strip: from the top of the window manager's frame to
            // where the panel's contents begin, its left half, clear of the
            // buttons at the bar's right end.
            const QRect frame = panelDock->frameGeometry();
            const int contentsTop = panelDock->mapToGlobal(panelDock->widget()->geometry().topLeft()).y();
            const QRect strip(frame.left(), frame.top(), frame.width() / 2, contentsTop - frame.top());
            ASSERT_GT(strip.height(), 4);
            const QImage shot =
                QGuiApplication::primaryScreen()->grabWindow(0, strip.x(), strip.y(), strip.width(), strip.height())
                    .toImage();
            ASSERT_FALSE(shot.isNull());
            // The bar is the colour most of the strip has; the text, the
            // colour furthest from it.
            QHash<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ++counts[shot.pixel(x, y) & 0xffffff];
            QRgb bar = 0;
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
                if (it.value() > counts.value(bar))
                    bar = it.key();
            double best = 1;
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
                best = std::max(best, testsupport::contrast(bar, it.key()));
            EXPECT_GE(best, 4.5) << "bar " << QColor(bar).name().toStdString();
        }
        ASSERT_TRUE(act(doubleClickTitle(panelDock)));
        ASSERT_TRUE(waitFor([&] { return !panelDock->isFloating() && panelDock->isVisible(); }, 10000))
            << "the dock did not dock back";
    }
}

// A panel left floating when the window closed comes back floating at the
// next start above the main window in the window manager's stack, and stays
// above it when the person clicks into the main window, every control drawn
// at once. It came back under the main window, out of sight.
TEST_F(UnderWindowManager, APanelLeftFloatingComesBackAboveTheWindowWithEveryControlDrawn)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    QUILLION_REQUIRE(!testsupport::findProgram("xprop").isEmpty(), "xprop");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    QtQuick2ApplicationViewer* panel = panelIn(dock("properties"));
    ASSERT_TRUE(panel);
    const testsupport::CanvasSquares docked = drawnCanvases(panel, 10);
    ASSERT_GE(testsupport::inkedCanvases(docked), 10) << docked.names.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(act(dragTitleTo(dock("properties"), floatingPlace())));
    ASSERT_TRUE(floatsShown(dock("properties"))) << "the dock did not float";
    window->close();
    ASSERT_FALSE(window->isVisible()) << "the window did not close";
    window.reset();

    // The next start; the person's first click is on the main window.
    ASSERT_TRUE(openExample());
    QDockWidget* properties = dock("properties");
    ASSERT_TRUE(floatsShown(properties)) << "the panel did not come back floating";
    EXPECT_TRUE(action("actionProperties")->isChecked());
    const WId main = window->winId();
    const WId own = properties->winId();
    QList<WId> order;
    const auto above = [&] {
        order = stacking();
        return order.contains(main) && order.indexOf(own) > order.indexOf(main);
    };
    const auto listed = [&] {
        QStringList ids;
        for (const WId id : qAsConst(order))
            ids << QStringLiteral("0x%1").arg(id, 0, 16);
        return QStringLiteral("main 0x%1, panel 0x%2, stack from the bottom: %3")
            .arg(main, 0, 16)
            .arg(own, 0, 16)
            .arg(ids.join(QStringLiteral(", ")))
            .toStdString();
    };
    EXPECT_TRUE(waitFor(above, 10000)) << listed();
    // Another click into the main window raises it, and the panel with it.
    ASSERT_TRUE(act(clickAt(window->mapToGlobal(QPoint(window->width() / 2, window->height() - 4)))));
    ASSERT_TRUE(waitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 10000));
    settle();
    EXPECT_TRUE(above()) << "after a click into the main window: " << listed();

    int compared = 0;
    const QStringList lost = awaitDrawings(panelIn(properties), docked, &compared);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QStringLiteral("; ")).toStdString();
    EXPECT_GE(compared, 10);
}

// The window manager holds each press until it has run, and on a busy
// machine that takes a while: here it is stopped for a second while the
// person clicks the form's row in the Layers panel and goes on to the
// canvas. The release comes where the click was made, and the row is chosen;
// the pointer reaches the canvas after it. When the move went out at once,
// the release held behind the press came on the canvas, and the row was
// never chosen.
TEST_F(UnderWindowManager, ARowClickedWhileTheWindowManagerLagsIsChosenBeforeThePointerGoesOn)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] { return (row = layersRow(form)) && paneltest::waitShown(row); }, 10000))
        << "the form's row does not show";
    // A click on a chosen row renames it: the form is not chosen yet.
    view->setSelection(QList<TGraphicsBase>(), true);
    settle();
    ASSERT_TRUE(view->selection(false)->children().isEmpty());
    KeyboardTrail trail;
    const TrailOnFailure printOnFailure{trail};
    trail.follow();

    const qint64 windowManager = manager->processId();
    struct Held
    {
        qint64 pid;
        ~Held() { ::kill(pid, SIGCONT); }
    };
    const Held held{windowManager};
    QTimer letGo;
    letGo.setSingleShot(true);
    QObject::connect(&letGo, &QTimer::timeout, [&] {
        trail.add(QStringLiteral("window manager goes on"));
        ::kill(windowManager, SIGCONT);
    });
    ASSERT_EQ(::kill(windowManager, SIGSTOP), 0);
    letGo.start(1000);
    const QPoint canvas = onCanvas(0.5, 0.9);
    ASSERT_TRUE(act(clickRow(row) + QStringList{QStringLiteral("mousemove"), QString::number(canvas.x()),
                                                QString::number(canvas.y())}));
    EXPECT_TRUE(waitFor([&] { return view->selection(false)->children() == QList<TGraphicsBase>{form}; }, 10000))
        << "the click did not choose the row";
    EXPECT_EQ(QCursor::pos(), canvas);
}

// Actions ▸ Indexed Color's four copies of the example's form, and Tab
// pressed in pairs as a person does: a copy chosen with a click on its row in
// the Layers panel (the keyboard is then the panel's), the pointer left on
// the row or moved onto the canvas, then Tab and Tab. Each Tab selects the
// next copy (the one below it in the panel, from the last round to the first)
// whether it hides the panels or shows them again; eight Tabs in a row reach
// every copy twice.
TEST_F(UnderWindowManager, EachTabSelectsTheNextCopyWhetherItHidesOrShowsThePanels)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());

    // Actions ▸ Indexed Color: four colours, Start.
    const auto started = windowtest::answerIndexedColor(QStringLiteral("4"));
    action("actionIndexed_Color")->trigger();
    ASSERT_TRUE(waitFor([&started] { return *started && !QApplication::activeModalWidget(); }, 60000));
    windowtest::awaitRender();
    settle();
    const TGraphicsBase model = view->model();
    TGraphicsBase layer;
    for (int i = 0; i < model->getChildsCount(); ++i)
        if (TObjects::isSection(model->childAt(i)->objectType()))
            layer = model->childAt(i);
    ASSERT_FALSE(layer.isNull()) << "Indexed Color made no layer";
    const int n = layer->getChildsCount();
    ASSERT_EQ(n, 4);
    const auto selectedCopy = [&]() {
        const QList<TGraphicsBase> selected = view->selection(false)->children();
        return selected.size() == 1 ? layer->getChildIndex(selected.first()) : -1;
    };
    // The copy below in the panel: the one before in the layer.
    const auto nextOf = [n](int copy) { return (copy + n - 1) % n; };
    QDockWidget* layersDock = dock("layers");

    // Whichever check fails, the run says where the keys went.
    KeyboardTrail trail;
    const TrailOnFailure printOnFailure{trail};
    trail.follow();
    QObject::connect(vEnvironment::instance(), &vEnvironment::selectionChanged, &trail,
                     [&] { trail.add(QStringLiteral("selected copy %1").arg(selectedCopy())); });

    // Chosen as a person does: the original form's row first, so that the
    // copy's row is not yet selected (a click on a selected row renames it).
    const auto choose = [&](int copy, bool pointerOnCanvas) -> bool {
        QQuickItem* original = nullptr;
        QQuickItem* row = nullptr;
        if (!waitFor([&] { return (original = layersRow(form)) && (row = layersRow(layer->childAt(copy))); }, 10000))
            return false;
        const auto formAlone = [&] { return view->selection(false)->children() == QList<TGraphicsBase>{form}; };
        if (!act(clickRow(original)) || !waitFor(formAlone, 10000)) {
            ADD_FAILURE() << "a click on the original form's row did not select it alone";
            return false;
        }
        // The row chosen before the pointer goes on to the canvas.
        if (!act(clickRow(row)) || !waitFor([&] { return selectedCopy() == copy; }, 10000)) {
            ADD_FAILURE() << "a click on the row of copy " << copy << " did not select it";
            return false;
        }
        if (pointerOnCanvas) {
            const QPoint canvas = onCanvas(0.5, 0.9);
            if (!act({QStringLiteral("mousemove"), QString::number(canvas.x()), QString::number(canvas.y())}))
                return false;
        }
        settle();
        return true;
    };
    ReleaseCounter arrived;
    const auto tab = [&]() -> bool {
        trail.add(QStringLiteral("Tab from copy %1").arg(selectedCopy()));
        const int before = arrived.count;
        if (!act({QStringLiteral("key"), QStringLiteral("Tab")}))
            return false;
        if (!waitFor([&] { return arrived.count > before; }, 10000))
            return false;
        settle();
        return true;
    };

    // From the first copy and the second, whose pairs wrap round.
    const struct
    {
        int start;
        bool pointerOnCanvas;
    } pairs[] = {{0, false}, {1, true}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << "from copy " << pair.start
                                        << (pair.pointerOnCanvas ? ", pointer on the canvas" : ", pointer on its row"));
        ASSERT_TRUE(layersDock->isVisible());
        ASSERT_TRUE(choose(pair.start, pair.pointerOnCanvas));
        ASSERT_TRUE(tab());
        EXPECT_FALSE(layersDock->isVisible()) << "the first Tab left the panels";
        EXPECT_EQ(selectedCopy(), nextOf(pair.start)) << "after the first Tab";
        ASSERT_TRUE(tab());
        EXPECT_TRUE(layersDock->isVisible()) << "the second Tab left the panels hidden";
        EXPECT_EQ(selectedCopy(), nextOf(nextOf(pair.start))) << "after the second Tab";
        // Panels left hidden by a missed Tab come back for the next pair.
        if (!layersDock->isVisible()) {
            ASSERT_TRUE(tab());
        }
    }

    // The pointer stays on the row, where the panel shows again after every
    // second Tab.
    ASSERT_TRUE(choose(3, false));
    QList<int> reached;
    int expected = 3;
    for (int press = 0; press < 8; ++press) {
        ASSERT_TRUE(tab());
        expected = nextOf(expected);
        EXPECT_EQ(selectedCopy(), expected) << "Tab " << press + 1;
        reached << selectedCopy();
    }
    for (int copy = 0; copy < n; ++copy)
        EXPECT_EQ(reached.count(copy), 2) << "copy " << copy << " reached " << reached.count(copy) << " times";
}

// The Thickness section's number fields, opened with a double click on the
// section, as a person types into them: the line width's text selected with
// Ctrl+A and 0.45 typed, Return, then ✓ applies it as one step, and the saved
// project keeps 0.45. A text that reads as no number (a lone point) is kept
// on Return and marked, ✓ leaves the row open and writes nothing, and
// Escape shows the value again.
TEST_F(UnderWindowManager, AThicknessTypedIntoItsRowIsTakenAndATextWithoutANumberIsRefused)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    view->setSelected(form->childAt(0), true, true);
    settle();
    QtQuick2ApplicationViewer* properties = paneltest::panelShowing(QStringLiteral("GroupPanel.qml"));
    ASSERT_TRUE(properties);
    const auto shown = [&](const char* name) { return shownIn(properties, name); };
    const auto openRow = [&]() -> QQuickItem* {
        // The page may have been built anew since the last time.
        QQuickItem* control = nullptr;
        if (!waitFor([&] { return (control = shown("thicknessControl")) != nullptr; }, 10000)
            || !paneltest::waitShown(control))
            return nullptr;
        // The double click lands right of the knobs, on the bare track.
        const paneltest::WindowPoint point =
            paneltest::windowPointOf(control, QPointF(control->width() * 0.85, control->height() / 2));
        const QPoint at = point.window->mapToGlobal(point.at);
        const QStringList doubleClick{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"),     QStringLiteral("--repeat"), QStringLiteral("2"),
                                      QStringLiteral("--delay"),   QStringLiteral("80"),       QStringLiteral("1")};
        if (!act(doubleClick))
            return nullptr;
        QQuickItem* field = nullptr;
        waitFor([&] { return (field = shown("thicknessEditMax")) != nullptr; }, 10000);
        return field;
    };
    const auto applyButton = [&]() -> QQuickItem* {
        QList<QQuickItem*> found;
        paneltest::collectShown(
            shown("thicknessRow"), [](QQuickItem* item) { return item->objectName() == QLatin1String("buttonApply"); },
            found);
        return found.isEmpty() ? nullptr : found.first();
    };
    // The person's keys and clicks, once the window has every one of them.
    ReleaseCounter arrived;

    QQuickItem* field = openRow();
    ASSERT_TRUE(field) << "the double click opened no row";
    ASSERT_TRUE(paneltest::waitShown(field));
    const int before = entries();
    // A click, Ctrl and A, Backspace, and four characters.
    ASSERT_TRUE(actArrived(arrived, clickAt(clickPoint(field)) + typingOver(QStringLiteral("0.45")), 1 + 3 + 4));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("0.45"));
    ASSERT_TRUE(actArrived(arrived, {QStringLiteral("key"), QStringLiteral("Return")}, 1));
    QQuickItem* apply = applyButton();
    ASSERT_TRUE(apply);
    ASSERT_TRUE(actArrived(arrived, clickOn(apply, QPointF(apply->width() / 2, apply->height() / 2)), 1));
    ASSERT_TRUE(waitFor([&] { return entries() == before + 1; }, 10000)) << history().toStdString();
    EXPECT_NEAR(lines()->multiplier, 0.45, 1e-9);
    settle();
    ASSERT_TRUE(waitFor([&] { return shown("thicknessRow") == nullptr; }, 10000)) << "✓ left the row open";

    // Saved, the project keeps the width typed.
    action("actionSave")->trigger();
    {
        QFile saved(fixture());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray xml = saved.readAll();
        EXPECT_TRUE(xml.contains("multiplier=\"0.45\"")) << "the saved project lost the width";
    }

    // A lone point: refused where it stands.
    field = openRow();
    ASSERT_TRUE(field) << "the double click opened no row";
    ASSERT_TRUE(paneltest::waitShown(field));
    // A click, Ctrl and A, Backspace, the point and Return.
    const QStringList lonePoint =
        clickAt(clickPoint(field)) + typingOver(QStringLiteral(".")) + QStringList{QStringLiteral("Return")};
    ASSERT_TRUE(actArrived(arrived, lonePoint, 1 + 3 + 1 + 1));
    settle();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("."));
    EXPECT_TRUE(field->property("refused").toBool());
    EXPECT_GT(refusalPixelsIn(properties, field, 0), 20) << "the refusal does not show";
    apply = applyButton();
    ASSERT_TRUE(apply);
    ASSERT_TRUE(actArrived(arrived, clickOn(apply, QPointF(apply->width() / 2, apply->height() / 2)), 1));
    settle();
    EXPECT_TRUE(shown("thicknessRow")) << "✓ closed the row on a text without a number";
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    EXPECT_NEAR(lines()->multiplier, 0.45, 1e-9);
    ASSERT_TRUE(actArrived(arrived, {QStringLiteral("key"), QStringLiteral("Escape")}, 1));
    settle();
    EXPECT_FALSE(field->property("refused").toBool());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("0.45"));
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
}

// Every kind of number field as a person types into it: the context bar's
// width, the Properties panel's interval ("="), the Thickness section's line
// width (its row opened with a double click) and the Thickness knob's value
// bubble, each against letters, a minus its range has not, a number with an
// exponent up and down, an emptied field, a number just above its top and a
// good number. Every key shows as typed. Return takes the good number, read
// back from the engraving or the form with its one step; it refuses
// everything else where it stands, marked in the refusal's colour, with a tip
// naming the range, and applies nothing; Escape then shows the value again.
TEST_F(UnderWindowManager, EveryNumberFieldShowsWhatIsTypedAndRefusesWhatItCannotTake)
{
    QUILLION_REQUIRE(!testsupport::findProgram("openbox").isEmpty(), "openbox");
    QUILLION_REQUIRE(!testsupport::findProgram("xdotool").isEmpty(), "xdotool");
    ASSERT_TRUE(startManager());
    ASSERT_TRUE(openExample());
    view->setSelected(form->childAt(0), true, true);
    settle();
    auto* bar = window->findChild<TransformBar*>();
    ASSERT_TRUE(bar && bar->editW->isEnabled());
    QtQuick2ApplicationViewer* properties = paneltest::panelShowing(QStringLiteral("GroupPanel.qml"));
    ASSERT_TRUE(properties);
    ASSERT_TRUE(intervalField()) << "the engraving's fields do not show";

    const double pointsPerMm = 72.0 / 25.4;
    const auto formWidth = [&] { return form->transform().mapRect(form->boundingRect()).width() / pointsPerMm; };
    // The widest the bar lets the form grow: its bounds, scaled about their
    // left edge (the bar's anchor is the bottom left corner), stay within
    // 256 pages of the origin.
    const QRectF page = view->document()->boundingRect();
    const QRectF bounds = form->transform().mapRect(form->boundingRect());
    const double widthTop = (256 * std::max(page.width(), page.height()) - bounds.left()) / pointsPerMm;

    const auto shown = [&](const char* name) { return shownIn(properties, name); };
    ReleaseCounter arrived;
    const auto doubleClickOn = [&](const QQuickItem* item) {
        const paneltest::WindowPoint point = paneltest::windowPointOf(item, QPointF(item->width() / 2, item->height() / 2));
        const QPoint at = point.window->mapToGlobal(point.at);
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"),     QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"),   QStringLiteral("80"),       QStringLiteral("1")};
    };
    const auto markedInPanel = [&](const QQuickItem* item) { return refusalPixelsIn(properties, item, 2); };
    // The tip a panel shows beside a field, whole on the screen.
    const auto panelTip = [&]() {
        QList<QQuickItem*> tips;
        paneltest::collectShown(
            properties->quickWindow()->contentItem(),
            [](QQuickItem* item) {
                return item->property("horizontalPadding").isValid() && item->isVisible() && item->opacity() > 0.5
                       && item->property("text").toString().startsWith(QLatin1String("Type a number"))
                       && paneltest::uncut(item);
            },
            tips);
        return tips.isEmpty() ? QString() : tips.first()->property("text").toString();
    };
    // The Thickness section's row, opened with a double click on its bare
    // track when it is not open yet.
    const auto thicknessRowField = [&]() -> QQuickItem* {
        if (QQuickItem* field = shown("thicknessEditMax"))
            return field;
        QQuickItem* control = nullptr;
        if (!waitFor([&] { return (control = shown("thicknessControl")) != nullptr; }, 10000)
            || !paneltest::waitShown(control))
            return nullptr;
        const paneltest::WindowPoint point =
            paneltest::windowPointOf(control, QPointF(control->width() * 0.85, control->height() / 2));
        const QPoint at = point.window->mapToGlobal(point.at);
        if (!actArrived(arrived, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")},
                        2))
            return nullptr;
        QQuickItem* field = nullptr;
        waitFor([&] { return (field = shown("thicknessEditMax")) != nullptr && paneltest::waitShown(field); }, 10000);
        return field;
    };
    // The line width's knob, its row closed.
    const auto knob = [&]() -> QQuickItem* {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = shown("thicknessMax")) != nullptr; }, 10000);
        return found;
    };

    // One kind of field: how the person starts typing into it (the releases
    // that takes), what it shows, whether it shows a refusal and its tip,
    // what the person does after a good number's Return, and the value the
    // form holds.
    struct Kind
    {
        const char* name;
        std::function<QStringList(int&)> start;
        std::function<QString()> text;
        std::function<int()> marked;
        std::function<QString()> tip;
        std::function<void()> afterGood;
        std::function<double()> held;
        double low;
        double top;
        QString aboveTop;
        QString good;
    };
    QQuickItem* field = nullptr;
    QQuickItem* bubble = nullptr;
    TipWatcher tips;
    const std::vector<Kind> kinds{
        {"context bar width",
         [&](int& releases) {
             releases = 1;
             return clickAt(bar->editW->mapToGlobal(bar->editW->rect().center()));
         },
         [&] { return bar->editW->text(); },
         [&] {
             const QImage look = bar->editW->grab().toImage();
             int marked = 0;
             for (int y = 0; y < look.height(); ++y)
                 for (int x = 0; x < look.width(); ++x) {
                     const QColor c = look.pixelColor(x, y);
                     marked += c.red() > 200 && c.green() < 150 && c.blue() < 140 ? 1 : 0;
                 }
             return marked;
         },
         [&] { return QToolTip::isVisible() ? QToolTip::text() : tips.shown; },
         [] {},
         formWidth,
         0.1,
         widthTop,
         QString::number(std::floor(widthTop * 10) / 10 + 0.1, 'f', 1),
         std::abs(formWidth() - 100) < 1 ? QStringLiteral("90") : QStringLiteral("100")},
        {"Properties interval",
         [&](int& releases) {
             field = intervalField();
             releases = 1;
             return field ? clickAt(clickPoint(field)) : QStringList();
         },
         [&] { return field->property("text").toString(); },
         [&] { return markedInPanel(field); },
         panelTip,
         [] {},
         [&] { return lines()->interval / pointsPerMm; },
         0.1,
         2,
         QStringLiteral("2.01"),
         std::abs(lines()->interval / pointsPerMm - 1.5) < 0.01 ? QStringLiteral("1.25") : QStringLiteral("1.5")},
        {"Thickness row",
         [&](int& releases) {
             field = thicknessRowField();
             releases = 1;
             return field ? clickAt(clickPoint(field)) : QStringList();
         },
         [&] { return field->property("text").toString(); },
         [&] { return markedInPanel(field); },
         panelTip,
         [&] {
             // The row's check mark applies it.
             QList<QQuickItem*> found;
             paneltest::collectShown(
                 shown("thicknessRow"),
                 [](QQuickItem* item) { return item->objectName() == QLatin1String("buttonApply"); }, found);
             ASSERT_FALSE(found.isEmpty());
             ASSERT_TRUE(actArrived(arrived, clickOn(found.first(), QPointF(found.first()->width() / 2,
                                                                    found.first()->height() / 2)),
                                    1));
         },
         [&] { return lines()->multiplier; },
         0,
         2,
         QStringLiteral("2.001"),
         std::abs(lines()->multiplier - 1.5) < 0.01 ? QStringLiteral("1.25") : QStringLiteral("1.5")},
        {"Thickness bubble",
         [&](int& releases) {
             QQuickItem* at = knob();
             bubble = at ? at->property("balloon").value<QQuickItem*>() : nullptr;
             releases = 2;
             return at ? doubleClickOn(at) : QStringList();
         },
         [&] { return bubble->property("text").toString(); },
         [&] { return markedInPanel(bubble); },
         panelTip,
         [] {},
         [&] { return lines()->multiplier; },
         0,
         2,
         QStringLiteral("2.001"),
         std::abs(lines()->multiplier - 0.75) < 0.01 ? QStringLiteral("0.5") : QStringLiteral("0.75")},
    };
    const QStringList refused{QStringLiteral("abc"), QStringLiteral("-5"), QStringLiteral("1e9"),
                              QStringLiteral("1e-9"), QString()};
    // The ends a tip names, as numbers.
    const auto ends = [](const QString& tip) {
        QList<double> numbers;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")).globalMatch(tip);
        while (it.hasNext())
            numbers << it.next().captured(0).toDouble();
        return numbers;
    };

    for (const Kind& kind : kinds) {
        for (const QString& typed : refused + QStringList{kind.aboveTop, kind.good}) {
            SCOPED_TRACE(std::string(kind.name) + " typed \"" + typed.toStdString() + "\"");
            const bool good = typed == kind.good;
            const int before = entries();
            const double was = kind.held();
            int releases = 0;
            const QStringList start = kind.start(releases);
            ASSERT_FALSE(start.isEmpty()) << "the field does not show";
            ASSERT_TRUE(actArrived(arrived, start, releases));
            ASSERT_TRUE(actArrived(arrived, typingOver(typed), 3 + typed.size()));
            EXPECT_EQ(kind.text(), typed) << "the keys typed do not show";
            tips.shown.clear();
            ASSERT_TRUE(actArrived(arrived, {QStringLiteral("key"), QStringLiteral("Return")}, 1));
            if (good) {
                kind.afterGood();
                EXPECT_TRUE(waitFor([&] { return entries() == before + 1; }, 10000)) << history().toStdString();
                EXPECT_NEAR(kind.held(), typed.toDouble(), 0.051) << "the value typed was not applied";
                settle();
                continue;
            }
            settle();
            EXPECT_EQ(kind.text(), typed) << "the refused text did not stay";
            EXPECT_GT(kind.marked(), 15) << "the refusal does not show";
            QString tip;
            waitFor([&] { return !(tip = kind.tip()).isEmpty(); }, 3000);
            const QList<double> named = ends(tip);
            ASSERT_EQ(named.size(), 2) << "the tip \"" << tip.toStdString() << "\" names no range; the field shows \""
                                       << kind.text().toStdString() << "\", marked by " << kind.marked()
                                       << " pixels, the form holds " << kind.held() << " (" << was << " before)";
            // The ends as the fields show values, the bar's to one decimal.
            EXPECT_NEAR(named.at(0), kind.low, 0.1) << tip.toStdString();
            EXPECT_NEAR(named.at(1), kind.top, 0.1) << tip.toStdString();
            EXPECT_EQ(entries(), before) << history().toStdString();
            EXPECT_NEAR(kind.held(), was, 1e-9) << "a value nobody typed was applied";

            ASSERT_TRUE(actArrived(arrived, {QStringLiteral("key"), QStringLiteral("Escape")}, 1));
            settle();
            EXPECT_NE(kind.text(), typed) << "Escape left the refused text";
            EXPECT_EQ(kind.marked(), 0) << "Escape left the refusal's mark";
            EXPECT_NEAR(kind.held(), was, 1e-9) << "Escape applied a value";
            EXPECT_EQ(entries(), before) << history().toStdString();
            EXPECT_NEAR(kind.text().toDouble(), was, 0.051) << "Escape did not show the value again";
        }
    }
}

} // namespace windowmanagertest
