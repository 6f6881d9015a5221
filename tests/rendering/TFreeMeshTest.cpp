// The free mesh as an object: what a new one holds, outlines, grids from
// outlines and from form generators, edge removal, crossing lookup,
// settings, and painting one template per level.
#include "rendering/TFreeMesh.h"

#include "GroupTestSupport.h"

#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/FormGeneratorData.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QVector>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The bit of a node's state that crossingCount reads; the tests take it as the mark of a node
// where a row edge and a column edge meet.
const int Crossing = 0x40;

// Keeps node order, so comparing two results checks the direction an edge runs in as well as where
// it lies. Node type and state are dropped.
QVector<QPointF> points(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& n : curve->nodes())
        out.append(n.position);
    return out;
}

// Counts marked nodes, not nodes in all: an edge can have more nodes than crossings, as the meshes
// in RemovingAnEdge do once a line is taken out.
int crossingCount(const vCurve& curve)
{
    int count = 0;
    for (const vNode& n : curve->nodes())
        count += (n.state & Crossing) ? 1 : 0;
    return count;
}

// 2 x 2 straight cells over (0, 0, 200, 100).
TFreeMesh twoByTwo()
{
    // One column and one row are split off the single starting cell, so each list holds three
    // edges and the inner one is at index 1, where the tests pick it up.
    TFreeMesh mesh(QRectF(0, 0, 200, 100));
    mesh.insertRight(0);
    mesh.insertUnder(0);
    return mesh;
}

// A grid of straight lines: `rows` + 1 horizontal lines across `columns` + 1
// vertical ones, each line crossing every line of the other direction.
FormGeneratorData lattice(int rows, int columns)
{
    // lastRow and lastColumn are the indexes of the last lines, not the numbers of lines:
    // lattice(2, 3) has 3 rows of 4 nodes and 4 columns of 3 nodes, spaced 10 apart, covering 30
    // by 20.
    FormGeneratorData data;
    data.lastRow = rows;
    data.lastColumn = columns;
    for (int r = 0; r <= rows; ++r) {
        FormCurve line;
        for (int c = 0; c <= columns; ++c) {
            line.nodes.append(vNode(QPointF(10.0 * c, 10.0 * r), vNode::Corner));
            // Entry c is the index, within this line, of the node where column c crosses it. Every
            // node here is a crossing, so index and entry are equal.
            line.crossings.append(c);
        }
        data.rows.append(line);
    }
    // The columns repeat the same points, so node r of column c lies exactly on node c of row r.
    for (int c = 0; c <= columns; ++c) {
        FormCurve line;
        for (int r = 0; r <= rows; ++r) {
            line.nodes.append(vNode(QPointF(10.0 * c, 10.0 * r), vNode::Corner));
            line.crossings.append(r);
        }
        data.columns.append(line);
    }
    return data;
}

} // namespace

