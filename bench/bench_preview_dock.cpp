// The Preview dock's viewport paint. The floor draws a ready picture of the
// viewport's size; ours goes through the viewport's paint event, which draws
// the preview scaled from the 8000-pixel picture once per new picture or size.
// A separate case measures the paint after a new picture (the scaling
// included), for reference only.
#include "BenchDocuments.h"

#include "dialogs/PreviewForm.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const QSize FormSize(320, 360);

QImage preview(QRgb colour)
{
    QImage image(8000, 5333, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(1000, 1000, 3000, 2000), Qt::black);
    return image;
}

QWidget* viewportOf(PreviewForm& form)
{
    return form.findChild<QWidget*>(QStringLiteral("viewport"));
}

void BM_PreviewViewportPaint(benchmark::State& state)
{
    PreviewForm form;
    form.resize(FormSize);
    form.show();
    form._update_preview(preview(0xffffffffu));
    QWidget* viewport = viewportOf(form);
    QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    viewport->render(&target);
    // The box of the picture must have reached the target, else nothing is measured.
    if (qGray(target.pixel(target.width() / 4 + 4, target.height() / 2)) > 80) {
        state.SkipWithError("the viewport painted no preview");
        return;
    }
    for (auto _ : state) {
        viewport->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["width"] = viewport->width();
    state.counters["height"] = viewport->height();
}
BENCHMARK(BM_PreviewViewportPaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PreviewViewportPaintFloor(benchmark::State& state)
{
    PreviewForm form;
    form.resize(FormSize);
    form.show();
    QWidget* viewport = viewportOf(form);
    QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    const QImage ready = preview(0xffffffffu).scaled(viewport->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QPointF(0, 0), ready);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PreviewViewportPaintFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PreviewPaintAfterNewPicture(benchmark::State& state)
{
    PreviewForm form;
    form.resize(FormSize);
    form.show();
    const QImage pictures[2] = {preview(0xffffffffu), preview(0xffeeeeeeu)};
    QWidget* viewport = viewportOf(form);
    QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        form._update_preview(pictures[i++ % 2]);
        viewport->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PreviewPaintAfterNewPicture)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
