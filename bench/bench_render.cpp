// A full render from the renderer's entry (`run(true)`: every template
// flagged, the masks composed, every group built, the vertex arrays made) of
// an A4 page at 300 dpi: a grey picture of 2480 x 3508 pixels under 4 meshes,
// one per quarter of the page, each a free mesh with curved sides holding 3
// linear templates of about 400 lines (0, 60 and 120 degrees). The same on an
// A2 page: four times the area, the meshes and the lines. Beside them, the
// floor: the A4 page's 4 meshes built by their own build passes, outside the
// renderer (no walk, no masks, no vertex arrays, no progress).
//
// Counters: strokes; samples (nodes of the strokes' width functions, one per
// sample of the thickness step); samples_2.83 (what the thickness step of
// earlier versions took, 2.83 per device pixel of length, so that builds of
// different densities compare); the time per sample; the peak resident
// memory of the process since the page was set up (page, picture and
// libraries included) and that peak per sample, both ways.
#include "BenchDocuments.h"

#include "rendering/vStrokesProcessor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Page = benchdoc::MeshPage;

const double EarlierDensity = 2.83;

void report(benchmark::State& state, const Page& page)
{
    const double samples = double(page.samples());
    state.counters["strokes"] = page.strokes();
    state.counters["samples"] = samples;
    state.counters["time_per_sample"] =
        benchmark::Counter(samples * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reportMemory(benchmark::State& state, const Page& page)
{
    const double peak = double(benchdoc::peakResidentBytes());
    const double samples = double(page.samples());
    const double earlier = double(page.samplesAt(EarlierDensity));
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["samples_2.83"] = earlier;
    state.counters["bytes_per_sample"] = samples > 0 ? peak / samples : 0.0;
    state.counters["bytes_per_sample_2.83"] = earlier > 0 ? peak / earlier : 0.0;
}

void fullRender(benchmark::State& state, int scale)
{
    benchdoc::resetPeakResident();
    std::unique_ptr<Page> page(new Page(scale));
    vStrokesProcessor processor;
    processor.init(page->model, false, false, true, false);
    for (auto _ : state)
        processor.run(true);
    report(state, *page);
    reportMemory(state, *page);
    qint64 vertices = 0;
    // Made here, one template at a time, as a painter takes them (after the
    // peak above was read).
    for (const quint32 id : processor.vertexArrays.keys())
        for (const QVector<float>& a : processor.vertexArrays.value(id))
            vertices += a.size() / 3;
    state.counters["vertices"] = double(vertices);
}

void BM_FullRender(benchmark::State& state)
{
    fullRender(state, 1);
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FullRenderA2(benchmark::State& state)
{
    fullRender(state, 2);
}
BENCHMARK(BM_FullRenderA2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor: the groups' own build passes, every template flagged as a full render flags them.
void BM_GroupBuildsAlone(benchmark::State& state)
{
    Page page;
    CurrentDocumentScope scope(page.document);
    for (auto _ : state) {
        RenderStrokesData ctx;
        ctx.resolution = page.document.resolution();
        ctx.stepMask = 63;
        for (int i = page.meshes.size() - 1; i >= 0; --i) {
            page.meshes.at(i)->setNeedRender(RenderAll);
            page.meshes.at(i)->buildStrokes(&ctx);
        }
    }
    report(state, page);
}
BENCHMARK(BM_GroupBuildsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv, true);
}
