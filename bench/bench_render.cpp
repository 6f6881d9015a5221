// A full render from the renderer's entry (`run(true)`: every template
// flagged, the masks composed, every group built, the vertex arrays made) of
// an A4 page at 300 dpi: a grey picture of 2480 x 3508 pixels under 4 meshes,
// one per quarter of the page, each a free mesh with curved sides holding 3
// linear templates of about 400 lines (0, 60 and 120 degrees). Beside it, the
// floor: the same 4 meshes built by their own build passes, outside the
// renderer (no walk, no masks, no vertex arrays, no progress).
//
// Counters: strokes, samples (nodes of the strokes' width functions, one per
// sample of the thickness step), and the time per sample.
#include "BenchDocuments.h"

#include "rendering/vStrokesProcessor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using Page = benchdoc::MeshPage;

void report(benchmark::State& state, const Page& page)
{
    const double samples = double(page.samples());
    state.counters["strokes"] = page.strokes();
    state.counters["samples"] = samples;
    state.counters["time_per_sample"] =
        benchmark::Counter(samples * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FullRender(benchmark::State& state)
{
    Page page;
    vStrokesProcessor processor;
    processor.init(page.model, false, false, true, false);
    for (auto _ : state)
        processor.run(true);
    report(state, page);
    qint64 vertices = 0;
    for (const vStrokesProcessor::VertexArrays& arrays : processor.vertexArrays)
        for (const QVector<float>& a : arrays)
            vertices += a.size() / 3;
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond)->UseRealTime();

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
