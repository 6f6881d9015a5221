// A package of 200 presets stored without previews, opened in the package
// editor (file read, every preview rendered and the list of icons built)
// beside rendering the same 200 previews alone, the floor, which neither
// reads the file nor builds a list. A third figure shows the same package
// again: every preview is kept from the first showing, so none is rendered.

#include "library/EditPresetsForm.h"
#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int PresetCount = 200;
constexpr int PreviewSide = 256;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Written once: presets of one or two templates, told apart by angle.
const QString& packageFile()
{
    static const QString path = [] {
        vPresetsPackage package = vPresetsPackage::createInstance();
        package->setCaption(QStringLiteral("Two hundred"));
        for (int i = 0; i < PresetCount; ++i) {
            vPresetTemplate preset = vPresetTemplate::createInstance();
            preset->setCaption(QStringLiteral("preset %1").arg(i));
            TLinearStrokesTemplate lines;
            lines->angle = (i * 7) % 180;
            preset->templatesGroup()->add(lines);
            if (i % 2) {
                TSigmoidStrokesTemplate waves;
                preset->templatesGroup()->add(waves);
            }
            package->add(preset);
        }
        const QString file = scratch().filePath(QStringLiteral("presets.prstx"));
        StorageData storage;
        storage.writePictures = true;
        storage.writePreviews = false;
        storage.writeTemplateCurves = true;
        package->writeDataToFile(file, QStringLiteral("Presets"), &storage);
        return file;
    }();
    return path;
}

vPresetsPackage readPackage()
{
    vPresetsPackage package;
    package->readDataFromFile(packageFile());
    return package;
}

int withoutPreview(const vPresetsPackage& package)
{
    int count = 0;
    for (const TGraphicsBase& preset : package->children())
        count += preset->preview().isNull() ? 1 : 0;
    return count;
}

void BM_OpenPackageInEditor(benchmark::State& state)
{
    int left = 0;
    for (auto _ : state) {
        EditPresetsForm editor;
        // What Open does: read into a fresh plain group, then show it.
        const vPresetsPackage package = readPackage();
        editor.setPresetsPackage(package);
        benchmark::DoNotOptimize(package->getChildsCount());
        left += withoutPreview(package);
    }
    state.counters["presets"] = PresetCount;
    state.counters["left_unrendered"] = left;
}
BENCHMARK(BM_OpenPackageInEditor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RenderPreviewsAloneFloor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const vPresetsPackage package = readPackage();
        state.ResumeTiming();
        for (const TGraphicsBase& preset : package->children()) {
            RenderParameters params;
            benchmark::DoNotOptimize(preset->renderPreview(QSize(PreviewSide, PreviewSide), &params));
        }
    }
    state.counters["presets"] = PresetCount;
}
BENCHMARK(BM_RenderPreviewsAloneFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ShowTheSamePackageAgain(benchmark::State& state)
{
    const vPresetsPackage package = readPackage();
    {
        EditPresetsForm first;
        first.setPresetsPackage(package);
    }
    QList<const GraphicsData*> previews;
    for (const TGraphicsBase& preset : package->children())
        previews << preset->preview().data();
    int rendered = 0;
    for (auto _ : state) {
        EditPresetsForm editor;
        editor.setPresetsPackage(package);
        state.PauseTiming();
        for (int i = 0; i < previews.size(); ++i)
            rendered += package->childAt(i)->preview().data() != previews[i] ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["rendered"] = rendered;
}
BENCHMARK(BM_ShowTheSamePackageAgain)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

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
