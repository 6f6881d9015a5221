#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "templates/FormCalculator.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

const int Columns = 3;
const int Rows = 2;

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

struct Bez
{
    QPointF p[4];
};

// de Casteljau: the reference never goes through the power form.
QPointF bez(const Bez& b, double t)
{
    QPointF q[4] = {b.p[0], b.p[1], b.p[2], b.p[3]};
    for (int level = 3; level > 0; --level)
        for (int i = 0; i < level; ++i)
            q[i] = q[i] * (1 - t) + q[i + 1] * t;
    return q[0];
}

// One edge of the reference grid: per cell the Bezier pieces it runs through.
struct RefEdge
{
    QVector<QVector<Bez>> cells;

    // The edge at local coordinate s of a cell, pieces parametrised evenly;
    // outside the square the straight extension that mirrors the end nodes.
    QPointF at(int cell, double s) const
    {
        const QVector<Bez>& pieces = cells.at(cell);
        const int span = pieces.size();
        if (cell == 0 && s < 0) {
            const Bez& f = pieces.first();
            return f.p[0] + span * s * (f.p[1] - f.p[0]);
        }
        if (cell == cells.size() - 1 && s > 1) {
            const Bez& l = pieces.last();
            return l.p[3] + span * (s - 1) * (l.p[3] - l.p[2]);
        }
        const double k = span * s;
        const int i = std::min(std::max(int(std::floor(k)), 0), span - 1);
        return bez(pieces.at(i), k - i);
    }

    vCurve curve() const
    {
        QVector<vNode> nodes{vNode(cells.first().first().p[0], vNode::Corner | FormCalculator::CrossingNode)};
        for (const QVector<Bez>& pieces : cells)
            for (int i = 0; i < pieces.size(); ++i) {
                const bool crossing = i == pieces.size() - 1;
                nodes << vNode(pieces.at(i).p[1], vNode::Control) << vNode(pieces.at(i).p[2], vNode::Control)
                      << vNode(pieces.at(i).p[3], vNode::Corner | (crossing ? FormCalculator::CrossingNode : 0));
            }
        return vCurve(nodes, false);
    }
};

// A gently bent form about 200 x 150 points.
QPointF bend(double x, double y)
{
    return QPointF(20 + 200 * x + 15 * std::sin(3 * y) + 10 * x * y,
                   30 + 150 * y + 12 * std::sin(4 * x) - 8 * x * y);
}

// Pieces of the edge from `from` to `to` in unit coordinates: `span` cubics
// whose controls are pushed off the straight line by `push`.
QVector<Bez> edgePieces(QPointF from, QPointF to, int span, QPointF push)
{
    QVector<Bez> pieces;
    for (int j = 0; j < span; ++j) {
        const QPointF a = from + (to - from) * (double(j) / span);
        const QPointF b = from + (to - from) * (double(j + 1) / span);
        const double sign = (j % 2) ? -1.0 : 1.0;
        pieces << Bez{{bend(a.x(), a.y()), bend(a.x() + (b.x() - a.x()) / 3, a.y() + (b.y() - a.y()) / 3) + sign * push,
                       bend(a.x() + 2 * (b.x() - a.x()) / 3, a.y() + 2 * (b.y() - a.y()) / 3) - 0.5 * sign * push,
                       bend(b.x(), b.y())}};
    }
    return pieces;
}

// The 3 x 2 grid with cubic edges; the border cells run over two or three
// pieces of their edges, so that extrapolating them by the parameter alone
// would leave the extension pieces.
struct RefGrid
{
    QVector<RefEdge> rows, columns;

