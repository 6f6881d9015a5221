#include "templates/advanced/Gabor.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

const int kSide = 1024;
const float kWavelength = 6;

// A picture with lines and shapes of many directions and some grain, as a
// photograph under an outlines template might be.
QImage analysedPicture()
{
    QImage img(kSide, kSide, QImage::Format_ARGB32);
    img.fill(qRgb(200, 200, 200));
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, kSide), grey(30, 230), width(1, 6);
    for (int i = 0; i < 120; ++i) {
        const int g = int(grey(rng));
        painter.setPen(QPen(QColor(g, g, g), width(rng)));
        QPainterPath path(QPointF(pos(rng), pos(rng)));
        path.cubicTo(QPointF(pos(rng), pos(rng)), QPointF(pos(rng), pos(rng)), QPointF(pos(rng), pos(rng)));
        painter.drawPath(path);
    }
    painter.end();
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < kSide; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            const int v = std::clamp(qRed(line[x]) + grain(rng), 0, 255);
            line[x] = qRgb(v, v, v);
        }
    }
    return img;
}

const QImage& picture()
{
    static const QImage img = analysedPicture();
    return img;
}

// The floor: every tap of the same kernels at every pixel (whole-pixel
// offsets, sampling factor 1), the inner loop running along a row so that it
// vectorises, in as many threads as the CPU path takes.
QImage directResponse(const QImage& source, float angleDegrees)
{
    const int e = Gabor::kernelRadius(kWavelength);
    const int n = 2 * e + 1;
    const QVector<float> kernel = Gabor::kernel(kWavelength, angleDegrees * float(M_PI) / 180.0f);
    const int w = source.width(), h = source.height();
    const int pw = w + 2 * e;
    std::vector<float> padded(size_t(pw) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < pw; ++x) {
            const QRgb p = line[((x - e) % w + w) % w];
            const float a = 1.0f - (qRed(p) * 11.0f + qGreen(p) * 16.0f + qBlue(p) * 5.0f) / 32.0f / 255.0f;
            padded[size_t(y) * pw + x] = a * a;
        }
    }
    QImage out(w, h, QImage::Format_RGB32);
    auto rows = [&](int begin, int end) {
        std::vector<float> sum(static_cast<size_t>(w));
        for (int y = begin; y < end; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int i = 0; i < n; ++i) {
                // Tap row u = i - e samples picture row y - u.
                const int sy = ((y - (i - e)) % h + h) % h;
                const float* src = padded.data() + size_t(sy) * pw;
                for (int j = 0; j < n; ++j) {
                    const float k = kernel[i * n + j];
                    const float* s = src + j;
                    for (int x = 0; x < w; ++x)
                        sum[size_t(x)] += k * s[x];
                }
            }
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int g = int(std::floor(255.0f * std::clamp(sum[size_t(x)] / 5.0f, 0.0f, 1.0f) + 0.5f));
                line[x] = qRgb(g, g, g);
            }
        }
    };
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(rows, h * t / threads, h * (t + 1) / threads);
    rows(0, h / threads);
    for (std::thread& t : pool)
        t.join();
    return out;
}

void BM_GaborBank12Direct(benchmark::State& state)
{
    const QImage& img = picture();
    for (auto _ : state)
        for (int d = 0; d < 12; ++d) {
            const QImage r = directResponse(img, 15.0f * d);
            benchmark::DoNotOptimize(r.constBits());
        }
    state.SetLabel("direct convolution, 25 x 25 taps, sampling factor 1");
}
BENCHMARK(BM_GaborBank12Direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The CPU path: separable complex passes. The sampling factor 1.5 samples
// between pixels and adds a row pass for the half-pixel rows.
void BM_GaborBank12Cpu(benchmark::State& state)
{
    const QImage& img = picture();
    const float factor = state.range(0) == 10 ? 1.0f : 1.5f;
    for (auto _ : state)
        for (int d = 0; d < 12; ++d) {
            Gabor filter(15.0f * d, kWavelength, factor, Gabor::ParityDark, Gabor::TraceNormal);
            filter.processCpu(img);
            benchmark::DoNotOptimize(filter.response().constBits());
        }
    state.SetLabel(factor == 1.0f ? "CPU path, sampling factor 1" : "CPU path, sampling factor 1.5");
}
BENCHMARK(BM_GaborBank12Cpu)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shader (Mesa's llvmpipe under Xvfb when there is no card).
void BM_GaborBank12Gpu(benchmark::State& state)
{
    const QImage& img = picture();
    for (auto _ : state)
        for (int d = 0; d < 12; ++d) {
            Gabor filter(15.0f * d, kWavelength, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
            if (!filter.processGpu(img)) {
                state.SkipWithError("no OpenGL context here (run under xvfb-run)");
                return;
            }
            benchmark::DoNotOptimize(filter.response().constBits());
        }
    state.SetLabel("shader, 625 texture reads a pixel");
}
BENCHMARK(BM_GaborBank12Gpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The shader path needs a GUI application; without a display it runs
    // offscreen (and skips the shader benchmark when that has no OpenGL).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
