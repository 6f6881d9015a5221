// Grid lines inserted into a free mesh, and row sector units read and
// written: against the straight grids whose crossings and sector coordinates
// follow from the rectangle alone.
#include "rendering/TFreeMesh.h"

#include "templates/advanced/FormGeneratorData.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Bit set in a node's state where a row edge and a column edge meet, the ends of an edge included.
// It sits beside the node's kind, so it is tested with & and not with ==.
const int Crossing = 0x40;

QVector<QPointF> points(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& n : curve->nodes())
        out.append(n.position);
    return out;
}

// The nodes of the curve that carry the crossing bit.
QVector<QPointF> crossings(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& n : curve->nodes())
        if (n.state & Crossing)
            out.append(n.position);
    return out;
}

// The tolerance holds for x and y separately, not for the distance between the points.
void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

// A straight mesh over (0, 0, 200, 100) cut into 2 x 2 cells at x = 100 and y = 50.
TFreeMesh twoByTwo()
{
    TFreeMesh mesh(QRectF(0, 0, 200, 100));
    // Each insertion halves the one cell there is: first the column at x = 100, then the row at y
    // = 50, which also crosses the new column.
    mesh.insertRight(0);
    mesh.insertUnder(0);
    return mesh;
}

// Where a straight grid with edges at `xs` across and `ys` down puts (u, v):
// each cell takes an equal share of the unit square, linearly.
double alongCells(const QVector<double>& at, double u)
{
    // There is one cell fewer than there are edges.
    const int n = at.size() - 1;
    // At u = 1 the product is n itself, one past the last cell; the minimum keeps it in the last
    // cell, so that at(cell + 1) below stays inside the list.
    const int cell = std::min(int(u * n), n - 1);
    // With edges {0, 50, 100, 200} and u = 0.5, u * n is 1.5, so the cell is 1 and the result is
    // 50 + 0.5 * 50 = 75.
    return at.at(cell) + (u * n - cell) * (at.at(cell + 1) - at.at(cell));
}

void expectStraightGrid(const TFreeMesh& mesh, const QVector<double>& xs, const QVector<double>& ys)
{
    // The samples take in both borders, 0 and 1, where the last cell has to answer, as well as
    // points inside the cells and, on a 2 x 2 grid, the shared edge at 0.5.
    for (double u : {0.0, 0.1, 0.3, 0.5, 0.7, 0.95, 1.0})
        for (double v : {0.0, 0.2, 0.5, 0.6, 1.0})
            expectNear(mesh.getNewXY(QPointF(u, v)), QPointF(alongCells(xs, u), alongCells(ys, v)), 1e-9);
}

// One way to insert an edge into the 2 x 2 mesh, with the place where the edge must turn up.
struct InsertCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Takes the mesh as const: TFreeMesh is a handle, and its insert methods change the data
    // behind it.
    std::function<void(const TFreeMesh&)> insert;
    bool column;
    int index;       // where the new edge lands
    double position; // its x (a column) or y (a row)
};

class Insertion : public ::testing::TestWithParam<InsertCase>
{
};

} // namespace

TEST(FreeMeshGrid, InsertingIntoAOneCellMeshSplitsTheEdgesAcross)
{
    TFreeMesh mesh(QRectF(0, 0, 200, 100));
    mesh.insertRight(0);
    ASSERT_EQ(mesh.colsCount(), 2);
    ASSERT_EQ(mesh.colsEdges().size(), 3);
    EXPECT_EQ(points(mesh.colsEdges().at(1)), (QVector<QPointF>{QPointF(100, 0), QPointF(100, 100)}));
    for (const vCurve& row : mesh.rowsEdges()) {
        ASSERT_EQ(row->nodesCount(), 3);
        EXPECT_TRUE(row->nodes().at(1).state & Crossing);
        EXPECT_EQ(row->nodes().at(1).position.x(), 100.0);
    }
    // The mesh must be the owner of an edge it made itself, not only list it.
    EXPECT_EQ(mesh.colsEdges().at(1)->owner(), TGraphicsBase(mesh));
    // The table has one entry for each column edge, so it grows from two to three along with the
    // grid.
    EXPECT_EQ(mesh->crossingTable().size(), 3);
    expectStraightGrid(mesh, {0, 100, 200}, {0, 100});
}