    RefGrid()
    {
        const int rowSpans[Columns] = {2, 1, 3};
        const int columnSpans[Rows] = {2, 3};
        for (int r = 0; r <= Rows; ++r) {
            RefEdge e;
            for (int c = 0; c < Columns; ++c)
                e.cells << edgePieces(QPointF(double(c) / Columns, double(r) / Rows),
                                      QPointF(double(c + 1) / Columns, double(r) / Rows), rowSpans[c],
                                      QPointF(0, 3 + r));
            rows << e;
        }
        for (int c = 0; c <= Columns; ++c) {
            RefEdge e;
            for (int r = 0; r < Rows; ++r)
                e.cells << edgePieces(QPointF(double(c) / Columns, double(r) / Rows),
                                      QPointF(double(c) / Columns, double(r + 1) / Rows), columnSpans[r],
                                      QPointF(2 + c, 0));
            columns << e;
        }
    }

    FormCalculator form() const
    {
        FormCalculator f;
        for (const RefEdge& e : rows)
            f.rowEdges() << e.curve();
        for (const RefEdge& e : columns)
            f.columnEdges() << e.curve();
        f.setRowsCount(Rows);
        f.setColumnsCount(Columns);
        EXPECT_TRUE(f.updateIndexes());
        return f;
    }

    static int cell(double u, int count, double& s)
    {
        const int i = u < 0 ? 0 : u > 1 ? count - 1 : std::min(int(std::floor(u * count)), count - 1);
        s = u * count - i;
        return i;
    }

    // The bilinearly blended Coons patch of the cell, written out.
    QPointF map(double u, double v) const
    {
        double s, t;
        const int c = cell(u, Columns, s);
        const int r = cell(v, Rows, t);
        const QPointF a0 = rows.at(r).at(c, s), a1 = rows.at(r + 1).at(c, s);
        const QPointF b0 = columns.at(c).at(r, t), b1 = columns.at(c + 1).at(r, t);
        const QPointF c00 = rows.at(r).at(c, 0), c10 = rows.at(r).at(c, 1);
        const QPointF c01 = rows.at(r + 1).at(c, 0), c11 = rows.at(r + 1).at(c, 1);
        const QPointF ruled = a0 * (1 - t) + a1 * t + b0 * (1 - s) + b1 * s;
        const QPointF corners = c00 * (1 - s) * (1 - t) + c10 * s * (1 - t) + c01 * (1 - s) * t + c11 * s * t;
        return ruled - corners;
    }
};

FormCalculator squareForm(const QRectF& r)
{
    FormCalculator form;
    EXPECT_TRUE(form.createGrid(vCurve(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true),
                                2, 2, 2, 2));
    return form;
}

} // namespace

TEST(FormCalculatorTest, CellsAreCoonsPatchesOfTheirEdges)
{
    const RefGrid ref;
    FormCalculator form = ref.form();
    // From two cells before the square to two cells after it, cell borders
    // and the joints of pieces within cells included.
    QVector<double> us{7.0 / 9, 8.0 / 9}, vs{2.0 / 3, 5.0 / 6};
    for (int i = -40; i <= 100; ++i)
        us << i / 60.0;
    for (int j = -40; j <= 80; ++j)
        vs << j / 40.0;
    for (double u : us)
        for (double v : vs)
            ASSERT_LT(dist(form.getNewXY(u, v), ref.map(u, v)), 1e-9) << "u " << u << " v " << v;
    // Row by row, so that the cell changes with nearly every point.
    FormCalculator again = ref.form();
    for (double u : us)
        for (double v : vs)
            ASSERT_LT(dist(again.getNewXY(v, u), ref.map(v, u)), 1e-9) << "u " << v << " v " << u;
    // A copy maps alike.
    FormCalculator copy = form;
    EXPECT_LT(dist(copy.getNewXY(0.7, 0.2), ref.map(0.7, 0.2)), 1e-9);
}

