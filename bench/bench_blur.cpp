#include "geometry/Blur.h"
#include "view/ImageBlur.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <random>
#include <string>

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

// The same shapes as an opaque grey picture (dark shapes on white), as the
// analysed pictures of the outline template are: red, green and blue vary
// and are equal at every pixel.
QImage greyMask(int width, int height)
{
    QImage grey(width, height, QImage::Format_ARGB32);
    grey.fill(Qt::white);
    QPainter painter(&grey);
    painter.drawImage(QRect(0, 0, width, height), paintedMask());
    return grey;
}

// The same picture with one pixel's green off by one: no longer grey, so
// every colour channel is filtered on its own. Beside the grey picture it
// shows what filtering the grey once saves.
QImage almostGrey(QImage grey)
{
    const QRgb p = grey.pixel(10, 10);
    grey.setPixel(10, 10, qRgba(qRed(p), qGreen(p) ^ 1, qBlue(p), qAlpha(p)));
    return grey;
}

// Every channel varies: the most work the CPU path can have. `alpha` set
// in every pixel makes it opaque.
QImage noisyPicture(int width = 1772, int height = 1181, quint32 alpha = 0)
{
    QImage img(width, height, QImage::Format_ARGB32);
    std::mt19937 rng(9);
    for (int j = 0; j < img.height(); ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(j));
        for (int i = 0; i < img.width(); ++i)
            line[i] = rng() | alpha;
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
// The transforms run in several threads: wall-clock time is what a user waits.
BENCHMARK(BM_BlurMaskCpuRadius20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurAllChannelsCpuRadius20(benchmark::State& state)
{
    const QImage img = noisyPicture();
    Blur blur(20.0f, false);
    for (auto _ : state) {
        blur.processCpu(img);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
}
BENCHMARK(BM_BlurAllChannelsCpuRadius20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeatherMaskCpuRadius20(benchmark::State& state)
{
    const QImage mask = paintedMask();
    Blur blur(20.0f, true);
    for (auto _ : state) {
        blur.processCpu(mask);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
}
BENCHMARK(BM_FeatherMaskCpuRadius20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurGreyCpuRadius20(benchmark::State& state)
{
    const QImage grey = state.range(0) ? greyMask(1772, 1181) : almostGrey(greyMask(1772, 1181));
    Blur blur(20.0f, false);
    for (auto _ : state) {
        blur.processCpu(grey);
        benchmark::DoNotOptimize(blur.result().constBits());
    }
    state.SetLabel(state.range(0) ? "grey: one colour channel filtered" : "one pixel off grey: three colour channels");
}
BENCHMARK(BM_BlurGreyCpuRadius20)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shader path (Mesa's llvmpipe under Xvfb when there is no card) on a
// smaller picture: each pixel reads the whole square of the radius.
void BM_BlurGreyGpuRadius8(benchmark::State& state)
{
    const QImage grey = state.range(0) ? greyMask(600, 400) : almostGrey(greyMask(600, 400));
    Blur blur(8.0f, false);
    for (auto _ : state) {
        if (!blur.processGpu(grey)) {
            state.SkipWithError("no OpenGL context here (run under xvfb-run)");
            break;
        }
        benchmark::DoNotOptimize(blur.result().constBits());
    }
    state.SetLabel(state.range(0) ? "grey: grey and alpha summed" : "one pixel off grey: four channels summed");
}
BENCHMARK(BM_BlurGreyGpuRadius8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exponential blur of the pictures (the filler's soft copy: radius 4 on
// a 3000 x 3000 picture), beside the way it was first written, one run at a
// time with the passes along columns walking down memory a line per pixel,
// and beside a floor: the same copy and four in-place sweeps over every byte
// with no arithmetic, the memory traffic no version of the four passes avoids.
QImage fillerPicture()
{
    return noisyPicture(3000, 3000, 0xff000000u);
}

void columnWalkRun(quint32* first, int count, qptrdiff step, int weight, int firstChannel)
{
    int acc[4] = {0, 0, 0, 0};
    for (int c = firstChannel; c < 4; ++c)
        acc[c] = int((*first >> (8 * c)) & 0xffu) << 4;
    quint32* p = first;
    for (int i = 1; i < count; ++i) {
        p += step;
        quint32 v = *p;
        for (int c = firstChannel; c < 4; ++c) {
            const int shift = 8 * c;
            const int value = int((v >> shift) & 0xffu) << 4;
            acc[c] += (value - acc[c]) * weight / 16;
            v = (v & ~(0xffu << shift)) | (quint32((acc[c] >> 4) & 0xff) << shift);
        }
        *p = v;
    }
}

QImage columnWalkBlur(const QImage& image, int weight, bool alphaOnly)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int firstChannel = alphaOnly ? 3 : 0;
    quint32* origin = reinterpret_cast<quint32*>(result.bits());
    const qptrdiff stride = result.bytesPerLine() / 4;
    const int width = result.width();
    const int height = result.height();
    for (int x = 0; x < width; ++x)
        columnWalkRun(origin + x, height, stride, weight, firstChannel);
    for (int y = 0; y < height; ++y)
        columnWalkRun(origin + y * stride, width, 1, weight, firstChannel);
    for (int x = 0; x < width; ++x)
        columnWalkRun(origin + (height - 1) * stride + x, height, -stride, weight, firstChannel);
    for (int y = 0; y < height; ++y)
        columnWalkRun(origin + y * stride + width - 1, width, -1, weight, firstChannel);
    return result;
}

QImage sweepFloor(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype bytes = result.sizeInBytes();
    for (int sweep = 0; sweep < 4; ++sweep) {
        uchar* p = result.bits();
        for (qsizetype i = 0; i < bytes; ++i)
            p[i] = uchar(p[i] ^ (sweep + 1));
        benchmark::ClobberMemory();
    }
    return result;
}

// Arguments: which code (0 the current, 1 the column walk) and whether only
// alpha is filtered.
void BM_ExponentialBlurRadius4(benchmark::State& state)
{
    static const QImage picture = fillerPicture();
    const bool columnWalk = state.range(0) != 0;
    const bool alphaOnly = state.range(1) != 0;
    for (auto _ : state) {
        // Radius 4 is the weight 6 sixteenths.
        QImage soft = columnWalk ? columnWalkBlur(picture, 6, alphaOnly) : blurred(picture, picture.rect(), 4, alphaOnly);
        benchmark::DoNotOptimize(soft.constBits());
    }
    state.SetLabel(std::string(columnWalk ? "column walk, " : "strips and tiles, ")
                   + (alphaOnly ? "alpha only" : "all channels"));
}
BENCHMARK(BM_ExponentialBlurRadius4)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ExponentialBlurSweepFloor(benchmark::State& state)
{
    static const QImage picture = fillerPicture();
    for (auto _ : state) {
        QImage swept = sweepFloor(picture);
        benchmark::DoNotOptimize(swept.constBits());
    }
}
BENCHMARK(BM_ExponentialBlurSweepFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The shader path needs a GUI application; without a display it runs
    // offscreen (and skips the shader benchmarks when that has no OpenGL).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
