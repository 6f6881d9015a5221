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
    QPointF getNewXY(double u, double v);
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

    const QRectF& formBounds() const { return _form_bounds; }
    void setFormBounds(const QRectF& bounds) { _form_bounds = bounds; }

    // (row, column) of the loaded cell; (-1, -1) when none is.
    QPair<int, int> cachedCell() const { return qMakePair(_cached_row, _cached_column); }
    // Top-left, top-right, bottom-left, bottom-right corner of the loaded cell.
    const QPointF* cellCorners() const { return _cell_corners; }
    // Evaluators over the extended edges around the loaded cell: the row edge
    // above it, the one below, the column edge left of it, the one right of it.
    const vCurveCalculator& rowCalc0() const { return _row_calc0; }
    const vCurveCalculator& rowCalc1() const { return _row_calc1; }
    const vCurveCalculator& colCalc0() const { return _col_calc0; }
    const vCurveCalculator& colCalc1() const { return _col_calc1; }

private:
    // One edge as the cells read it: its extension's pieces, and for each of
    // its nodes the index of the piece starting there in the unextended edge.
    struct EdgeEvaluator
    {
        vCurveCalculator calculator;
        QVector<int> pieceOfNode;
        bool built = false;
    };

    bool loadCell(int row, int column);
    bool checkGrid();
    // Builds the evaluator of one edge on first use; false when the edge
    // has no piece to evaluate.
    bool buildEdge(QVector<EdgeEvaluator>& evaluators, const vCurve& edge, int index);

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

    // What the loaded cell evaluates, kept apart from the corners and
    // evaluators above so that _init_transform cannot change what it maps to.
    struct Cell
    {
        QVector<vSegment> row0, row1, col0, col1;
        QPointF c00, c10, c01, c11;
    };
    Cell _cell;
    QVector<EdgeEvaluator> _row_evaluators, _column_evaluators;
    enum GridState { GridUnchecked, GridUsable, GridUnusable };
    GridState _grid_state = GridUnchecked;
};
