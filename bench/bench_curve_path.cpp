// The cached painter path of a 1,000,000-node polyline: building it, and the
// memory it holds against the memory of its points (16 bytes a point; a path
// element is 24 bytes: x, y and type). Beside it, the same polyline written
// with one cubic per straight piece, as paths were cached before, as the
// reference. Heap figures come from the allocator (mallinfo2), so they count
// everything the path allocates, also what drawing it adds.
#include "geometry/vCurve.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <malloc.h>

namespace {

const int Nodes = 1000000;

QVector<QPointF> polylinePoints()
{
    QVector<QPointF> points;
    points.reserve(Nodes);
    for (int i = 0; i < Nodes; ++i)
        points.append(QPointF(i * 0.01, (i % 7) * 0.3));
    return points;
}

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

const double PointBytes = double(Nodes) * sizeof(QPointF);

// Draws the path once, so that whatever the paint engine caches with it counts.
void drawOnce(const QPainterPath& path)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(0.02, 0.1);
    painter.drawPath(path);
}

void report(benchmark::State& state, const QPainterPath& path, double built, double drawn)
{
    state.counters["elements"] = path.elementCount();
    state.counters["element_bytes_per_point_byte"] =
        double(path.capacity()) * sizeof(QPainterPath::Element) / PointBytes;
    state.counters["heap_bytes_per_point_byte"] = built / PointBytes;
    state.counters["heap_after_drawing_per_point_byte"] = drawn / PointBytes;
}

void BM_CachedPolylinePath(benchmark::State& state)
{
    const vCurve curve(polylinePoints(), false);
    double built = 0.0, drawn = 0.0;
    QPainterPath path;
    for (auto _ : state) {
        state.PauseTiming();
        path = QPainterPath();
        curve->updateCurve(); // drops the cached path
        const double before = heapInUse();
        state.ResumeTiming();
        path = curve.getPath();
        benchmark::DoNotOptimize(path);
        state.PauseTiming();
        built = heapInUse() - before;
        drawOnce(path);
        drawn = heapInUse() - before;
        state.ResumeTiming();
    }
    report(state, path, built, drawn);
}
BENCHMARK(BM_CachedPolylinePath)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: one cubic per piece, the path grown element by element.
void BM_PolylineAsCubicsReference(benchmark::State& state)
{
    const QVector<QPointF> points = polylinePoints();
    double built = 0.0, drawn = 0.0;
    QPainterPath path;
    for (auto _ : state) {
        state.PauseTiming();
        path = QPainterPath();
        const double before = heapInUse();
        state.ResumeTiming();
        QPainterPath cubics;
        cubics.moveTo(points.first());
        for (int i = 1; i < points.size(); ++i) {
            const QPointF a = points.at(i - 1), b = points.at(i);
            cubics.cubicTo(a + (b - a) / 3.0, a + 2.0 * (b - a) / 3.0, b);
        }
        path = cubics;
        benchmark::DoNotOptimize(path);
        state.PauseTiming();
        built = heapInUse() - before;
        drawOnce(path);
        drawn = heapInUse() - before;
        state.ResumeTiming();
    }
    report(state, path, built, drawn);
}
BENCHMARK(BM_PolylineAsCubicsReference)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
