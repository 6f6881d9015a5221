#pragma once

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QVector>

class vSegment;

// The form grid: bends the unit square (u to the right, v downwards) onto a
// mesh of row edges (top side first, each running left to right) and column
// edges (left side first, each running downwards) that cross at nodes whose
// state carries CrossingNode. Every cell is a Coons patch bounded by its four
// edge pieces. Points outside the square continue the border cells along the
// edges' extensions: straight on for open edges, across the closing joint for
// closed ones.
//
// The last cell used stays loaded, so the points of one stroke cost four cubic
// evaluations each and no allocation. Mapping writes that cache: a calculator
// serves one thread at a time, and a render maps through a copy. The cache is
// only valid for the edges it was loaded from: whoever changes the edges or the
// counts calls updateIndexes or resetCachedCell before the next mapping.
class FormCalculator
{
public:
    // Node state bit of a crossing of a row edge and a column edge.
    enum { CrossingNode = 0x40 };

    // Where row edge r and column edge c cross: (node index in the row edge,
    // node index in the column edge); -1 where the edges hold no such crossing.
    using Crossing = QPair<int, int>;

    // An empty form: no edges, no cells. Until a grid is built it leaves
    // points where they are.
    FormCalculator();
    ~FormCalculator();
    FormCalculator(const FormCalculator& other) = default;
    FormCalculator& operator=(const FormCalculator& other) = default;

    // The point of the form for unit coordinates (u, v). A point on a cell
    // border belongs to the cell before it. Outside the square the border
    // cell is extrapolated, however far out the point lies. Without a usable
    // grid (fewer than one cell, or crossings missing) (u, v) itself.
    QPointF getNewXY(double u, double v)
    {
        // Within the stretch of the loaded cell whose four edge pieces are
        // loaded, a point costs four cubics; anything else takes the full way.
        const double s = u * _patch.columns - _patch.column;
        const double t = v * _patch.rows - _patch.row;
        if (s > _patch.sLow && s <= _patch.sHigh && t > _patch.tLow && t <= _patch.tHigh)
            return _patch.point(s, t);
        return mapPoint(u, v);
    }
    // Length after mapping of the three chords through t = 0, 1/3, 2/3, 1.
    double getDraftLength(const vSegment& segment);
    // Length after mapping (through the curve's own transform, then the form)
    // of the polyline through ten samples per piece; 0 without pieces.
    double getDraftLength(const vCurve& curve);

    // The curve extended by one piece at each end, as an open curve with a
    // black pen and a transparent brush: an open curve straight on, mirroring
    // its end nodes; a closed curve by its closing piece in front and its
    // first piece behind. A null handle for fewer than two nodes.
    static vCurve expandCurve(const vCurve& curve);

    // A one-cell grid from a closed outline whose pieces run along the top
    // side left to right, the right side downwards, the bottom side right to
    // left and the left side upwards, starting at the top-left corner; the
    // counts are the node counts of the sides, corners counted on both sides.
    // Refused (false, the form unchanged) when a side has fewer than two nodes
    // or the outline has fewer pieces than the sides need.
    bool createGrid(const vCurve& outline, int top, int right, int bottom, int left);
    // Rebuilds the crossing table from the crossing nodes of the edges. False
    // when the edges do not give every crossing the counts need exactly once
    // (surplus crossing nodes are ignored; a grid with crossings missing maps
    // nothing).
    bool updateIndexes();
    // Loads the corners of the whole form and the first two row and column
    // edges into the cell evaluators; the cached cell is left as it is.
    void _init_transform();
    // Gives `other` this grid: the edges (the same curve objects), the counts,
    // the crossing table and the numbers of the cached cell. Its cached cell
    // is dropped, so its next mapping loads from the new edges.
    void cloneFormCalculatorTo(FormCalculator& other) const;

    // Forgets the cached cell and everything derived from the edges.
    void resetCachedCell();

    // The edges. After changing them, set the counts and call updateIndexes.
    QList<vCurve>& rowEdges() { return _row_edges; }
    const QList<vCurve>& rowEdges() const { return _row_edges; }
    QList<vCurve>& columnEdges() { return _column_edges; }
    const QList<vCurve>& columnEdges() const { return _column_edges; }
    // Cells down and across (row edges - 1, column edges - 1 in a built grid).
    int rowsCount() const { return _rows_count; }
    int columnsCount() const { return _columns_count; }
    void setRowsCount(int count);
    void setColumnsCount(int count);
    // Per column edge, per row edge.
    const QVector<QVector<Crossing>>& crossingTable() const { return _crossing_table; }

    // The bounds in the scene of the form's outline: its first and last row
    // and column edges. A null rectangle when none of them has nodes.
    QRectF outlineBounds() const;

    const QRectF& formBounds() const { return _form_bounds; }
    void setFormBounds(const QRectF& bounds) { _form_bounds = bounds; }