TEST(FreeMesh, ANewMeshIsOneRectangularCell)
{
    // The offset origin and unequal sides make a swapped axis or a forgotten origin show up in the
    // expected points.
    const TFreeMesh mesh(QRectF(10, 20, 100, 50));
    EXPECT_EQ(mesh->objectType(), 0x1004101u);
    EXPECT_EQ(mesh->caption(), QStringLiteral("Layer"));
    EXPECT_EQ(mesh.rowsCount(), 1);
    EXPECT_EQ(mesh.colsCount(), 1);
    ASSERT_EQ(mesh.rowsEdges().size(), 2);
    ASSERT_EQ(mesh.colsEdges().size(), 2);
    // Row edges run left to right and column edges top to bottom, with the top row and the left
    // column first in their lists.
    EXPECT_EQ(points(mesh.rowsEdges().first()), (QVector<QPointF>{QPointF(10, 20), QPointF(110, 20)}));
    EXPECT_EQ(points(mesh.rowsEdges().last()), (QVector<QPointF>{QPointF(10, 70), QPointF(110, 70)}));
    EXPECT_EQ(points(mesh.colsEdges().first()), (QVector<QPointF>{QPointF(10, 20), QPointF(10, 70)}));
    EXPECT_EQ(points(mesh.colsEdges().last()), (QVector<QPointF>{QPointF(110, 20), QPointF(110, 70)}));
    // A new edge is just its two end nodes, and both are crossings because each corner belongs to
    // a row and to a column.
    for (const vCurve& edge : mesh.rowsEdges() + mesh.colsEdges()) {
        EXPECT_EQ(crossingCount(edge), 2);
        EXPECT_EQ(edge->owner(), TGraphicsBase(mesh));
    }
    // Four edges of two nodes each: every corner is counted twice, once for each edge that ends
    // there.
    EXPECT_EQ(mesh.formCurve()->nodesCount(), 8);
    EXPECT_EQ(mesh->boundingRect(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(mesh->formBounds(), QRectF(10, 20, 100, 50));
    EXPECT_TRUE(mesh.isRectForm());
    EXPECT_EQ(mesh->flags(), 0);
    EXPECT_FALSE(mesh.isZMaskEnbl());
    EXPECT_EQ(mesh.zMaskQuality(), 1);
    EXPECT_EQ(mesh.zOrder(), 0);
    // The centre point is a setting of its own and is not derived from the form, whose middle
    // would be (60, 45).
    EXPECT_EQ(mesh.centerPoint(), QPointF(0, 0));
    EXPECT_FALSE(mesh.maskByForm());
    EXPECT_FALSE(mesh.isUnbounded());
    EXPECT_TRUE(mesh->cacheTimer().isSingleShot());
    EXPECT_EQ(mesh->cacheTimer().interval(), 50);
    // Unit coordinates spread evenly over the rectangle: (0.25, 0.6) gives (10 + 25, 20 + 30) =
    // (35, 50).
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 0.6, 1.0})
            EXPECT_EQ(mesh.getNewXY(QPointF(u, v)), QPointF(10 + 100 * u, 20 + 50 * v));

    EXPECT_EQ(TFreeMesh().formCurve()->nodesCount(), 8);
    EXPECT_EQ(TFreeMesh()->boundingRect(), QRectF(0, 0, 100, 100));
    const TGraphicsPersistent made = TFreeMesh::createInstance();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->objectType(), 0x1004101u);
    // Despite the variable's name, the new data does not take over this mesh's rectangle: it
    // starts with the default one of 100 by 100 at the origin.
    GraphicsData* copy = mesh->createData();
    EXPECT_EQ(copy->objectType(), 0x1004101u);
    EXPECT_EQ(TFreeMesh(vxGraphics(copy))->boundingRect(), QRectF(0, 0, 100, 100));
    // Its edges hold a new mesh as their owner; deleted without a handle, it
    // lets go of them and is deleted once.
    delete mesh->createData();
}

TEST(FreeMesh, ANullHandleAnswersTheQuestionsThatTestForIt)
{
    // A handle built on an empty vxGraphics has no mesh behind it, unlike TFreeMesh(), which makes
    // one. The braces matter: with parentheses the line would declare a function.
    const TFreeMesh none{vxGraphics()};
    EXPECT_EQ(none.formCalculator(), nullptr);
    EXPECT_FALSE(none.isZMaskEnbl());
    const TFreeMesh mesh;
    EXPECT_EQ(mesh.formCalculator(), static_cast<FormCalculator*>(mesh.data()));
}

TEST(FreeMesh, SideCountsGoToTheSidesTheyName)
{
    // top 5 nodes, right 3, bottom 7, left 2: 13 pieces round the outline.
    QVector<QPointF> outline;
    // The outline runs clockwise from the top left: 5 points along the top, 2 more down the right
    // side and 6 along the bottom, ending at (0, 100). The left side adds no point; it is the
    // piece that closes the curve.
    for (int k = 0; k <= 4; ++k)
        outline << QPointF(25.0 * k, 0);
    outline << QPointF(100, 50) << QPointF(100, 100);
    for (int k = 1; k <= 6; ++k)
        outline << QPointF(100 - 100.0 * k / 6, 100);
    const vCurve curve(outline, true);

    const TFreeMesh mesh;
    // The counts go top, left, bottom, right, which is not the order of the outline. All four
    // differ, so any mix-up shows. A side of n nodes uses n - 1 pieces: 4 + 1 + 6 + 2 = 13.
    mesh.setFormCurve(curve, 5, 2, 7, 3);
    ASSERT_EQ(mesh.rowsEdges().size(), 2);
    EXPECT_EQ(mesh.rowsEdges().first()->nodesCount(), 5);
    EXPECT_EQ(mesh.rowsEdges().last()->nodesCount(), 7);
    EXPECT_EQ(mesh.colsEdges().first()->nodesCount(), 2);
    EXPECT_EQ(mesh.colsEdges().last()->nodesCount(), 3);
    // The outline passes the bottom from right to left, yet the bottom row must start at the left
    // like every other row.
    EXPECT_EQ(points(mesh.rowsEdges().last()).first(), QPointF(0, 100));
    EXPECT_EQ(points(mesh.colsEdges().last()).last(), QPointF(100, 100));
    // 17 nodes from 13 points, because the four corners are counted in both sides that meet there.
    EXPECT_EQ(mesh.formCurve()->nodesCount(), 5 + 3 + 7 + 2);
    EXPECT_FALSE(mesh.isRectForm());

    // Counts the outline has no pieces for leave the grid as it was.
    const QList<vCurve> rows = mesh.rowsEdges();
    // The first call asks for 8 + 1 + 6 + 2 = 17 pieces out of 13. The second gives the left side
    // a single node, which makes no piece at all.
    mesh.setFormCurve(curve, 9, 2, 7, 3);
    mesh.setFormCurve(curve, 5, 1, 7, 3);
    EXPECT_EQ(mesh.rowsEdges(), rows);
}

