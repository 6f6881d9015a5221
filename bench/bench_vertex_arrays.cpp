// The vertex arrays of the render benchmark's page (an A4 picture at 300
// dpi, 4 free meshes with curved sides, each with 3 linear templates of
// about 400 lines, built once): `renderTemplateVBO` for all 12 templates, as
// the renderer calls it after each group. Counters: vertices, vertices per second, and the bytes the
// store holds per vertex (arrays with their headers and allocator rounding
// as glibc rounds them, the list of arrays of each entry). Beside it, the
// floor: the same strokes walked at the same samples with the point and
// normal of every sample computed and summed, nothing stored.
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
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

namespace {

const double PageWidth = 210.0 / 25.4 * 72.0;
const double PageHeight = 297.0 / 25.4 * 72.0;
const double Dpi = 300.0;
const int Lines = 400;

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

// Built once: the strokes the arrays are made from.
struct Page
{
    vDocument document{QSizeF(210.0, 297.0), Dpi};
    TLrSection model;
    QList<TLinearStrokesTemplate> templates;

    Page()
    {
        model->setSourcePict(TPict(makePicture(), Dpi / 72.0, Dpi / 72.0));
        document.setModel(model);
        CurrentDocumentScope scope(document);
        const double w = PageWidth / 2, h = PageHeight / 2;
        for (int q = 0; q < 4; ++q) {
            const QRectF area((q % 2) * w, (q / 2) * h, w, h);
            TFreeMesh mesh(area);
            mesh.setFormCurve(curvedOutline(area, 12.0), 2, 2, 2, 2);
            for (int k = 0; k < 3; ++k) {
                TLinearStrokesTemplate t;
                t->interval = h / Lines;
                t->angle = 60.0 * k;
                mesh->addTemplate(t);
                templates.append(t);
            }
            model->add(mesh);
            mesh->setOwner(model);
            RenderStrokesData ctx;
            ctx.resolution = document.resolution();
            ctx.stepMask = 63;
            mesh->buildStrokes(&ctx);
        }
    }
};

Page& page()
{
    static Page p;
    return p;
}

// What malloc hands out for a request: 16-byte chunks with an 8-byte header.
qint64 chunk(qint64 bytes)
{
    return std::max<qint64>(32, (bytes + 8 + 15) / 16 * 16);
}

void BM_TemplateVertexArrays(benchmark::State& state)
{
    Page& p = page();
    CurrentDocumentScope scope(p.document);
    vStrokesProcessor processor;
    for (auto _ : state) {
        for (const TLinearStrokesTemplate& t : p.templates)
            processor.renderTemplateVBO(t);
    }
    qint64 vertices = 0;
    qint64 bytes = 0;
    for (const vStrokesProcessor::VertexArrays& arrays : processor.vertexArrays) {
        bytes += chunk(qint64(sizeof(QArrayData)) + qint64(arrays.capacity()) * qint64(sizeof(QVector<float>)));
        for (const QVector<float>& a : arrays) {
            vertices += a.size() / 3;
            bytes += chunk(qint64(sizeof(QArrayData)) + qint64(a.capacity()) * qint64(sizeof(float)));
        }
    }
    state.counters["vertices"] = double(vertices);
    state.counters["vertices_per_s"] =
        benchmark::Counter(double(vertices) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes_per_vertex"] = vertices > 0 ? double(bytes) / double(vertices) : 0.0;
}
BENCHMARK(BM_TemplateVertexArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every sample's point and unit normal on the stroke and its
// width from the width function, at the densities the builder uses.
void BM_SampleWalkFloor(benchmark::State& state)
{
    Page& p = page();
    const double r = p.document.resolutionPXMm();
    qint64 samples = 0;
    for (auto _ : state) {
        double sum = 0.0;
        samples = 0;
        for (const TLinearStrokesTemplate& t : p.templates) {
            for (const TGraphicsBase& item : t->children()) {
                const vCurve stroke(item);
                const QVector<vSegment> pieces = stroke.getSegments();
                const TGraphFunc f = stroke->thicknessFunc();
                if (f.isNull() || pieces.isEmpty())
                    continue;
                const QVector<vSegment> widths = vCurve(TGraphicsBase(f)).getSegments();
                const double scale = double(widths.size()) / pieces.size();
                for (int k = 0; k < pieces.size(); ++k) {
                    const vSegment& s = pieces.at(k);
                    const int n = std::max(2, int(std::lround(s.getLength(4) * r)));
                    for (int j = 0; j < n; ++j) {
                        const double lambda = double(j) / n;
                        const double g = (k + lambda) * scale;
                        const int wk = std::min(int(g), widths.size() - 1);
                        const QPointF w = widths.isEmpty() ? QPointF() : widths.at(wk).point(g - wk);
                        const QPointF nu = s.getNormal(lambda, 1.0);
                        const QPointF c = s.point(lambda);
                        sum += c.x() + w.y() * nu.x() + c.y() + w.y() * nu.y();
                        ++samples;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples"] = double(samples);
    state.counters["samples_per_s"] = benchmark::Counter(double(samples) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleWalkFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
