// The z-mask of a folded free mesh: a fine grid of cells over the unit
// square, stacked by the chosen order and clipped against each other, so that
// where the mesh lies over itself only the topmost cell's strokes are drawn.

#include "rendering/TFreeMesh.h"

#include "geometry/Edge.h"
#include "geometry/GeometryUtils.h"
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperConversions.h"
#include "rendering/ClipPolygon.h"
#include "templates/TStrokesTemplate.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

const double ClipScale = 1000000.0;
const int ZEdgeTag = 256;
// A piece whose doubled area is below this is a sliver left by the clipping.
const double MinShoelace = 1e-5;
const int MinZCells = 5;

int sign(double value)
{
    return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool isPositiveQuad(const QPolygonF& quad)
{
    int sum = 0;
    for (int l = 0; l < 4; ++l) {
        const QPointF& p0 = quad.at(l);
        const QPointF& p1 = quad.at((l + 1) % 4);
        const QPointF& p2 = quad.at((l + 2) % 4);
        sum += sign(cross(p1 - p0, p2 - p1));
    }
    return sum > 0;
}

double shoelace(const QPolygonF& polygon)
{
    double sum = 0.0;
    const int n = polygon.size();
    for (int i = 0; i < n; ++i) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at((i + 1) % n);
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Lengths from a file may be anything; what gives no finite count of cells
// asks for the fewest.
double totalLength(const QList<vCurve>& edges)
{
    double sum = 0.0;
    for (const vCurve& edge : edges) {
        if (!edge.isNull())
            sum += edge.getLength(5);
    }
    return sum;
}

int clampToInt(qint64 value)
{
    return int(std::max<qint64>(std::numeric_limits<int>::min(),
                                std::min<qint64>(std::numeric_limits<int>::max(), value)));
}

} // namespace

bool FreeMeshData::isZOrder(int order)
{
    return order >= TFreeMesh::FirstZOrder && order <= TFreeMesh::LastZOrder;
}

int FreeMeshData::zCellPriority(int order, int column, int row, int columns, int rows)
{
    const qint64 k = column;
    const qint64 half = columns / 2;
    const qint64 numbered = k * rows + row;
    const auto weighted = [](qint64 g) { return g >= 1 ? g : std::abs(20 * g); };
    switch (order) {
    case 0:
        return clampToInt(numbered);
    case 1:
        return clampToInt(1000000 - numbered);
    case 2:
        return clampToInt(weighted(half - k));
    case 3:
        return clampToInt(weighted(k + half - columns));
    case 4:
        return clampToInt(1000000 - std::abs(half - k));
    case 5:
        return clampToInt(1000000 - std::abs(k + half - columns));
    default:
        return 0;
    }
}

bool FreeMeshData::__sort_edges_asc(const ClipPolygon& a, const ClipPolygon& b)
{
    return a.left < b.left;
}

void FreeMeshData::createZMask(int order, int quality)
{
    if (!isZOrder(order)) {
        qWarning("FreeMeshData::createZMask: stacking order %d refused", order);
        return;
    }
    _z_order = order;
    _z_mask_quality = quality;
    _drop_caches();
    setNeedRender(RenderAll);
    _z_unit_positive.clear();
    _z_unit_other.clear();
    _clear_z_edges();
    if (!_z_mask_enabled)
        return;

    _z_grid_size();
    const int zN = _z_grid_columns;
    const int zM = _z_grid_rows;

    // Cells map through a copy: the mesh's own grid keeps its cache.
    FormCalculator form;
    cloneFormCalculatorTo(form);
    _update_bounds(form);
    QVector<QVector<QPointF>> grid(zM + 1);
    for (int i = 0; i <= zM; ++i) {
        QVector<QPointF>& line = grid[i];
        line.resize(zN + 1);
        for (int k = 0; k <= zN; ++k)
            line[k] = form.getNewXY(double(k) / zN, double(i) / zM);
    }

    std::vector<std::unique_ptr<ClipPolygon>> records;
    records.reserve(size_t(zN) * size_t(zM));
    QList<ClipPolygon*> cells;
    cells.reserve(zN * zM);
    for (int j = 0; j < zM; ++j) {
        for (int k = 0; k < zN; ++k) {
            const QPolygonF quad({grid[j][k], grid[j][k + 1], grid[j + 1][k + 1], grid[j + 1][k]});
            // A cell the grid cannot place has no area to stack.
            if (!std::all_of(quad.begin(), quad.end(), finitePoint))
                continue;
            auto cell = std::make_unique<ClipPolygon>();
            cell->positive = isPositiveQuad(quad);
            cell->column = k;
            cell->row = j;
            cell->priority = zCellPriority(_z_order, k, j, zN, zM);
            cell->index = j * zN + k;
            const QRectF box = quad.boundingRect();
            cell->left = box.x();
            cell->right = box.x() + box.width();
            cell->top = box.y();
            cell->bottom = box.y() + box.height();
            cell->paths = polygonToClip(quad, ClipScale);
            cells.append(cell.get());
            records.push_back(std::move(cell));
        }
    }

    _clip_z_cells(cells);

    _z_form_mask.clear();
    _form_mask_dirty = false;
    _build_form_mask(_z_form_mask, cells);

    _store_z_pieces(cells, grid);
}

void FreeMeshData::_z_grid_size()
{
    zGridSize(totalLength(rowEdges()), totalLength(columnEdges()), _z_mask_quality, _z_grid_columns, _z_grid_rows);
}

void FreeMeshData::zGridSize(double rowLength, double columnLength, int quality, int& columns, int& rows)
{
    // Kept in range so that the step below cannot overflow.
    const int q = qBound(-1000000, quality, 1000000);
    const double step = 11 - q > 1 ? 11 - q : 1;
    const auto count = [step](double length) {
        const double n = std::floor(length / step);
        return std::isfinite(n) ? std::max(n, double(MinZCells)) : double(MinZCells);
    };
    double n = count(rowLength);
    double m = count(columnLength);
    if (n * m > MaxZCells) {
        // Both shrink by one factor, so the cells keep their shape; one that
        // would fall below the least takes that and the other the rest.
        const double factor = std::sqrt(MaxZCells / (n * m));
        n = std::max(std::floor(n * factor), double(MinZCells));
        m = std::max(std::floor(m * factor), double(MinZCells));
        if (n * m > MaxZCells) {
            if (n > m)
                n = std::floor(MaxZCells / m);
            else
                m = std::floor(MaxZCells / n);
        }
    }
    columns = int(n);
    rows = int(m);
}

bool FreeMeshData::_clip_z_cells(QList<ClipPolygon*>& cells)
{
    std::stable_sort(cells.begin(), cells.end(),
                     [](const ClipPolygon* a, const ClipPolygon* b) { return __sort_edges_asc(*a, *b); });
    const int n = cells.size();
    for (int i = 0; i < n; ++i) {
        ClipPolygon* a = cells.at(i);
        for (int j = i + 1; j < n; ++j) {
            ClipPolygon* b = cells.at(j);
            if (a->right < b->left)
                break;
            if (a->top > b->bottom || a->bottom < b->top)
                continue;
            // Equal priorities would leave both cells whole where they
            // overlap, and strokes there drawn twice: the running number
            // decides between them.
            const bool aBelow = a->priority != b->priority ? a->priority < b->priority : a->index < b->index;
            ClipPolygon* lower = aBelow ? a : b;
            const ClipPolygon* upper = aBelow ? b : a;
            if (lower->paths.empty() || upper->paths.empty())
                continue;
            ClipperLib::Clipper clipper;
            clipper.AddPaths(lower->paths, ClipperLib::ptSubject, true);
            clipper.AddPaths(upper->paths, ClipperLib::ptClip, true);
            ClipperLib::Paths solution;
            if (!clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
                return false;
            lower->paths.swap(solution);
        }
    }
    return true;
}

void FreeMeshData::_store_z_pieces(const QList<ClipPolygon*>& cells, const QVector<QVector<QPointF>>& grid)
{
    const int zN = _z_grid_columns;
    const int zM = _z_grid_rows;
    for (const ClipPolygon* cell : cells) {
        QList<Edge*>& edges = cell->positive ? _z_edges_positive : _z_edges_other;
        QList<QPolygonF>& unit = cell->positive ? _z_unit_positive : _z_unit_other;
        QList<QPolygonF>& scene = cell->positive ? _z_scene_positive : _z_scene_other;
        const int j = cell->row;
        const int k = cell->column;
        const QPointF& c00 = grid[j][k];
        const QPointF& c01 = grid[j][k + 1];
        const QPointF& c10 = grid[j + 1][k];
        const QPointF& c11 = grid[j + 1][k + 1];
        for (const QPolygonF& piece : clipToPolygon(cell->paths, ClipScale)) {
            if (std::abs(shoelace(piece)) < MinShoelace)
                continue;
            QPolygonF unitPiece;
            unitPiece.reserve(piece.size());
            for (const QPointF& vertex : piece) {
                double s = 0.0;
                double t = 0.0;
                if (get_point_in_rect_params(vertex, c00, c01, c10, c11, s, t))
                    unitPiece << QPointF((t + k) / zN, (s + j) / zM);
            }
            scene.append(piece);
            const int index = unit.size();
            // The edges go with the unit polygons: the templates are cut by
            // them in the unit square, before the grid bends their strokes.
            const int count = unitPiece.size();
            for (int v = 0; count > 1 && v < count; ++v)
                edges.append(new Edge(unitPiece.at(v), unitPiece.at((v + 1) % count), 0, 0, 0, -1, index, ZEdgeTag));
            unit.append(unitPiece);
        }
    }
}
