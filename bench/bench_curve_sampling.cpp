// Points and normals along a curve of 1,000 cubic pieces, stepped by arc
// length at 10 samples per point of length: the calculator's walk beside the
// plainest loop over the same cubic polynomials (the floor).
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const int Pieces = 1000;
const double Spacing = 0.1; // 10 samples per point of length

// A wavy open curve of Bezier pieces, each about 20 points long.
vCurve makeCurve()
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    QVector<vNode> nodes = {vNode(0, 0, vNode::Corner)};
    QPointF p(0, 0);
    for (int i = 0; i < Pieces; ++i) {
        const QPointF c1 = p + QPointF(6, 8 * u(rng));
        const QPointF c2 = p + QPointF(14, 8 * u(rng));
        const QPointF e = p + QPointF(20, 3 * u(rng));
        nodes << vNode(c1, vNode::Control) << vNode(c2, vNode::Control) << vNode(e, vNode::Corner);
        p = e;
    }
    return vCurve(nodes, false);
}

void BM_CalculatorWalkByLength(benchmark::State& state)
{
    const vCurve curve = makeCurve();
    const vCurveCalculator calc(curve);
    long long samples = 0;
    for (auto _ : state) {
        double sink = 0.0;
        samples += calc.walkByLength(Spacing, [&sink](const QPointF& p, const QPointF& n, double) {
            sink += p.x() + p.y() + n.x() + n.y();
        });
        benchmark::DoNotOptimize(sink);
    }
    state.counters["time_per_sample"] = benchmark::Counter(
        double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculatorWalkByLength)->Unit(benchmark::kMicrosecond);

// The floor: the same midpoint arc-length steps written straight over the
// power-form coefficients, no curve classes, no call per sample.
struct Cubic
{
    double ax, ay, bx, by, cx, cy, dx, dy;
};

void BM_PlainPolynomialLoop(benchmark::State& state)
{
    std::vector<Cubic> cubics;
    for (const vSegment& s : makeCurve().getSegments())
        cubics.push_back({s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.c.x(), s.c.y(), s.d.x(), s.d.y()});
    long long samples = 0;
    for (auto _ : state) {
        double sink = 0.0;
        long long count = 0;
        double carried = 0.0;
        for (std::size_t k = 0; k < cubics.size(); ++k) {
            const Cubic& q = cubics[k];
            auto speedAt = [&q](double t, double& vx, double& vy) {
                vx = (3 * q.ax * t + 2 * q.bx) * t + q.cx;
                vy = (3 * q.ay * t + 2 * q.by) * t + q.cy;
                return std::sqrt(vx * vx + vy * vy);
            };
            double t = 0.0, vx, vy;
            double speed = speedAt(0.0, vx, vy);
            if (k == 0) {
                sink += q.dx + q.dy + vy / speed - vx / speed;
                ++count;
            }
            double ds = Spacing - carried;
            for (;;) {
                double mx, my;
                const double mid = speedAt(std::min(1.0, t + 0.5 * ds / speed), mx, my);
                const double next = t + ds / mid;
                if (next > 1.0) {
                    carried = Spacing - ds + (1.0 - t) * speedAt(0.5 * (1.0 + t), mx, my);
                    break;
                }
                t = next;
                speed = speedAt(t, vx, vy);
                const double x = ((q.ax * t + q.bx) * t + q.cx) * t + q.dx;
                const double y = ((q.ay * t + q.by) * t + q.cy) * t + q.dy;
                sink += x + y + vy / speed - vx / speed;
                ++count;
                ds = Spacing;
            }
        }
        samples += count;
        benchmark::DoNotOptimize(sink);
    }
    state.counters["time_per_sample"] = benchmark::Counter(
        double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("floor: bare polynomial loop, no curve classes: less work than ours");
}
BENCHMARK(BM_PlainPolynomialLoop)->Unit(benchmark::kMicrosecond);

// For scale: the same spacing by the chord walk that templates use between
// evaluations, with a point and a normal at every stop.
void BM_CalculatorIndentSteps(benchmark::State& state)
{
    const vCurve curve = makeCurve();
    long long samples = 0;
    for (auto _ : state) {
        vCurveCalculator calc(curve);
        double sink = 0.0;
        double x = 0.0;
        while (x < calc.count()) {
            const QPointF p = calc.getFuncXY(x);
            const QPointF n = calc.getNormalAt(x, 1.0);
            sink += p.x() + p.y() + n.x() + n.y();
            ++samples;
            double next = x;
            calc.getIndentT(x, Spacing, next, 0.01);
            if (next <= x)
                break;
            x = next;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["time_per_sample"] = benchmark::Counter(
        double(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculatorIndentSteps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