TEST(FreeMesh, RemovingAnEdge)
{
    struct Case
    {
        const char* name;
        // A function rather than an edge, since the mesh it picks from is only built inside the
        // loop.
        std::function<vCurve(const TFreeMesh&)> pick;
        int flag;
        int rows;
        int columns;
    };
    // Outer edges, locked edges and a curve that is not in the mesh must leave 2 x 2 cells. The
    // last two cases set the lock of the other direction, which must not hold the edge back.
    const Case cases[] = {
        {"top_row", [](const TFreeMesh& m) { return m.rowsEdges().first(); }, 0, 2, 2},
        {"bottom_row", [](const TFreeMesh& m) { return m.rowsEdges().last(); }, 0, 2, 2},
        {"left_side", [](const TFreeMesh& m) { return m.colsEdges().first(); }, 0, 2, 2},
        {"locked_row", [](const TFreeMesh& m) { return m.rowsEdges().at(1); }, TFreeMesh::NoRowRemove, 2, 2},
        {"locked_column", [](const TFreeMesh& m) { return m.colsEdges().at(1); }, TFreeMesh::NoColRemove, 2, 2},
        {"no_edge", [](const TFreeMesh&) { return vCurve(QPointF(0, 0), QPointF(1, 1)); }, 0, 2, 2},
        {"inner_row", [](const TFreeMesh& m) { return m.rowsEdges().at(1); }, TFreeMesh::NoColRemove, 1, 2},
        {"inner_column", [](const TFreeMesh& m) { return m.colsEdges().at(1); }, TFreeMesh::NoRowRemove, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh = twoByTwo();
        mesh.setFlag(c.flag, true);
        const vCurve removed = c.pick(mesh);
        // Must be asked before the removal, since afterwards the edge is in neither list. The
        // curve from outside the mesh counts as a column here, so the rows are the edges checked
        // for it.
        const bool row = mesh.rowsEdges().contains(removed);
        const QList<vCurve> across = row ? mesh.colsEdges() : mesh.rowsEdges();
        mesh.removeEdge(removed);
        EXPECT_EQ(mesh.rowsCount(), c.rows);
        EXPECT_EQ(mesh.colsCount(), c.columns);
        // A direction with n cells has n + 1 edges, so 1 row and 2 columns leave 2 + 3 = 5.
        EXPECT_EQ(mesh.rowsEdges().size() + mesh.colsEdges().size(), c.rows + c.columns + 2);
        const bool gone = c.rows + c.columns < 4;
        // The crossing node stays; only its mark goes.
        for (const vCurve& edge : across) {
            EXPECT_EQ(edge->nodesCount(), 3);
            EXPECT_EQ(crossingCount(edge), gone ? 2 : 3);
        }
        if (gone) {
            EXPECT_FALSE(mesh.rowsEdges().contains(removed) || mesh.colsEdges().contains(removed));
            // Taking out a straight inner line must not bend the mapping: (0.3, 0.5) still lands
            // on (60, 50).
            for (double u : {0.0, 0.3, 0.5, 1.0})
                EXPECT_EQ(mesh.getNewXY(QPointF(u, 0.5)), QPointF(200 * u, 50));
        }
    }
}

TEST(FreeMesh, CrossingLookupFindsTheSectorOfARowNode)
{
    const TFreeMesh mesh = twoByTwo();
    const vCurve row = mesh.rowsEdges().at(1);
    struct Case
    {
        unsigned int id;
        int node;
        bool found;
        int col;
    };
    // A node belongs to the segment that ends at it, so node 2 gives column 1; node 0 ends none
    // and falls to column 0. Node 3 is past the row's three nodes, and the last id is meant to
    // match no edge.
    const Case cases[] = {{row->objectId(), 0, true, 0},  {row->objectId(), 1, true, 0},
                          {row->objectId(), 2, true, 1},  {row->objectId(), 3, false, -1},
                          {row->objectId() + 1000, 0, false, -1}};
    for (const Case& c : cases) {
        // Preset to -1 because a failed lookup must leave both at that value.
        int col = -1, r = -1;
        EXPECT_EQ(mesh.getSegByRowNode(c.id, c.node, col, r), c.found) << c.node;
        EXPECT_EQ(col, c.col) << c.node;
        EXPECT_EQ(r, c.found ? 1 : -1) << c.node;
    }
}

TEST(FreeMesh, AnOutlineOnThePictureFrameIsUnboundedForGood)
{
    const TPict picture(QImage(300, 150, QImage::Format_ARGB32), 2.0, 2.0);
    // Read from the picture, so the cases do not depend on how its size and the two factors
    // combine.
    const QRectF frame = picture->boundingRect();
    struct Case
    {
        QRectF rect;
        bool unbounded;
    };
    // adjusted() shifts left, top, right and bottom in turn. Shifts up to 0.009 still count as
    // lying on the frame, while 0.02 on one side is already too far.
    for (const Case c : {Case{frame.adjusted(0.005, -0.005, 0.009, 0.0), true},
                         Case{frame.adjusted(0.02, 0, 0, 0), false}}) {
        const TFreeMesh mesh(c.rect);
        mesh->setOwnSourcePict(picture);
        EXPECT_EQ(mesh.isUnbounded(), c.unbounded);
        // The new rectangle is nowhere near the frame, yet the first mesh stays unbounded: the
        // state is not worked out again from the current form.
        mesh.setFormRect(QRectF(500, 500, 10, 10));
        EXPECT_EQ(mesh.isUnbounded(), c.unbounded);
    }
}

TEST(FreeMesh, FormGeneratorGridsAreTakenWhole)
{
    const TFreeMesh mesh;
    const TLinearStrokesTemplate t;
    mesh->addTemplate(t);
    // Cleared so that a flag found set below was raised by applyFormData and not by adding the
    // template.
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
    FormGeneratorData data = lattice(2, 3);
    data.flags = TFreeMesh::NoColInsert;
    ASSERT_TRUE(mesh.applyFormData(data));
    EXPECT_EQ(mesh.rowsCount(), 2);
    EXPECT_EQ(mesh.colsCount(), 3);
    EXPECT_TRUE(mesh.flag(TFreeMesh::NoColInsert));
    EXPECT_FALSE(t->needSources);
    EXPECT_TRUE(t->needContinuity);
    EXPECT_EQ(mesh->formBounds(), QRectF(0, 0, 30, 20));
    for (const vCurve& edge : mesh.rowsEdges() + mesh.colsEdges())
        EXPECT_EQ(edge->owner(), TGraphicsBase(mesh));
    // The table is indexed by column first, then row. In the lattice every node is a crossing, so
    // each pair equals its own indexes.
    for (int c = 0; c <= 3; ++c)
        for (int r = 0; r <= 2; ++r)
            EXPECT_EQ(mesh->crossingTable().at(c).at(r), qMakePair(c, r));
    // Half of 30 and a quarter of 20. The point falls inside a cell, between the columns at 10 and
    // 20, so it is interpolated and not read off a node.
    EXPECT_EQ(mesh.getNewXY(QPointF(0.5, 0.25)), QPointF(15, 5));
}

TEST(FreeMesh, AClosedFormGridIsARing)
{
    const FormGeneratorData ring = grouptest::ringForm({0, 1, 2, 3});
    const TFreeMesh mesh;
    ASSERT_TRUE(mesh.applyFormData(ring));
    // Four distinct columns, with the first listed again at the end so that the last cell has a
    // right side.
    ASSERT_EQ(mesh.colsEdges().size(), 5);
    EXPECT_EQ(mesh.colsEdges().last(), mesh.colsEdges().first());
    for (const vCurve& row : mesh.rowsEdges()) {
        EXPECT_TRUE(row->isClosed());
        EXPECT_EQ(row->nodesCount(), 4);
    }
    // The rows have only nodes 0 to 3, so the 4 at the seam is not wrapped back to 0.
    EXPECT_EQ(mesh->crossingTable().at(4).at(1), qMakePair(4, 1));
}

TEST(FreeMesh, FormGeneratorGridsThatDoNotHoldTogetherAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(FormGeneratorData&)> spoil;
    };
    // Each entry damages a sound 2 x 3 lattice in its own way. In the huge case both counts are
    // the largest 32-bit int, where adding one to get the number of lines would overflow.
    const Case cases[] = {
        {"more_rows_counted", [](FormGeneratorData& d) { d.lastRow = 3; }},
        {"fewer_columns_counted", [](FormGeneratorData& d) { d.lastColumn = 1; }},
        {"huge_counts", [](FormGeneratorData& d) { d.lastRow = d.lastColumn = 0x7fffffff; }},
        {"one_row", [](FormGeneratorData& d) {
             // One line does agree with lastRow 0, but there is no second row to bound a cell.
             d.lastRow = 0;
             d.rows.removeLast();
             d.rows.removeLast();
         }},
        {"crossing_past_the_nodes", [](FormGeneratorData& d) { d.rows[1].crossings[2] = 7; }},
        {"negative_crossing", [](FormGeneratorData& d) { d.columns[0].crossings[0] = -1; }},
        {"crossing_missing", [](FormGeneratorData& d) { d.rows[1].crossings.removeLast(); }},
        {"crossing_too_many", [](FormGeneratorData& d) {
             // Index 3 is valid for the added node; what is wrong is a fourth crossing where there
             // are only three rows.
             d.columns[1].nodes.append(vNode(10, 30, vNode::Corner));
             d.columns[1].crossings.append(3);
         }},
        {"one_node_line", [](FormGeneratorData& d) {
             // The remaining index is in range, but a single node makes no line.
             d.columns[2].nodes.resize(1);
             d.columns[2].crossings = {0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh = twoByTwo();
        const QList<vCurve> rows = mesh.rowsEdges();
        const QList<vCurve> columns = mesh.colsEdges();
        // Built afresh for each case, so damage does not add up. Its 2 x 3 cells differ from the
        // mesh's 2 x 2, which would give away a grid taken in part.
        FormGeneratorData data = lattice(2, 3);
        // Set so that the last check can tell whether the flags were applied before the grid was
        // refused.
        data.flags = TFreeMesh::NoRowRemove;
        c.spoil(data);
        EXPECT_FALSE(mesh.applyFormData(data));
        EXPECT_EQ(mesh.rowsEdges(), rows);
        EXPECT_EQ(mesh.colsEdges(), columns);
        EXPECT_EQ(mesh.rowsCount(), 2);
        EXPECT_EQ(mesh.colsCount(), 2);
        EXPECT_EQ(mesh->flags(), 0);
    }
}

TEST(FreeMesh, SettingsSignalWhatTheyChange)
{
    const TFreeMesh mesh;
    TLinearStrokesTemplate t;
    mesh->addTemplate(t);
    // Both kinds of signal stay set until cleared, so this runs before each setter whose effect is
    // checked.
    const auto settle = [&] {
        t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
        mesh->setChangeState(0);
    };

    settle();
    mesh.setZMaskEnbl(true);
    EXPECT_TRUE(t->needSources);
    EXPECT_EQ(mesh->changeState(), 2);
    settle();
    // Setting the value it already has must signal nothing, which spares the templates needless
    // work.
    mesh.setZMaskEnbl(true);
    EXPECT_FALSE(t->needSources);
    EXPECT_EQ(mesh->changeState(), 0);

    // The form decides the mask: the next build rasterises it again.
    mesh->setMaskRect(QRectF(0, 0, 10, 10));
    (void)mesh->getFormMask();
    // Setting the mask rectangle and fetching the mask come first, so there is something to
    // discard; clearing here keeps their signals out of the checks.
    settle();
    mesh.setMaskByForm(true);
    EXPECT_TRUE(mesh.maskByForm());
    EXPECT_TRUE(mesh->isFormMaskDirty());
    EXPECT_TRUE(mesh->isZMaskDirty());
    EXPECT_EQ(mesh->maskRect(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(t->needSources);

    // The z-mask settings are kept even while it is off; nothing is built.
    mesh.setZMaskEnbl(false);
    // The first argument becomes the z-order, the second the quality.
    mesh.createZMask(3, 6);
    EXPECT_EQ(mesh.zOrder(), 3);
    EXPECT_EQ(mesh.zMaskQuality(), 6);
    EXPECT_TRUE(mesh->zEdgesPositive().isEmpty());
    EXPECT_TRUE(mesh->zUnitPolygonsOther().isEmpty());

    mesh.setCenterPoint(QPointF(3, 4));
    EXPECT_EQ(mesh.centerPoint(), QPointF(3, 4));
    // The mesh has only the edges of its single cell, and those do not count as free curves.
    EXPECT_FALSE(mesh.hasFreeCurves());
}

