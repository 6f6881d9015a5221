// Mapping unit-square points through a 10 x 10 form grid of cubic edges,
// beside the floor: the plain bilinear map of the same points between the
// form's four corners (no cell to find, no curve to evaluate). Both store
// every mapped point, as the callers do.
//
// Points come as strokes do: wavy lines across the square, sampled evenly,
// at two densities (100 and 20 points a cell); "scattered" maps random
// points, so nearly every point loads a new cell.
#include "geometry/vCurve.h"
#include "templates/FormCalculator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const int Cells = 10;
const int Strokes = 100;

QPointF bend(double x, double y)
{
    return QPointF(20 + 500 * x + 30 * std::sin(3 * y) + 25 * x * y,
                   30 + 400 * y + 25 * std::sin(4 * x) - 20 * x * y);
}

// An edge from `from` to `to` (unit coordinates) of one cubic per cell, its
// controls pushed off the bent straight line.
vCurve edge(QPointF from, QPointF to, QPointF push)
{
    QVector<vNode> nodes{vNode(bend(from.x(), from.y()), vNode::Corner | FormCalculator::CrossingNode)};
    for (int k = 0; k < Cells; ++k) {
        const QPointF a = from + (to - from) * (double(k) / Cells);
        const QPointF d = (to - from) / Cells;
        const double sign = (k % 2) ? -1.0 : 1.0;
        nodes << vNode(bend(a.x() + d.x() / 3, a.y() + d.y() / 3) + sign * push, vNode::Control)
              << vNode(bend(a.x() + 2 * d.x() / 3, a.y() + 2 * d.y() / 3) - sign * push, vNode::Control)
              << vNode(bend(a.x() + d.x(), a.y() + d.y()), vNode::Corner | FormCalculator::CrossingNode);
    }
    return vCurve(nodes, false);
}

FormCalculator makeForm()
{
    FormCalculator form;
    for (int r = 0; r <= Cells; ++r)
        form.rowEdges() << edge(QPointF(0, double(r) / Cells), QPointF(1, double(r) / Cells), QPointF(0, 2));
    for (int c = 0; c <= Cells; ++c)
        form.columnEdges() << edge(QPointF(double(c) / Cells, 0), QPointF(double(c) / Cells, 1), QPointF(2, 0));
    form.setRowsCount(Cells);
    form.setColumnsCount(Cells);
    form.updateIndexes();
    return form;
}

std::vector<QPointF> strokePoints(int perStroke)
{
    std::vector<QPointF> points;
    points.reserve(size_t(Strokes) * perStroke);
    for (int k = 0; k < Strokes; ++k) {
        const double base = (k + 0.5) / Strokes;
        for (int i = 0; i < perStroke; ++i) {
            const double u = double(i) / (perStroke - 1);
            points.emplace_back(u, base + 0.004 * std::sin(20 * u + k));
        }
    }
    return points;
}

std::vector<QPointF> scatteredPoints()
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<QPointF> points(size_t(Strokes) * 1000);
    for (QPointF& p : points)
        p = QPointF(unit(rng), unit(rng));
    return points;
}

std::vector<QPointF> pointsFor(int arg)
{
    return arg > 0 ? strokePoints(arg) : scatteredPoints();
}

void BM_FormGrid(benchmark::State& state)
{
    FormCalculator form = makeForm();
    const std::vector<QPointF> points = pointsFor(int(state.range(0)));
    std::vector<QPointF> mapped(points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i)
            mapped[i] = form.getNewXY(points[i].x(), points[i].y());
        benchmark::DoNotOptimize(mapped.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

void BM_BilinearFloor(benchmark::State& state)
{
    const QPointF tl = bend(0, 0), tr = bend(1, 0), bl = bend(0, 1), br = bend(1, 1);
    const std::vector<QPointF> points = pointsFor(int(state.range(0)));
    std::vector<QPointF> mapped(points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i) {
            const double u = points[i].x(), v = points[i].y();
            mapped[i] = (1 - u) * (1 - v) * tl + u * (1 - v) * tr + (1 - u) * v * bl + u * v * br;
        }
        benchmark::DoNotOptimize(mapped.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

// 1000 and 200 points a stroke (100 and 20 a cell); 0 for scattered points.
BENCHMARK(BM_BilinearFloor)->Arg(1000)->Arg(200)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormGrid)->Arg(1000)->Arg(200)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
