// A free-mesh item of 200,000 pieces (400 wavy strokes of 500 pieces over a
// 2000 x 2000 mesh) drawn with 5% of it in view, and its quad-tree built.
// The painting floor draws a list, made beforehand, of the runs of pieces
// that meet the view: it decides nothing at paint time and draws no piece
// outside the view, so it does less than the item, whose nodes that meet the
// view may hold pieces beyond it. The building floor makes one painter path
// per stroke and measures no bounds and sorts nothing. Releasing what was
// built is left out of both timings.
#include "BenchDocuments.h"

#include "legacy/DrawingTreeRec.h"
#include "legacy/vCurveItem.h"
#include "legacy/vFreeMeshItem.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

const int Strokes = 400;
const int PiecesPerStroke = 500;
const QRectF MeshRect(0, 0, 2000, 2000);
// 5% of the mesh's area: a square of side 2000 x sqrt(0.05).
const double ViewSide = 2000.0 * std::sqrt(0.05);
const QRectF View(800, 800, ViewSide, ViewSide);

TFreeMesh meshWithStrokes()
{
    const TFreeMesh mesh(MeshRect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    for (int r = 0; r < Strokes; ++r) {
        QVector<QPointF> points;
        const double v = (r + 0.5) / Strokes;
        for (int i = 0; i <= PiecesPerStroke; ++i)
            points.append(QPointF(double(i) / PiecesPerStroke, v + 0.3 / Strokes * std::sin(i * 0.7)));
        strokes->add(vCurve(points, false));
    }
    return mesh;
}

struct Fixture
{
    Fixture() : image(qRound(ViewSide), qRound(ViewSide), QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
    }
    void begin(QPainter& painter)
    {
        painter.setPen(QPen(Qt::black, 0));
        painter.translate(-View.topLeft());
    }
    QImage image;
};

vFreeMeshItem& sharedItem()
{
    static vFreeMeshItem* item = new vFreeMeshItem(meshWithStrokes());
    return *item;
}

void BM_FreeMeshItemPaint(benchmark::State& state)
{
    vFreeMeshItem& item = sharedItem();
    Fixture fixture;
    QStyleOptionGraphicsItem option;
    for (auto _ : state) {
        QPainter painter(&fixture.image);
        fixture.begin(painter);
        item.paint(&painter, &option, nullptr);
    }
}
BENCHMARK(BM_FreeMeshItemPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrefilteredRunsPaintFloor(benchmark::State& state)
{
    vFreeMeshItem& item = sharedItem();
    QVector<QPainterPath> runs;
    int pieces = 0;
    for (const vCurve& curve : item.curves()) {
        QPainterPath run;
        int index = 0;
        vSegment piece;
        while (curve->getSegment(index, piece)) {
            if (!piece.boundingRect().intersects(View) && !View.contains(piece.d)) {
                if (run.elementCount() > 1)
                    runs.append(run);
                run = QPainterPath();
                continue;
            }
            if (run.elementCount() == 0)
                run.moveTo(piece.d);
            run.lineTo(piece.endPoint());
            ++pieces;
        }
        if (run.elementCount() > 1)
            runs.append(run);
    }
    Fixture fixture;
    for (auto _ : state) {
        QPainter painter(&fixture.image);
        fixture.begin(painter);
        for (const QPainterPath& run : qAsConst(runs))
            painter.drawPath(run);
    }
    state.counters["pieces_in_view"] = pieces;
}
BENCHMARK(BM_PrefilteredRunsPaintFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeMeshTreeBuild(benchmark::State& state)
{
    vFreeMeshItem& item = sharedItem();
    for (auto _ : state) {
        auto root = std::make_unique<DrawingTreeRec>(MeshRect);
        item.sectionCurvesToTree(root.get());
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreeMeshTreeBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PainterPathsBuildFloor(benchmark::State& state)
{
    vFreeMeshItem& item = sharedItem();
    for (auto _ : state) {
        QVector<QPainterPath> paths;
        paths.reserve(item.curves().size());
        for (const vCurve& curve : item.curves())
            paths.append(vCurveItem::createPainterPath(curve));
        benchmark::DoNotOptimize(paths.data());
        state.PauseTiming();
        paths.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PainterPathsBuildFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
