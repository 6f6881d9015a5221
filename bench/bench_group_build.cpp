// A strokes group of 5 linear templates of 400 lines each over a 400-point
// square form and a 400 x 400 picture: the top template gives edges, the
// others cross them and have dashes, and a circle vector mask limits them
// all. Measured: the full build, a second build with nothing changed (nothing
// dirty, so nothing may be redone), and beside them the floor of the same 5
// templates built by their drivers alone, outside any group (no late steps).
#include "BenchDocuments.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Setup = benchdoc::CrossingGroup;

void BM_GroupFullBuild(benchmark::State& state)
{
    int strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        state.ResumeTiming();
        s->build();
        state.PauseTiming();
        strokes = s->strokes();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_GroupFullBuild)->Unit(benchmark::kMillisecond);

void BM_GroupSecondBuild(benchmark::State& state)
{
    Setup s;
    s.build();
    for (auto _ : state)
        s.build();
    state.counters["strokes"] = s.strokes();
}
BENCHMARK(BM_GroupSecondBuild)->Unit(benchmark::kMicrosecond);

// The floor: the same templates built by their drivers alone.
void BM_TemplateDriversAlone(benchmark::State& state)
{
    int strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        state.ResumeTiming();
        for (const TLinearStrokesTemplate& t : s->templates)
            t.buildStrokes(&s->ctx);
        state.PauseTiming();
        strokes = s->strokes();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_TemplateDriversAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv);
}
