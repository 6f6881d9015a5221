// Changes to a free mesh's grid: grid lines inserted and removed, a form
// generator's grid taken over, crossings looked up, and the row sector units
// that carry the shape of one piece of a row edge to another.

#include "rendering/TFreeMesh.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vSegment.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDebug>
#include <QSet>

#include <cmath>

namespace {

// An index of -1, which stands for a crossing that was not found, is refused like one past the
// end. The output is left untouched then.
bool nodePoint(const vCurve& curve, int index, QPointF& out)
{
    if (curve.isNull() || index < 0 || index >= curve->nodesCount())
        return false;
    out = curve->nodes().at(index).position;
    return true;
}

double squaredLength(const QPointF& v)
{
    return QPointF::dotProduct(v, v);
}

// A copy of `a` whose node k of n lies halfway to the point of `b` at the
// parameter k / (n - 1) of b's whole range.
vCurve middleEdge(const vCurve& a, const vCurve& b)
{
    const vCurve result = a->clone();
    QVector<vNode>& nodes = result->nodesRef();
    vCurveCalculator other(b);
    const int n = nodes.size();
    const double range = other.count();
    for (int k = 0; k < n; ++k) {
        // The nodes of the copy are spread evenly over the other curve's range, so the two may
        // differ in node count. With 5 nodes and a range of 8, node 2 looks at parameter 4; if it
        // lies at (0, 0) and the other curve is at (10, 20) there, it moves to (5, 10). A single
        // node uses parameter 0, which avoids a division by zero.
        const double x = n > 1 ? k * range / (n - 1) : 0.0;
        nodes[k].position = (nodes.at(k).position + other.getFuncXY(x)) / 2.0;
    }
    result->updateCurve();
    result->doChanged_s();
    return result;
}

} // namespace

// ------------------------------------------------------------- insertion

vCurve FreeMeshData::_middle_col_edge(int i, int j) const
{
    return middleEdge(columnEdges().at(i), columnEdges().at(j));
}

vCurve FreeMeshData::_middle_row_edge(int i, int j) const
{
    return middleEdge(rowEdges().at(i), rowEdges().at(j));
}

// Puts a new line halfway between two adjacent ones and gives each line it crosses a new crossing
// node. Both numbers are line indexes; if either is out of range, as when inserting beyond the
// outer line, nothing happens.
void FreeMeshData::_insert_edge(bool column, int at, int neighbour)
{
    QList<vCurve>& edges = column ? columnEdges() : rowEdges();
    if (at < 0 || neighbour < 0 || at >= edges.size() || neighbour >= edges.size()
        || edges.at(at).isNull() || edges.at(neighbour).isNull())
        return;
    // The splits place the new crossings between the old ones.
    const QVector<QVector<Crossing>> before = crossingTable();
    // The table is read by column, then row. In each entry, first is the node index on the row
    // edge and second the one on the column edge; -1 stands for no crossing.
    const auto entry = [&before](int c, int r) {
        return c < before.size() && r < before.at(c).size() ? before.at(c).at(r) : Crossing(-1, -1);
    };
    const vCurve middle = column ? _middle_col_edge(at, neighbour) : _middle_row_edge(at, neighbour);
    // The larger of the two indexes is the place between them: with 2 and 3 the new line becomes 3
    // and the old 3 becomes 4. The table taken above still uses the old numbers, which the loop
    // below relies on.
    edges.insert(std::max(at, neighbour), middle);
    middle->setOwner(_self());

    const QList<vCurve>& crossed = column ? rowEdges() : columnEdges();
    QSet<const GraphicsData*> split;
    for (int k = 0; k < crossed.size(); ++k) {
        const vCurve& edge = crossed.at(k);
        // In a closed grid the first and last column are the same curve; without this check it
        // would be split twice.
        if (edge.isNull() || split.contains(edge.vxGraphics::data()))
            continue;
        split.insert(edge.vxGraphics::data());
        const int a = column ? entry(at, k).first : entry(k, at).second;
        const int b = column ? entry(neighbour, k).first : entry(k, neighbour).second;
        const int sa = a < 0 ? -1 : edge->nodeIxToSegIx(a);
        const int sb = b < 0 ? -1 : edge->nodeIxToSegIx(b);
        if (sa < 0 || sb < 0)
            continue;
        // The middle segment between the two old crossings is halved: segments 2 and 4 give 3, and
        // the adjacent 2 and 3 give 2. The second half then starts at the new node, which is
        // marked as the crossing.
        const int s = (sa + sb) / 2;
        edge->divideSegment(s, 0.5);
        const QVector<vSegment> pieces = edge.getSegments();
        if (s + 1 < pieces.size() && pieces.at(s + 1).startIndex >= 0
            && pieces.at(s + 1).startIndex < edge->nodesCount())
            edge->nodesRef()[pieces.at(s + 1).startIndex].state |= CrossingNode;
    }
    if (column)
        setColumnsCount(columnsCount() + 1);
    else
        setRowsCount(FormCalculator::rowsCount() + 1);
    setNeedRender(RenderAll);
    // The crossings are looked up again from the marked nodes, so the marks and the new count must
    // be in place before this call.
    updateIndexes();
    _drop_caches();
}