TEST_P(Insertion, PutsTheNewEdgeHalfwayAndOneCrossingOnEveryEdgeAcross)
{
    const InsertCase c = GetParam();
    const TFreeMesh mesh = twoByTwo();
    // A copy of the list of handles, taken before the insertion. Comparing it afterwards shows
    // that the same curves are still in place and were not replaced by new ones.
    const QList<vCurve> crossedBefore = c.column ? mesh.rowsEdges() : mesh.colsEdges();
    c.insert(mesh);

    EXPECT_EQ(mesh.colsCount(), c.column ? 3 : 2);
    EXPECT_EQ(mesh.rowsCount(), c.column ? 2 : 3);
    const QList<vCurve> edges = c.column ? mesh.colsEdges() : mesh.rowsEdges();
    // Three cells in the direction of the insertion need four edges.
    ASSERT_EQ(edges.size(), 4);
    const vCurve added = edges.at(c.index);
    for (const QPointF& p : points(added))
        EXPECT_DOUBLE_EQ(c.column ? p.x() : p.y(), c.position);
    // The edges across are the same curves, each with one crossing more,
    // right where the new edge meets it.
    const QList<vCurve> crossed = c.column ? mesh.rowsEdges() : mesh.colsEdges();
    ASSERT_EQ(crossed, crossedBefore);
    for (int k = 0; k < crossed.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(crossed.at(k)->nodesCount(), 4);
        const QVector<QPointF> at = crossings(crossed.at(k));
        // All four nodes count as crossings, the two ends too, so the position in this list equals
        // the number of the edge that crosses there.
        ASSERT_EQ(at.size(), 4);
        // The new edge is number c.index among those crossing edge k, and edge k is number k among
        // those crossing the new edge. For right_of_0 and k = 1 both sides give (50, 50).
        expectNear(at.at(c.index), crossings(added).at(k));
    }
    // The table is indexed by column edge and then by row edge. The test on c.column ends the loop
    // at once for row cases, whose table has another shape.
    for (int col = 0; col < 4 && c.column; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(mesh->crossingTable().at(col).at(row), qMakePair(col, row));
    // The expected edges are the old ones with the new position put in: right_of_1 turns xs into
    // {0, 100, 150, 200}.
    QVector<double> xs{0, 100, 200}, ys{0, 50, 100};
    (c.column ? xs : ys).insert(c.index, c.position);
    // Three cells now share the unit square equally whatever their width, so u = 0.5 no longer has
    // to mean the old middle line at x = 100.
    expectStraightGrid(mesh, xs, ys);
}

// The argument counts edges, not cells: insertRight(n) puts the new edge at n + 1, insertLeft(n)
// at n, and rows do the same with under and above. Each place is therefore reached from both of
// its neighbours.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, Insertion,
    ::testing::Values(InsertCase{"right_of_0", [](const TFreeMesh& m) { m.insertRight(0); }, true, 1, 50},
                      InsertCase{"right_of_1", [](const TFreeMesh& m) { m.insertRight(1); }, true, 2, 150},
                      InsertCase{"left_of_1", [](const TFreeMesh& m) { m.insertLeft(1); }, true, 1, 50},
                      InsertCase{"left_of_2", [](const TFreeMesh& m) { m.insertLeft(2); }, true, 2, 150},
                      InsertCase{"under_0", [](const TFreeMesh& m) { m.insertUnder(0); }, false, 1, 25},
                      InsertCase{"under_1", [](const TFreeMesh& m) { m.insertUnder(1); }, false, 2, 75},
                      InsertCase{"above_1", [](const TFreeMesh& m) { m.insertAbove(1); }, false, 1, 25},
                      InsertCase{"above_2", [](const TFreeMesh& m) { m.insertAbove(2); }, false, 2, 75}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST(FreeMeshGrid, ForbiddenInsertionsChangeNothing)
{
    struct Case
    {
        int flag;
        // Whether row insertions still take effect under this flag; the next field says the same
        // for columns.
        bool rowsMove;
        bool columnsMove;
    };
    for (const Case c : {Case{TFreeMesh::NoRowInsert, false, true}, Case{TFreeMesh::NoColInsert, true, false}}) {
        const TFreeMesh mesh = twoByTwo();
        mesh.setFlag(c.flag, true);
        mesh.insertUnder(0);
        mesh.insertAbove(1);
        // Both calls add a row when allowed, taking 2 to 4; when forbidden, neither may.
        EXPECT_EQ(mesh.rowsCount(), c.rowsMove ? 4 : 2) << c.flag;
        mesh.insertRight(0);
        mesh.insertLeft(1);
        EXPECT_EQ(mesh.colsCount(), c.columnsMove ? 4 : 2) << c.flag;
        // A column edge has one node more than there are rows: 5 for four rows, 3 for two. This
        // also shows that a refused row leaves no stray node behind.
        for (const vCurve& edge : mesh.colsEdges())
            EXPECT_EQ(edge->nodesCount(), c.rowsMove ? 5 : 3) << c.flag;
    }
}

TEST(FreeMeshGrid, AnEdgeListedTwiceIsSplitOnce)
{
    // A ring: the rows close on themselves and the last column is the first.
    FormGeneratorData ring;
    ring.closed = true;
    // Last indices, not counts: two rows, and five columns of which the fifth lies on the first.
    ring.lastRow = 1;
    ring.lastColumn = 4;
    for (double radius : {50.0, 100.0}) {
        FormCurve row;
        // Five nodes for four quarter turns; the fifth comes back to the start of the circle.
        for (int k = 0; k <= 4; ++k)
            row.nodes.append(vNode(radius * std::cos(k * M_PI / 2), radius * std::sin(k * M_PI / 2), vNode::Corner));
        // The indices of the row's nodes where columns meet it, here every node.
        row.crossings = {0, 1, 2, 3, 4};
        ring.rows.append(row);
    }
    for (int k = 0; k <= 4; ++k) {
        const QPointF d(std::cos(k * M_PI / 2), std::sin(k * M_PI / 2));
        ring.columns.append(FormCurve{{vNode(50 * d, vNode::Corner), vNode(100 * d, vNode::Corner)}, {0, 1}});
    }
    const TFreeMesh mesh;
    ASSERT_TRUE(mesh.applyFormData(ring));
    // The list holds one curve at both ends, so an insertion that walks the list comes to it
    // twice.
    ASSERT_EQ(mesh.colsEdges().first(), mesh.colsEdges().last());

    mesh.insertUnder(0);
    EXPECT_EQ(mesh.rowsCount(), 2);
    // Curves are told apart by the address of their shared data, so two handles to one curve count
    // as one.
    QSet<const GraphicsData*> seen;
    for (const vCurve& column : mesh.colsEdges()) {
        if (seen.contains(column.vxGraphics::data()))
            continue;
        seen.insert(column.vxGraphics::data());
        // Two ends and one new crossing; a second split of the shared column would give it four
        // nodes.
        EXPECT_EQ(column->nodesCount(), 3);
        EXPECT_EQ(crossings(column).size(), 3);
    }
    // Five list entries, four different curves.
    EXPECT_EQ(seen.size(), 4);
}

// ---------------------------------------------------------- sector units

namespace {

// In a straight cell from x0 to x1 and y0 to y1 a sector's frame is the
// cell itself: unit x runs from -1 at x0 to 1 at x1, unit y is the distance
// from the frame's row in hundreds.
QPointF unitOf(const QPointF& p, double x0, double x1, double y0)
{
    // In the cell from x = 100 to 200 with its row at y = 0, (130, 12) becomes ((130 - 150) / 50,
    // 12 / 100) = (-0.4, 0.12).
    return QPointF((p.x() - (x0 + x1) / 2) / ((x1 - x0) / 2), (p.y() - y0) / 100.0);
}

// The inverse of unitOf: in the cell from 0 to 100, (-0.5, 0.1) goes to (25, 10).
QPointF sceneOf(const QPointF& u, double x0, double x1, double y0)
{
    return QPointF((x0 + x1) / 2 + u.x() * (x1 - x0) / 2, y0 + u.y() * 100.0);
}

QVector<vNode> unit(std::initializer_list<QPointF> list)
{
    QVector<vNode> out;
    for (const QPointF& p : list)
        out.append(vNode(p, vNode::Corner));
    return out;
}

} // namespace

TEST(FreeMeshSector, ReadsTheCellsOwnCoordinates)
{
    // Two 100 x 100 cells side by side: the frame lines are 100 long already.
    const TFreeMesh mesh(QRectF(0, 0, 200, 200));
    mesh.insertRight(0);
    mesh.insertUnder(0);
    const QPointF inner[] = {QPointF(130, 12), QPointF(150, 30), QPointF(185, -7)};
    QVector<vNode>& top = mesh.rowsEdges().first()->nodesRef();
    // Inserting at index 2 from the last node to the first leaves them in rising order between the
    // crossing at x = 100 and the end at x = 200.
    for (int k = 2; k >= 0; --k)
        top.insert(2, vNode(inner[k], vNode::Corner));
    // The nodes went in through nodesRef, past the mesh, so its indexes have to be brought up to
    // date before a sector is read.
    mesh->updateIndexes();

    QVector<vNode> out;
    ASSERT_TRUE(mesh.getRowSectorUnit(1, 0, out));
    // The two crossings that bound the sector and the three nodes between them.
    ASSERT_EQ(out.size(), 5);
    expectNear(out.first().position, QPointF(-1, 0));
    expectNear(out.last().position, QPointF(1, 0));
    for (int k = 0; k < 3; ++k)
        expectNear(out.at(k + 1).position, unitOf(inner[k], 100, 200, 0));
    EXPECT_EQ(out.at(2).state, vNode::Corner);

    // The bottom row edge is measured from the row above it.
    out.clear();
    ASSERT_TRUE(mesh.getRowSectorUnit(0, 2, out));
    ASSERT_EQ(out.size(), 2);
    // The edge lies at y = 200 and the row above it at y = 100, so unit y is 100 / 100 = 1.
    expectNear(out.first().position, QPointF(-1, 1));
    expectNear(out.last().position, QPointF(1, 1));
}

TEST(FreeMeshSector, IndicesOutsideTheGridAnswerFalse)
{
    const TFreeMesh mesh = twoByTwo();
    // Columns count cells, so 2 is already outside; rows count edges, so 2 would still be the
    // bottom edge and 3 is the first one outside.
    for (const QPair<int, int>& index : {qMakePair(-1, 0), qMakePair(0, -1), qMakePair(2, 0), qMakePair(0, 3)}) {
        QVector<vNode> out;
        EXPECT_FALSE(mesh.getRowSectorUnit(index.first, index.second, out)) << index.first << " " << index.second;
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(FreeMeshSector, WritingPlacesTheNodesAndReadingGivesTheUnitBack)
{
    struct Case
    {
        const char* name;
        QVector<vNode> unit;
    };
    const Case cases[] = {
        {"more_nodes", unit({QPointF(-1, 0), QPointF(-0.5, 0.1), QPointF(0, 0.25), QPointF(0.5, 0.1), QPointF(1, 0)})},
        {"as_many", unit({QPointF(-1, 0), QPointF(-0.3, 0.2), QPointF(0.6, -0.1), QPointF(1, 0)})},
        {"fewer", unit({QPointF(-1, 0), QPointF(0.2, -0.3), QPointF(1, 0)})},
        {"just_the_crossings", unit({QPointF(-1, 0), QPointF(1, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh(QRectF(0, 0, 200, 100));
        mesh.insertRight(0);
        // Two nodes inside the left sector to begin with.
        QVector<vNode>& top = mesh.rowsEdges().first()->nodesRef();
        // Inserts the same node twice. The units below bring three, two, one and no inner nodes,
        // so the sector has to grow, stay, shrink and empty.
        top.insert(1, 2, vNode(QPointF(50, 5), vNode::Corner));
        mesh->updateIndexes();

        mesh.setRowSectorUnit(0, 0, c.unit);
        const vCurve edge = mesh.rowsEdges().first();
        // The unit includes both crossings of the left sector; the one node more is the right end
        // of the row.
        ASSERT_EQ(edge->nodesCount(), c.unit.size() + 1);
        // Skips the unit's first and last node, which stand for the crossings.
        for (int k = 1; k + 1 < c.unit.size(); ++k)
            expectNear(edge->nodes().at(k).position, sceneOf(c.unit.at(k).position, 0, 100, 0));
        expectNear(edge->nodes().last().position, QPointF(200, 0));

        QVector<vNode> back;
        ASSERT_TRUE(mesh.getRowSectorUnit(0, 0, back));
        ASSERT_EQ(back.size(), c.unit.size());
        for (int k = 0; k < back.size(); ++k)
            expectNear(back.at(k).position, c.unit.at(k).position);
    }
}

TEST(FreeMeshSector, ARoundTripOnABentMeshMovesNothing)
{
    TFreeMesh mesh(QRectF(0, 0, 300, 200));
    mesh.insertRight(0);
    mesh.insertUnder(0);
    // The middle crossing moves; the row through it follows on the next check.
    mesh->reset_s();
    const vCurve middle = mesh.colsEdges().at(1);
    // Node 1 of the middle column is its crossing with the middle row, at (150, 100) until now.
    // Moving it makes the cells around it uneven, so the frames are no longer plain rectangles.
    middle->moveNodeTo(1, QPointF(135, 120));
    middle->doChanged_s();
    mesh->checkChanges_s();
    ASSERT_EQ(mesh.rowsEdges().at(1)->nodes().at(1).position, QPointF(135, 120));
    for (const vCurve& edge : mesh.rowsEdges()) {
        QVector<vNode>& nodes = edge->nodesRef();
        const double y = nodes.first().position.y();
        // After this insertion the middle crossing is node 2, so index 3 below lands behind it and
        // each sector gets one inner node.
        nodes.insert(1, vNode(QPointF(60, y + 12), vNode::Corner));
        nodes.insert(3, vNode(QPointF(210, y - 9), vNode::Corner));
    }
    mesh->updateIndexes();
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row <= 2; ++row) {
            SCOPED_TRACE(std::to_string(col) + " " + std::to_string(row));
            const QVector<QPointF> before = points(mesh.rowsEdges().at(row));
            QVector<vNode> read;
            ASSERT_TRUE(mesh.getRowSectorUnit(col, row, read));
            ASSERT_EQ(read.size(), 3);
            mesh.setRowSectorUnit(col, row, read);
            const QVector<QPointF> after = points(mesh.rowsEdges().at(row));
            // The whole row is compared, so a write that disturbs the neighbouring sector shows as
            // well.
            ASSERT_EQ(after.size(), before.size());
            for (int k = 0; k < after.size(); ++k)
                EXPECT_LE(QLineF(before.at(k), after.at(k)).length(), 1e-9) << k;
        }
    }
}

TEST(FreeMeshSector, CrossingsAndLockedNodesStayWhateverTheUnitSays)
{
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    mesh.insertRight(0);
    QVector<vNode>& top = mesh.rowsEdges().first()->nodesRef();
    // The locked node comes first of the two inner ones, so it is paired with the unit's second
    // node.
    top.insert(1, vNode(QPointF(40, 5), vNode::Corner | vNode::TransformLock));
    top.insert(2, vNode(QPointF(60, 5), vNode::Corner));
    mesh->updateIndexes();

    // Both ends are off the crossings on purpose: (-0.9, 0.3) would put the first one at (5, 30).
    // The two inner nodes ask for the same place, (75, 50), which only the unlocked one may take.
    mesh.setRowSectorUnit(0, 0, unit({QPointF(-0.9, 0.3), QPointF(0.5, 0.5), QPointF(0.5, 0.5), QPointF(0.7, 0.2)}));
    const vCurve edge = mesh.rowsEdges().first();
    ASSERT_EQ(edge->nodesCount(), 5);
    expectNear(edge->nodes().at(0).position, QPointF(0, 0));
    expectNear(edge->nodes().at(1).position, QPointF(40, 5));
    expectNear(edge->nodes().at(2).position, sceneOf(QPointF(0.5, 0.5), 0, 100, 0));
    expectNear(edge->nodes().at(3).position, QPointF(100, 0));
    EXPECT_TRUE(edge->nodes().at(1).state & vNode::TransformLock);
}

TEST(FreeMeshSector, AnEmptyUnitLeavesTheEdgeAlone)
{
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    mesh.insertRight(0);
    const QVector<QPointF> before = points(mesh.rowsEdges().first());
    // An empty unit has not even the two ends of a sector, so there is nothing to write; the row
    // keeps its three nodes and their crossing bits.
    mesh.setRowSectorUnit(0, 0, QVector<vNode>());
    EXPECT_EQ(points(mesh.rowsEdges().first()), before);
    EXPECT_EQ(crossings(mesh.rowsEdges().first()).size(), 3);
}
