// What the main window pays to recompute the states of its entries, which it
// does on every selection change: a document of 10,000 objects with 1,000 of
// them selected, against the floor, one walk over the selection reading each
// object's type (the least any rule over the selection needs). The floor
// touches no action, menu, setting or button. Run it under Xvfb.
#include "app/MainWindow.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "project/vProjectHandler.h"
#include "rendering/TStrokesGroup.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStackedWidget>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace {

constexpr int Objects = 10000;
constexpr int Selected = 1000;

struct Fixture
{
    std::unique_ptr<MainWindow> window;
    vDocument document{QSizeF(210.0, 297.0), 72.0};
    bool ready = false;

    Fixture()
    {
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("quillion")});
        window->show();
        QElapsedTimer timer;
        timer.start();
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        TLrSection model;
        document.setModel(model);
        QList<TGraphicsBase> chosen;
        for (int i = 0; i < Objects; ++i) {
            TStrokesGroup group;
            group->setOwner(model);
            model->add(group);
            if (i % (Objects / Selected) == 0)
                chosen.append(group);
        }
        window->view()->installDocument(document);
        window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(1);
        window->view()->setSelection(chosen, false);
        ready = window->view()->selection(false)->getChildsCount() == Selected;
    }
};

std::unique_ptr<Fixture> made;

// Made at the first benchmark, once the application object exists, and
// dropped before it goes.
Fixture& fixture()
{
    if (!made)
        made = std::make_unique<Fixture>();
    return *made;
}

void BM_ValidateActions(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the selection was not made");
        return;
    }
    for (auto _ : state)
        QMetaObject::invokeMethod(f.window.get(), "_validate_actions", Qt::DirectConnection);
}
BENCHMARK(BM_ValidateActions)->Unit(benchmark::kMicrosecond);

void BM_SelectionWalkFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the selection was not made");
        return;
    }
    for (auto _ : state) {
        const TGraphicsGroup selection = f.window->view()->selection(false);
        unsigned int kinds = 0;
        for (int i = 0; i < selection->getChildsCount(); ++i)
            kinds |= selection->childAt(i)->objectType();
        benchmark::DoNotOptimize(kinds);
    }
}
BENCHMARK(BM_SelectionWalkFloor)->Unit(benchmark::kMicrosecond);

// Part of the validation, measured alone: the question to the clipboard,
// which goes to the display server each time.
void BM_ClipboardQueryPart(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready || !vProjectHandler::_instance) {
        state.SkipWithError("the window was not made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vProjectHandler::_instance->hasClipboardData());
}
BENCHMARK(BM_ClipboardQueryPart)->Unit(benchmark::kMicrosecond);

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
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::RunSpecifiedBenchmarks();
    made.reset();
    benchmark::Shutdown();
    return 0;
}
