// The items strip of a halftone template with 200 basic items: building the
// strip draws a 40 x 40 preview of each item and makes one icon row of it.
// The floor renders the same 200 previews alone, from copies already filled
// with their pen colour: it copies no item, makes no icon and no row, so it
// does less than the strip must.
#include "BenchDocuments.h"

#include "legacy/HalftoneItemsList.h"

#include "geometry/vCurve.h"
#include "model/RenderParameters.h"
#include "model/TGraphicsGroup.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const int ItemCount = 200;

// A closed star of 7 to 13 points, as items imported from drawings are.
vCurve star(int i)
{
    const int points = 7 + i % 7;
    QVector<QPointF> nodes;
    for (int k = 0; k < 2 * points; ++k) {
        const double angle = M_PI * k / points;
        const double radius = (k % 2 == 0) ? 10.0 + i % 5 : 4.0 + i % 3;
        nodes.append(QPointF(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return vCurve(nodes, true, QColor::fromHsv((i * 37) % 360, 200, 200));
}

THalftoneStrokesTemplate halftoneWithItems()
{
    THalftoneStrokesTemplate halftone;
    while (!halftone.basicItems().isNull() && halftone.basicItems()->getChildsCount() > 0)
        halftone.removeBasicItemAt(0);
    for (int i = 0; i < ItemCount; ++i)
        halftone.insertBasicItemTo(star(i));
    return halftone;
}

void BM_ItemsStrip200(benchmark::State& state)
{
    const THalftoneStrokesTemplate halftone = halftoneWithItems();
    for (auto _ : state) {
        HalftoneItemsList strip(halftone, nullptr);
        benchmark::DoNotOptimize(&strip);
    }
}
BENCHMARK(BM_ItemsStrip200)->Unit(benchmark::kMillisecond);

void BM_Previews200Floor(benchmark::State& state)
{
    const THalftoneStrokesTemplate halftone = halftoneWithItems();
    QList<vCurve> copies;
    for (const TGraphicsBase& item : halftone.basicItems()->children()) {
        const vCurve copy = vCurve(item)->clone();
        copy.setBrushColor(copy.penColor());
        copies.append(copy);
    }
    const QSize size(HalftoneItemsList::PreviewSize, HalftoneItemsList::PreviewSize);
    for (auto _ : state) {
        for (const vCurve& copy : qAsConst(copies)) {
            copy->clearPreview();
            RenderParameters params;
            params.buildPreviews = true;
            TGraphicsBase picture;
            benchmark::DoNotOptimize(copy->getPreviewPict(picture, size, &params));
        }
    }
}
BENCHMARK(BM_Previews200Floor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
