// Rebuilding a joined path of two open 50-piece components repeated 1,000
// times, against the floor: the same output node positions evaluated with the
// curve calculator alone (one evaluation a node, written to an array). The
// floor builds no curve, blends nothing and computes no bounds or pieces, so
// it does less work than the rebuild.
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "legacy/vPath.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <cmath>

namespace {

const int Pieces = 50;
const int Count = 1000;

vCurve wave(double amplitude, double phase)
{
    QVector<vNode> nodes;
    for (int i = 0; i <= 3 * Pieces; ++i) {
        const double x = i * (10.0 / 3.0);
        const double y = amplitude * std::sin(i * 0.37 + phase);
        nodes.append(vNode(x, y, i % 3 == 0 ? vNode::Corner : vNode::Control));
    }
    vCurve curve(nodes, false);
    curve->updateCurve();
    return curve;
}

// The global parameters of one repeat's nodes: each piece end and the two
// thirds between (both shapes have the same 50 pieces).
QVector<double> repeatParams()
{
    QVector<double> params{0.0};
    for (int i = 0; i < Pieces; ++i) {
        params.append(i + 1.0 / 3.0);
        params.append(i + 2.0 / 3.0);
        params.append(i + 1.0);
    }
    return params;
}

void BM_PathRebuild(benchmark::State& state)
{
    vPath path;
    path.appendComponent(wave(5.0, 0.0), Count, 1.0, 1.0);
    path.appendComponent(wave(8.0, 1.0), Count, 1.2, 0.8);
    for (auto _ : state) {
        path->setDirty();
        path->rebuild();
        benchmark::DoNotOptimize(path.curves().first()->nodesCount());
    }
    state.counters["nodes"] = path.curves().first()->nodesCount();
}
BENCHMARK(BM_PathRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of the rebuild that brings the output curve's pieces and bounds
// up to date (one cubic bounding rectangle a piece), timed on its own.
void BM_PathOutputCurveUpdate(benchmark::State& state)
{
    vPath path;
    path.appendComponent(wave(5.0, 0.0), Count, 1.0, 1.0);
    path.appendComponent(wave(8.0, 1.0), Count, 1.2, 0.8);
    path->rebuild();
    const vCurve out = path.curves().first();
    for (auto _ : state) {
        out->updateCurve();
        benchmark::DoNotOptimize(out->segmentsCount());
    }
    state.counters["pieces"] = out->segmentsCount();
}
BENCHMARK(BM_PathOutputCurveUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathRebuildFloor(benchmark::State& state)
{
    const vCurve shape = wave(5.0, 0.0);
    const QVector<double> params = repeatParams();
    QVector<QPointF> out(Count * params.size());
    for (auto _ : state) {
        vCurveCalculator calculator(shape);
        QPointF* p = out.data();
        for (int k = 0; k < Count; ++k) {
            const QPointF shift(k * 500.0, 0.0);
            for (double t : params)
                *p++ = calculator.getFuncXY(t) + shift;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = out.size();
}
BENCHMARK(BM_PathRebuildFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
