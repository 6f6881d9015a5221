// The vector-mask and wrinkle steps on 400 lines across an A4 form whose
// mask is rasterised at 300 dpi, beside floors that do the least of the same
// work: for the mask, the plainest loop that samples the same mask pixels at
// the same points and scales one width per sample; for the wrinkles, cutting
// every line at crossings known beforehand and resampling the pieces, with no
// search for crossings and no fold.
#include "geometry/Blur.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QCoreApplication>
#include <QImage>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int Lines = 400;
const double FormWidth = 595.0;
const double FormHeight = 842.0;
const double Resolution = 300.0 / 72.0; // mask pixels a point
const double PointsPerMillimetre = 2.83;
const int PiecesPerLine = 10;
const QPointF Centre(FormWidth / 2, FormHeight / 2);
const double Radius = 250.0;
const int Wrinkles = 3;

double lineY(int k)
{
    return (k + 0.5) * FormHeight / Lines;
}

int samplesPerLine()
{
    return int(std::lround(Resolution * FormWidth * PointsPerMillimetre));
}

// Straight lines across the form as the form mapping leaves them: ten cubic
// pieces of nodes at one and two thirds; each with a width function of one
// sample per width step.
QList<TGraphicsBase> makeLines(bool widths)
{
    QList<TGraphicsBase> lines;
    const int samples = samplesPerLine();
    for (int k = 0; k < Lines; ++k) {
        const double y = lineY(k);
        QVector<vNode> nodes{vNode(0, y, vNode::Corner)};
        for (int j = 0; j < PiecesPerLine; ++j) {
            const double x0 = FormWidth * j / PiecesPerLine;
            const double step = FormWidth / PiecesPerLine;
            nodes << vNode(x0 + step / 3, y, vNode::PassThrough) << vNode(x0 + 2 * step / 3, y, vNode::PassThrough)
                  << vNode(x0 + step, y, vNode::Corner);
        }
        vCurve line(nodes, false);
        line->updateCurve();
        line->setAuxValues(0, QVector<double>{0.0, double(PiecesPerLine)});
        if (widths) {
            QVector<vNode> w(samples, vNode(0.0, 1.0, vNode::Corner));
            line->setThicknesFunc(vCurve(w, false));
        }
        lines << line;
    }
    return lines;
}

struct MaskedGroup
{
    TStrokesGroup group;
    TLinearStrokesTemplate t;
    RenderStrokesData ctx;

    explicit MaskedGroup(int tolerance)
    {
        group->addTemplate(t);
        group->setTolerance(tolerance);
        group->appendVectorMask(QList<TGraphicsBase>{
            vCurve::createCircle(QRectF(Centre.x() - Radius, Centre.y() - Radius, 2 * Radius, 2 * Radius))});
        group->vectorMaskIntf()->paintMask(Resolution, QRectF(0, 0, FormWidth, FormHeight), group->vectorMask());
        ctx.resolution = Resolution;
        ctx.vectorMaskBlur = tolerance;
        ctx.templateVectorMask = group->vectorMask();
    }
};

void runMask(benchmark::State& state, int tolerance)
{
    MaskedGroup masked(tolerance);
    if (masked.group->maskImage().isNull()) {
        state.SkipWithError("no mask image");
        return;
    }
    QList<TGraphicsBase> lines = makeLines(true);
    for (auto _ : state)
        masked.t->renderVectorMask(&masked.ctx, lines);
    state.counters["samples"] = double(Lines) * samplesPerLine();
}

// A group without blur: the step feathers the sharp mask itself.
void BM_VectorMaskStepFeathering(benchmark::State& state)
{
    runMask(state, 0);
}
BENCHMARK(BM_VectorMaskStepFeathering)->Unit(benchmark::kMillisecond);

// A blurred group mask is sampled as it is.
void BM_VectorMaskStepBlurredMask(benchmark::State& state)
{
    runMask(state, 8);
}
BENCHMARK(BM_VectorMaskStepBlurredMask)->Unit(benchmark::kMillisecond);

// The feathering alone, on the same mask.
void BM_FeatherOfTheMask(benchmark::State& state)
{
    MaskedGroup masked(0);
    const QImage raster = masked.group->maskImage();
    for (auto _ : state) {
        Blur blur(5.0f, true);
        benchmark::DoNotOptimize(blur.process(raster));
    }
}
BENCHMARK(BM_FeatherOfTheMask)->Unit(benchmark::kMillisecond);

