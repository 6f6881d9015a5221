// A strokes group of 3 linear templates of about 400 lines each (at 0, 60
// and 120 degrees) over a 400-point square form and a grey ramp, painted
// into a PNG page at 300 dpi (1667 x 1667 pixels, antialiased). Measured:
// the group's QPainter output (sampling, outlines, filling), and beside it
// the floor: the same band polygons, sampled beforehand at the same density,
// filled by a plain QPainter loop. Both include clearing the page; neither
// encodes the PNG.
#include "BenchDocuments.h"

#include "model/RenderParameters.h"
#include "rendering/StrokeSampler.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using Setup = benchdoc::RampGroup;
const double Side = Setup::Side;
const double Scale = Setup::Dpi / 72.0;

QImage blankPage()
{
    const int size = int(std::lround(Side * Scale));
    QImage page(size, size, QImage::Format_ARGB32_Premultiplied);
    return page;
}

// The bands the group's raster output fills, as plain polygons.
QVector<QPolygonF> bandPolygons(const Setup& s, int& strokes)
{
    QVector<QPolygonF> polygons;
    strokes = 0;
    for (const TLinearStrokesTemplate& t : s.templates) {
        for (const TGraphicsBase& item : t->children()) {
            const vCurve stroke(item);
            ++strokes;
            StrokeSampler sampler(stroke);
            CurveData* c = stroke.data();
            const int steps = StrokeSampler::stepsFor(stroke.getLength(5), c->segmentsCount());
            const int n = int(std::min(steps * Scale, double(StrokeSampler::MaxSteps)));
            QVector<QPointF> plus, minus;
            for (const vInterval& part : sampler.parts()) {
                sampler.band(part, n, plus, minus);
                if (plus.size() < 2)
                    continue;
                QPolygonF polygon(plus);
                for (int i = minus.size() - 1; i >= 0; --i)
                    polygon.append(minus.at(i));
                polygons.append(polygon);
            }
        }
    }
    return polygons;
}

void BM_GroupPng300(benchmark::State& state)
{
    Setup s;
    QImage page = blankPage();
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(Scale, Scale);
        RenderParameters params;
        s.group->renderTo(&p, &params);
    }
    int strokes = 0;
    state.counters["bands"] = bandPolygons(s, strokes).size();
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_GroupPng300)->Unit(benchmark::kMillisecond);

// The floor: the same polygons filled by a plain loop.
void BM_PlainPolygonLoopPng300(benchmark::State& state)
{
    Setup s;
    int strokes = 0;
    const QVector<QPolygonF> polygons = bandPolygons(s, strokes);
    QImage page = blankPage();
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(Scale, Scale);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const QPolygonF& polygon : polygons)
            p.drawPolygon(polygon, Qt::WindingFill);
    }
    state.counters["bands"] = polygons.size();
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_PlainPolygonLoopPng300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv);
}
