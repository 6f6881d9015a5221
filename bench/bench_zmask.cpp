// The z-mask of an A4 free mesh (595 x 842 points, a 10 x 10 grid of
// straight edges) at qualities 1 and 5, beside its floor: the same cell
// pairs' polygon differences done directly with our clipper on the same
// cell quads, and nothing else (no grid mapping, no sort, no sweep, no form
// mask, no pieces or edges). Both in one run, wall clock.
//
// The floor subtracts each pair's whole upper cell from its whole lower cell;
// the z-mask subtracts from cells already cut by earlier pairs, so its
// differences are sometimes on smaller polygons.
#include "rendering/ClipPolygon.h"
#include "rendering/TFreeMesh.h"

#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperConversions.h"
#include "templates/advanced/FormGeneratorData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPolygonF>

#include <vector>

namespace {

const double Width = 595.0;
const double Height = 842.0;
const int Cells = 10;

TFreeMesh a4Mesh()
{
    FormGeneratorData data;
    data.lastRow = Cells;
    data.lastColumn = Cells;
    for (int r = 0; r <= Cells; ++r) {
        FormCurve row;
        for (int c = 0; c <= Cells; ++c) {
            row.nodes.append(vNode(QPointF(Width * c / Cells, Height * r / Cells), vNode::Corner));
            row.crossings.append(c);
        }
        data.rows.append(row);
    }
    for (int c = 0; c <= Cells; ++c) {
        FormCurve column;
        for (int r = 0; r <= Cells; ++r) {
            column.nodes.append(vNode(QPointF(Width * c / Cells, Height * r / Cells), vNode::Corner));
            column.crossings.append(r);
        }
        data.columns.append(column);
    }
    TFreeMesh mesh;
    mesh.applyFormData(data);
    mesh.setZMaskEnbl(true);
    return mesh;
}

void BM_ZMask(benchmark::State& state)
{
    const int quality = int(state.range(0));
    const TFreeMesh mesh = a4Mesh();
    for (auto _ : state) {
        mesh.createZMask(0, quality);
        benchmark::DoNotOptimize(mesh->zUnitPolygonsPositive().size());
    }
    state.counters["cells"] = double(mesh->zGridColumns()) * mesh->zGridRows();
    state.counters["pieces"] = mesh->zUnitPolygonsPositive().size() + mesh->zUnitPolygonsOther().size();
}

// The pairs the z-mask clips: cells whose closed bounding boxes meet, with
// different stacking priorities (order 0). On this flat grid only
// neighbouring cells meet.
struct Pair
{
    int lower;
    int upper;
};

void BM_ClipperFloor(benchmark::State& state)
{
    const int quality = int(state.range(0));
    const TFreeMesh mesh = a4Mesh();
    mesh.createZMask(0, quality);
    const int zN = mesh->zGridColumns();
    const int zM = mesh->zGridRows();
    std::vector<ClipPolygon> cells(size_t(zN) * zM);
    for (int j = 0; j < zM; ++j) {
        for (int k = 0; k < zN; ++k) {
            const auto at = [&](int kk, int jj) { return mesh.getNewXY(QPointF(double(kk) / zN, double(jj) / zM)); };
            const QPolygonF quad({at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j + 1)});
            ClipPolygon& cell = cells[size_t(j) * zN + k];
            const QRectF box = quad.boundingRect();
            cell.left = box.left();
            cell.right = box.right();
            cell.top = box.top();
            cell.bottom = box.bottom();
            cell.priority = FreeMeshData::zCellPriority(0, k, j, zN, zM);
            cell.index = j * zN + k;
            cell.paths = polygonToClip(quad, 1000000.0);
        }
    }
    std::vector<Pair> pairs;
    for (int j = 0; j < zM; ++j) {
        for (int k = 0; k < zN; ++k) {
            const ClipPolygon& a = cells[size_t(j) * zN + k];
            for (int dj = 0; dj <= 1; ++dj) {
                for (int dk = -1; dk <= 1; ++dk) {
                    if ((dj == 0 && dk <= 0) || j + dj >= zM || k + dk < 0 || k + dk >= zN)
                        continue;
                    const ClipPolygon& b = cells[size_t(j + dj) * zN + k + dk];
                    if (a.right < b.left || b.right < a.left || a.top > b.bottom || a.bottom < b.top
                        || a.priority == b.priority)
                        continue;
                    const bool aBelow = a.priority < b.priority;
                    pairs.push_back(aBelow ? Pair{a.index, b.index} : Pair{b.index, a.index});
                }
            }
        }
    }
    for (auto _ : state) {
        for (const Pair& pair : pairs) {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(cells[size_t(pair.lower)].paths, ClipperLib::ptSubject, true);
            clipper.AddPaths(cells[size_t(pair.upper)].paths, ClipperLib::ptClip, true);
            ClipperLib::Paths solution;
            clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            benchmark::DoNotOptimize(solution.data());
        }
    }
    state.counters["cells"] = double(zN) * zM;
    state.counters["differences"] = double(pairs.size());
}

} // namespace

BENCHMARK(BM_ZMask)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ClipperFloor)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// The mesh is a QObject with a timer: an application object comes first.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
