// The application window's own cost, under a display (run it under Xvfb).
//
// - Start: the main window made, shown, mapped and idle (the welcome page
//   once the window has one), against the floor, a plain QMainWindow with
//   the same menu tree (texts, shortcuts, check marks, icons) shown the same
//   way. The floor builds no view, no docks, no controller and reads no
//   settings. The application object is made once for the process and is
//   in neither.
// - The OpenGL context alone: a context of the program's default format made
//   current on an offscreen surface, which the window's start pays once.
// - Opening the render benchmark's page (benchdoc::MeshPage, written to a
//   project file) until the window has shown the workspace, against the
//   floor, the project controller alone on a bare view reading the same file
//   until it asks for the workspace. The render that follows the reading,
//   the same in both, is outside the timing.
#include "BenchDocuments.h"

#include "app/MainWindow.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QWindow>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Runs the event loop until the widget's window is mapped and exposed.
bool waitExposed(QWidget* widget)
{
    QElapsedTimer timer;
    timer.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed())) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Runs the event loop until it has nothing left to do and would sleep.
void waitIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    loop.exec();
}

// The menu tree of a window, to build the same menus on a plain window.
struct MenuEntry
{
    bool separator = false;
    QString text;
    QKeySequence shortcut;
    QIcon icon;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool isMenu = false;
    QVector<MenuEntry> children;
};

QVector<MenuEntry> describe(const QList<QAction*>& actions)
{
    QVector<MenuEntry> entries;
    for (QAction* action : actions) {
        MenuEntry e;
        e.separator = action->isSeparator();
        e.text = action->text();
        e.shortcut = action->shortcut();
        e.icon = action->icon();
        e.checkable = action->isCheckable();
        e.checked = action->isChecked();
        e.enabled = action->isEnabled();
        if (QMenu* menu = action->menu()) {
            e.isMenu = true;
            e.children = describe(menu->actions());
        }
        entries.append(e);
    }
    return entries;
}

void build(QWidget* menu, const QVector<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        if (e.separator) {
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
            continue;
        }
        QAction* action;
        if (e.isMenu) {
            auto* sub = new QMenu(e.text, menu);
            build(sub, e.children);
            action = sub->menuAction();
        } else {
            action = new QAction(e.icon, e.text, menu);
            action->setShortcut(e.shortcut);
            action->setCheckable(e.checkable);
            action->setChecked(e.checked);
        }
        action->setEnabled(e.enabled);
        menu->addAction(action);
    }
}

QVector<MenuEntry>& windowMenus()
{
    static QVector<MenuEntry> menus;
    return menus;
}

int countEntries(const QVector<MenuEntry>& entries)
{
    int n = 0;
    for (const MenuEntry& e : entries)
        n += 1 + countEntries(e.children);
    return n;
}

void BM_WindowStartToIdle(benchmark::State& state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<MainWindow>();
        window->show();
        if (!waitExposed(window.get())) {
            state.SkipWithError("the window was never exposed");
            return;
        }
        waitIdle();
        state.SetIterationTime(seconds(start, Clock::now()));
        window.reset();
        waitIdle();
    }
    state.counters["menu_entries"] = countEntries(windowMenus());
}
BENCHMARK(BM_WindowStartToIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PlainWindowSameMenusFloor(benchmark::State& state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto window = std::make_unique<QMainWindow>();
        build(window->menuBar(), windowMenus());
        window->resize(1280, 800);
        window->show();
        if (!waitExposed(window.get())) {
            state.SkipWithError("the window was never exposed");
            return;
        }
        waitIdle();
        state.SetIterationTime(seconds(start, Clock::now()));
        window.reset();
        waitIdle();
    }
    state.counters["menu_entries"] = countEntries(windowMenus());
}
BENCHMARK(BM_PlainWindowSameMenusFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_OpenGlContextCreation(benchmark::State& state)
{
    for (auto _ : state) {
        QOffscreenSurface surface;
        surface.setFormat(QSurfaceFormat::defaultFormat());
        surface.create();
        QOpenGLContext context;
        context.setFormat(QSurfaceFormat::defaultFormat());
        if (!context.create() || !context.makeCurrent(&surface)) {
            state.SkipWithError("no OpenGL context");
            return;
        }
        context.doneCurrent();
    }
}
BENCHMARK(BM_OpenGlContextCreation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The render benchmark's page as a project file.
const QString& pageProject()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        benchdoc::MeshPage page;
        QByteArray bytes;
        vProjectHandler::projectFileBytes(page.document, Qt::white, bytes);
        path = dir.filePath(QStringLiteral("page.strx"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            path.clear();
    }
    return path;
}

// Reads the page once with the running controller; the time from the call
// to the moment `shown` reports, then everything the reading starts is let
// finish untimed.
template <class Shown>
bool openOnce(benchmark::State& state, Shown connectShown)
{
    vEnvironment* hub = vEnvironment::instance();
    bool shown = false;
    bool rendered = false;
    Clock::time_point end;
    QMetaObject::Connection a = connectShown([&] {
        if (!shown)
            end = Clock::now();
        shown = true;
    });
    QMetaObject::Connection b = QObject::connect(hub, &vEnvironment::renderingFinished, [&] { rendered = true; });
    const Clock::time_point start = Clock::now();
    const bool started = vProjectHandler::_instance->readProject(pageProject());
    QElapsedTimer guard;
    guard.start();
    while (started && !(shown && rendered) && guard.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(a);
    QObject::disconnect(b);
    if (!started || !shown) {
        state.SkipWithError("the project was not opened");
        return false;
    }
    state.SetIterationTime(seconds(start, end));
    emit hub->breakRender();
    waitIdle();
    return true;
}

void BM_OpenPageToWorkspace(benchmark::State& state)
{
    if (pageProject().isEmpty()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!waitExposed(window.get())) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    waitIdle();
    // Connected after the window's own handler, so it runs once the window
    // has switched to the workspace.
    auto connectShown = [](auto slot) {
        return QObject::connect(vEnvironment::instance(), &vEnvironment::showWorkspaceRequest, slot);
    };
    for (auto _ : state) {
        if (!openOnce(state, connectShown))
            break;
    }
    window.reset();
    waitIdle();
}
BENCHMARK(BM_OpenPageToWorkspace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_OpenPageControllerAloneFloor(benchmark::State& state)
{
    if (pageProject().isEmpty()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    vEnvironment::init();
    auto view = std::make_unique<vGLWidget>();
    vProjectHandler::init(view.get());
    auto connectShown = [](auto slot) {
        return QObject::connect(vEnvironment::instance(), &vEnvironment::showWorkspaceRequest, slot);
    };
    for (auto _ : state) {
        if (!openOnce(state, connectShown))
            break;
    }
    delete vProjectHandler::_instance;
    view.reset();
    waitIdle();
}
BENCHMARK(BM_OpenPageControllerAloneFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Settings of its own: a stored layout or a crash copy of the user's
    // would change what the window does at start.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
    // The program's own start: compatibility profile, scaling before the
    // application object.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // No arguments reach the window: it would take the first for a project.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    {
        MainWindow window;
        windowMenus() = describe(window.menuBar()->actions());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
