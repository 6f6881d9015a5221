// Reduction of a 100,000-point polyline: a wavy line with straight runs.

#include "geometry/vCurve.h"
#include "geometry/vReduce.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QVector>

#include <cmath>

namespace {

// No randomness: the same count gives the same points. For 100,000 points x runs from 0 to
// 49,999.5, with 100 straight runs.
QVector<QPointF> wavyPolyline(int count)
{
    QVector<QPointF> pts;
    pts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = i * 0.5;
        // Every 50th stretch of 20 points lies on a straight line.
        const bool straight = (i / 20) % 50 == 0;
        // The line steps abruptly where a run ends: y is 0 at point 19 and about 14.5 at point 20.
        const double y = straight ? 0.0 : 20.0 * std::sin(x / 15.0) + 5.0 * std::sin(x / 3.7);
        pts.append(QPointF(x, y));
    }
    return pts;
}

void BM_ReducePolyline(benchmark::State& state)
{
    const QVector<QPointF> pts = wavyPolyline(int(state.range(0)));
    int pieces = 0;
    for (auto _ : state) {
        const vCurve r = vReduce::reduceCurve(pts, 0.05, 1.0);
        // Kept outside the loop's scope so that the counter below can report the last reduction's
        // result.
        pieces = r->segmentsCount();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["points"] = pts.size();
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_ReducePolyline)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
