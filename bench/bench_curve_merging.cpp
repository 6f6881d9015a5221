// Joining stroke pieces cut at cell borders back into lines: polylines laid in
// rows, each cut into five pieces and shuffled, merged with the direction
// check. Time per piece should stay flat as the count grows.
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

QList<TGraphicsBase> makePieces(int lines)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    QList<TGraphicsBase> pieces;
    for (int l = 0; l < lines; ++l) {
        const double y = 3.0 * l;
        QVector<QPointF> pts;
        for (int k = 0; k <= 6; ++k)
            pts.append(QPointF(10.0 * k, y + u(rng)));
        const vCurve line(pts, false);
        const vCurveCalculator calc(line);
        const double cuts[] = {0.0, 1.3, 2.4, 3.5, 4.6, 6.0};
        for (int k = 0; k + 1 < 6; ++k)
            pieces.append(calc.clone(cuts[k], cuts[k + 1]));
    }
    std::shuffle(pieces.begin(), pieces.end(), rng);
    return pieces;
}

void BM_MergeChoppedLines(benchmark::State& state)
{
    const QList<TGraphicsBase> pieces = makePieces(int(state.range(0)));
    std::size_t out = 0;
    for (auto _ : state) {
        const QList<TGraphicsBase> merged = vCurveCalculator::mergeCurves(pieces, false, true);
        out = merged.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["lines_out"] = double(out);
    state.counters["ns_per_piece"] = benchmark::Counter(
        double(pieces.size()) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeChoppedLines)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
