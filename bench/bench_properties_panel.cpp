// The widget properties panel.
//
// Building the thickness page for 2,000 selected templates whose thickness
// settings fall into 40 sets: the page asks the property controller's widget
// path for one editor per set, wraps each in a frame with its counted eye and
// lays them out under a scroll area. The floor groups the same templates with
// the controller's key path and constructs 40 bare thickness editors: it
// fills no editor with its templates, paints no badge and makes no frame or
// layout, so it does less than the page must.
//
// A second reference fills those 40 editors with their templates as well
// (each shows its first template's values and remembers them as defaults,
// held in one settings batch as the page holds them): the part of the page
// that is the editors' own work, without frames, eyes or layout.
#include "BenchDocuments.h"

#include "commands/vPropertiesController.h"
#include "legacy/AggregatedPropertiesWidget.h"
#include "legacy/TemplateControlWidget.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "model/SettingsBatch.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const unsigned int Thickness = 0x2020000u;
const int TemplateCount = 2000;
const int KeyCount = 40;

struct Selection
{
    TLrSection model{QStringLiteral("model")};
    TGraphicsGroup selected;

    Selection()
    {
        QList<TGraphicsBase> templates;
        for (int f = 0; f < 20; ++f) {
            TFreeMesh form(QRectF(0, 0, 100, 100));
            model->addChild(form);
            for (int t = 0; t < TemplateCount / 20; ++t) {
                TLinearStrokesTemplate strokes;
                strokes.data()->base_width = 0.05 * (1 + templates.size() % KeyCount);
                form->addTemplate(strokes);
                templates.append(strokes);
            }
        }
        selected = TGraphicsGroup(templates);
    }
};

void BM_ThicknessPage2000In40Keys(benchmark::State& state)
{
    Selection s;
    QWidget window;
    for (auto _ : state) {
        auto page = std::make_unique<AggregatedPropertiesWidget>(s.selected, Thickness, &window);
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        const int frames = page->scrollArea()->widget()->findChildren<TemplateControlWidget*>().size();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        if (frames != KeyCount) {
            state.SkipWithError("the page does not hold one frame per set");
            break;
        }
    }
}
BENCHMARK(BM_ThicknessPage2000In40Keys)->Unit(benchmark::kMillisecond);

void BM_GroupingPlus40BareEditors(benchmark::State& state)
{
    Selection s;
    QWidget window;
    for (auto _ : state) {
        vPropertiesController controller;
        QList<long long> keys;
        QMultiMap<long long, TGraphicsBase> objects;
        controller.getControls(s.selected, Thickness, keys, objects);
        auto holder = std::make_unique<QWidget>(&window);
        for (int i = 0; i < keys.size(); ++i)
            new ThicknessAdvancedControl(holder.get());
        benchmark::DoNotOptimize(holder.get());
        state.PauseTiming();
        holder.reset();
        state.ResumeTiming();
        if (keys.size() != KeyCount) {
            state.SkipWithError("the templates do not fall into 40 sets");
            break;
        }
    }
}
BENCHMARK(BM_GroupingPlus40BareEditors)->Unit(benchmark::kMillisecond);

void BM_GroupingPlus40FilledEditors(benchmark::State& state)
{
    Selection s;
    QWidget window;
    for (auto _ : state) {
        vPropertiesController controller;
        QList<long long> keys;
        QMultiMap<long long, TGraphicsBase> objects;
        controller.getControls(s.selected, Thickness, keys, objects);
        auto holder = std::make_unique<QWidget>(&window);
        {
            SettingsBatch batch;
            for (long long key : qAsConst(keys)) {
                auto* editor = new ThicknessAdvancedControl(holder.get());
                const QList<TGraphicsBase> filed = objects.values(key);
                for (const TGraphicsBase& object : filed)
                    editor->appendObject(object);
            }
        }
        benchmark::DoNotOptimize(holder.get());
        state.PauseTiming();
        holder.reset();
        state.ResumeTiming();
        if (keys.size() != KeyCount) {
            state.SkipWithError("the templates do not fall into 40 sets");
            break;
        }
    }
}
BENCHMARK(BM_GroupingPlus40FilledEditors)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
