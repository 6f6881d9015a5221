// A strokes group of 3 linear templates of about 400 lines each (at 0, 60
// and 120 degrees) over a 400-point square form and a grey ramp, painted
// into a PNG page at 300 dpi (1667 x 1667 pixels, antialiased). Measured:
// the group's QPainter output (sampling, outlines, filling), and beside it
// the floor: the same band polygons, sampled beforehand at the same density,
// filled by a plain QPainter loop. Both include clearing the page; neither
// encodes the PNG.
#include "geometry/vCurve.h"
#include "model/RenderParameters.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/StrokeSampler.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

const double Side = 400.0;
const double Lines = 400.0;
const double Dpi = 300.0;
const double Scale = Dpi / 72.0;
const double Angles[] = {0.0, 60.0, 120.0};

QImage makePicture()
{
    QImage image(static_cast<int>(Side), static_cast<int>(Side), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x + y) * 255 / (2 * (image.width() - 1)));
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

struct Setup
{
    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;

    Setup()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        form.createGrid(outline, 2, 2, 2, 2);
        form._init_transform();
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        ctx.resolution = Dpi / 72.0;
        group->setOwnSourcePict(TPict(makePicture(), 1.0, 1.0));
        CurrentDocumentScope none{TGraphicsBase()};
        for (double angle : Angles) {
            TLinearStrokesTemplate t;
            const double r = angle * M_PI / 180.0;
            // About 400 lines cross the square whatever the angle.
            t->interval = Side * (std::abs(std::cos(r)) + std::abs(std::sin(r))) / Lines;
            t->angle = angle;
            t->multiplier = 0.25;
            t->base_width = 0.03;
            group->addTemplate(t);
            templates.append(t);
        }
        group->buildStrokes(&ctx);
    }
};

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