// Points beyond a side land beyond it and move away steadily as they go
// further out; they never fold back inside the form.
TEST(FormCalculatorTest, PointsOutsideTheSquareStayOutsideTheForm)
{
    const RefGrid ref;
    FormCalculator form = ref.form();
    QPolygonF outline;
    for (int i = 0; i < 100; ++i)
        outline << form.getNewXY(i / 100.0, 0);
    for (int i = 0; i < 100; ++i)
        outline << form.getNewXY(1, i / 100.0);
    for (int i = 0; i < 100; ++i)
        outline << form.getNewXY(1 - i / 100.0, 1);
    for (int i = 0; i < 100; ++i)
        outline << form.getNewXY(0, 1 - i / 100.0);

    struct Side
    {
        const char* name;
        QPointF border; // a point on the side
        QPointF out;    // unit direction out of the square
    };
    const Side sides[] = {{"left", {0, 0.4}, {-1, 0}},
                          {"right", {1, 0.6}, {1, 0}},
                          {"top", {0.2, 0}, {0, -1}},
                          {"bottom", {0.9, 1}, {0, 1}}};
    for (const Side& side : sides) {
        const QPointF onBorder = form.getNewXY(side.border.x(), side.border.y());
        double previous = 0;
        for (int k = 1; k <= 12; ++k) {
            const QPointF unit = side.border + side.out * (0.05 * k);
            const QPointF p = form.getNewXY(unit.x(), unit.y());
            EXPECT_FALSE(outline.containsPoint(p, Qt::OddEvenFill)) << side.name << " " << 0.05 * k;
            const double d = dist(p, onBorder);
            EXPECT_GT(d, previous) << side.name << " " << 0.05 * k;
            previous = d;
        }
    }
}

TEST(FormCalculatorTest, AStraightSquareMapsOntoItself)
{
    const QRectF r(10, 20, 300, 200);
    FormCalculator form = squareForm(r);
    const QVector<FormCalculator::Crossing> column0{{0, 0}, {0, 1}}, column1{{1, 0}, {1, 1}};
    ASSERT_EQ(form.crossingTable().size(), 2);
    EXPECT_EQ(form.crossingTable().at(0), column0);
    EXPECT_EQ(form.crossingTable().at(1), column1);
    for (const QList<vCurve>* edges : {&form.rowEdges(), &form.columnEdges()})
        for (const vCurve& e : *edges) {
            ASSERT_EQ(e->nodesCount(), 2);
            EXPECT_TRUE(e->nodes().at(0).state & FormCalculator::CrossingNode);
            EXPECT_TRUE(e->nodes().at(1).state & FormCalculator::CrossingNode);
        }
    EXPECT_EQ(form.getNewXY(0, 0), r.topLeft());
    EXPECT_EQ(form.getNewXY(1, 1), r.bottomRight());
    for (double u : {-2.5, -0.25, 0.0, 0.3, 0.5, 1.0, 1.7, 3.0})
        for (double v : {-1.5, 0.0, 0.45, 1.0, 2.25}) {
            const QPointF expected(r.left() + u * r.width(), r.top() + v * r.height());
            EXPECT_LT(dist(form.getNewXY(u, v), expected), 1e-9) << u << " " << v;
        }
}

// A point on a cell border belongs to the cell before it, except at the
// start of the square; both sides of a border give the same point.
TEST(FormCalculatorTest, BorderPointsBelongToTheCellBeforeThem)
{
    const RefGrid ref;
    FormCalculator form = ref.form();
    struct Case
    {
        double u, v;
        int row, column;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 0},
        {1.0 / 3, 0.25, 0, 0},
        {1.0 / 3 + 1e-7, 0.25, 0, 1},
        {1.0 / 3, 0.3, 0, 0},
        {1.0 / 3 + 0.1, 0.25, 0, 1},
        {0.4, 0.5, 0, 1},
        {0.4, 0.5 + 1e-9, 1, 1},
        {0.4, 0.5, 0, 1},
        {2.0 / 3, 0.5, 0, 1},
        {0.8, 0.5 + 1e-7, 1, 2},
        {1.0, 1.0, 1, 2},
        {-0.5, 1.5, 1, 0},
    };
    for (const Case& c : cases) {
        const QPointF p = form.getNewXY(c.u, c.v);
        EXPECT_EQ(form.cachedCell(), qMakePair(c.row, c.column)) << c.u << " " << c.v;
        EXPECT_LT(dist(p, ref.map(c.u, c.v)), 1e-5);
    }
    // On the crossing of two edges, the corner itself.
    EXPECT_LT(dist(form.getNewXY(2.0 / 3, 0.5), bend(2.0 / 3, 0.5)), 1e-9);
}

