// The steps after a template's build on a grid of 400 x 400 lines: the two
// crossings and the dash step. Beside the crossings, the edge crossing
// search alone (the floor: the step needs every crossing of the two line
// sets), so that what the step adds to it shows.
#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// Times the crossing and dash steps on one prepared pair of line templates. A single Grid builds
// both templates once, keeps the edges of `group` in the render context and remembers the strokes
// of `own` as built. The steps change `own` in place, so the benchmarks that run them call reset()
// before each pass, with the clock stopped. The search-only benchmark takes the same edges but
// leaves the strokes uncut.
const int Lines = 400;
const double IntervalMm = 1.0;
// Side of the square form in points, at 2.83 points a millimetre: 400 * 1.0 * 2.83 = 1132.
const double Side = Lines * IntervalMm * 2.83;

struct Grid
{
    // `ctx` holds a plain pointer to this member, so a Grid must stay where it was built; a copy
    // would still point at the old form.
    FormCalculator form;
    RenderStrokesData ctx;
    TLinearStrokesTemplate group;
    TLinearStrokesTemplate own;
    QList<TGraphicsBase> strokes;
    QVector<QVector<double>> visible;

    Grid()
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        form.createGrid(outline, 2, 2, 2, 2);
        form._init_transform();
        QImage image(1000, 1000, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
        ctx.formCalculator = &form;
        // The scale is pixels per point, 1000 / 1132 or about 0.883, so the picture spans the
        // form's whole side.
        ctx.sourcePict = TPict(image, 1000.0 / Side, 1000.0 / Side);
        for (TLinearStrokesTemplate* t : {&group, &own}) {
            t->data()->setPropertyDouble(0x11000001u, IntervalMm);
            t->data()->setPropertyDouble(0x11000003u, 50.0);
        }
        own->setPropertyDouble(0x11000002u, 90.0);
        group->is_edge = true;
        own->edged_strokes = true;
        own->enbl_dotted = true;
        for (TLinearStrokesTemplate* t : {&group, &own}) {
            t->setNeedRender(RenderSources);
            t->buildStrokes(&ctx);
        }
        // The edges come from the built strokes, so this follows the build loop; `ctx` gets its
        // list only after both templates are built.
        group->createCrossEdges();
        ctx.groupEdges = group->crossEdges;
        strokes = own->children();
        // Taken before any step has run; `visible` runs parallel to `strokes`, index for index.
        for (const TGraphicsBase& s : strokes)
            visible.append(vCurve(s)->auxValues(0));
    }

    // The own template as its build left it.
    void reset()
    {
        own->clear();
        own->append(strokes);
        for (int i = 0; i < strokes.size(); ++i) {
            const vCurve s(strokes.at(i));
            // The stroke objects are shared with the template, so putting the list back is not
            // enough: values written into them by an earlier pass would remain.
            s->setAuxValues(0, visible.at(i));
            s->setAuxValues(2, QVector<double>());
            s->setAuxValues(5, QVector<double>());
        }
    }
};

Grid& grid()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static Grid g;
    return g;
}

void runCrossing(benchmark::State& state, int dir)
{
    Grid& g = grid();
    g.own->crossed_dir = dir;
    for (auto _ : state) {
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
        g.own->createCrossedStrokes(&g.ctx);
    }
    state.counters["strokes"] = g.own->getChildsCount();
}

void BM_AutomaticCrossing(benchmark::State& state)
{
    runCrossing(state, 0);
}

void BM_AlongStrokeCrossing(benchmark::State& state)
{
    runCrossing(state, 1);
}

void BM_CrossingSearchOnly(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state) {
        // A fresh copy each pass, because getEdges() adds to the list it is given; the copy is
        // part of the measured time.
        QList<Edge> edges = g.ctx.groupEdges;
        g.own->getEdges(edges, 1, -1);
        QVector<Edge::IntersectionInfo> records;
        Edge::getIntersections(edges, records, true);
        benchmark::DoNotOptimize(records.size());
    }
}

void BM_Dashes(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state) {
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
        g.own->initIntervals(2);
        g.own->renderDashes(&g.ctx);
    }
}

BENCHMARK(BM_AutomaticCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlongStrokeCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingSearchOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dashes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
