// The painted raster mask of an A4 form on a page at 300 dpi, made of 200
// brush strokes (each a stroked zigzag 30 points wide, one edit each, one in
// five cutting): the mask image the build reads, drawn afresh from the mask
// objects, beside the floor of filling the same 200 outlines with QPainter
// alone into a picture of the page's size; and a full render of the form
// (one linear template of 400 lines) with the mask on, beside the same form
// with the mask off, and the first render after a mask edit.
#include "BenchDocuments.h"

#include "commands/MaskPicture.h"
#include "rendering/vStrokesProcessor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPathStroker>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

const double Width = 210.0 / 25.4 * 72.0;
const double Height = 297.0 / 25.4 * 72.0;
const double Dpi = 300.0;
const int Strokes = 200;
const double BrushWidth = 30.0;

// The outlines of the brush strokes in picture pixels, as the brush hands
// them to its command.
QList<QPainterPath> brushOutlines()
{
    std::mt19937 random(20261215u);
    std::uniform_real_distribution<double> x(0.0, Width);
    std::uniform_real_distribution<double> y(0.0, Height);
    std::uniform_real_distribution<double> step(-60.0, 60.0);
    const QTransform toPixels = QTransform::fromScale(Dpi / 72.0, Dpi / 72.0);
    QList<QPainterPath> outlines;
    for (int i = 0; i < Strokes; ++i) {
        QPainterPath centre;
        QPointF p(x(random), y(random));
        centre.moveTo(p);
        for (int k = 0; k < 12; ++k) {
            p += QPointF(step(random), step(random));
            centre.lineTo(p);
        }
        QPainterPathStroker stroker;
        stroker.setWidth(BrushWidth);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        outlines.append(toPixels.map(stroker.createStroke(centre).simplified()));
    }
    return outlines;
}

struct MaskedPage
{
    vDocument document{QSizeF(210.0, 297.0), Dpi};
    TLrSection model;
    TFreeMesh mesh{QRectF(0, 0, Width, Height)};
    QList<QPainterPath> outlines = brushOutlines();

    MaskedPage()
    {
        model->setSourcePict(TPict(benchdoc::waves(Width, Height, Dpi), Dpi / 72.0, Dpi / 72.0));
        document.setModel(model);
        TLinearStrokesTemplate lines;
        lines->interval = Height / 400.0;
        mesh->addTemplate(lines);
        model->add(mesh);
        mesh->setOwner(model);
        QList<TGraphicsBase> objects;
        for (int i = 0; i < outlines.size(); ++i)
            MaskPicture::paint(objects, outlines.at(i), QBrush(i % 5 == 4 ? Qt::white : Qt::black));
        mesh->setMaskCurves(objects);
        mesh->setMaskEnabled(true);
    }
    ~MaskedPage() { model->clearAll(); }
};

void BM_RasterMaskImage(benchmark::State& state)
{
    MaskedPage page;
    CurrentDocumentScope scope(page.document);
    const QRectF area(0, 0, Width, Height);
    for (auto _ : state) {
        page.mesh->rasterMaskChanged();
        page.mesh->paintMaskImage(Dpi / 72.0, area);
    }
    state.counters["objects"] = page.mesh->maskObjects()->getChildsCount();
    state.counters["pixels"] = double(page.mesh->maskImage().width()) * page.mesh->maskImage().height();
}
BENCHMARK(BM_RasterMaskImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same outlines filled one by one into a page of pixels.
void BM_RasterMaskQPainterFloor(benchmark::State& state)
{
    const QList<QPainterPath> outlines = brushOutlines();
    const QSize size(int(std::lround(Width * Dpi / 72.0)), int(std::lround(Height * Dpi / 72.0)));
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < outlines.size(); ++i)
            painter.fillPath(outlines.at(i), i % 5 == 4 ? Qt::white : Qt::black);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = double(size.width()) * size.height();
}
BENCHMARK(BM_RasterMaskQPainterFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A render of a form whose mask is already drawn: the mask image is made
// once after an edit and kept while nothing changes it (its cost is the
// first benchmark's), so one render before the timing makes it, for the
// masked and the unmasked form alike. `edited` marks the mask changed
// before every render, which then draws the mask image as well.
void render(benchmark::State& state, bool masked, bool edited = false)
{
    MaskedPage page;
    page.mesh->setMaskEnabled(masked);
    vStrokesProcessor processor;
    processor.init(page.model, false, false, true, false);
    processor.run(true);
    for (auto _ : state) {
        if (edited)
            page.mesh->rasterMaskChanged();
        processor.run(true);
    }
    int strokes = 0;
    for (const TGraphicsBase& t : page.mesh->GraphicsGroupData::children())
        strokes += t->getChildsCount();
    state.counters["strokes"] = strokes;
}

void BM_RenderFormMasked(benchmark::State& state)
{
    render(state, true);
}
BENCHMARK(BM_RenderFormMasked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_RenderFormUnmasked(benchmark::State& state)
{
    render(state, false);
}
BENCHMARK(BM_RenderFormUnmasked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The first render after a mask edit: the mask image and the render.
void BM_RenderFormMaskedAfterEdit(benchmark::State& state)
{
    render(state, true, true);
}
BENCHMARK(BM_RenderFormMaskedAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv, true);
}