TEST(FormCalculatorTest, BorderOfAGridFromAnOutlineFollowsTheOutline)
{
    // Sides of 3, 2, 4 and 2 nodes: seven cubic pieces round a blob.
    QVector<vNode> nodes;
    QVector<Bez> pieces;
    const int count = 7;
    auto anchor = [](int k) {
        const double a = 2 * M_PI * k / count + 0.3;
        return QPointF(100 + 80 * std::cos(a) + 5 * k, 100 + 60 * std::sin(a));
    };
    for (int k = 0; k < count; ++k) {
        const QPointF a = anchor(k), b = anchor((k + 1) % count);
        const Bez piece{{a, a + (b - a) / 3 + QPointF(4, -3), a + 2 * (b - a) / 3 + QPointF(-2, 5), b}};
        pieces << piece;
        nodes << vNode(a, vNode::Corner) << vNode(piece.p[1], vNode::Control) << vNode(piece.p[2], vNode::Control);
    }
    FormCalculator form;
    ASSERT_TRUE(form.createGrid(vCurve(nodes, true), 3, 2, 4, 2));
    ASSERT_EQ(form.rowEdges().size(), 2);
    ASSERT_EQ(form.columnEdges().size(), 2);
    auto outline = [&](double x) {
        const int k = std::min(int(std::floor(x)), count - 1);
        return bez(pieces.at(k), x - k);
    };
    // The outline runs top side left to right, right side down, bottom side
    // right to left and left side up.
    for (int i = 0; i <= 20; ++i) {
        const double w = i / 20.0;
        EXPECT_LT(dist(form.getNewXY(w, 0), outline(2 * w)), 1e-9) << w;
        EXPECT_LT(dist(form.getNewXY(1, w), outline(2 + w)), 1e-9) << w;
        EXPECT_LT(dist(form.getNewXY(w, 1), outline(6 - 3 * w)), 1e-9) << w;
        EXPECT_LT(dist(form.getNewXY(0, w), outline(7 - w)), 1e-9) << w;
    }
}

// A side of fewer than two nodes, or an outline too short for its sides, is
// refused and the form keeps the grid it had.
TEST(FormCalculatorTest, GridsThatCannotBeBuiltAreRefused)
{
    const QRectF r(0, 0, 100, 50);
    const vCurve square(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true);
    struct Case
    {
        int top, right, bottom, left;
    };
    const Case cases[] = {{1, 2, 2, 2}, {2, 1, 2, 2}, {2, 2, 0, 2}, {2, 2, 2, -3}, {3, 2, 2, 2}, {3, 3, 3, 3}};
    for (const Case& c : cases) {
        FormCalculator form = squareForm(QRectF(5, 5, 10, 10));
        EXPECT_FALSE(form.createGrid(square, c.top, c.right, c.bottom, c.left))
            << c.top << c.right << c.bottom << c.left;
        EXPECT_LT(dist(form.getNewXY(0.5, 0.5), QPointF(10, 10)), 1e-12);
    }
    FormCalculator form;
    EXPECT_FALSE(form.createGrid(vCurve(static_cast<CurveData*>(nullptr)), 2, 2, 2, 2));
    // Without a grid a point stays where it is.
    EXPECT_EQ(form.getNewXY(0.25, 0.75), QPointF(0.25, 0.75));
}