void FreeMeshData::insertRight(int c)
{
    if (!flag(TFreeMesh::NoColInsert))
        _insert_edge(true, c, c + 1);
}

void FreeMeshData::insertLeft(int c)
{
    if (!flag(TFreeMesh::NoColInsert))
        _insert_edge(true, c, c - 1);
}

void FreeMeshData::insertUnder(int r)
{
    if (!flag(TFreeMesh::NoRowInsert))
        _insert_edge(false, r, r + 1);
}

void FreeMeshData::insertAbove(int r)
{
    if (!flag(TFreeMesh::NoRowInsert))
        _insert_edge(false, r, r - 1);
}

// --------------------------------------------------------------- removal

void FreeMeshData::removeEdge(const vCurve& curve)
{
    if (curve.isNull())
        return;
    const QVector<QVector<Crossing>> before = crossingTable();
    const int row = rowEdges().indexOf(curve);
    const int column = row < 0 ? columnEdges().indexOf(curve) : -1;
    if (row >= 0) {
        if (flag(TFreeMesh::NoRowRemove) || FormCalculator::rowsCount() < 2 || row == 0
            || row == rowEdges().size() - 1)
            return;
        rowEdges().removeAt(row);
        setRowsCount(FormCalculator::rowsCount() - 1);
        for (int c = 0; c < columnEdges().size() && c < before.size(); ++c) {
            const vCurve& edge = columnEdges().at(c);
            const int node = row < before.at(c).size() ? before.at(c).at(row).second : -1;
            if (!edge.isNull() && node >= 0 && node < edge->nodesCount())
                edge->nodesRef()[node].state &= ~CrossingNode;
        }
    } else if (column >= 0) {
        if (flag(TFreeMesh::NoColRemove) || columnsCount() < 2 || column == 0
            || column == columnEdges().size() - 1)
            return;
        columnEdges().removeAt(column);
        setColumnsCount(columnsCount() - 1);
        const QVector<Crossing> crossings = column < before.size() ? before.at(column) : QVector<Crossing>();
        for (int r = 0; r < rowEdges().size() && r < crossings.size(); ++r) {
            const vCurve& edge = rowEdges().at(r);
            const int node = crossings.at(r).first;
            if (!edge.isNull() && node >= 0 && node < edge->nodesCount())
                edge->nodesRef()[node].state &= ~CrossingNode;
        }
    } else {
        return;
    }
    setNeedRender(RenderAll);
    updateIndexes();
    _drop_caches();
}

// ------------------------------------------------------- form generators

