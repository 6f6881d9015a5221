// The picture of a template's row in the Layers panel: the kind's mask in
// the template's colour. The floor fills a picture of the mask's size with
// the colour and sets its alpha channel from the mask, already decoded; ours
// also finds the kind's mask and reads the template's colour.
#include "BenchDocuments.h"

#include "model/TObjects.h"
#include "panels/vDataServer.h"
#include "templates/TStrokesTemplate.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

const unsigned int LinesKind = 0x1001101u;
const char LinesMask[] = ":/soda/resources/soda/tmpl_lines_a.png";

TStrokesTemplate redLines()
{
    TStrokesTemplate strokes(TObjects::createObject(LinesKind));
    strokes->color_mode = 2;
    strokes->color_argb = 0xffff0000u;
    return strokes;
}

void BM_TemplateRowPreview(benchmark::State& state)
{
    const TStrokesTemplate strokes = redLines();
    for (auto _ : state) {
        QImage picture = vDataServer::_get_template_preview(strokes);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_TemplateRowPreview)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TemplateRowPreviewFloor(benchmark::State& state)
{
    const QImage mask(QString::fromLatin1(LinesMask));
    const QColor colour(0xff, 0, 0);
    for (auto _ : state) {
        QImage picture(mask.size(), QImage::Format_ARGB32);
        picture.fill(colour);
        picture.setAlphaChannel(mask);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_TemplateRowPreviewFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
