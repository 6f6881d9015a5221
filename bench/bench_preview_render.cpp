// The Preview dock's picture of an A4 page at 300 dpi (a grey picture of
// 2480 x 3508 pixels under 4 free meshes with curved sides, one per quarter
// of the page, each holding 3 linear templates of about 400 lines), against
// the canvas render of the same page, in one run, wall clock.
//
// - CanvasRender: the renderer's full render (`run(true)`: every template
//   flagged, every group built, the vertex arrays made).
// - PreviewToFinishedPicture: from the preview's render call to its
//   finished picture handed out (the copy of the page taken on the calling
//   thread: the stored form without the rendered strokes, which are copied
//   sharing their storage; read, given its strokes and painted at 8000
//   pixels on the longer side on the painting's own thread; the picture
//   delivered back); the counter calling_thread_ms is the part of it the
//   calling (window) thread spends.
// - PreviewPaintInPlace: the same picture painted from the page itself on
//   the calling thread, which is what the window thread used to spend.
#include "BenchDocuments.h"

#include "dialogs/PreviewProcessor.h"
#include "rendering/vStrokesProcessor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Page = benchdoc::MeshPage;

Page& builtPage()
{
    static std::unique_ptr<Page> page;
    if (!page) {
        page.reset(new Page);
        page->build();
    }
    return *page;
}

void BM_CanvasRender(benchmark::State& state)
{
    Page& page = builtPage();
    vStrokesProcessor processor;
    processor.init(page.model, false, false, true, false);
    for (auto _ : state)
        processor.run(true);
    state.counters["strokes"] = page.strokes();
}
BENCHMARK(BM_CanvasRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PreviewToFinishedPicture(benchmark::State& state)
{
    Page& page = builtPage();
    PreviewProcessor processor;
    QImage picture;
    QEventLoop loop;
    QObject::connect(&processor, &PreviewProcessor::updatePreview, [&](const QImage& image) {
        picture = image;
        loop.quit();
    });
    double callingMs = 0.0;
    for (auto _ : state) {
        picture = QImage();
        QElapsedTimer calling;
        calling.start();
        processor.render(page.document, Qt::white);
        callingMs += calling.nsecsElapsed() / 1e6;
        if (processor.isPainting())
            loop.exec();
        if (picture.isNull()) {
            state.SkipWithError("no picture was painted");
            return;
        }
    }
    state.counters["calling_thread_ms"] = callingMs / double(state.iterations());
    state.counters["width"] = picture.width();
    state.counters["height"] = picture.height();
}
BENCHMARK(BM_PreviewToFinishedPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PreviewPaintInPlace(benchmark::State& state)
{
    Page& page = builtPage();
    for (auto _ : state) {
        const QImage picture = PreviewProcessor::paintPage(page.model, page.document->boundingRect(),
                                                           page.document.resolutionPXMm(), Qt::white);
        if (picture.isNull()) {
            state.SkipWithError("no picture was painted");
            return;
        }
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PreviewPaintInPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv, true);
}
