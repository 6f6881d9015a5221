// The mask brush's option row on a document of 20,000 templates in 200
// forms: a sweep of the radius slider over 100 values while the brush is the
// view's current tool. Each step gives the brush its radius, which stores it
// in the tool settings, redraws the brush outline, runs the view's model
// update and asks for a repaint. The floor is 100 bare model updates of the
// same view: it stores nothing and redraws no outline, so it does less than
// a step must.
#include "legacy/MaskingForm.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "tools/vMaskTool.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int FormCount = 200;
const int TemplatesPerForm = 100;
const int Steps = 100;

struct Scene
{
    vDocument document{QSizeF(400, 400), 72};
    TLrSection model{QStringLiteral("model")};
    vGLWidget view;

    Scene()
    {
        for (int f = 0; f < FormCount; ++f) {
            TFreeMesh form(QRectF((f % 20) * 20, (f / 20) * 20, 18, 18));
            for (int t = 0; t < TemplatesPerForm; ++t) {
                TLinearStrokesTemplate strokes;
                form->addTemplate(strokes);
            }
            model->addChild(form);
        }
        document.setModel(model);
        view.installDocument(document);
        view.updateModel();
    }
};

void BM_RadiusSliderSweep100(benchmark::State& state)
{
    Scene scene;
    scene.view.setTool(AbstractToolData::MaskBrushTool);
    MaskingForm panel;
    panel.init(&scene.view);
    auto* slider = panel.findChild<QSlider*>(QStringLiteral("radiusSlider"));
    auto* brush = dynamic_cast<MaskToolData*>(scene.view.tool().tool());
    bool up = true;
    for (auto _ : state) {
        for (int step = 0; step < Steps; ++step)
            slider->setValue(up ? 1 + step : Steps - step);
        up = !up;
    }
    if (!brush || brush->brushSize() != slider->value())
        state.SkipWithError("the brush did not follow the slider");
}
BENCHMARK(BM_RadiusSliderSweep100)->Unit(benchmark::kMillisecond);

void BM_BareModelUpdates100(benchmark::State& state)
{
    Scene scene;
    scene.view.setTool(AbstractToolData::MaskBrushTool);
    for (auto _ : state) {
        for (int step = 0; step < Steps; ++step)
            scene.view.updateModel();
    }
}
BENCHMARK(BM_BareModelUpdates100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sweep writes the brush settings: into a folder of the run's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
