// Thickness sampling of 500 lines across an A4 picture at 300 dpi (2480 x 3508
// pixels): the template's thickness step beside the plainest loop that reads
// the same pixels at the same points and writes one width per sample (the
// floor). The lines are laid as the linear template leaves them after the
// form mapping: straight, across the form, ten cubic pieces each of nodes at
// one and two thirds.
#include "geometry/vCurve.h"
#include "rendering/RenderStrokesData.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int Lines = 500;
const int PixelsWide = 2480;
const int PixelsHigh = 3508;
const double Resolution = 300.0 / 72.0; // pixels a point
const double PointsPerMillimetre = 2.83;
const int PiecesPerLine = 10;

double formWidth()
{
    return PixelsWide / Resolution;
}

double formHeight()
{
    return PixelsHigh / Resolution;
}

QImage makePicture()
{
    QImage image(PixelsWide, PixelsHigh, QImage::Format_RGB32);
    for (int y = 0; y < PixelsHigh; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < PixelsWide; ++x)
            line[x] = 0xff000000u | (((x * 7 + y * 3) & 255u) << 16) | (((x + y * 5) & 255u) << 8)
                | ((x * 3 + y) & 255u);
    }
    return image;
}

double lineY(int k)
{
    return (k + 0.5) * formHeight() / Lines;
}

QList<TGraphicsBase> makeLines()
{
    QList<TGraphicsBase> lines;
    const double w = formWidth();
    for (int k = 0; k < Lines; ++k) {
        const double y = lineY(k);
        QVector<vNode> nodes{vNode(0, y, vNode::Corner)};
        for (int j = 0; j < PiecesPerLine; ++j) {
            const double x0 = w * j / PiecesPerLine;
            const double step = w / PiecesPerLine;
            nodes << vNode(x0 + step / 3, y, vNode::PassThrough) << vNode(x0 + 2 * step / 3, y, vNode::PassThrough)
                  << vNode(x0 + step, y, vNode::Corner);
        }
        lines << vCurve(nodes, false);
    }
    return lines;
}

// Samples of one line by the rule of the thickness step: resolution x length x 2.83, rounded.
int samplesPerLine()
{
    return int(std::lround(Resolution * formWidth() * PointsPerMillimetre));
}

void runThickness(benchmark::State& state, bool smoothing)
{
    RenderStrokesData ctx;
    ctx.sourcePict = TPict(makePicture(), Resolution, Resolution);
    ctx.resolution = Resolution;
    TLinearStrokesTemplate t;
    if (!smoothing) {
        t->smooth_width = 0;
        t->bsrf_smoothness = 0;
    }
    QList<TGraphicsBase> lines = makeLines();
    const long long expected = static_cast<long long>(Lines) * samplesPerLine();
    long long samples = 0;
    for (auto _ : state) {
        t->renderThickness(&ctx, lines);
        state.PauseTiming();
        long long made = 0;
        for (const TGraphicsBase& line : lines)
            made += vCurve(TGraphicsBase(vCurve(line)->thicknessFunc()))->nodesCount();
        if (lines.size() != Lines || made != expected) {
            state.SkipWithError("the thickness step made another number of samples");
            break;
        }
        samples += made;
        state.ResumeTiming();
    }
    state.counters["samples"] = double(expected);
    state.counters["time_per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderThickness(benchmark::State& state)
{
    runThickness(state, true);
}
BENCHMARK(BM_RenderThickness)->Unit(benchmark::kMillisecond);

void BM_RenderThicknessWithoutSmoothing(benchmark::State& state)
{
    runThickness(state, false);
}
BENCHMARK(BM_RenderThicknessWithoutSmoothing)->Unit(benchmark::kMillisecond);

// The floor: the same points, mapped onto the pixels by one scale, the same
// grey level and linear width. With `keep`, each line keeps its samples as
// the thickness step must (one point a sample, every line its own array);
// without, one scratch array takes every line's widths.
void plainPixelLoop(benchmark::State& state, bool keep)
{
    const QImage image = makePicture();
    const int perLine = samplesPerLine();
    const double sx = (PixelsWide - 1) / formWidth();
    const double sy = (PixelsHigh - 1) / formHeight();
    const double w = formWidth();
    std::vector<std::vector<QPointF>> kept(keep ? Lines : 1, std::vector<QPointF>(static_cast<std::size_t>(perLine)));
    long long samples = 0;
    for (auto _ : state) {
        double sink = 0.0;
        for (int k = 0; k < Lines; ++k) {
            QPointF* out = kept[keep ? static_cast<std::size_t>(k) : 0].data();
            const double y = lineY(k);
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(int(y * sy)));
            for (int i = 0; i < perLine; ++i) {
                const double x = w * i / perLine;
                const quint32 v = row[int(x * sx)];
                const int g = int((11u * ((v >> 16) & 255u) + 16u * ((v >> 8) & 255u) + 5u * (v & 255u)) >> 5);
                out[i] = QPointF(0.0, (0.1 + 0.9 * (255 - g) / 255.0) * (255.0 / 256.0 * 2.83));
            }
            sink += out[k % perLine].y();
        }
        samples += static_cast<long long>(Lines) * perLine;
        benchmark::DoNotOptimize(sink);
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = double(static_cast<long long>(Lines) * perLine);
    state.counters["time_per_sample"] =
        benchmark::Counter(double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainPixelLoop(benchmark::State& state)
{
    plainPixelLoop(state, false);
}
BENCHMARK(BM_PlainPixelLoop)->Unit(benchmark::kMillisecond);

void BM_PlainPixelLoopKeepingSamples(benchmark::State& state)
{
    plainPixelLoop(state, true);
}
BENCHMARK(BM_PlainPixelLoopKeepingSamples)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
