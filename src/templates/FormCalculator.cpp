/*
 * Maps points of the unit square into a form built as a grid of cells, blending the two row edges
 * and two column edges round each cell as a Coons patch. mapPoint picks the cell, loads it unless
 * it is the cached one, and evaluates a cached polynomial, or else the edges directly. Edge
 * evaluators, cell and patch are built on demand from the edges, the counts and the crossing
 * table, so a change to any of these must be followed by resetCachedCell.
 */
#include "templates/FormCalculator.h"

#include "geometry/vSegment.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Cell index and local coordinate of u along `count` cells. Inside the square
// a border point belongs to the cell before it (local coordinate 1); outside,
// the border cell is continued linearly however far out the point lies, which
// within one cell of the border is the same as counting from the border cell.
inline int cellOf(double u, int count, double& s)
{
    const double x = count * u;
    if (x >= 0.0 && x <= count) {
        double i = std::trunc(x);
        s = x - i;
        // With count 4, u = 0.5 gives x = 2 and s = 0, which becomes cell 1 with s = 1. This also
        // keeps u = 1 in range: x = 4 would name a fifth cell, but becomes cell 3 with s = 1.
        if (s == 0.0 && u > 0.0) {
            s = 1.0;
            i -= 1.0;
        }
        return int(i);
    }
    if (x > count) {
        s = x - (count - 1);
        return count - 1;
    }
    s = x; // before the square, or not a number
    return 0;
}

// The point of an extended edge at global parameter x. A whole x past the
// start is the end of the piece before it. Beyond either end the end piece's
// own polynomial goes on: the parameter never wraps round to the other end,
// which would fold points outside the form back into it.
inline QPointF edgePoint(const QVector<vSegment>& pieces, double x)
{
    const int n = pieces.size();
    const vSegment* p = pieces.constData();
    // The negated test also catches NaN, which must not reach the conversion to int below. The
    // list must hold at least one piece, since p[0] is read unchecked.
    if (!(x >= 0.0))
        return p[0].point(x);
    if (x > n)
        return p[n - 1].point(x - (n - 1));
    int k = int(x);
    double t = x - k;
    // Without this step x = n would read past the last piece: with n = 3, x = 3 is taken as piece
    // 2 at t = 1.
    if (t == 0.0 && k > 0) {
        --k;
        t = 1.0;
    }
    return p[k].point(t);
}

// A side of an outline as an edge curve: the pieces first..last walked
// forwards, or backwards from the end of `last`, as anchors with the Bezier
// controls of every curved piece between them.
vCurve sideCurve(const QVector<vSegment>& pieces, int first, int last, bool backwards)
{
    QVector<vNode> nodes;
    nodes.reserve(3 * (last - first + 1) + 1);
    if (!backwards) {
        nodes.append(vNode(pieces.at(first).d, vNode::Corner));
        for (int k = first; k <= last; ++k) {
            const vSegment& s = pieces.at(k);
            if (s.type != vSegment::Straight) {
                // A piece is the cubic a t^3 + b t^2 + c t + d, so it starts at d and ends at a +
                // b + c + d. Its Bezier controls are d + c/3 and d + 2c/3 + b/3; walking backwards
                // adds them in swapped order.
                nodes.append(vNode(s.d + s.c / 3.0, vNode::Control));
                nodes.append(vNode(s.d + 2.0 * s.c / 3.0 + s.b / 3.0, vNode::Control));
            }
            nodes.append(vNode(s.a + s.b + s.c + s.d, vNode::Corner));
        }
    } else {
        const vSegment& end = pieces.at(last);
        nodes.append(vNode(end.a + end.b + end.c + end.d, vNode::Corner));
        for (int k = last; k >= first; --k) {
            const vSegment& s = pieces.at(k);
            if (s.type != vSegment::Straight) {
                nodes.append(vNode(s.d + 2.0 * s.c / 3.0 + s.b / 3.0, vNode::Control));
                nodes.append(vNode(s.d + s.c / 3.0, vNode::Control));
            }
            nodes.append(vNode(s.d, vNode::Corner));
        }
    }
    // updateIndexes finds crossings by this flag alone. A side borders a single cell, so its two
    // ends are its crossings.
    nodes.first().state |= FormCalculator::CrossingNode;
    nodes.last().state |= FormCalculator::CrossingNode;
    return vCurve(nodes, false);
}

