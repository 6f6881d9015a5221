// Detect Hair on a 2000 x 2000 picture of dark lines against the floor: the
// bank of twelve Gabor filters alone on the same picture, which the
// detection runs first and then traces.

#include "app/MainWindow.h"
#include "geometry/vCurve.h"
#include "templates/advanced/GaborPack.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <random>

namespace {

// The seed is fixed, so both benchmarks, which each call this once, work on the same sixty curves.
QImage picture()
{
    QImage image(2000, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::mt19937 rng(2000);
    std::uniform_real_distribution<double> coordinate(0, 2000);
    for (int i = 0; i < 60; ++i) {
        // The pen width cycles through 1.5, 2.0 and 2.5 pixels.
        painter.setPen(QPen(QColor(20, 20, 20), 1.5 + (i % 3) * 0.5));
        QPainterPath hair(QPointF(coordinate(rng), coordinate(rng)));
        hair.cubicTo(QPointF(coordinate(rng), coordinate(rng)), QPointF(coordinate(rng), coordinate(rng)),
                     QPointF(coordinate(rng), coordinate(rng)));
        painter.drawPath(hair);
    }
    return image;
}

void BM_DetectHair2000(benchmark::State& state)
{
    const QImage image = picture();
    // Built once before the loop, so the cost of creating the window stays out of the measurement.
    MainWindow window;
    int curves = 0;
    for (auto _ : state) {
        const QList<vCurve> found = window._detect_hair(image);
        curves = found.size();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["curves"] = curves;
}
BENCHMARK(BM_DetectHair2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GaborBank2000(benchmark::State& state)
{
    const QImage image = picture();
    for (auto _ : state) {
        // A new pack in each pass puts its construction inside the measured time and carries
        // nothing over from the pass before.
        GaborPack pack(4.0f, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
        benchmark::DoNotOptimize(pack.process(image, 12, 0.0f, 180.0f, false));
    }
}
BENCHMARK(BM_GaborBank2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The application must exist before a benchmark creates the MainWindow. It also removes Qt's
    // own options from the arguments, so those are not reported as unrecognized below.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with 1 instead of running with defaults.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
