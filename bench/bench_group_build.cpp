// A strokes group of 5 linear templates of 400 lines each over a 400-point
// square form and a 400 x 400 picture: the top template gives edges, the
// others cross them and have dashes, and a circle vector mask limits them
// all. Measured: the full build, a second build with nothing changed (nothing
// dirty, so nothing may be redone), and beside them the floor of the same 5
// templates built by their drivers alone, outside any group (no late steps).
#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const double Side = 400.0;
const int Templates = 5;
const double Spacing = Side / 400.0;

QImage makePicture()
{
    QImage image(static_cast<int>(Side), static_cast<int>(Side), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x * 3 + y * 5) & 255);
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
        const TPict picture(makePicture(), 1.0, 1.0);
        ctx.sourcePict = picture;
        group->setOwnSourcePict(picture);
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < Templates; ++i) {
            TLinearStrokesTemplate t;
            t->interval = Spacing;
            t->angle = 90.0 * i / Templates;
            t->is_edge = i == Templates - 1;
            t->edged_strokes = i < Templates - 1;
            t->crossed_dir = i % 2;
            t->enbl_dotted = i < Templates - 1;
            group->addTemplate(t);
            templates.append(t);
        }
        QPainterPath circle;
        circle.addEllipse(QPointF(Side / 2, Side / 2), Side * 0.4, Side * 0.4);
        QList<TGraphicsBase> curves;
        vCurve::convertPath(circle, curves, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
        group->appendVectorMask(curves);
        group->vectorMaskIntf()->paintMask(ctx.resolution, QRectF(),
                                           group->getCombinedVectorMask(TGraphicsBase()));
    }

    void build() { group->buildStrokes(&ctx); }
};

int strokesOf(const Setup& s)
{
    int count = 0;
    for (const TLinearStrokesTemplate& t : s.templates)
        count += t->getChildsCount();
    return count;
}

void BM_GroupFullBuild(benchmark::State& state)
{
    int strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        state.ResumeTiming();
        s->build();
        state.PauseTiming();
        strokes = strokesOf(*s);
        s.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_GroupFullBuild)->Unit(benchmark::kMillisecond);

void BM_GroupSecondBuild(benchmark::State& state)
{
    Setup s;
    s.build();
    for (auto _ : state)
        s.build();
    state.counters["strokes"] = strokesOf(s);
}
BENCHMARK(BM_GroupSecondBuild)->Unit(benchmark::kMicrosecond);

// The floor: the same templates built by their drivers alone.
void BM_TemplateDriversAlone(benchmark::State& state)
{
    int strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        state.ResumeTiming();
        for (const TLinearStrokesTemplate& t : s->templates)
            t.buildStrokes(&s->ctx);
        state.PauseTiming();
        strokes = strokesOf(*s);
        s.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_TemplateDriversAlone)->Unit(benchmark::kMillisecond);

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