int pieceAt(const QVector<int>& pieceOfNode, int node)
{
    return node >= 0 && node < pieceOfNode.size() ? pieceOfNode.at(node) : -1;
}

// The piece of a cell's edge at the cell's local coordinate s, as a cubic in
// s (coefficient k of s^k), and the stretch [low, high] of s it covers. False
// when the parameter lies beyond the edge's ends.
bool pieceInCell(const QVector<vSegment>& pieces, double span, double start, double s, QPointF out[4],
                 double& low, double& high)
{
    // The added 1 skips the piece that expandCurve puts in front; start counts pieces of the edge
    // as it was given.
    const double x = span * s + start + 1.0;
    const int n = pieces.size();
    if (!(x >= 0.0 && x <= n))
        return false;
    int k = int(x);
    if (k == x && k > 0)
        --k;
    // The piece's own parameter is span s + beta.
    const double alpha = span;
    // For example, span 2, start 0 and s = 0.75 give x = 2.5, so k = 2 and beta = -1, and the
    // piece's parameter is 2 * 0.75 - 1 = 0.5.
    const double beta = start + 1.0 - k;
    const vSegment& p = pieces.at(k);
    // These come from putting alpha s + beta in place of the piece's parameter and collecting the
    // powers of s.
    out[3] = p.a * (alpha * alpha * alpha);
    out[2] = (3.0 * p.a * beta + p.b) * (alpha * alpha);
    out[1] = (3.0 * p.a * beta * beta + 2.0 * p.b * beta + p.c) * alpha;
    out[0] = ((p.a * beta + p.b) * beta + p.c) * beta + p.d;
    // With span 0 the cubic is a constant that holds for every s, and the divisions below would be
    // by zero.
    if (span == 0.0) {
        low = -HUGE_VAL;
        high = HUGE_VAL;
    } else {
        // At these two values of s the piece's parameter is 0 and 1; in the example above they are
        // 0.5 and 1. A negative span yields them in falling order, hence min and max.
        const double a = -beta / span;
        const double b = (1.0 - beta) / span;
        low = std::min(a, b);
        high = std::max(a, b);
    }
    return true;
}

} // namespace

FormCalculator::FormCalculator() = default;

FormCalculator::~FormCalculator() = default;

// Here u runs across the columns and v across the rows, each from 0 to 1 over the whole form. When
// the grid cannot be used the point comes back unchanged, with no other sign of failure.
QPointF FormCalculator::mapPoint(double u, double v)
{
    if (_rows_count < 1 || _columns_count < 1)
        return QPointF(u, v);
    double s, t;
    const int column = cellOf(u, _columns_count, s);
    const int row = cellOf(v, _rows_count, t);
    // After a failed load the cached indexes stay at -1, so the next point tries again; for an
    // unusable grid checkGrid then answers from its stored verdict.
    if ((row != _cached_row || column != _cached_column) && !loadCell(row, column))
        return QPointF(u, v);
    if (loadPatch(s, t))
        return _patch.point(s, t);

    // Outside the square (or where rounding leaves s or t a hair outside the
    // stretch worked out for it), the edges piece by piece.
    const QPointF a0 = edgePoint(rowPieces(row), _row_span0 * s + _row_start0 + 1.0);
    const QPointF a1 = edgePoint(rowPieces(row + 1), _row_span1 * s + _row_start1 + 1.0);
    const QPointF b0 = edgePoint(columnPieces(column), _col_span0 * t + _col_start0 + 1.0);
    const QPointF b1 = edgePoint(columnPieces(column + 1), _col_span1 * t + _col_start1 + 1.0);
    const QPointF& c00 = _cell.c00;
    const QPointF& c10 = _cell.c10;
    const QPointF& c01 = _cell.c01;
    const QPointF& c11 = _cell.c11;
    // In this blend lv runs straight between the row edges, lu between the column edges, and bl is
    // the bilinear patch of the corners, which both contain and which is therefore taken off once.
    // At s = 0, lv and bl are both c00 (1 - t) + c01 t, which leaves just the column edge b0.
    const QPointF lv = a0 * (1.0 - t) + a1 * t;
    const QPointF lu = b0 * (1.0 - s) + b1 * s;
    const QPointF bl = (c00 + (c10 - c00) * s) * (1.0 - t) + (c01 + (c11 - c01) * s) * t;
    return lu + (lv - bl);
}

