// The vertex arrays of the render benchmark's page (an A4 picture at 300
// dpi, 4 free meshes with curved sides, each with 3 linear templates of
// about 400 lines, built once): `renderTemplateVBO` for all 12 templates, as
// the renderer calls it after each group. Counters: vertices, vertices per second, and the bytes the
// store holds per vertex (arrays with their headers and allocator rounding
// as glibc rounds them, the list of arrays of each entry). Beside it, the
// floor: the same strokes walked at the same samples with the point and
// normal of every sample computed and summed, nothing stored.
#include "BenchDocuments.h"

#include "geometry/vSegment.h"
#include "rendering/vStrokesProcessor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using Page = benchdoc::MeshPage;

// Built once: the strokes the arrays are made from.
struct BuiltPage : Page
{
    BuiltPage() { build(); }
};

Page& page()
{
    static BuiltPage p;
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
    // The store keeps a recipe: the arrays are made where they are read.
    for (auto _ : state) {
        for (const TLinearStrokesTemplate& t : p.templates) {
            processor.renderTemplateVBO(t);
            const vStrokesProcessor::VertexArrays arrays = processor.vertexArrays.value(t->objectId());
            benchmark::DoNotOptimize(arrays.constData());
        }
    }
    qint64 vertices = 0;
    qint64 bytes = 0;
    for (const quint32 id : processor.vertexArrays.keys()) {
        const vStrokesProcessor::VertexArrays arrays = processor.vertexArrays.value(id);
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
    return benchdoc::runOffscreen<QApplication>(argc, argv, true);
}
