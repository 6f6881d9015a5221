// The picture-driven templates on an A4 page at 300 dpi.
//
// Halftone: a 1 mm screen (about 62,000 cells, each read, placed, sized and
// coloured) through the whole template build.
//
// Traced areas: the whole build of a traced-area template over a 2480 x 3508
// picture, beside the floor: the same threshold into a byte mask and a plain
// border-following pass (Moore neighbourhood) over it, written here, that
// visits every outer outline once and fits nothing. Both keep their raster
// from run to run.

#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TPict.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include "geometry/vCurve.h"
#include "model/ViewServices.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointF>

#include <cmath>
#include <vector>

namespace {

const int PageW = 2480;
const int PageH = 3508;
const double A4W = 210.0 * 2.83465;
const double A4H = 297.0 * 2.83465;

// Soft blobs of every size over a slow gradient: hundreds of regions in the
// dark band, some large, some a few millimetres across.
const QImage& page()
{
    static const QImage image = [] {
        QImage img(PageW, PageH, QImage::Format_ARGB32);
        for (int y = 0; y < PageH; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < PageW; ++x) {
                const double wave = std::sin(x / 37.0) * std::sin(y / 53.0) + 0.6 * std::sin((x + y) / 211.0);
                const int g = std::max(0, std::min(255, int(128 + 80 * wave + 40.0 * (y - PageH / 2) / PageH)));
                line[x] = qRgb(g, g, g);
            }
        }
        return img;
    }();
    return image;
}

FormCalculator a4Form()
{
    FormCalculator form;
    const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(A4W, 0), QPointF(A4W, A4H), QPointF(0, A4H)}, true);
    form.createGrid(outline, 2, 2, 2, 2);
    form._init_transform();
    return form;
}

TPict pagePicture()
{
    return TPict(page(), PageW / A4W, PageH / A4H);
}

vCurve circleItem()
{
    return vCurve::createCircle(QRectF(0, 0, 10, 10));
}

void BM_HalftoneA4(benchmark::State& state)
{
    FormCalculator form = a4Form();
    const TPict picture = pagePicture();
    CurrentDocumentScope none{TGraphicsBase()};
    const THalftoneStrokesTemplate t;
    t.insertBasicItemTo(circleItem());
    t->setPropertyInt(0x1100001bu, 2);
    long long items = 0;
    for (auto _ : state) {
        RenderStrokesData ctx;
        ctx.formCalculator = &form;
        ctx.sourcePict = picture;
        t.setNeedRender(RenderAll);
        t.buildStrokes(&ctx);
        items += t->getChildsCount();
        benchmark::DoNotOptimize(t->getChildsCount());
    }
    state.counters["cells"] = t->itemsCount();
    state.counters["items"] = t->getChildsCount();
    state.counters["items_per_second"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HalftoneA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TracedAreaA4(benchmark::State& state)
{
    FormCalculator form = a4Form();
    const TPict picture = pagePicture();
    CurrentDocumentScope none{TGraphicsBase()};
    const TTracedAreaTemplate t;
    t->uplimit = 128;
    t->downlimit = 255;
    for (auto _ : state) {
        RenderStrokesData ctx;
        ctx.formCalculator = &form;
        ctx.sourcePict = picture;
        t.setNeedRender(RenderAll);
        t.buildStrokes(&ctx);
        benchmark::DoNotOptimize(t->getChildsCount());
    }
}
BENCHMARK(BM_TracedAreaA4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: threshold the same picture into a byte mask with a frame of
// outside pixels, then follow the outer boundary of every region once with
// the Moore neighbourhood, marking its pixels.
void BM_BorderFollowingFloor(benchmark::State& state)
{
    const QImage& image = page();
    const int w = image.width();
    const int h = image.height();
    const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Kept from run to run, as the template keeps its work raster.
    std::vector<unsigned char> mask(size_t(w) * h, 0);
    for (auto _ : state) {
        for (int y = 1; y < h - 1; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            unsigned char* row = mask.data() + size_t(y) * w;
            for (int x = 1; x < w - 1; ++x) {
                const QRgb v = line[x];
                const int grey = (5 * qBlue(v) + 16 * qGreen(v) + 11 * qRed(v)) >> 5;
                row[x] = 255 - grey >= 128 ? 1 : 0;
            }
        }
        long long points = 0;
        long long outlines = 0;
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                unsigned char& at = mask[size_t(y) * w + x];
                // An unvisited inside pixel with outside pixels left of and above it.
                if (at != 1 || mask[size_t(y) * w + x - 1] != 0 || mask[size_t(y - 1) * w + x] != 0)
                    continue;
                ++outlines;
                int cx = x;
                int cy = y;
                int from = 4;
                const long long limit = 4LL * w * h;
                for (long long step = 0; step < limit; ++step) {
                    mask[size_t(cy) * w + cx] = 2;
                    ++points;
                    int k = 0;
                    for (; k < 8; ++k) {
                        const int d = (from + 1 + k) % 8;
                        if (mask[size_t(cy + dy[d]) * w + cx + dx[d]] != 0) {
                            cx += dx[d];
                            cy += dy[d];
                            from = (d + 4) % 8;
                            break;
                        }
                    }
                    if (k == 8 || (cx == x && cy == y))
                        break;
                }
            }
        }
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(outlines);
        state.counters["outlines"] = double(outlines);
    }
}
BENCHMARK(BM_BorderFollowingFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
