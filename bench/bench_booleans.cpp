// Curve-preserving booleans and vector-mask rasterising.

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "model/VectorMaskObject.h"

#include <benchmark/benchmark.h>

#include <QPen>

#include <random>

namespace {

// The fixed seed makes each run merge the same circles. pos draws centres and not corners, so a
// circle may reach up to 60 beyond the 0 to 600 square.
QList<TGraphicsBase> overlappingCircles(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0, 600), radius(20, 60);
    QList<TGraphicsBase> out;
    for (int i = 0; i < count; ++i) {
        const double r = radius(rng);
        out.append(vCurve::createCircle(QRectF(pos(rng) - r, pos(rng) - r, 2 * r, 2 * r)));
    }
    return out;
}

void BM_UnionOf200Circles(benchmark::State& state)
{
    const QList<TGraphicsBase> circles = overlappingCircles(200, 11);
    int pieces = 0;
    int curves = 0;
    for (auto _ : state) {
        // Built anew in each pass, so pathMerge starts from the separate circles again; the
        // construction counts in the measured time.
        const vShape shape(circles, QPen(), QBrush(), 1.0);
        if (!shape.pathMerge())
            state.SkipWithError("union failed");
        // Reset in each pass, so the counter reports the pieces of one union and not a sum over
        // the iterations.
        pieces = 0;
        for (const TGraphicsBase& c : shape.curves())
            pieces += vCurve(c).getSegments().size();
        curves = shape.count();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["result_curves"] = curves;
    state.counters["result_pieces"] = pieces;
}
BENCHMARK(BM_UnionOf200Circles)->Unit(benchmark::kMillisecond);

// The empty override means that a change to the mask sets off no further work here.
class BenchMask : public VectorMaskObject
{
public:
    void vectorMaskChanged() override {}
};

// Fifty ellipses across a page whose mask, with the margin of a radius-20
// soft edge, is 1772 x 1181 pixels at scale 1.
QList<TGraphicsBase> maskCurves()
{
    std::mt19937 rng(5);
    const double m = 22;
    std::uniform_real_distribution<double> rx(20, 200), ry(20, 200);
    QList<TGraphicsBase> out;
    // These two ellipses touch opposite corners of the inner page, which pins the common bounds to
    // 22..1750 by 22..1159 whatever the random ones do.
    out.append(vCurve::createCircle(QRectF(m, m, 200, 150)));
    out.append(vCurve::createCircle(QRectF(1772 - m - 180, 1181 - m - 120, 180, 120)));
    for (int i = 2; i < 50; ++i) {
        const double a = rx(rng), b = ry(rng);
        // The range depends on the size just drawn: with a = 200, x runs from 22 to 1350, so the
        // right edge stays at or below 1750.
        std::uniform_real_distribution<double> x(m, 1772 - m - 2 * a), y(m, 1181 - m - 2 * b);
        out.append(vCurve::createCircle(QRectF(x(rng), y(rng), 2 * a, 2 * b)));
    }
    return out;
}

void BM_VectorMaskPaint50CurvesBlur20Cpu(benchmark::State& state)
{
    // Without a GUI application the soft edge is made on the CPU.
    const QList<TGraphicsBase> curves = maskCurves();
    BenchMask mask;
    mask.setBlurRadius(20);
    for (auto _ : state) {
        mask.paintMask(1.0, QRectF(), curves);
        if (mask.maskImage().isNull())
            state.SkipWithError("no mask image");
    }
    // Read from the last painted image, to be held against the expected 1772 x 1181.
    state.counters["width"] = mask.maskImage().width();
    state.counters["height"] = mask.maskImage().height();
}
BENCHMARK(BM_VectorMaskPaint50CurvesBlur20Cpu)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
