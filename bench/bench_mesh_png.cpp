// The 4 free meshes of BenchDocuments.h (MeshSquares) painted into a PNG page at 300
// dpi (3333 x 3333 pixels, antialiased). Measured side by side: the meshes'
// QPainter output (sampling, caps, outlines, filling), and the floor: the
// very polygons that output fills, recorded once beforehand, filled by a
// plain QPainter loop. Both include clearing the page; neither encodes the PNG.
#include "BenchDocuments.h"

#include "model/RenderParameters.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

namespace {

const double Dpi = 300.0;
const double Scale = Dpi / 72.0;

// Takes down the polygons a painter fills, in device coordinates.
class PolygonRecorder : public QPaintEngine
{
public:
    PolygonRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        polygons.append(state->transform().map(QPolygonF(QVector<QPointF>(points, points + count))));
    }
    void drawPath(const QPainterPath& path) override
    {
        for (const QPolygonF& p : state->transform().map(path).toFillPolygons())
            polygons.append(p);
    }
    Type type() const override { return QPaintEngine::User; }

    QVector<QPolygonF> polygons;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return int(Dpi);
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 32;
        }
    }
    mutable PolygonRecorder recorder;
};

benchdoc::MeshSquares& document()
{
    static benchdoc::MeshSquares doc;
    return doc;
}

QImage blankPage(const benchdoc::MeshSquares& doc)
{
    return QImage(int(std::lround(doc.page.width() * Scale)), int(std::lround(doc.page.height() * Scale)),
                  QImage::Format_ARGB32_Premultiplied);
}

void paintMeshes(QPainter& p, const benchdoc::MeshSquares& doc)
{
    p.scale(Scale, Scale);
    RenderParameters params;
    for (const TFreeMesh& mesh : doc.meshes)
        mesh->renderTo(&p, &params);
}

void BM_MeshPng300(benchmark::State& state)
{
    benchdoc::MeshSquares& doc = document();
    QImage page = blankPage(doc);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        paintMeshes(p, doc);
    }
    state.counters["strokes"] = doc.strokes();
}
BENCHMARK(BM_MeshPng300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same polygons filled by a plain loop.
void BM_PlainPolygonLoopPng300(benchmark::State& state)
{
    benchdoc::MeshSquares& doc = document();
    RecordingDevice device;
    {
        QPainter p(&device);
        paintMeshes(p, doc);
    }
    const QVector<QPolygonF>& polygons = device.recorder.polygons;
    QImage page = blankPage(doc);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const QPolygonF& polygon : polygons)
            p.drawPolygon(polygon, Qt::WindingFill);
    }
    state.counters["polygons"] = polygons.size();
    state.counters["strokes"] = doc.strokes();
}
BENCHMARK(BM_PlainPolygonLoopPng300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv);
}