    // (row, column) of the loaded cell; (-1, -1) when none is.
    QPair<int, int> cachedCell() const { return qMakePair(_cached_row, _cached_column); }
    // Top-left, top-right, bottom-left, bottom-right corner of the loaded cell.
    const QPointF* cellCorners() const { return _cell_corners; }
    // Evaluators over the extended edges around the loaded cell: the row edge
    // above it, the one below, the column edge left of it, the one right of it.
    const vCurveCalculator& rowCalc0() const;
    const vCurveCalculator& rowCalc1() const;
    const vCurveCalculator& colCalc0() const;
    const vCurveCalculator& colCalc1() const;

private:
    // One edge as the cells read it: its extension's pieces, and for each of
    // its nodes the index of the piece starting there in the unextended edge.
    struct EdgeEvaluator
    {
        vCurveCalculator calculator;
        QVector<int> pieceOfNode;
        bool built = false;
    };

    // x and y side by side, so that one instruction works on both.
    typedef double XY __attribute__((vector_size(16)));

    // The patch of the loaded cell over the stretch of s and t where each of
    // its edges runs through one piece: P = U(s) + t V(s) + W(t) + s X(t) with
    // cubics U, V, W, X (coefficient k of s^k or t^k), evaluated gathered as
    // A(s) + t B(s) + t^2 C(s) + t^3 D(s) with cubics A, B and lines C, D.
    struct Patch
    {
        QPointF u[4], v[4], w[4], x[4];
        XY a[4], b[4], c[2], d[2];
        // The loaded cell: s = u columns - column, t = v rows - row.
        double columns = 0.0, column = 0.0, rows = 0.0, row = 0.0;
        // Empty until loaded: no s passes s > 1 and s <= 0.
        double sLow = 1.0, sHigh = 0.0, tLow = 1.0, tHigh = 0.0;

        void gather();
        void clear()
        {
            sLow = tLow = 1.0;
            sHigh = tHigh = 0.0;
        }
        // Powers taken apart rather than nested, which halves the chain of
        // dependent operations a point waits for.
        QPointF point(double s, double t) const
        {
            const XY sv = {s, s};
            const XY tv = {t, t};
            const XY s2 = sv * sv;
            const XY t2 = tv * tv;
            const XY as = (a[0] + a[1] * sv) + s2 * (a[2] + a[3] * sv);
            const XY bs = (b[0] + b[1] * sv) + s2 * (b[2] + b[3] * sv);
            const XY cs = c[0] + c[1] * sv;
            const XY ds = d[0] + d[1] * sv;
            const XY r = (as + tv * bs) + t2 * (cs + tv * ds);
            return QPointF(r[0], r[1]);
        }
    };

    QPointF mapPoint(double u, double v);
    bool loadCell(int row, int column);
    // Loads the stretch of the patch that holds (s, t) of the loaded cell;
    // false when s or t lies outside 0..1.
    bool loadPatch(double s, double t);
    bool checkGrid();
    // Builds the evaluator of one edge on first use; false when the edge
    // has no piece to evaluate.
    bool buildEdge(QVector<EdgeEvaluator>& evaluators, const vCurve& edge, int index);
    const QVector<vSegment>& rowPieces(int row) const { return _row_evaluators.at(row).calculator.segments(); }
    const QVector<vSegment>& columnPieces(int column) const
    {
        return _column_evaluators.at(column).calculator.segments();
    }

    QPointF _cell_corners[4];
    vCurveCalculator _row_calc0, _row_calc1, _col_calc0, _col_calc1;
    QRectF _form_bounds;
    QList<vCurve> _row_edges;
    QList<vCurve> _column_edges;
    int _rows_count = 0;
    int _columns_count = 0;
    int _cached_row = -1;
    int _cached_column = -1;
    double _row_start0 = 0.0, _row_start1 = 0.0, _col_start0 = 0.0, _col_start1 = 0.0;
    double _row_span0 = 0.0, _row_span1 = 0.0, _col_span0 = 0.0, _col_span1 = 0.0;
    QVector<QVector<Crossing>> _crossing_table;

    // Corners of the loaded cell as it maps them, kept apart from the
    // corners above so that _init_transform cannot change what it maps to.
    // Its edges are the evaluators of its rows and columns.
    struct Cell
    {
        QPointF c00, c10, c01, c11;
    };
    Cell _cell;
    Patch _patch;
    // Whether the four evaluators are those of cell (_calc_row,
    // _calc_column), which loading a cell then need not copy.
    bool _calcs_follow_cell = false;
    int _calc_row = -1, _calc_column = -1;
    QVector<EdgeEvaluator> _row_evaluators, _column_evaluators;
    enum GridState { GridUnchecked, GridUsable, GridUnusable };
    GridState _grid_state = GridUnchecked;
};
