// Refilling the eight pages of the Properties panel for 2,000 selected
// templates (20 forms of 100, settings varied so that each page finds a
// handful of keys), as every selection change does, against the floor: the
// eight groupings of the same templates by the property grouping alone. The
// floor hands its maps to nobody; the refill also copies the selection out of
// the view and gives each provider its map, keys and signals.
#include "commands/vPropertiesController.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const unsigned int Groups[] = {0x2010000u, 0x2020000u, 0x2030000u, 0x2040000u,
                               0x2050000u, 0x2060000u, 0x2070000u, 0x2080000u};

struct Scene
{
    vGLWidget view;
    vDocument document{QSizeF(400, 400), 72};
    QList<TGraphicsBase> templates;

    Scene()
    {
        int n = 0;
        for (int f = 0; f < 20; ++f) {
            TFreeMesh form(QRectF(0, 0, 100, 100));
            for (int t = 0; t < 100; ++t, ++n) {
                TLinearStrokesTemplate strokes;
                StrokesTemplateData* d = strokes.data();
                d->base_width = 0.1 * (n % 5);
                d->uplimit = n % 3;
                d->smooth_width = n % 4;
                d->color_mode = n % 2 ? 2 : 0;
                d->color_argb = 0xff000000u | quint32(n % 3) * 0x40;
                d->white_max_len = 1.0 + n % 2;
                d->bsrf_rise = 1.0 + n % 3;
                form->addTemplate(strokes);
                templates.append(strokes);
            }
            document.model()->addChild(form);
        }
        view.installDocument(document);
    }
};

void BM_RefillEightProviders(benchmark::State& state)
{
    Scene scene;
    vDataServer bridge(&scene.view);
    scene.view.setSelection(scene.templates, false);
    for (auto _ : state)
        bridge.buildControls();
    int keys = 0;
    for (int i = 0; i < 8; ++i)
        keys += bridge.getDataProvider(i)->getControlsCount();
    state.counters["keys"] = keys;
}
BENCHMARK(BM_RefillEightProviders)->Unit(benchmark::kMillisecond);

void BM_FloorGroupingAlone(benchmark::State& state)
{
    Scene scene;
    TGraphicsGroup selection;
    for (const TGraphicsBase& t : scene.templates)
        selection->add(t);
    int keys = 0;
    for (auto _ : state) {
        keys = 0;
        for (unsigned int id : Groups) {
            vPropertiesController controller;
            QList<long long> found;
            QMultiMap<long long, TGraphicsBase> objects;
            controller.getControls(selection, id, found, objects);
            keys += found.size();
            benchmark::DoNotOptimize(objects);
        }
    }
    state.counters["keys"] = keys;
}
BENCHMARK(BM_FloorGroupingAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vEnvironment::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