// Decides once whether the grid can be evaluated and keeps the verdict until resetCachedCell. The
// sizes must exceed the counts because n cells have n + 1 borders, and loadCell reads entries row
// + 1 and column + 1 without further checks.
bool FormCalculator::checkGrid()
{
    if (_grid_state != GridUnchecked)
        return _grid_state == GridUsable;
    const int rows = _rows_count;
    const int columns = _columns_count;
    bool usable = rows >= 1 && columns >= 1 && _row_edges.size() > rows
                  && _column_edges.size() > columns && _crossing_table.size() > columns;
    for (int c = 0; usable && c <= columns; ++c) {
        const QVector<Crossing>& entries = _crossing_table.at(c);
        usable = entries.size() > rows;
        // updateIndexes leaves -1 where a crossing was not found, so a single gap makes the whole
        // grid unusable, not just the cells beside it.
        for (int r = 0; usable && r <= rows; ++r)
            usable = entries.at(r).first >= 0 && entries.at(r).second >= 0;
    }
    for (int r = 0; usable && r <= rows; ++r)
        usable = !_row_edges.at(r).isNull() && _row_edges.at(r)->nodesCount() >= 2;
    for (int c = 0; usable && c <= columns; ++c)
        usable = !_column_edges.at(c).isNull() && _column_edges.at(c)->nodesCount() >= 2;
    if (usable) {
        // Only the slots are made here; buildEdge fills one when a cell first needs that edge.
        _row_evaluators = QVector<EdgeEvaluator>(rows + 1);
        _column_evaluators = QVector<EdgeEvaluator>(columns + 1);
    }
    _grid_state = usable ? GridUsable : GridUnusable;
    return usable;
}

// Builds an edge's evaluator on first use. The calculator works on the expanded curve while
// pieceOfNode counts pieces of the edge as given, so 1.0 is added wherever such a count is used as
// a parameter of the calculator's pieces.
bool FormCalculator::buildEdge(QVector<EdgeEvaluator>& evaluators, const vCurve& edge, int index)
{
    if (evaluators.at(index).built)
        return evaluators.at(index).calculator.count() > 0;
    EdgeEvaluator& e = evaluators[index];
    e.calculator = vCurveCalculator(expandCurve(edge));
    const QVector<vSegment> pieces = edge.getSegments();
    const int n = edge->nodesCount();
    // As the curve's own node-to-piece lookup: the end node (one past the
    // last on a closed edge) stands for the end of the last piece.
    e.pieceOfNode = QVector<int>(n + 1, -1);
    // For five nodes of an open edge with pieces starting at nodes 0 and 3, the finished table is
    // 0, -1, -1, 1, 2, -1. Going downwards lets the lowest piece win if two share a start node.
    for (int i = pieces.size() - 1; i >= 0; --i) {
        const int start = pieces.at(i).startIndex;
        if (start >= 0 && start <= n)
            e.pieceOfNode[start] = i;
    }
    // A closed edge of four straight pieces gets 4 in slot 4, the index under which updateIndexes
    // records the return to node 0. Slot 0 still holds piece 0, so start and end stay distinct.
    if (!pieces.isEmpty())
        e.pieceOfNode[edge->isClosed() ? n : n - 1] = pieces.size();
    // Set even when the calculator has no pieces, so a failing edge is not rebuilt for every
    // point.
    e.built = true;
    return e.calculator.count() > 0;
}

