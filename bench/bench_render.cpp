// A full render from the renderer's entry (`run(true)`: every template
// flagged, the masks composed, every group built, the vertex arrays made) of
// an A4 page at 300 dpi: a grey picture of 2480 x 3508 pixels under 4 meshes,
// one per quarter of the page, each a free mesh with curved sides holding 3
// linear templates of about 400 lines (0, 60 and 120 degrees). Beside it, the
// floor: the same 4 meshes built by their own build passes, outside the
// renderer (no walk, no masks, no vertex arrays, no progress).
//
// Counters: strokes, samples (nodes of the strokes' width functions, one per
// sample of the thickness step), and the time per sample.
#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

const double PageWidth = 210.0 / 25.4 * 72.0;
const double PageHeight = 297.0 / 25.4 * 72.0;
const double Dpi = 300.0;
const int Lines = 400;
const int TemplatesPerGroup = 3;

QImage makePicture()
{
    const int w = int(std::lround(PageWidth * Dpi / 72.0));
    const int h = int(std::lround(PageHeight * Dpi / 72.0));
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.004) + 0.25 * std::cos(y * 0.003);
            const quint32 g = quint32(std::lround(255.0 * v)) & 255u;
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

// A closed outline of four cubic sides bulging outwards by `bulge`.
vCurve curvedOutline(const QRectF& r, double bulge)
{
    const QPointF tl = r.topLeft(), tr = r.topRight(), br = r.bottomRight(), bl = r.bottomLeft();
    auto side = [](const QPointF& a, const QPointF& b, const QPointF& push, QVector<vNode>& nodes) {
        nodes << vNode(a, vNode::Corner) << vNode(a + (b - a) / 3 + push, vNode::Control)
              << vNode(a + 2 * (b - a) / 3 + push, vNode::Control);
    };
    QVector<vNode> nodes;
    side(tl, tr, QPointF(0, -bulge), nodes);
    side(tr, br, QPointF(bulge, 0), nodes);
    side(br, bl, QPointF(0, bulge), nodes);
    side(bl, tl, QPointF(-bulge, 0), nodes);
    return vCurve(nodes, true);
}

struct Page
{
    vDocument document{QSizeF(210.0, 297.0), Dpi};
    TLrSection model;
    QList<TFreeMesh> groups;
    QList<TLinearStrokesTemplate> templates;

    Page()
    {
        model->setSourcePict(TPict(makePicture(), Dpi / 72.0, Dpi / 72.0));
        document.setModel(model);
        CurrentDocumentScope scope(document);
        const double w = PageWidth / 2, h = PageHeight / 2;
        for (int q = 0; q < 4; ++q) {
            const QRectF area((q % 2) * w, (q / 2) * h, w, h);
            TFreeMesh group(area);
            group.setFormCurve(curvedOutline(area, 12.0), 2, 2, 2, 2);
            for (int k = 0; k < TemplatesPerGroup; ++k) {
                TLinearStrokesTemplate t;
                t->interval = h / Lines;
                t->angle = 60.0 * k;
                group->addTemplate(t);
                templates.append(t);
            }
            model->add(group);
            group->setOwner(model);
            groups.append(group);
        }
    }

    int strokes() const
    {
        int count = 0;
        for (const TLinearStrokesTemplate& t : templates)
            count += t->getChildsCount();
        return count;
    }
    qint64 samples() const
    {
        qint64 count = 0;
        for (const TLinearStrokesTemplate& t : templates) {
            for (const TGraphicsBase& item : t->children()) {
                const vCurve stroke(item);
                const TGraphFunc f = stroke->thicknessFunc();
                if (!f.isNull())
                    count += vCurve(TGraphicsBase(f))->nodesCount();
            }
        }
        return count;
    }
};

void report(benchmark::State& state, const Page& page)
{
    const double samples = double(page.samples());
    state.counters["strokes"] = page.strokes();
    state.counters["samples"] = samples;
    state.counters["time_per_sample"] =
        benchmark::Counter(samples * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FullRender(benchmark::State& state)
{
    Page page;
    vStrokesProcessor processor;
    processor.init(page.model, false, false, true, false);
    for (auto _ : state)
        processor.run(true);
    report(state, page);
    qint64 vertices = 0;
    for (const vStrokesProcessor::VertexArrays& arrays : processor.vertexArrays)
        for (const QVector<float>& a : arrays)
            vertices += a.size() / 3;
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the groups' own build passes, every template flagged as a full render flags them.
void BM_GroupBuildsAlone(benchmark::State& state)
{
    Page page;
    CurrentDocumentScope scope(page.document);
    for (auto _ : state) {
        RenderStrokesData ctx;
        ctx.resolution = page.document.resolution();
        ctx.stepMask = 63;
        for (int i = page.groups.size() - 1; i >= 0; --i) {
            page.groups.at(i)->setNeedRender(RenderAll);
            page.groups.at(i)->buildStrokes(&ctx);
        }
    }
    report(state, page);
}
BENCHMARK(BM_GroupBuildsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The render's own log lines would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
