// A change of the blur radius in the source-image form on a 4000 x 3000
// picture, from the slider's new value to the blurred picture shown in the
// form's label and painted. The floor makes the processed copy alone
// (TPict::processed): no slider, no pixmap, no label, no paint. The floor
// also copies the whole picture before blurring, which the form leaves to
// the blur, so the floor does a little more of that one part.
#include "dialogs/ImageForm.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QImage>
#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

const int Width = 4000;
const int Height = 3000;

QImage photo()
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (y * 3) & 0xff, ((x ^ y) * 5) & 0xff);
    }
    return image;
}

const TPict& source()
{
    static const TPict picture(photo(), 1.0, 1.0);
    return picture;
}

// Two radii taken in turn, so that every step is a real change.
int radiusOf(int step)
{
    return step % 2 == 0 ? 4 : 3;
}

void BM_BlurChangeToShown(benchmark::State& state)
{
    ImageForm form;
    form.resize(605, 555);
    ProcessInfo info;
    info.blur = radiusOf(1);
    form.setPict(source(), info);
    form.show();
    QCoreApplication::processEvents();
    auto* slider = form.findChild<QSlider*>(QStringLiteral("horizontalSlider"));
    int step = 0;
    for (auto _ : state) {
        const int radius = radiusOf(step++);
        slider->setValue(radius);
        // The change is processed and painted when the events are let in.
        QCoreApplication::processEvents();
        if (form.processedPict().processInfo().blur != radius)
            state.SkipWithError("the new radius was not processed");
    }
}
BENCHMARK(BM_BlurChangeToShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessedFloor(benchmark::State& state)
{
    int step = 0;
    for (auto _ : state) {
        ProcessInfo info;
        info.blur = radiusOf(step++);
        const TPict result = source().processed(info);
        benchmark::DoNotOptimize(result.image().constBits());
    }
}
BENCHMARK(BM_ProcessedFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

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