bool FormCalculator::loadCell(int row, int column)
{
    // The cached indexes are set again only at the end, so an early return leaves no cell marked
    // as loaded. The patch is emptied because its stretches of s and t belong to the old cell and
    // could otherwise accept a coordinate of the new one.
    _cached_row = _cached_column = -1;
    _patch.clear();
    if (!checkGrid())
        return false;
    if (!buildEdge(_row_evaluators, _row_edges.at(row), row)
        || !buildEdge(_row_evaluators, _row_edges.at(row + 1), row + 1)
        || !buildEdge(_column_evaluators, _column_edges.at(column), column)
        || !buildEdge(_column_evaluators, _column_edges.at(column + 1), column + 1))
        return false;
    const EdgeEvaluator& r0 = _row_evaluators.at(row);
    const EdgeEvaluator& r1 = _row_evaluators.at(row + 1);
    const EdgeEvaluator& k0 = _column_evaluators.at(column);
    const EdgeEvaluator& k1 = _column_evaluators.at(column + 1);
    const Crossing& x00 = _crossing_table.at(column).at(row);
    const Crossing& x10 = _crossing_table.at(column + 1).at(row);
    const Crossing& x01 = _crossing_table.at(column).at(row + 1);
    const Crossing& x11 = _crossing_table.at(column + 1).at(row + 1);

    // Starts and spans are counted in pieces. Crossings at pieces 2 and 5 give start 2 and span 3,
    // so s = 0.5 lies at 3.5 on the edge and at 4.5 on the expanded one. Each piece takes an equal
    // share of s, whatever its length.
    _row_start0 = pieceAt(r0.pieceOfNode, x00.first);
    const double rowEnd0 = pieceAt(r0.pieceOfNode, x10.first);
    _row_start1 = pieceAt(r1.pieceOfNode, x01.first);
    const double rowEnd1 = pieceAt(r1.pieceOfNode, x11.first);
    _col_start0 = pieceAt(k0.pieceOfNode, x00.second);
    const double colEnd0 = pieceAt(k0.pieceOfNode, x01.second);
    _col_start1 = pieceAt(k1.pieceOfNode, x10.second);
    const double colEnd1 = pieceAt(k1.pieceOfNode, x11.second);
    _row_span0 = rowEnd0 - _row_start0;
    _row_span1 = rowEnd1 - _row_start1;
    _col_span0 = colEnd0 - _col_start0;
    _col_span1 = colEnd1 - _col_start1;

    // From here the calculator accessors read this cell's evaluators. The separate indexes keep
    // them on the last loaded cell even if a later load fails and sets the cached ones to -1.
    _calcs_follow_cell = true;
    _calc_row = row;
    _calc_column = column;
    // All corners come from the row edges, which is what makes lv and bl cancel along s = 0 and s
    // = 1.
    _cell.c00 = _cell_corners[0] = edgePoint(r0.calculator.segments(), _row_start0 + 1.0);
    _cell.c10 = _cell_corners[1] = edgePoint(r0.calculator.segments(), rowEnd0 + 1.0);
    _cell.c01 = _cell_corners[2] = edgePoint(r1.calculator.segments(), _row_start1 + 1.0);
    _cell.c11 = _cell_corners[3] = edgePoint(r1.calculator.segments(), rowEnd1 + 1.0);
    _cached_row = row;
    _cached_column = column;
    _patch.columns = _columns_count;
    _patch.column = column;
    _patch.rows = _rows_count;
    _patch.row = row;
    return true;
}