bool FreeMeshData::applyFormData(const FormGeneratorData& data)
{
    // The counts must be those of the curves given: the crossing table is
    // sized by them and filled from the curves.
    if (data.lastRow < 1 || data.lastColumn < 1 || data.rows.size() != qint64(data.lastRow) + 1
        || data.columns.size() != qint64(data.lastColumn) + 1) {
        qWarning("FreeMeshData::applyFormData: the counts do not match the curves given");
        return false;
    }
    const auto make = [](const FormCurve& given, bool ring, vCurve& out) {
        QVector<vNode> nodes = given.nodes;
        for (int index : given.crossings) {
            if (index < 0 || index >= nodes.size())
                return false;
            nodes[index].state |= CrossingNode;
        }
        // A closed row drops its last node, since the curve joins back to its first. With nodes 0
        // to 8 and crossings 0, 4 and 8, the marks on 0 and 4 remain and the one on 8 goes with
        // its node. The check for two nodes comes after this, so it counts what is left.
        if (ring && !nodes.isEmpty())
            nodes.removeLast();
        if (nodes.size() < 2)
            return false;
        out = vCurve(nodes, ring);
        out->updateCurve();
        return true;
    };
    QList<vCurve> rows;
    QList<vCurve> columns;
    for (const FormCurve& given : data.rows) {
        vCurve curve;
        if (!make(given, data.closed, curve)) {
            qWarning("FreeMeshData::applyFormData: a row curve gives no grid line");
            return false;
        }
        rows.append(curve);
    }
    for (const FormCurve& given : data.columns) {
        vCurve curve;
        if (!make(given, false, curve)) {
            qWarning("FreeMeshData::applyFormData: a column curve gives no grid line");
            return false;
        }
        columns.append(curve);
    }
    // The last column becomes a second entry for the first curve, so both sides of the seam are
    // one line. There are at least two columns here, so one is left to repeat.
    if (data.closed) {
        columns.removeLast();
        columns.append(columns.first());
    }
    // A separate calculator tries the crossings first, so that a grid with missing corners never
    // reaches the mesh.
    FormCalculator check;
    check.rowEdges() = rows;
    check.columnEdges() = columns;
    check.setRowsCount(data.lastRow);
    check.setColumnsCount(data.lastColumn);
    if (!check.updateIndexes()) {
        qWarning("FreeMeshData::applyFormData: the crossings do not give every cell its corners");
        return false;
    }

    // The given flags are added to those already set; none is cleared.
    _flags |= data.flags;
    rowEdges() = rows;
    columnEdges() = columns;
    setRowsCount(data.lastRow);
    setColumnsCount(data.lastColumn);
    _own_edges();
    resetCachedCell();
    updateIndexes();
    _update_bounds(*this);
    setNeedRender(RenderContinuity);
    _drop_caches();
    return true;
}

// ------------------------------------------------------------- crossings

