// The quick-help filter sees every mouse move of the application. Measured:
// one move handed to the window's help filter, the pointer sweeping a grid
// over the layers panel (with the rows of an open page) and the top bar,
// against the floor, a filter that returns at once for the same events. The
// floor does none of the search: it is the cost of the call itself.
#include "BenchDocuments.h"

#include "app/HelpController.h"
#include "app/MainWindow.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

void waitIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    loop.exec();
}

class ReturnAtOnce : public QObject
{
public:
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

struct Scene
{
    std::unique_ptr<MainWindow> window;
    // Moves over the two panels, each with the widget it would reach.
    std::vector<std::unique_ptr<QMouseEvent>> moves;
    std::vector<QWindow*> receivers;
    bool ready = false;
};

// A grid of pointer positions over the widget, in screen coordinates; each
// move as the window system delivers it to `receiver`, a window, in the
// coordinates of `frame`, the widget that window shows.
void sweep(Scene& scene, QWidget* area, QWindow* receiver, QWidget* frame)
{
    const QRect box(area->mapToGlobal(QPoint(0, 0)), area->size());
    for (int y = box.top(); y < box.bottom(); y += 7) {
        for (int x = box.left(); x < box.right(); x += 11) {
            const QPointF global(x, y);
            const QPointF local = frame->mapFromGlobal(QPoint(x, y));
            scene.moves.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, local, local, global, Qt::NoButton,
                                                                Qt::NoButton, Qt::NoModifier));
            scene.receivers.push_back(receiver);
        }
    }
}

Scene& scene()
{
    static Scene made;
    if (made.window)
        return made;
    static QTemporaryDir dir;
    benchdoc::MeshPage page;
    QByteArray bytes;
    vProjectHandler::projectFileBytes(page.document, Qt::white, bytes);
    const QString path = dir.filePath(QStringLiteral("page.strx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return made;
    file.close();
    made.window = std::make_unique<MainWindow>(QStringList{QStringLiteral("quillion"), path});
    made.window->resize(1600, 1000);
    made.window->show();
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 120000 && !made.window->findChild<QDockWidget*>(QStringLiteral("layers"))->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    emit vEnvironment::instance()->breakRender();
    // Let the panel fill its rows.
    guard.restart();
    while (guard.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    waitIdle();
    HelpController& help = made.window->helpController();
    if (help.views().isEmpty() || help.widgets().isEmpty())
        return made;
    // The panels, properties first, then layers; they are widgets of the
    // main window, so each move over them reaches the main window.
    QWindow* own = made.window->windowHandle();
    for (const char* name : {"properties", "layers"}) {
        if (auto* dock = made.window->findChild<QDockWidget*>(QLatin1String(name)))
            sweep(made, dock, own, made.window.get());
    }
    for (QWidget* widget : help.widgets()) {
        QWidget* native = widget;
        while (native && !native->windowHandle())
            native = native->parentWidget();
        if (native)
            sweep(made, widget, native->windowHandle(), native);
    }
    made.ready = !made.moves.empty();
    return made;
}

template <class Filter>
void runMoves(benchmark::State& state, Filter& filter)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the window did not come up with its panels");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.eventFilter(s.receivers[next], s.moves[next].get()));
        next = (next + 1) % s.moves.size();
    }
    state.counters["positions"] = double(s.moves.size());
}

void BM_QuickHelpFilterMove(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.window) {
        state.SkipWithError("no window");
        return;
    }
    runMoves(state, s.window->helpController());
}
BENCHMARK(BM_QuickHelpFilterMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReturnAtOnceFilterFloor(benchmark::State& state)
{
    ReturnAtOnce floor;
    runMoves(state, floor);
}
BENCHMARK(BM_ReturnAtOnceFilterFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::RunSpecifiedBenchmarks();
    scene().window.reset();
    benchmark::Shutdown();
    return 0;
}