// Edges that do not make the grid their counts say: nothing is mapped.
TEST(FormCalculatorTest, BrokenGridsMapNothing)
{
    const RefGrid ref;
    const std::function<void(FormCalculator&)> breaks[] = {
        [](FormCalculator& f) {
            vCurve middle = f.columnEdges().at(1)->clone();
            middle->nodesRef().last().state &= ~FormCalculator::CrossingNode;
            f.columnEdges()[1] = middle;
        },
        [](FormCalculator& f) { f.rowEdges()[1] = vCurve(static_cast<CurveData*>(nullptr)); },
        [](FormCalculator& f) { f.setRowsCount(1000000); },
    };
    for (const auto& breakIt : breaks) {
        FormCalculator form = ref.form();
        form.getNewXY(0.5, 0.9);
        breakIt(form);
        EXPECT_FALSE(form.updateIndexes());
        EXPECT_EQ(form.getNewXY(0.5, 0.9), QPointF(0.5, 0.9));
    }
}

// The loaded cell serves until the grid changes; a clone loads its own.
TEST(FormCalculatorTest, ChangedEdgesAreSeenAfterTheGridIsReindexed)
{
    FormCalculator form = squareForm(QRectF(0, 0, 100, 100));
    EXPECT_EQ(form.getNewXY(0.5, 0.5), QPointF(50, 50));
    EXPECT_EQ(form.cachedCell(), qMakePair(0, 0));
    // Pull the right side out by 40 points.
    vCurve right = form.columnEdges().at(1);
    right->nodesRef()[0].position += QPointF(40, 0);
    right->nodesRef()[1].position += QPointF(40, 0);
    form.rowEdges()[0]->nodesRef().last().position += QPointF(40, 0);
    form.rowEdges()[1]->nodesRef().last().position += QPointF(40, 0);
    FormCalculator clone = squareForm(QRectF(500, 500, 10, 10));
    EXPECT_EQ(clone.getNewXY(0.5, 0.5), QPointF(505, 505));
    form.cloneFormCalculatorTo(clone);
    EXPECT_EQ(clone.getNewXY(0.5, 0.5), QPointF(70, 50));
    EXPECT_TRUE(form.updateIndexes());
    EXPECT_EQ(form.cachedCell(), qMakePair(-1, -1));
    EXPECT_EQ(form.getNewXY(0.5, 0.5), QPointF(70, 50));

}

// The corners and evaluators of the whole form can be loaded for measuring
// without disturbing the cell in use.
TEST(FormCalculatorTest, LoadingTheWholeFormKeepsTheCellMapping)
{
    const RefGrid ref;
    FormCalculator form = ref.form();
    EXPECT_LT(dist(form.getNewXY(0.9, 0.8), ref.map(0.9, 0.8)), 1e-9);
    // The evaluators hold the extended edges round the cell used last.
    EXPECT_EQ(form.rowCalc0().count(), form.rowEdges().at(1).getSegments().size() + 2);
    EXPECT_EQ(form.colCalc1().count(), form.columnEdges().at(3).getSegments().size() + 2);
    form._init_transform();
    EXPECT_EQ(form.cellCorners()[0], bend(0, 0));
    EXPECT_EQ(form.cellCorners()[3], form.rowEdges().last()->nodes().last().position);
    EXPECT_EQ(form.rowCalc1().count(), form.rowEdges().at(1).getSegments().size() + 2);
    EXPECT_EQ(form.cachedCell(), qMakePair(1, 2));
    EXPECT_LT(dist(form.getNewXY(0.85, 0.7), ref.map(0.85, 0.7)), 1e-9);
}

