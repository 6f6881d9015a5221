// The four built-in preset packages to a shown browser (files read, lists of
// icons built, frame shown) beside reading the same four files with the
// object reader alone, the floor. Packages are read once per path for the
// whole process, so every pass reads copies under paths of their own; the
// floor reads the same copies.

#include "library/PresetsFrame.h"
#include "library/vPresetsPackage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const char* const BuiltIn[] = {
    ":/presets/resources/presets/lines.prstx",
    ":/presets/resources/presets/wavy.prstx",
    ":/presets/resources/presets/first.prstx",
    ":/presets/resources/presets/trace.prstx",
};

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Copies of the four files under names no earlier pass used.
QStringList freshCopies()
{
    static int pass = 0;
    ++pass;
    QStringList paths;
    int index = 0;
    for (const char* source : BuiltIn) {
        const QString path = scratch().filePath(QStringLiteral("p%1-%2.prstx").arg(pass).arg(index++));
        QFile::copy(QString::fromLatin1(source), path);
        paths << path;
    }
    return paths;
}

void BM_BuiltInPackagesToShownBrowser(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList paths = freshCopies();
        state.ResumeTiming();
        {
            PresetsFrame frame;
            for (const QString& path : paths)
                frame.addPackage(path);
            frame.resize(402, 305);
            frame.show();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(frame.isVisible());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuiltInPackagesToShownBrowser)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ObjectReaderAloneFloor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList paths = freshCopies();
        state.ResumeTiming();
        for (const QString& path : paths) {
            vPresetsPackage package = vPresetsPackage::createInstance();
            benchmark::DoNotOptimize(package->readDataFromFile(path));
        }
    }
}
BENCHMARK(BM_ObjectReaderAloneFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