// Brings the patch to the pieces that apply at (s, t). The row part is tied to pieces by s alone
// and the column part by t alone, so each is renewed separately when its coordinate leaves the
// stretch it was made for. On false, mapPoint evaluates the edges directly.
bool FormCalculator::loadPatch(double s, double t)
{
    if (!(s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0))
        return false;
    if (!(s >= _patch.sLow && s <= _patch.sHigh)) {
        QPointF a0[4], a1[4];
        double low0, high0, low1, high1;
        if (!pieceInCell(rowPieces(_cached_row), _row_span0, _row_start0, s, a0, low0, high0)
            || !pieceInCell(rowPieces(_cached_row + 1), _row_span1, _row_start1, s, a1, low1, high1))
            return false;
        // The two row edges may change pieces at different s, so the coefficients hold only where
        // both stretches overlap: 0 to 0.5 and 0.25 to 1 leave 0.25 to 0.5.
        const double low = std::max(0.0, std::max(low0, low1));
        const double high = std::min(1.0, std::min(high0, high1));
        // Rounding can leave s a hair outside the stretch computed for it.
        if (!(s >= low && s <= high))
            return false;
        const QPointF& c00 = _cell.c00;
        const QPointF& c10 = _cell.c10;
        const QPointF& c01 = _cell.c01;
        const QPointF& c11 = _cell.c11;
        for (int k = 0; k < 4; ++k) {
            _patch.u[k] = a0[k];
            _patch.v[k] = a1[k] - a0[k];
        }
        // The row part minus the bilinear patch is kept as u(s) + t v(s). The bilinear patch is at
        // most linear in s, so only coefficients 0 and 1 change.
        _patch.u[0] -= c00;
        _patch.u[1] -= c10 - c00;
        _patch.v[0] -= c01 - c00;
        _patch.v[1] -= (c11 - c01) - (c10 - c00);
        _patch.sLow = low;
        _patch.sHigh = high;
    }
    if (!(t >= _patch.tLow && t <= _patch.tHigh)) {
        QPointF b0[4], b1[4];
        double low0, high0, low1, high1;
        // A failure here leaves a changed s side without its gathered form,
        // so the patch is emptied.
        if (!pieceInCell(columnPieces(_cached_column), _col_span0, _col_start0, t, b0, low0, high0)
            || !pieceInCell(columnPieces(_cached_column + 1), _col_span1, _col_start1, t, b1, low1, high1)) {
            _patch.clear();
            return false;
        }
        const double low = std::max(0.0, std::max(low0, low1));
        const double high = std::min(1.0, std::min(high0, high1));
        if (!(t >= low && t <= high)) {
            _patch.clear();
            return false;
        }
        // The column part b0(t) (1 - s) + b1(t) s is kept as w(t) + s x(t). The corners were
        // already taken off on the s side and must not be subtracted again.
        for (int k = 0; k < 4; ++k) {
            _patch.w[k] = b0[k];
            _patch.x[k] = b1[k] - b0[k];
        }
        _patch.tLow = low;
        _patch.tHigh = high;
    }
    _patch.gather();
    return true;
}

// Adds u(s) + t v(s) and w(t) + s x(t), sorted by powers of t: a is the part without t, b the
// factor of t, c of t^2 and d of t^3. The s t term, for instance, is v[1] from the rows plus x[1]
// from the columns.
void FormCalculator::Patch::gather()
{
    const QPointF a0 = u[0] + w[0], a1 = u[1] + x[0];
    const QPointF b0 = v[0] + w[1], b1 = v[1] + x[1];
    const QPointF gathered[12] = {a0, a1, u[2], u[3], b0, b1, v[2], v[3], w[2], x[2], w[3], x[3]};
    XY* rows[12] = {&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3], &c[0], &c[1], &d[0], &d[1]};
    for (int k = 0; k < 12; ++k)
        *rows[k] = XY{gathered[k].x(), gathered[k].y()};
}

