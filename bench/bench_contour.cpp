// Tracing every outline of a 2000 x 2000 mask, as the traced-area template
// and the mask filler do (search a start, walk it, search on), beside the
// floor: one pass that reads every pixel of the same mask once. A bare walk
// by the same rules over a plain array shows what the walk itself costs:
// each step reads the block its previous step chose, so the steps cannot
// overlap.

#include "geometry/ConturIteratorReciver.h"
#include "geometry/ScanlinesQImage.h"
#include "geometry/vxImageConturIterator.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPoint>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int kSize = 2000;
const unsigned int kSet = 0xffffffffu;
const unsigned int kFree = 0xff000000u;

// Set pixels framing the page and speckled over it, blobs of free pixels in
// between: hundreds of thousands of small holes and some long outlines.
QImage speckledMask()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32);
    std::mt19937 rng(11);
    std::bernoulli_distribution set(0.45);
    for (int y = 0; y < kSize; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const bool border = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            line[x] = border || set(rng) ? kSet : kFree;
        }
    }
    return img;
}

const QImage& mask()
{
    static const QImage m = speckledMask();
    return m;
}

struct Counting : ConturIteratorReciver {
    long long points = 0;
    long long check = 0;
    void receivePoint(long long x, long long y, int) override
    {
        ++points;
        check += x ^ y;
    }
};

void BM_TraceEveryOutline(benchmark::State& state)
{
    long long points = 0, outlines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = mask().copy();
        state.ResumeTiming();
        ScanlinesQImage lines(&img);
        vxImageConturIterator tracer(&lines);
        Counting receiver;
        outlines = 0;
        QPoint p(0, 0);
        while (tracer.getStart(p)) {
            tracer.iterateImageContour(p, 2, &receiver);
            ++outlines;
        }
        points = receiver.points;
        benchmark::DoNotOptimize(receiver.check);
    }
    state.counters["outlines"] = double(outlines);
    // Points as the receiver gets them, the closing point of each closed
    // outline included (the bare walk below counts none).
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_TraceEveryOutline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor the tracer is measured against: every pixel of the same mask
// read once, through the same row access.
void BM_FloorReadEveryPixelOnce(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = mask().copy();
        state.ResumeTiming();
        ScanlinesQImage lines(&img);
        unsigned long long setPixels = 0;
        const long long rows = lines.rowsCount();
        const long long cols = lines.colsCount();
        for (long long y = 0; y < rows; ++y) {
            bool ok = false;
            const unsigned char* row = lines.getBytesScanline(y, ok);
            for (long long x = 0; x < cols; ++x)
                setPixels += row[4 * x] == 0xff;
        }
        benchmark::DoNotOptimize(setPixels);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetLabel("the floor: reads every pixel once and traces nothing");
}
BENCHMARK(BM_FloorReadEveryPixelOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same outlines walked over the bare pixels with a switch per block:
// no row interface, no receiver, no per-call checks.
void BM_BareWalkSameRules(benchmark::State& state)
{
    long long points = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = mask().copy();
        state.ResumeTiming();
        const long long w = img.width(), h = img.height();
        unsigned char* base = img.bits();
        const long long stride = img.bytesPerLine();
        auto low = [&](long long x, long long y) {
            unsigned int v;
            std::memcpy(&v, base + y * stride + 4 * x, 4);
            return v & 0xff;
        };
        auto mark = [&](long long x, long long y) {
            const unsigned int label = 0xff010101u;
            std::memcpy(base + y * stride + 4 * x, &label, 4);
            ++points;
        };
        points = steps = 0;
        for (long long i = 0; i + 1 < h; ++i)
            for (long long j = 0; j + 1 < w; ++j) {
                if (!(low(j + 1, i + 1) == 0 && low(j, i) == 0xff && low(j + 1, i) == 0xff && low(j, i + 1) == 0xff))
                    continue;
                mark(j + 1, i + 1);
                long long c = j, r = i;
                unsigned int prev = 14;
                do {
                    if (c < 0 || c + 1 >= w || r < 0 || r + 1 >= h)
                        break;
                    ++steps;
                    unsigned int k = (low(c, r) == 0xff ? 8 : 0) | (low(c + 1, r) == 0xff ? 4 : 0)
                        | (low(c, r + 1) == 0xff ? 2 : 0) | (low(c + 1, r + 1) == 0xff ? 1 : 0);
                    if (k == 6)
                        k = (prev == 1 || prev == 5 || prev == 13) ? 7 : (prev == 8 || prev == 10 || prev == 11) ? 14 : 0;
                    else if (k == 9)
                        k = (prev == 4 || prev == 12 || prev == 14) ? 13 : (prev == 2 || prev == 3 || prev == 7) ? 11 : 0;
                    switch (k) {
                    case 1: mark(c + 1, r); ++r; break;
                    case 2: mark(c + 1, r + 1); --c; break;
                    case 3: mark(c + 1, r); --c; break;
                    case 4: mark(c, r); ++c; break;
                    case 5: mark(c, r); ++r; break;
                    case 7: --c; break;
                    case 8: mark(c, r + 1); --r; break;
                    case 10: mark(c + 1, r + 1); --r; break;
                    case 11: --r; break;
                    case 12: mark(c, r + 1); ++c; break;
                    case 13: ++r; break;
                    case 14: ++c; break;
                    default: c = -1; break;
                    }
                    prev = k;
                } while (c != j || r != i);
            }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
    state.counters["steps"] = double(steps);
    state.SetLabel("reports nothing and reads no interface: less work than the tracer");
}
BENCHMARK(BM_BareWalkSameRules)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