// The floor: the same points of straight lines, mapped by one scale, the
// alpha interpolated between the four pixels around them, widths scaled.
void BM_PlainMaskLoop(benchmark::State& state)
{
    MaskedGroup masked(8);
    const QImage image = masked.group->maskImage().convertToFormat(QImage::Format_ARGB32);
    const QTransform tx = masked.group->getMaskTx(Resolution);
    const int perLine = samplesPerLine();
    std::vector<std::vector<double>> widths(Lines, std::vector<double>(static_cast<std::size_t>(perLine), 1.0));
    const int w = image.width();
    const int h = image.height();
    auto alpha = [&](int x, int y) {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return double(reinterpret_cast<const quint32*>(image.constScanLine(y))[x] >> 24) / 255.0;
    };
    for (auto _ : state) {
        for (int k = 0; k < Lines; ++k) {
            double* out = widths[static_cast<std::size_t>(k)].data();
            for (int i = 0; i < perLine; ++i) {
                const QPointF p = tx.map(QPointF(FormWidth * i / (perLine - 1), lineY(k)));
                const double u = p.x() - 0.5;
                const double v = p.y() - 0.5;
                const int x0 = int(std::floor(u));
                const int y0 = int(std::floor(v));
                const double fx = u - x0;
                const double fy = v - y0;
                const double a = (alpha(x0, y0) * (1 - fx) + alpha(x0 + 1, y0) * fx) * (1 - fy)
                                 + (alpha(x0, y0 + 1) * (1 - fx) + alpha(x0 + 1, y0 + 1) * fx) * fy;
                if (a > 0.0)
                    out[i] *= a;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = double(Lines) * perLine;
}
BENCHMARK(BM_PlainMaskLoop)->Unit(benchmark::kMillisecond);

// Slanted wrinkles that cross every line.
QList<TGraphicsBase> makeWrinkles()
{
    QList<TGraphicsBase> wrinkles;
    for (int i = 0; i < Wrinkles; ++i) {
        const double x = FormWidth * (i + 1) / (Wrinkles + 1);
        wrinkles << vCurve(QPointF(x - 20, -1), QPointF(x + 20, FormHeight + 1));
    }
    return wrinkles;
}

void BM_WrinkleStep(benchmark::State& state)
{
    TLinearStrokesTemplate t;
    RenderStrokesData ctx;
    ctx.wrinkles = makeWrinkles();
    const QList<TGraphicsBase> lines = makeLines(false);
    long long pieces = 0;
    for (auto _ : state) {
        QList<TGraphicsBase> strokes = lines;
        t->renderWrinkles(&ctx, strokes);
        pieces = strokes.size();
    }
    if (pieces != Lines * (Wrinkles + 1))
        state.SkipWithError("the wrinkle step made another number of pieces");
}
BENCHMARK(BM_WrinkleStep)->Unit(benchmark::kMillisecond);

// The floor: the same cuts at parameters worked out beforehand, each piece
// resampled as the step resamples it.
void BM_PlainCutAndResample(benchmark::State& state)
{
    const QList<TGraphicsBase> lines = makeLines(false);
    std::vector<std::vector<double>> cuts(Lines);
    for (int k = 0; k < Lines; ++k) {
        const double y = lineY(k);
        for (int i = 0; i < Wrinkles; ++i) {
            const double x = FormWidth * (i + 1) / (Wrinkles + 1) - 20 + 40 * (y + 1) / (FormHeight + 2);
            cuts[static_cast<std::size_t>(k)].push_back(x / FormWidth * PiecesPerLine);
        }
    }
    for (auto _ : state) {
        QList<TGraphicsBase> out;
        for (int k = 0; k < Lines; ++k) {
            const vCurveCalculator calc{vCurve(lines.at(k))};
            double from = 0.0;
            const std::vector<double>& at = cuts[static_cast<std::size_t>(k)];
            for (std::size_t i = 0; i <= at.size(); ++i) {
                const double to = i < at.size() ? at[i] : calc.count();
                vCurve piece = calc.clone(from, to);
                out << piece->getNormalizedCurve(10, QTransform());
                from = to;
            }
        }
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_PlainCutAndResample)->Unit(benchmark::kMillisecond);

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