// Maps the points at parameters 0, 1/3, 2/3 and 1 and adds up the three chords between them, so
// bends between these points are cut short.
double FormCalculator::getDraftLength(const vSegment& s)
{
    const QPointF points[4] = {
        s.d,
        s.a / 27.0 + s.b / 9.0 + s.c / 3.0 + s.d,
        8.0 * s.a / 27.0 + 4.0 * s.b / 9.0 + 2.0 * s.c / 3.0 + s.d,
        s.a + s.b + s.c + s.d,
    };
    double length = 0.0;
    QPointF previous = getNewXY(points[0].x(), points[0].y());
    for (int i = 1; i < 4; ++i) {
        const QPointF q = getNewXY(points[i].x(), points[i].y());
        length += std::hypot(q.x() - previous.x(), q.y() - previous.y());
        previous = q;
    }
    return length;
}

double FormCalculator::getDraftLength(const vCurve& curve)
{
    if (curve.isNull())
        return 0.0;
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    const long long n = curve->segmentsCount();
    if (n <= 0)
        return 0.0;
    vCurveCalculator calc(curve);
    const int pieces = calc.count();
    if (pieces <= 0)
        return 0.0;
    const QTransform& tx = curve->transform();
    // Two segments give 20 steps and 21 points. The parameter runs from 0 to the calculator's own
    // piece count, and the curve's transform is applied before getNewXY.
    const long long samples = 10 * n;
    double length = 0.0;
    QPointF previous;
    for (long long i = 0; i <= samples; ++i) {
        const QPointF p = tx.map(calc.getFuncXY(double(i) * pieces / double(samples)));
        const QPointF q = getNewXY(p.x(), p.y());
        if (i > 0)
            length += std::hypot(q.x() - previous.x(), q.y() - previous.y());
        previous = q;
    }
    return length;
}

// Returns an open curve with one extra piece at each end. Closed corners A, B, C become C A B C A
// B: the closing piece, the three pieces themselves, then the first again. A curve with fewer than
// two nodes gives a null curve.
vCurve FormCalculator::expandCurve(const vCurve& curve)
{
    if (curve.isNull() || curve->nodesCount() < 2)
        return vCurve(static_cast<CurveData*>(nullptr));
    const QVector<vNode>& nodes = curve->nodes();
    const int n = nodes.size();
    // The remainder of a negative number is negative in C++, hence the second step: with n = 2,
    // at(-1) is node 1.
    auto at = [&nodes, n](int k) -> const vNode& { return nodes.at(((k % n) + n) % n); };
    QVector<vNode> out;
    out.reserve(n + 8);
    // Pass-through nodes hold a cubic piece just as Bezier controls do.
    auto holdsPiece = [&at](int k) {
        const int kind = at(k).kind();
        return kind == vNode::Control || kind == vNode::PassThrough;
    };
    if (curve->isClosed()) {
        // The closing piece again in front, the first piece again behind.
        if (holdsPiece(n - 1))
            out << at(n - 3) << at(n - 2);
        out << at(n - 1);
        out += nodes;
        out << at(0);
        if (holdsPiece(1))
            out << at(1) << at(2) << at(3);
        else
            out << at(1);
    } else {
        const QPointF& p0 = nodes.at(0).position;
        const QPointF& p1 = nodes.at(1).position;
        const QPointF& pn = nodes.at(n - 1).position;
        const QPointF& pm = nodes.at(n - 2).position;
        // An open curve is prolonged straight by mirroring the neighbour node through the end: p0
        // = (0, 0) and p1 = (1, 2) give (-1, -2).
        out << vNode(2.0 * p0 - p1, vNode::Corner);
        out += nodes;
        out << vNode(2.0 * pn - pm, vNode::Corner);
    }
    return vCurve(out, false);
}

