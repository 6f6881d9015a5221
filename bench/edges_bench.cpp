// Crossing sweep over the edges of 500 random curves, at 10,000 and 100,000
// edges: time, pairs the sweep examines, crossings found.

#include "geometry/Edge.h"
#include "geometry/vCurve.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The fixed seed makes the curves the same in every run, so timings stay comparable. Each has 1 +
// 4 * 3 = 13 nodes.
QList<vCurve> randomCurves(int count)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::uniform_real_distribution<double> step(-60.0, 60.0);
    QList<vCurve> curves;
    for (int i = 0; i < count; ++i) {
        // Wandering curves of a few cubic pieces, each piece near the last.
        QPointF p(u(rng), u(rng));
        QVector<vNode> nodes{vNode(p, vNode::Corner)};
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 3; ++j) {
                p += QPointF(step(rng), step(rng));
                // Two controls and then a corner make one cubic piece; that corner is also the
                // start of the next piece.
                nodes.append(vNode(p, j < 2 ? vNode::Control : vNode::Corner));
            }
        }
        vCurve c(nodes, false);
        c->updateCurve();
        curves.append(c);
    }
    return curves;
}

// Spreads about `wanted` edges over the curves by length: a total length of 200,000 and 10,000
// wanted give a density of 0.05 per unit. The "edges" counter reports the number really made.
QList<Edge> edgesOf(const QList<vCurve>& curves, int wanted)
{
    double length = 0.0;
    for (const vCurve& c : curves)
        length += c.getLength(5);
    const double density = wanted / length;
    QList<Edge> edges;
    for (int i = 0; i < curves.size(); ++i)
        edges += Edge::generateEdges(curves.at(i), i, density, i);
    return edges;
}

// The pairs the sweep looks at: every later edge whose left end lies within
// the x range of the earlier one.
long long pairsExamined(const QList<Edge>& edges)
{
    std::vector<std::pair<double, double>> spans;
    for (const Edge& e : edges)
        spans.emplace_back(e.left.x(), e.right.x());
    // Ordered by left end, as the binary search below requires.
    std::sort(spans.begin(), spans.end());
    long long pairs = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        // The huge second value puts the bound after spans that start exactly at this right end,
        // so touching counts. For (0,5), (5,9), (6,7) the first span gets one pair.
        const auto end = std::upper_bound(spans.begin() + i + 1, spans.end(),
                                          std::make_pair(spans[i].second, 1e300));
        pairs += end - (spans.begin() + i + 1);
    }
    return pairs;
}

void BM_CrossingSweep(benchmark::State& state)
{
    // Static, so both sizes cut the same curves, only more finely.
    static const QList<vCurve> curves = randomCurves(500);
    const QList<Edge> edges = edgesOf(curves, int(state.range(0)));
    QVector<Edge::IntersectionInfo> out;
    for (auto _ : state) {
        out.clear();
        Edge::getIntersections(edges, out, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["edges"] = edges.size();
    // Counted separately, outside the timed loop.
    state.counters["pairs"] = double(pairsExamined(edges));
    state.counters["crossings"] = out.size();
    // Inverted rate, hence seconds per edge: 10,000 edges in 2 ms give 2e-7, or 200 ns.
    state.counters["ns_per_edge"] = benchmark::Counter(
        double(edges.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrossingSweep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
