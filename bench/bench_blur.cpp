#include "geometry/Blur.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <random>

namespace {

// A mask as the vector masks paint it: opaque black curves filled on a
// transparent page of 150 x 100 mm at 300 dpi.
QImage paintedMask()
{
    QImage mask(1772, 1181, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, 1772), y(0, 1181), r(20, 260);
    for (int i = 0; i < 50; ++i) {
        QPainterPath path;
        path.addEllipse(QPointF(x(rng), y(rng)), r(rng), r(rng));
        painter.drawPath(path);
    }
    return mask;
}

// Every channel varies: the most work the CPU path can have.
QImage noisyPicture()
{
    QImage img(1772, 1181, QImage::Format_ARGB32);
    std::mt19937 rng(9);
    for (int j = 0; j < img.height(); ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(j));
        for (int i = 0; i < img.width(); ++i)
            line[i] = rng();
    }
    return img;
}

void BM_BlurMaskCpuRadius20(benchmark::State& state)
{
    const QImage mask = paintedMask();
    Blur blur(20.0f, false);
    for (auto _ : state) {
        blur.processCpu(mask);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
}
BENCHMARK(BM_BlurMaskCpuRadius20)->Unit(benchmark::kMillisecond);

void BM_BlurAllChannelsCpuRadius20(benchmark::State& state)
{
    const QImage img = noisyPicture();
    Blur blur(20.0f, false);
    for (auto _ : state) {
        blur.processCpu(img);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
}
BENCHMARK(BM_BlurAllChannelsCpuRadius20)->Unit(benchmark::kMillisecond);

void BM_FeatherMaskCpuRadius20(benchmark::State& state)
{
    const QImage mask = paintedMask();
    Blur blur(20.0f, true);
    for (auto _ : state) {
        blur.processCpu(mask);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
}
BENCHMARK(BM_FeatherMaskCpuRadius20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