// Makes a grid of one cell from an outline. Each number counts the points of a side with both
// corners, so a side of 3 has 2 pieces. Failed checks here return before any member is changed.
bool FormCalculator::createGrid(const vCurve& outline, int top, int right, int bottom, int left)
{
    if (outline.isNull() || top < 2 || right < 2 || bottom < 2 || left < 2)
        return false;
    const QVector<vSegment> pieces = outline.getSegments();
    // Sides of 3, 2, 3 and 2 need 6 pieces: 0 and 1 on top, 2 right, 3 and 4 at the bottom, 5
    // left. The wide type keeps huge counts from overflowing the sum.
    const long long needed = (long long)top + right + bottom + left - 4;
    if (pieces.size() < needed)
        return false;
    const vCurve topSide = sideCurve(pieces, 0, top - 2, false);
    const vCurve rightSide = sideCurve(pieces, top - 1, top + right - 3, false);
    // The outline runs round the form, so these two sides go against the first two. Reversing them
    // makes opposite edges run the same way, as the blend joins points at equal s or equal t.
    const vCurve bottomSide = sideCurve(pieces, top + right - 2, top + right + bottom - 4, true);
    const vCurve leftSide =
        sideCurve(pieces, top + right + bottom - 3, top + right + bottom + left - 5, true);
    _row_edges = {topSide, bottomSide};
    _column_edges = {leftSide, rightSide};
    _rows_count = 1;
    _columns_count = 1;
    return updateIndexes();
}

// Rebuilds the crossing table: entry [c][r] holds the node index on row edge r first and the one
// on column edge c second. The result is true only if each edge has exactly the expected number of
// flagged nodes; missing ones stay -1, surplus ones are counted but not stored.
bool FormCalculator::updateIndexes()
{
    resetCachedCell();
    if (_row_edges.size() < 2 || _column_edges.size() < 2)
        return false;
    const int rows = _rows_count;
    const int columns = _columns_count;
    // Counts beyond the edges can never be met; they would only size a table.
    if (rows < 1 || columns < 1 || rows >= _row_edges.size() || columns >= _column_edges.size()) {
        _crossing_table.clear();
        return false;
    }
    _crossing_table = QVector<QVector<Crossing>>(columns + 1, QVector<Crossing>(rows + 1, Crossing(-1, -1)));
    bool exact = true;
    for (int r = 0; r <= rows; ++r) {
        const int count = _row_edges.at(r).isNull() ? 0 : _row_edges.at(r)->nodesCount();
        if (count == 0) {
            exact = false;
            continue;
        }
        const vCurve& edge = _row_edges.at(r);
        const QVector<vNode>& nodes = edge->nodes();
        // A closed edge is walked round to its first node again, which then
        // stands for its end.
        const int n = count + (edge->isClosed() ? 1 : 0);
        int c = 0;
        // On a closed edge of four nodes with node 0 flagged, that node is recorded at k = 0 and
        // again at k = 4.
        for (int k = 0; k < n; ++k) {
            if (!(nodes.at(k % count).state & CrossingNode))
                continue;
            if (c <= columns)
                _crossing_table[c][r].first = k;
            ++c;
        }
        exact = exact && c == columns + 1;
    }
    for (int c = 0; c <= columns; ++c) {
        const int count = _column_edges.at(c).isNull() ? 0 : _column_edges.at(c)->nodesCount();
        if (count == 0) {
            exact = false;
            continue;
        }
        const QVector<vNode>& nodes = _column_edges.at(c)->nodes();
        int r = 0;
        for (int k = 0; k < count; ++k) {
            if (!(nodes.at(k).state & CrossingNode))
                continue;
            if (r <= rows)
                _crossing_table[c][r].second = k;
            ++r;
        }
        exact = exact && r == rows + 1;
    }
    return exact;
}

// Fills the corners and the four calculators straight from the edges, without loading a cell, and
// points the accessors at them until the next successful loadCell. The corner order matches
// loadCell: start and end of one row edge, then of the other.
void FormCalculator::_init_transform()
{
    if (_row_edges.size() < 2 || _column_edges.size() < 2)
        return;
    const vCurve& first = _row_edges.first();
    const vCurve& last = _row_edges.last();
    if (!first.isNull() && first->nodesCount() > 0 && !last.isNull() && last->nodesCount() > 0) {
        _cell_corners[0] = first->nodes().first().position;
        _cell_corners[1] = first->nodes().last().position;
        _cell_corners[2] = last->nodes().first().position;
        _cell_corners[3] = last->nodes().last().position;
    }
    _row_calc0 = vCurveCalculator(expandCurve(_row_edges.at(0)));
    _row_calc1 = vCurveCalculator(expandCurve(_row_edges.at(1)));
    _col_calc0 = vCurveCalculator(expandCurve(_column_edges.at(0)));
    _col_calc1 = vCurveCalculator(expandCurve(_column_edges.at(1)));
    _calcs_follow_cell = false;
}

