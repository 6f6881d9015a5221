// Costs of the per-piece operations every render walks through, and of the
// interval sets built along strokes.
#include "geometry/vIntervals.h"
#include "geometry/vSegment.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QRectF>

#include <random>
#include <vector>

namespace {

// The fixed seed makes each call return the same pieces within one build, so benchmarks that ask
// for the same count time the same work. The four points are arguments of one call, whose
// evaluation order the language leaves to the compiler, so another compiler may build other
// pieces.
std::vector<vSegment> randomPieces(int count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    std::vector<vSegment> pieces;
    pieces.reserve(count);
    for (int i = 0; i < count; ++i)
        pieces.push_back(vSegment::fromBezier({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)},
                                              {u(rng), u(rng)}));
    return pieces;
}

void BM_PointAndNormal(benchmark::State& state)
{
    // Built before the timed loop, so that drawing the random pieces is not measured.
    const auto pieces = randomPieces(1000);
    const int samples = 10;
    for (auto _ : state) {
        for (const vSegment& s : pieces) {
            for (int i = 0; i < samples; ++i) {
                // Runs over 0, 0.1 and so on to 0.9; the end point at t = 1 is not sampled.
                const double t = i * (1.0 / samples);
                // The results are used nowhere else, so without DoNotOptimize the compiler could
                // drop the work being timed.
                benchmark::DoNotOptimize(s.point(t));
                benchmark::DoNotOptimize(s.getNormal(t, 1.0));
            }
        }
    }
    // One item is one sample, a point with its normal: 1000 pieces times 10 samples make 10000
    // items per iteration. The 1000 repeats the count given to randomPieces, so the two must
    // change together.
    state.SetItemsProcessed(state.iterations() * 1000 * samples);
}
BENCHMARK(BM_PointAndNormal);

// The floor: the bare nested polynomial with a hand-written normal.
void BM_PointAndNormalFloor(benchmark::State& state)
{
    const auto pieces = randomPieces(1000);
    const int samples = 10;
    for (auto _ : state) {
        for (const vSegment& s : pieces) {
            for (int i = 0; i < samples; ++i) {
                const double t = i * (1.0 / samples);
                // Nested form of a*t^3 + b*t^2 + c*t + d. With coefficients 1, 2, 3, 4 at t = 0.5
                // it gives ((0.5 + 2) * 0.5 + 3) * 0.5 + 4 = 6.125.
                const double x = ((s.a.x() * t + s.b.x()) * t + s.c.x()) * t + s.d.x();
                const double y = ((s.a.y() * t + s.b.y()) * t + s.c.y()) * t + s.d.y();
                // The derivative 3a*t^2 + 2b*t + c, nested the same way: coefficients 1, 2, 3 at t
                // = 0.5 give (1.5 + 4) * 0.5 + 3 = 5.75.
                const double dx = (3 * s.a.x() * t + 2 * s.b.x()) * t + s.c.x();
                const double dy = (3 * s.a.y() * t + 2 * s.b.y()) * t + s.c.y();
                // Scales (dy, -dx), the tangent turned by a right angle, to length one.
                const double k = 1.0 / std::sqrt(dx * dx + dy * dy);
                benchmark::DoNotOptimize(x);
                benchmark::DoNotOptimize(y);
                benchmark::DoNotOptimize(dy * k);
                benchmark::DoNotOptimize(-dx * k);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000 * samples);
    state.SetLabel("floor: bare polynomial, no checks: less work than ours");
}
BENCHMARK(BM_PointAndNormalFloor);

void BM_BoundingRect(benchmark::State& state)
{
    const auto pieces = randomPieces(1000);
    for (auto _ : state)
        for (const vSegment& s : pieces)
            benchmark::DoNotOptimize(s.boundingRect());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BoundingRect);

void BM_Length10(benchmark::State& state)
{
    const auto pieces = randomPieces(1000);
    for (auto _ : state)
        for (const vSegment& s : pieces)
            benchmark::DoNotOptimize(s.getLength(10));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Length10);

void BM_Distance(benchmark::State& state)
{
    const auto pieces = randomPieces(1000);
    // Benchmark arguments are integers, so the argument only selects the precision: 0 means 0.01
    // and 1 means 0.001.
    const double precision = state.range(0) == 0 ? 0.01 : 0.001;
    double t;
    QPointF nearest;
    for (auto _ : state)
        for (const vSegment& s : pieces)
            benchmark::DoNotOptimize(s.getDistance(QPointF(3, 4), t, nearest, precision));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Distance)->Arg(0)->Arg(1);

void BM_RectCrossings(benchmark::State& state)
{
    const auto pieces = randomPieces(1000);
    // Spans x from -30 to 30 and y from -40 to 30, well inside the -100 to 100 range of the
    // control points, so pieces can cross it, miss it or lie within it.
    const QRectF rect(-30, -40, 60, 70);
    QList<double> params;
    params.reserve(64);
    for (auto _ : state) {
        for (const vSegment& s : pieces) {
            // Each call starts with an empty list, whatever the piece before it left there.
            params.clear();
            benchmark::DoNotOptimize(s.getIntersections(rect, params, 0.0));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RectCrossings);

// Lengths average span / count, so together the intervals are about as long as the span and many
// overlap: 1000 over a span of 1000 have lengths from 0 to 2. They come unsorted, and the last may
// reach past the span.
std::vector<vInterval> randomIntervals(int count, double span)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> start(0.0, span), len(0.0, span / count * 2);
    std::vector<vInterval> out;
    for (int i = 0; i < count; ++i) {
        const double s = start(rng);
        out.emplace_back(s, s + len(rng));
    }
    return out;
}

void BM_IntervalsUnion(benchmark::State& state)
{
    // The span stays at 1000 while the count changes, so lengths shrink to match (up to 20 for 100
    // intervals, up to 2 for 1000) and the overlap stays alike.
    const auto intervals = randomIntervals(int(state.range(0)), 1000.0);
    for (auto _ : state) {
        // A new set for each iteration: adding to a set that already covers these intervals would
        // time a different case.
        vIntervals set;
        for (const vInterval& iv : intervals)
            set += iv;
        benchmark::DoNotOptimize(set.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntervalsUnion)->Arg(100)->Arg(1000);

void BM_IntervalsContains(benchmark::State& state)
{
    vIntervals set;
    for (const vInterval& iv : randomIntervals(1000, 1000.0))
        set += iv;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0.0, 1000.0);
    std::vector<double> queries(4096);
    // Queries are drawn ahead, so that the random generator stays out of the timing.
    for (double& q : queries)
        q = x(rng);
    for (auto _ : state)
        for (double q : queries)
            benchmark::DoNotOptimize(set.contains(q));
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_IntervalsContains);

void BM_IntervalsIntersectSets(benchmark::State& state)
{
    vIntervals a, b;
    for (const vInterval& iv : randomIntervals(int(state.range(0)), 1000.0))
        a += iv;
    // The same seed yields the same intervals as in a; the shift by 0.37 keeps the two sets from
    // being equal, so that their borders interleave.
    for (const vInterval& iv : randomIntervals(int(state.range(0)), 1000.0))
        b += vInterval(iv.start + 0.37, iv.end + 0.37);
    for (auto _ : state) {
        // The intersection changes its left side, so it works on a copy and a stays whole for the
        // next iteration. The cost of the copy is part of the result.
        vIntervals r = a;
        r &= b;
        benchmark::DoNotOptimize(r.constData());
    }
    // Counts the intervals generated for one set, before any overlapping ones are joined.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntervalsIntersectSets)->Arg(20)->Arg(200);

} // namespace

BENCHMARK_MAIN();