bool FreeMeshData::getSegByRowNode(unsigned int id, int node, int& col, int& row)
{
    const QList<vCurve>& rows = rowEdges();
    for (int r = 0; r < rows.size(); ++r) {
        const vCurve& edge = rows.at(r);
        const unsigned int edgeId = edge.isNull() ? 0u : edge->objectId();
        if (edgeId != id)
            continue;
        for (int c = 0; c < columnsCount(); ++c) {
            const int a = _crossing(c, r).first;
            const int b = _crossing(c + 1, r).first;
            if (a >= 0 && b >= 0 && a <= node && node <= b) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

// ------------------------------------------------------ row sector units

bool FreeMeshData::_row_sector_frame(int col, int row, QPointF& mid, QPointF& dir)
{
    if (col < 0 || row < 0 || col >= columnsCount() || row > FormCalculator::rowsCount())
        return false;
    const int r = row == FormCalculator::rowsCount() ? row - 1 : row;
    if (r < 0 || col + 1 >= columnEdges().size())
        return false;
    QPointF e, g, h, l;
    if (!nodePoint(columnEdges().at(col), _crossing(col, r).second, e)
        || !nodePoint(columnEdges().at(col), _crossing(col, r + 1).second, g)
        || !nodePoint(columnEdges().at(col + 1), _crossing(col + 1, r).second, h)
        || !nodePoint(columnEdges().at(col + 1), _crossing(col + 1, r + 1).second, l))
        return false;
    // Both sides are brought to a length of 100 before averaging, so a longer side does not pull
    // the middle towards itself. Sides from (0, 0) to (0, 50) and from (200, 0) to (200, 25) give
    // the points (100, 0) and (100, 100). A side of no length is left alone, as it has no
    // direction to scale.
    if (e != g)
        g = e + (g - e) * (100.0 / std::sqrt(squaredLength(g - e)));
    if (h != l)
        l = h + (l - h) * (100.0 / std::sqrt(squaredLength(l - h)));
    mid = (e + h) / 2.0;
    dir = (g + l) / 2.0;
    return true;
}

bool FreeMeshData::_sector_lines(int col, int row, QLineF& middle, QLineF& left, QLineF& right)
{
    QPointF mid, dir;
    if (!_row_sector_frame(col, row, mid, dir))
        return false;
    const int r = row == FormCalculator::rowsCount() ? row - 1 : row;
    QPointF e, g, h, l;
    if (!nodePoint(columnEdges().at(col), _crossing(col, r).second, e)
        || !nodePoint(columnEdges().at(col), _crossing(col, r + 1).second, g)
        || !nodePoint(columnEdges().at(col + 1), _crossing(col + 1, r).second, h)
        || !nodePoint(columnEdges().at(col + 1), _crossing(col + 1, r + 1).second, l))
        return false;
    middle = QLineF(mid, dir);
    left = QLineF(e, g);
    right = QLineF(h, l);
    // The average of two sides that are not parallel is shorter than 100, about 70.7 for a right
    // angle, so the middle line is stretched as well. Equal lengths let one parameter mean the
    // same distance on all three lines.
    for (QLineF* line : {&middle, &left, &right}) {
        if (line->length() > 0.0)
            line->setLength(100.0);
    }
    return true;
}

// Expresses the nodes of one row sector in the sector's own terms: x runs from -1 on the left side
// through 0 on the middle line to 1 on the right, and y counts hundreds of units along the sides.
// setRowSectorUnit turns this back into positions. Nodes are appended to the output, which may
// hold some of them when false is returned.
bool FreeMeshData::getRowSectorUnit(int col, int row, QVector<vNode>& out)
{
    if (col < 0 || row < 0 || col >= columnsCount() || row > FormCalculator::rowsCount())
        return false;
    const vCurve edge = rowEdges().value(row);
    const int i0 = _crossing(col, row).first;
    const int i1 = _crossing(col + 1, row).first;
    if (edge.isNull() || i0 < 0 || i1 < 0)
        return false;
    // A sector that wraps round a closed edge succeeds without giving any nodes; setRowSectorUnit
    // ignores such an empty unit.
    if (i1 < i0)
        return true;
    QLineF middle, left, right;
    if (!_sector_lines(col, row, middle, left, right))
        return false;
    const int count = edge->nodesCount();
    if (count == 0)
        return false;
    for (int i = i0; i <= i1; ++i) {
        const vNode& node = edge->nodes().at(i % count);
        const QPointF& p = node.position;
        QPointF e1, e2;
        const QLineF* side = &left;
        // The half between the middle and the left side is tried first, then the right half; the
        // half that answers decides the sign of x.
        if (!getLineThroughPointBetween2Lines(p, middle.p1(), middle.p2(), left.p1(), left.p2(), e1, e2)) {
            side = &right;
            if (!getLineThroughPointBetween2Lines(p, middle.p1(), middle.p2(), right.p1(), right.p2(), e1, e2))
                return false;
        }
        const double along = squaredLength(e2 - e1);
        const double y = along <= 1e-12 ? 0.0 : QPointF::dotProduct(e2 - e1, p - e1) / along;
        // At the same y, k lies on the middle line and s on the side, and x is how far the node is
        // from k towards s. With k at (100, 30), s at (0, 30) on the left and the node at (50,
        // 30), x is 0.5 and is stored as -0.5. The thresholds keep coinciding points from dividing
        // by zero.
        const QPointF k = middle.pointAt(y);
        const QPointF s = side->pointAt(y);
        const double across = squaredLength(s - k);
        const double x = across <= 1e-12 ? 0.0 : QPointF::dotProduct(s - k, p - k) / across;
        out.append(vNode(side == &left ? -x : x, y, node.state & vNode::KindMask));
    }
    return true;
}

// Gives a row sector the shape of a unit taken by getRowSectorUnit, first changing the number of
// nodes to fit. Widths adapt to the target sector, while heights keep their size, because y is
// measured on lines of fixed length.
void FreeMeshData::setRowSectorUnit(int col, int row, const QVector<vNode>& unit)
{
    if (col < 0 || row < 0 || col >= columnsCount() || row > FormCalculator::rowsCount() || unit.isEmpty())
        return;
    const vCurve edge = rowEdges().value(row);
    int i0 = _crossing(col, row).first;
    const int i1 = _crossing(col + 1, row).first;
    if (edge.isNull() || i0 < 0 || i1 < 0)
        return;
    const int wanted = unit.size() - 1;
    // With crossings at 4 and 6 and a unit of 5 nodes, 4 steps are wanted and 2 exist, so two
    // nodes go in at index 5 and the right crossing moves to 8. For a wrapped sector the
    // difference is negative, so it always ends up in the return below.
    if (i1 - i0 != wanted) {
        // Nodes are added or taken after the left crossing; a sector that
        // wraps round a closed edge has no such stretch to resize.
        if (i1 < i0)
            return;
        QVector<vNode>& nodes = edge->nodesRef();
        if (i1 - i0 < wanted) {
            nodes.insert(i0 + 1, wanted - (i1 - i0), vNode(0.0, 0.0, vNode::Corner));
        } else {
            for (int k = i1 - i0; k > wanted && i0 + 1 < nodes.size(); --k)
                nodes.removeAt(i0 + 1);
        }
        edge->updateCurve();
        // The table holds node indexes, which the resize has shifted, so it is renewed before the
        // left crossing and the sector lines are read again.
        updateIndexes();
        i0 = _crossing(col, row).first;
        if (i0 < 0)
            return;
    }
    QLineF middle, left, right;
    if (!_sector_lines(col, row, middle, left, right))
        return;
    QVector<vNode>& nodes = edge->nodesRef();
    const int count = nodes.size();
    if (count == 0)
        return;
    for (int k = 0; k < unit.size(); ++k) {
        const vNode& u = unit.at(k);
        const double x = u.position.x();
        const double y = u.position.y();
        // A unit node exactly on a side line is skipped altogether: the target node keeps its kind
        // as well as its place.
        if (std::abs(x) == 1.0)
            continue;
        vNode& target = nodes[(i0 + k) % count];
        const int before = target.state;
        target.state = (target.state & ~vNode::KindMask) | (u.state & vNode::KindMask);
        // Locked and crossing nodes take on the kind but do not move, since moving a crossing
        // would pull the row off its column.
        if (before & (vNode::TransformLock | CrossingNode))
            continue;
        const QPointF kp = middle.pointAt(y);
        // The reverse of getRowSectorUnit: for x = -0.5 and y = 0.3, with the middle line at (200,
        // 30) and the left at (0, 30), the node goes to (100, 30). At x = 0 it lies on the middle
        // line whichever side is chosen.
        const QPointF sp = (x >= 0.0 ? right : left).pointAt(y);
        target.position = kp + std::abs(x) * (sp - kp);
    }
    edge->updateCurve();
    doChanged_s();
}