TEST(FormCalculatorTest, DraftLengthsAreMeasuredAfterMapping)
{
    const RefGrid ref;
    FormCalculator form = ref.form();

    const Bez b{{QPointF(0.1, 0.2), QPointF(0.5, -0.1), QPointF(0.6, 0.9), QPointF(0.95, 0.7)}};
    const vSegment s = vSegment::fromBezier(b.p[0], b.p[1], b.p[2], b.p[3]);
    double expected = 0;
    for (int i = 1; i <= 3; ++i) {
        const QPointF p = bez(b, (i - 1) / 3.0), q = bez(b, i / 3.0);
        expected += dist(ref.map(p.x(), p.y()), ref.map(q.x(), q.y()));
    }
    EXPECT_NEAR(form.getDraftLength(s), expected, 1e-9);

    // A curve of two pieces, moved into the square by its own transform.
    const Bez second{{QPointF(0.95, 0.7), QPointF(1.2, 0.5), QPointF(0.7, 0.3), QPointF(0.4, 0.4)}};
    vCurve c(QVector<vNode>{vNode(b.p[0], vNode::Corner), vNode(b.p[1], vNode::Control),
                            vNode(b.p[2], vNode::Control), vNode(b.p[3], vNode::Corner),
                            vNode(second.p[1], vNode::Control), vNode(second.p[2], vNode::Control),
                            vNode(second.p[3], vNode::Corner)},
             false);
    const QTransform tx = QTransform::fromTranslate(-0.05, 0.1).scale(0.9, 0.8);
    c->setTransform(tx);
    expected = 0;
    QPointF previous;
    for (int i = 0; i <= 20; ++i) {
        const double x = i / 10.0;
        const QPointF p = tx.map(x <= 1 ? bez(b, x) : bez(second, x - 1));
        const QPointF q = ref.map(p.x(), p.y());
        if (i > 0)
            expected += dist(previous, q);
        previous = q;
    }
    EXPECT_NEAR(form.getDraftLength(c), expected, 1e-9);
    EXPECT_EQ(form.getDraftLength(vCurve(static_cast<CurveData*>(nullptr))), 0.0);
}

TEST(FormCalculatorTest, ExpandedCurvesGainOnePieceAtEachEnd)
{
    // Open: straight pieces that mirror the neighbouring nodes.
    const QVector<vNode> open{vNode(0, 0, vNode::Corner), vNode(3, 4, vNode::Control), vNode(7, 4, vNode::Control),
                              vNode(10, 0, vNode::Corner)};
    const vCurve e = FormCalculator::expandCurve(vCurve(open, false));
    ASSERT_EQ(e->nodesCount(), 6);
    EXPECT_FALSE(e->isClosed());
    EXPECT_EQ(e->nodes().first(), vNode(-3, -4, vNode::Corner));
    EXPECT_EQ(e->nodes().last(), vNode(13, -4, vNode::Corner));
    EXPECT_EQ(e->nodes().mid(1, 4), open);

    // Closed: the closing piece in front, the first piece behind, whether the
    // curved pieces are held by Bezier controls or by pass-through nodes.
    const int C = vNode::Control, P = vNode::PassThrough;
    for (const auto& kinds : {std::make_pair(C, C), std::make_pair(P, P), std::make_pair(C, P), std::make_pair(P, C)}) {
        SCOPED_TRACE(testing::Message() << "first piece kind " << kinds.first << ", closing piece kind " << kinds.second);
        const QVector<vNode> closed{vNode(0, 0, vNode::Corner),   vNode(2, -2, kinds.first),
                                    vNode(8, -2, kinds.first),    vNode(10, 0, vNode::Corner),
                                    vNode(10, 10, vNode::Corner), vNode(4, 12, kinds.second),
                                    vNode(-2, 6, kinds.second)};
        const vCurve loop(closed, true);
        const QVector<vSegment> pieces = loop.getSegments();
        ASSERT_EQ(pieces.size(), 3);
        const vCurve grown = FormCalculator::expandCurve(loop);
        EXPECT_FALSE(grown->isClosed());
        const QVector<vSegment> expanded = grown.getSegments();
        ASSERT_EQ(expanded.size(), 5);
        for (double t : {0.0, 0.3, 0.7, 1.0}) {
            EXPECT_LT(dist(expanded.first().point(t), pieces.last().point(t)), 1e-12) << t;
            EXPECT_LT(dist(expanded.last().point(t), pieces.first().point(t)), 1e-12) << t;
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(dist(expanded.at(k + 1).point(t), pieces.at(k).point(t)), 1e-12) << t;
        }
    }
    EXPECT_TRUE(FormCalculator::expandCurve(vCurve(QVector<vNode>{vNode(1, 1, vNode::Corner)}, false)).isNull());
}