// Evaluators and patch are not copied. The reset at the end discards what the target had built
// from its former edges, so it builds anew at its next mapped point.
void FormCalculator::cloneFormCalculatorTo(FormCalculator& other) const
{
    if (&other == this)
        return;
    other._row_edges = _row_edges;
    other._column_edges = _column_edges;
    other._rows_count = _rows_count;
    other._columns_count = _columns_count;
    other._crossing_table = _crossing_table;
    other._row_start0 = _row_start0;
    other._row_start1 = _row_start1;
    other._col_start0 = _col_start0;
    other._col_start1 = _col_start1;
    other._row_span0 = _row_span0;
    other._row_span1 = _row_span1;
    other._col_span0 = _col_span0;
    other._col_span1 = _col_span1;
    other.resetCachedCell();
}

// Only the first and last edge of each direction count, so an inner edge bulging past them does
// not widen the result. With no edges the rectangle is null.
QRectF FormCalculator::outlineBounds() const
{
    QRectF bounds;
    for (const QList<vCurve>* edges : {&_row_edges, &_column_edges}) {
        if (edges->isEmpty())
            continue;
        for (const vCurve& edge : {edges->first(), edges->last()}) {
            if (!edge.isNull() && edge->nodesCount() > 0)
                bounds |= edge->boundingRect();
        }
    }
    return bounds;
}

void FormCalculator::resetCachedCell()
{
    // The evaluators keep the edges they had.
    if (_calcs_follow_cell) {
        // The accessors return references into the evaluators cleared below, so copies are taken
        // first. The flag must be off by then too, or the accessors would index an empty vector.
        const vCurveCalculator r0 = rowCalc0(), r1 = rowCalc1(), k0 = colCalc0(), k1 = colCalc1();
        _row_calc0 = r0;
        _row_calc1 = r1;
        _col_calc0 = k0;
        _col_calc1 = k1;
        _calcs_follow_cell = false;
    }
    _cached_row = _cached_column = -1;
    _grid_state = GridUnchecked;
    _row_evaluators.clear();
    _column_evaluators.clear();
    _cell = Cell();
    _patch.clear();
}

// The returned reference may point into an evaluator, so it must not be kept across
// resetCachedCell.
const vCurveCalculator& FormCalculator::rowCalc0() const
{
    return _calcs_follow_cell ? _row_evaluators.at(_calc_row).calculator : _row_calc0;
}

const vCurveCalculator& FormCalculator::rowCalc1() const
{
    return _calcs_follow_cell ? _row_evaluators.at(_calc_row + 1).calculator : _row_calc1;
}

const vCurveCalculator& FormCalculator::colCalc0() const
{
    return _calcs_follow_cell ? _column_evaluators.at(_calc_column).calculator : _col_calc0;
}

const vCurveCalculator& FormCalculator::colCalc1() const
{
    return _calcs_follow_cell ? _column_evaluators.at(_calc_column + 1).calculator : _col_calc1;
}

// Changes the count alone. If the edges or the crossing table are too small for it, checkGrid
// refuses the grid and mapPoint returns points unchanged; updateIndexes fits the table to the new
// count.
void FormCalculator::setRowsCount(int count)
{
    _rows_count = count;
    resetCachedCell();
}

// As with rows, added columns need a run of updateIndexes before their cells can be loaded.
void FormCalculator::setColumnsCount(int count)
{
    _columns_count = count;
    resetCachedCell();
}
