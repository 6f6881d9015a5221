// A filler click on a 3000 x 3000 picture (9 Mpx): the blur (first click on
// a picture only), the region growing and the outline of the flooded area,
// as the tool does them, beside
// the floor: a plain scanline flood fill of the same band over the same
// blurred pixels, which neither blurs nor outlines. The growing alone is
// measured too, over the same blurred copy as the floor.
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "geometry/ScanlinesQImage.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "tools/vFillerTool.h"
#include "view/ImageBlur.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kSize = 3000;
const QPoint kSeed(1500, 1500);
const int kTolerance = 50;

// A mid-grey field with a dark, ragged blob that covers about half of it,
// and light speckles over everything: a large area with a long outline.
QImage makePicture()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32);
    img.fill(qRgb(200, 200, 200));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    QPolygonF blob;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> wobble(0.8, 1.2);
    for (int i = 0; i < 360; ++i) {
        const double a = i * 3.14159265358979 / 180.0;
        const double r = 1200 * wobble(rng);
        blob << QPointF(1500 + r * std::cos(a), 1500 + r * std::sin(a));
    }
    p.drawPolygon(blob);
    p.setBrush(QColor(230, 230, 230));
    std::uniform_int_distribution<int> at(0, kSize - 1);
    for (int i = 0; i < 3000; ++i)
        p.drawEllipse(QPointF(at(rng), at(rng)), 6, 6);
    return img;
}

int greyOf(quint32 v)
{
    return int((11u * ((v >> 16) & 0xffu) + 16u * ((v >> 8) & 0xffu) + 5u * (v & 0xffu)) >> 5);
}

struct Setup
{
    Setup()
        : picture(makePicture()), soft(blurred(picture, picture.rect(), 4, false)),
          document(TPict(picture, 1.0, 1.0), section), tool(&view)
    {
        vEnvironment::setCurrentGLWidget(&view);
        document.documentPict().setImage(picture);
        view.installDocument(document);
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseRelease);
        event.setScenePos(kSeed);
        tool->canAcceptClick(&event);
        grey = greyOf(reinterpret_cast<const quint32*>(soft.constScanLine(kSeed.y()))[kSeed.x()]);
    }
    QImage picture;
    QImage soft;
    TLrSection section;
    vDocument document;
    vGLWidget view;
    vFillerTool tool;
    int grey = 0;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The floor: spans of the band filled left and right, the rows above and
// below scanned for new spans; eight-connected like the tool.
long long scanlineFlood(const QImage& image, int lower, int upper, QPoint seed, std::vector<unsigned char>& done)
{
    const int w = image.width();
    const int h = image.height();
    done.assign(size_t(w) * size_t(h), 0);
    std::vector<unsigned char> band(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = greyOf(row[x]);
            band[size_t(y) * size_t(w) + size_t(x)] = g >= lower && g <= upper;
        }
    }
    auto in = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return band[i] && !done[i];
    };
    long long filled = 0;
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        if (!in(p.x(), p.y()))
            continue;
        int l = p.x();
        int r = p.x();
        while (l > 0 && in(l - 1, p.y()))
            --l;
        while (r < w - 1 && in(r + 1, p.y()))
            ++r;
        for (int x = l; x <= r; ++x)
            done[size_t(p.y()) * size_t(w) + size_t(x)] = 1;
        filled += r - l + 1;
        for (int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inSpan = false;
            for (int x = std::max(l - 1, 0); x <= std::min(r + 1, w - 1); ++x) {
                const bool here = in(x, ny);
                if (here && !inSpan)
                    stack.push_back(QPoint(x, ny));
                inSpan = here;
            }
        }
    }
    return filled;
}

void BM_FillerClick(benchmark::State& state)
{
    Setup& s = setup();
    long long elements = 0;
    for (auto _ : state) {
        QPainterPath path;
        const bool filled = s.tool->_fill_region(kSeed, path, kTolerance);
        benchmark::DoNotOptimize(filled);
        elements += path.elementCount();
    }
    state.counters["path_elements"] = double(elements) / double(state.iterations());
}

// The first click on a picture also blurs it; later ones find the blurred
// copy the picture keeps.
void BM_FillerFirstClick(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        // New pixels (the same values): the kept blur is stale.
        QImage fresh = s.picture.copy();
        s.document.documentPict().setImage(fresh);
        state.ResumeTiming();
        QPainterPath path;
        benchmark::DoNotOptimize(s.tool->_fill_region(kSeed, path, kTolerance));
    }
}

void BM_FillerGrowOnly(benchmark::State& state)
{
    Setup& s = setup();
    QImage mask(s.soft.size(), s.soft.format());
    long long pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage source = s.soft.copy();
        state.ResumeTiming();
        ScanlinesQImage lines(&source);
        s.tool->_grow_region(&lines, s.grey - kTolerance, s.grey + kTolerance, kSeed, &mask);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            pixels += row[x] == 0;
    }
    state.counters["pixels"] = double(pixels);
}

void BM_ScanlineFloodFloor(benchmark::State& state)
{
    Setup& s = setup();
    std::vector<unsigned char> done;
    long long pixels = 0;
    for (auto _ : state)
        pixels = scanlineFlood(s.soft, s.grey - kTolerance, s.grey + kTolerance, kSeed, done);
    state.counters["pixels"] = double(pixels);
}

// The share of the click that goes to blurring the picture first.
void BM_FillerBlurOnly(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        QImage soft = blurred(s.picture, s.picture.rect(), 4, false);
        benchmark::DoNotOptimize(soft.constBits());
    }
}

BENCHMARK(BM_ScanlineFloodFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillerGrowOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillerBlurOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillerFirstClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillerClick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
