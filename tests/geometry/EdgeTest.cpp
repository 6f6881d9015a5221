/*
 * Checks how Edge turns curves into short straight edges, finds where edges cross, and records
 * which stretches lie inside other outlines. Edges are flattened from a curve or built by hand,
 * passed to one of the intersection searches, and the returned records are compared with results
 * worked out independently by testing every pair. A position on a curve is the edge index plus the
 * fraction along that edge, counted from its original start even though the edge stores its ends
 * left to right. Random curves come from fixed seeds, and records are linked along their curves
 * only after a search has filled the list.
 */
#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

vCurve polyline(const QVector<QPointF>& pts, bool closed = false)
{
    return vCurve(pts, closed);
}

// A random curve of cubic pieces inside a square.
vCurve randomCurve(std::mt19937& rng, double size, int pieces)
{
    std::uniform_real_distribution<double> u(0.0, size);
    QVector<vNode> nodes{vNode(u(rng), u(rng), vNode::Corner)};
    for (int i = 0; i < pieces; ++i) {
        nodes.append(vNode(u(rng), u(rng), vNode::Control));
        nodes.append(vNode(u(rng), u(rng), vNode::Control));
        nodes.append(vNode(u(rng), u(rng), vNode::Corner));
    }
    vCurve c(nodes, false);
    c->updateCurve();
    return c;
}

// Crossing of segments p1-p2 and q1-q2 by solving the 2x2 system directly.
bool segmentsCross(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2,
                   QPointF& at)
{
    // Solves p1 + t(p2 - p1) = q1 + s(q2 - q1) by Cramer's rule. For (0,0)-(10,0) and
    // (4,-5)-(4,5), a = 10, b = c = 0 and d = -10, so det = -100, t = 0.4 and s = 0.5, which gives
    // the point (4,0).
    const double a = p2.x() - p1.x(), b = -(q2.x() - q1.x());
    const double c = p2.y() - p1.y(), d = -(q2.y() - q1.y());
    const double det = a * d - b * c;
    // Parallel segments end here, and so do collinear ones that overlap, because neither has a
    // single crossing point. The output point is left untouched whenever the result is false.
    if (det == 0.0)
        return false;
    const double rx = q1.x() - p1.x(), ry = q1.y() - p1.y();
    const double t = (rx * d - b * ry) / det;
    const double s = (a * ry - c * rx) / det;
    // Both ends count as part of a segment, so a touch exactly at t = 0 or t = 1 is a crossing.
    if (t < 0 || t > 1 || s < 0 || s > 1)
        return false;
    at = p1 + t * (p2 - p1);
    return true;
}

// Orders by x and then y, so that two lists of points gathered in different orders can be sorted
// and compared entry by entry.
bool lessPoint(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

} // namespace

TEST(EdgeTest, SetPointsOrdersLeftToRight)
{
    struct Case
    {
        QPointF a, b;
        bool reversed;
    };
    // Only a first point with the larger x sets the reversed flag. The vertical pair keeps its
    // given order although y falls from 9 to -1, and so does an edge of no length.
    for (const Case& k : {Case{{0, 0}, {5, 3}, false}, Case{{5, 3}, {0, 0}, true},
                          Case{{2, 9}, {2, -1}, false}, Case{{-1, 4}, {-1, 4}, false}}) {
        Edge e;
        e.setPoints(k.a, k.b);
        EXPECT_EQ(e.reversed, k.reversed);
        EXPECT_LE(e.left.x(), e.right.x());
        // The start and end must come back as they were passed in, even when left and right were
        // swapped to hold them.
        EXPECT_EQ(e.startPoint(), k.a);
        EXPECT_EQ(e.endPoint(), k.b);
        EXPECT_EQ(e.minY, std::min(k.a.y(), k.b.y()));
        EXPECT_EQ(e.maxY, std::max(k.a.y(), k.b.y()));
    }
    // After the two points come edge index, edge count, both owners, polygon and tag. The members
    // checked last are the defaults of an edge that no search has handled yet.
    const Edge e(QPointF(3, 0), QPointF(1, 1), 2, 7, 10, 11, 4, 9);
    EXPECT_EQ(e.owner1, 10);
    EXPECT_EQ(e.owner2, 11);
    EXPECT_EQ(e.polygon, 4);
    EXPECT_EQ(e.tag, 9);
    EXPECT_EQ(e.sortedPos, -1);
    EXPECT_TRUE(e.curve.isNull());
    EXPECT_TRUE(e.covered.isEmpty());
}

TEST(EdgeTest, FlatteningFollowsTheCurve)
{
    // Three inputs with nothing to flatten: a curve made from 0, one around a null data pointer
    // and one with a single node. The cast makes the null select the pointer constructor.
    vCurve none(0);
    EXPECT_TRUE(Edge::generateEdges(none, 1, 1.0, 0).isEmpty());
    EXPECT_TRUE(Edge::generateEdges(vCurve(static_cast<CurveData*>(nullptr)), 1, 1.0, 0).isEmpty());
    EXPECT_TRUE(Edge::generateEdges(vCurve(QVector<QPointF>{{1, 1}}, false), 1, 1.0, 0).isEmpty());

    // A short curve still has five edges.
    const QList<Edge> shortEdges = Edge::generateEdges(polyline({{0, 0}, {1, 0}}), 3, 1.0, 8);
    // Length 1 at density 1.0 would give a single edge; the minimum raises it to five.
    ASSERT_EQ(shortEdges.size(), 5);

    std::mt19937 rng(7);
    const vCurve c = randomCurve(rng, 100.0, 3);
    const double density = 0.7;
    const QList<Edge> edges = Edge::generateEdges(c, 4, density, 2);
    // The expected count repeats the rule of the flattening, length times density cut to a whole
    // number and at least 5. It is compared exactly, so the length must be taken with the same
    // argument.
    const int n = std::max(5, int(c.getLength(5) * density));
    ASSERT_EQ(edges.size(), n);
    const QVector<vSegment> pieces = c.getSegments();
    // Maps a parameter over the whole curve to a piece and a local parameter. With three pieces,
    // 2.4 is piece 2 at 0.4. The clamp lets 3.0 mean the end of piece 2 instead of reading past
    // the last piece.
    auto at = [&](double x) {
        const int k = std::min(int(x), pieces.size() - 1);
        return pieces[k].point(x - k);
    };
    for (int k = 0; k < n; ++k) {
        const Edge& e = edges[k];
        EXPECT_EQ(e.edgeIndex, k);
        EXPECT_EQ(e.edgeCount, n);
        EXPECT_EQ(e.tag, 4);
        EXPECT_EQ(e.item, 2);
        EXPECT_EQ(e.curve.data(), c.data());
        // Samples are evenly spaced in the parameter, not in arc length. The small addition to n
        // keeps the last parameter just below the number of pieces, and it also makes the division
        // a floating-point one.
        const QPointF s = at(k * pieces.size() / (n + 1e-7));
        const QPointF t = at((k + 1) * pieces.size() / (n + 1e-7));
        EXPECT_NEAR(e.startPoint().x(), s.x(), 1e-6);
        EXPECT_NEAR(e.startPoint().y(), s.y(), 1e-6);
        EXPECT_NEAR(e.endPoint().x(), t.x(), 1e-6);
        EXPECT_NEAR(e.endPoint().y(), t.y(), 1e-6);
    }

    // The list form numbers each curve by its place in the list.
    const QList<TGraphicsBase> list{c, polyline({{0, 0}, {50, 0}})};
    // The second curve is 50 long, so at density 0.7 it adds 35 edges behind the n edges of the
    // first.
    const QList<Edge> both = Edge::generateEdges(list, 6, density);
    ASSERT_EQ(both.size(), n + 35);
    EXPECT_EQ(both.first().item, 0);
    EXPECT_EQ(both.last().item, 1);
}

TEST(EdgeTest, ThicknessFunctionMovesSamplesAlongTheNormal)
{
    vCurve c = polyline({{0, 0}, {100, 0}});
    // x of the function is the offset: constant 3.
    vCurve f = polyline({{3, 0}, {3, 1}});
    c.setThicknesFunc(f);
    const QList<Edge> edges = Edge::generateEdges(c, 1, 0.1, 0);
    ASSERT_EQ(edges.size(), 10);
    // The normal of a straight line is the same everywhere, so one taken at the middle serves for
    // every edge. As the line lies on y = 0, the y of each end is the offset alone.
    const QPointF normal = c.getSegments().first().getNormal(0.5, 1.0);
    for (const Edge& e : edges) {
        EXPECT_NEAR(e.left.y(), 3.0 * normal.y(), 1e-9);
        EXPECT_NEAR(e.right.y(), 3.0 * normal.y(), 1e-9);
    }
}

TEST(EdgeTest, RectangleFormKeepsOnlyEdgesNearTheRectangle)
{
    // Horizontal edges have boxes without height; they still meet the rectangle.
    const vCurve c = polyline({{0, 10}, {100, 10}});
    const QList<Edge> all = Edge::generateEdges(c, 1, 0.1, 0);
    const QRectF r(25, 0, 20, 20);
    const QList<Edge> some = Edge::generateEdges(c, r, 1, 0.1, 0);
    // Counts by x range only, since y = 10 already lies within the rectangle's 0 to 20. The edges
    // are about 10 long and the rectangle spans x from 25 to 45, so those starting near 20, 30 and
    // 40 remain.
    int expected = 0;
    for (const Edge& e : all)
        expected += e.right.x() >= r.left() - 1e-5 && e.left.x() <= r.right() + 1e-5;
    EXPECT_EQ(some.size(), expected);
    EXPECT_EQ(some.size(), 3);
}

TEST(EdgeTest, EdgesBetweenNodes)
{
    const QList<Edge> open = Edge::generateEdgesLines(polyline({{0, 0}, {5, 5}, {10, 0}}), 2, 3);
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].startPoint(), QPointF(0, 0));
    EXPECT_EQ(open[0].endPoint(), QPointF(5, 5));
    EXPECT_EQ(open[1].startPoint(), QPointF(5, 5));
    EXPECT_EQ(open[1].endPoint(), QPointF(10, 0));
    EXPECT_EQ(open[1].edgeCount, 2);

    // A closed curve gets one more edge, from the last node back to the first, so four nodes give
    // four edges where an open curve would give three.
    const QList<Edge> closed =
        Edge::generateEdgesLines(polyline({{0, 0}, {5, 5}, {10, 0}, {5, -5}}, true), 2, 3);
    ASSERT_EQ(closed.size(), 4);
    EXPECT_EQ(closed[3].startPoint(), QPointF(5, -5));
    EXPECT_EQ(closed[3].endPoint(), QPointF(0, 0));
    // A curve with just two nodes yields no edges in this form, although generateEdges does
    // flatten such a curve.
    EXPECT_TRUE(Edge::generateEdgesLines(polyline({{0, 0}, {5, 5}}), 2, 3).isEmpty());
}

TEST(EdgeTest, CrossingsAgreeWithBruteForce)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 3; ++round) {
        QList<Edge> edges;
        // The curve number is passed as both tag and item, which is why the item of each record
        // can be compared with its tag below.
        for (int i = 0; i < 12; ++i)
            edges += Edge::generateEdges(randomCurve(rng, 200.0, 3), i, 0.3, i);

        QVector<Edge::IntersectionInfo> out;
        const bool any = Edge::getIntersections(edges, out, true);

        QVector<QPointF> brute;
        for (int i = 0; i < edges.size(); ++i) {
            for (int j = i + 1; j < edges.size(); ++j) {
                // Mirrors the last argument of the search, which leaves out pairs with the same
                // tag. Otherwise the joints between neighbouring edges of one curve would be
                // counted too.
                if (edges[i].tag == edges[j].tag)
                    continue;
                QPointF at;
                // Using left and right instead of start and end may turn t into 1 - t, but the
                // crossing point stays the same.
                if (segmentsCross(edges[i].left, edges[i].right, edges[j].left, edges[j].right, at))
                    brute.append(at);
            }
        }
        // Makes sure the random curves really cross, so that the comparison cannot pass on two
        // empty lists.
        ASSERT_GT(brute.size(), 10);
        EXPECT_EQ(any, !brute.isEmpty());
        ASSERT_EQ(out.size(), brute.size());

        QVector<QPointF> found;
        for (const Edge::IntersectionInfo& r : out) {
            found.append(r.point);
            // This search puts the side with the lower tag first in each record.
            EXPECT_LT(r.tag1, r.tag2);
            // Each side's position lands on the crossing along its own curve.
            for (int side = 0; side < 2; ++side) {
                const double pos = side ? r.pos2 : r.pos1;
                const int tag = side ? r.tag2 : r.tag1;
                // The whole part of a position names the edge: 12.25 is a quarter of the way along
                // edge 12. A crossing at the very end of a curve has a position equal to the edge
                // count, so the lookup is clamped to the last edge.
                const int index = int(pos);
                const Edge* e = nullptr;
                for (const Edge& c : edges) {
                    if (c.tag == tag && c.edgeIndex == std::min(index, c.edgeCount - 1))
                        e = &c;
                }
                ASSERT_NE(e, nullptr);
                // The fraction runs from the start point, not from the left one, so this also
                // catches positions measured the wrong way on reversed edges.
                const QPointF p = e->startPoint() + (pos - e->edgeIndex) * (e->endPoint() - e->startPoint());
                EXPECT_NEAR(p.x(), r.point.x(), 1e-6);
                EXPECT_NEAR(p.y(), r.point.y(), 1e-6);
                EXPECT_EQ(side ? r.count2 : r.count1, e->edgeCount);
                EXPECT_EQ((side ? r.curve2 : r.curve1).data(), e->curve.data());
                EXPECT_EQ(side ? r.item2 : r.item1, tag);
            }
        }
        // The search may report crossings in a different order from the nested loops, so both
        // lists are sorted before they are paired up.
        std::sort(found.begin(), found.end(), lessPoint);
        std::sort(brute.begin(), brute.end(), lessPoint);
        for (int i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].x(), brute[i].x(), 1e-9);
            EXPECT_NEAR(found[i].y(), brute[i].y(), 1e-9);
        }
    }
}

TEST(EdgeTest, JointsTouchesAndParallels)
{
    // Without skipping one tag, the joints of one curve are crossings at 1 and 0.
    const QList<Edge> zig = Edge::generateEdgesLines(polyline({{0, 0}, {10, 0}, {20, 10}, {30, 0}}), 1, 0);
    QVector<Edge::IntersectionInfo> out;
    EXPECT_TRUE(Edge::getIntersections(zig, out, false));
    // The records are the joints at (10,0) and (20,10). At the first, edge 0 ends at 0 + 1 and
    // edge 1 starts at 1 + 0, so both sides give position 1 and their difference is 0.
    EXPECT_EQ(out.size(), 2);
    for (const Edge::IntersectionInfo& r : out)
        EXPECT_DOUBLE_EQ(std::max(r.pos1, r.pos2) - std::min(r.pos1, r.pos2), 0.0);
    out.clear();
    EXPECT_FALSE(Edge::getIntersections(zig, out, true));

    // Parallel and collinear edges give nothing; an edge without a curve
    // position gets its plain fraction.
    QList<Edge> loose{Edge(QPointF(0, 0), QPointF(10, 0), -1, 0, -1, -1, -1, 1),
                      Edge(QPointF(0, 1), QPointF(10, 1), -1, 0, -1, -1, -1, 2),
                      Edge(QPointF(2, 0), QPointF(8, 0), -1, 0, -1, -1, -1, 3),
                      Edge(QPointF(4, -5), QPointF(4, 5), -1, 0, -1, -1, -1, 4),
                      // An edge that is not a number crosses nothing.
                      Edge(QPointF(std::nan(""), 0), QPointF(5, 5), -1, 0, -1, -1, -1, 5)};
    EXPECT_TRUE(Edge::getIntersections(loose, out, true));
    // Only the vertical edge with tag 4 crosses others: tags 1 and 3 at (4,0) and tag 2 at (4,1).
    // Tags 1 and 3 overlap on the same line and give no record.
    ASSERT_EQ(out.size(), 3);
    for (const Edge::IntersectionInfo& r : out) {
        EXPECT_EQ(r.tag2, 4);
        EXPECT_EQ(r.count1, 0);
        EXPECT_TRUE(r.curve1.isNull());
        // The vertical edge starts at y = -5 and is 10 long, so the positions are 0.5 at y = 0 and
        // 0.6 at y = 1. Its index of -1 is not added to the fraction.
        EXPECT_NEAR(r.pos2, (r.point.y() + 5) / 10.0, 1e-12);
    }
}

TEST(EdgeTest, CrossingsWithTheSidesOfARectangle)
{
    const vCurve rect = vCurve(QRectF(0, 0, 100, 50));
    struct Case
    {
        QVector<QPointF> line;
        int count;
    };
    // The diagonal meets the line through the right side outside the rectangle.
    for (const Case& k : {Case{{{-50, 25}, {150, 25}}, 2}, Case{{{-50, -50}, {150, 150}}, 3},
                          Case{{{10, 10}, {90, 40}}, 0}, Case{{{200, 0}, {300, 50}}, 0}}) {
        const vCurve c = polyline(k.line);
        QVector<Edge::IntersectionInfo> out;
        // The diagonal counts three because it passes through the corner (0,0), where it meets
        // both the left and the top side, and then leaves through the bottom at (50,50).
        EXPECT_EQ(Edge::getIntersectionsRect(rect, c, 7, 8, 1, 2, out), k.count > 0);
        ASSERT_EQ(out.size(), k.count);
        for (const Edge::IntersectionInfo& r : out) {
            const bool onBorder = std::abs(r.point.x()) < 0.01 || std::abs(r.point.x() - 100) < 0.01
                                  || std::abs(r.point.y()) < 0.01 || std::abs(r.point.y() - 50) < 0.01;
            EXPECT_TRUE(onBorder);
            // Here the curve is always side 1 and the rectangle side 2, whatever the order of
            // their tags. The rectangle side carries -1 in place of a position.
            EXPECT_EQ(r.tag1, 8);
            EXPECT_EQ(r.tag2, 7);
            EXPECT_EQ(r.item1, 2);
            EXPECT_EQ(r.item2, 1);
            EXPECT_EQ(r.id1, c->objectId());
            EXPECT_EQ(r.id2, rect->objectId());
            EXPECT_EQ(r.pos2, -1.0);
            EXPECT_EQ(r.count1, 1.0);
            // The line is a single piece, so its position can be used directly as the piece
            // parameter. The horizontal line meets x = 0 at 50 / 200 = 0.25.
            const QPointF p = c.getSegments().first().point(r.pos1);
            EXPECT_NEAR(p.x(), r.point.x(), 1e-9);
        }
    }
}

TEST(EdgeTest, CoveredStretchesInsideOtherOutlines)
{
    // Stroke 1 runs along y = 0; stroke 2 runs down x = 55 with an outline
    // 20 wide around it.
    const QPolygonF outline1(QRectF(-5, -5, 110, 10));
    const QPolygonF outline2(QRectF(45, -50, 18, 100));
    QList<Edge> a;
    for (int k = 0; k < 4; ++k)
        a.append(Edge(QPointF(k * 25, 0), QPointF(k * 25 + 25, 0), k, 4, -1, -1, 0, 1));
    QList<Edge> b{Edge(QPointF(55, -50), QPointF(55, -10), 0, 2, -1, -1, 1, 2),
                  Edge(QPointF(55, 50), QPointF(55, -10), 1, 2, -1, -1, 1, 2)};
    // An edge of stroke 1 wholly inside outline 2, beside an edge of stroke 2.
    a.append(Edge(QPointF(53, 30), QPointF(47, 30), 7, 9, -1, -1, 0, 1));
    b.append(Edge(QPointF(46, 40), QPointF(60, 40), 5, 9, -1, -1, 1, 2));

    // The search writes its results into the edges themselves, so it takes pointers. They are
    // collected once both lists are complete, because a later append could move the edges and
    // leave the pointers dangling.
    QList<Edge*> ptrs;
    for (Edge& e : a)
        ptrs.append(&e);
    for (Edge& e : b)
        ptrs.append(&e);
    QVector<Edge::IntersectionInfo> out;
    // The polygon number of each edge is an index into this list of outlines, so the order here
    // must match the 0 and 1 given to the edges above.
    EXPECT_TRUE(Edge::getIntersectionsPolygons(ptrs, {outline1, outline2}, out, 0.01));
    ASSERT_EQ(out.size(), 1);
    // b[1] runs upwards from (55, 50): the crossing is 50/60 along it.
    EXPECT_DOUBLE_EQ(out[0].pos1, 2.2);
    EXPECT_NEAR(out[0].pos2, 1.0 + 50.0 / 60.0, 1e-12);
    EXPECT_EQ(out[0].item1, -1);

    // Independent check: the part of each stretch around a crossing that
    // lies inside outline 2.
    EXPECT_EQ(a[2].covered, (vIntervals{2.0, 2.2}));
    EXPECT_TRUE(a[0].covered.isEmpty());
    EXPECT_TRUE(a[3].covered.isEmpty());
    // This edge crosses nothing but lies wholly inside outline 2, so its full range from index 7
    // to 8 is covered.
    EXPECT_EQ(a[4].covered, (vIntervals{7.0, 8.0}));
    for (const Edge& e : b)
        EXPECT_TRUE(e.covered.isEmpty());
    // Edges are created with -1 here, so a value of 0 or more shows that the search has placed
    // each of them.
    for (int i = 0; i < ptrs.size(); ++i)
        EXPECT_GE(ptrs[i]->sortedPos, 0);
}

TEST(EdgeTest, CoincidentAndTouchingEdgesOfOutlines)
{
    const QPolygonF outline(QRectF(-10, -10, 40, 20));
    struct Case
    {
        Edge first, second;
        double margin;
        int records;
        bool covered;
    };
    const Case cases[] = {
        // The same stretch in two strokes: neither a crossing nor a covering.
        {Edge(QPointF(0, 0), QPointF(10, 0), 0, 1, -1, -1, 0, 1),
         Edge(QPointF(10, 0), QPointF(0, 0), 0, 1, -1, -1, 1, 2), 0.01, 0, false},
        // Touching at an end: a crossing only without a margin. Either way the
        // edge lies inside the other outline, found by containment or by
        // testing the stretches around the crossing.
        {Edge(QPointF(0, 0), QPointF(10, 0), 0, 1, -1, -1, 0, 1),
         Edge(QPointF(10, 0), QPointF(20, 5), 0, 1, -1, -1, 1, 2), 0.01, 0, true},
        {Edge(QPointF(0, 0), QPointF(10, 0), 0, 1, -1, -1, 0, 1),
         Edge(QPointF(10, 0), QPointF(20, 5), 0, 1, -1, -1, 1, 2), 0.0, 1, true},
        // An edge along the other outline's own side is not inside it.
        {Edge(QPointF(-10, -10), QPointF(30, -10), 0, 1, -1, -1, 0, 1),
         Edge(QPointF(0, 5), QPointF(20, 5), 0, 1, -1, -1, 1, 2), 0.01, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        // The cases are constant and the search writes into the edges, so each round works on its
        // own copies.
        Edge e1 = k.first, e2 = k.second;
        QVector<Edge::IntersectionInfo> out;
        Edge::getIntersectionsPolygons({&e1, &e2}, {outline, outline}, out, k.margin);
        EXPECT_EQ(out.size(), k.records);
        // Only the first edge's coverage is checked. Its index is 0, so being covered over its
        // whole length reads as 0 to 1.
        EXPECT_EQ(e1.covered, k.covered ? vIntervals({0.0, 1.0}) : vIntervals());
    }
}

TEST(EdgeTest, IndexLinksCrossingsAlongEachCurve)
{
    std::mt19937 rng(99);
    QList<Edge> edges;
    for (int i = 0; i < 8; ++i)
        edges += Edge::generateEdges(randomCurve(rng, 150.0, 3), i, 0.3, i);
    QVector<Edge::IntersectionInfo> out;
    ASSERT_TRUE(Edge::getIntersections(edges, out, true));
    // Linking runs on the finished list. The links are places in that list, so reordering or
    // removing records afterwards would make them point at the wrong ones.
    Edge::indexIntersections(out);

    // Brute force: for every curve on every side, the records sorted by position.
    for (int side = 0; side < 2; ++side) {
        // A curve can be side 1 in some records and side 2 in others. Each side has its own chain,
        // so the groups are rebuilt for each side.
        std::map<unsigned int, QVector<int>> byCurve;
        for (int i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].index, i);
            const Edge::IntersectionInfo& r = out[i];
            const vCurve& c = side ? r.curve2 : r.curve1;
            EXPECT_EQ(side ? r.id2 : r.id1, c->objectId());
            byCurve[c->objectId()].append(i);
        }
        for (auto& entry : byCurve) {
            QVector<int>& list = entry.second;
            std::sort(list.begin(), list.end(), [&](int a, int b) {
                return side ? out[a].pos2 < out[b].pos2 : out[a].pos1 < out[b].pos1;
            });
            // The record with the lowest position must head the chain, which is marked by a
            // previous link of -1.
            int cur = list.first();
            EXPECT_EQ(side ? out[cur].prev2 : out[cur].prev1, -1);
            QVector<int> walked{cur};
            // Follows the next links until -1 and checks that each step links back. Comparing the
            // walk with the sorted list then shows that no record was skipped or put in the wrong
            // place.
            while ((side ? out[cur].next2 : out[cur].next1) != -1) {
                const int next = side ? out[cur].next2 : out[cur].next1;
                EXPECT_EQ(side ? out[next].prev2 : out[next].prev1, cur);
                cur = next;
                walked.append(cur);
            }
            EXPECT_EQ(walked, list);
        }
    }
}

TEST(EdgeTest, OutlineCrossingsAgreeWithBruteForce)
{
    std::mt19937 rng(4242);
    QList<Edge> edges;
    QList<QPolygonF> outlines;
    for (int i = 0; i < 10; ++i) {
        const vCurve c = randomCurve(rng, 200.0, 2);
        edges += Edge::generateEdges(c, i, 0.3, i);
        outlines.append(QPolygonF(c->boundingRect().adjusted(-3, -3, 3, 3)));
    }
    // Outlines were added in tag order, so the tag is also the index of an edge's own outline.
    // This has to be set before the search, which looks outlines up by that number.
    for (Edge& e : edges)
        e.polygon = e.tag;
    const double margin = 0.01;
    QList<Edge*> ptrs;
    for (Edge& e : edges)
        ptrs.append(&e);
    QVector<Edge::IntersectionInfo> out;
    Edge::getIntersectionsPolygons(ptrs, outlines, out, margin);

    QVector<QPointF> brute;
    for (int i = 0; i < edges.size(); ++i) {
        for (int j = i + 1; j < edges.size(); ++j) {
            const Edge& a = edges[i];
            const Edge& b = edges[j];
            if (a.tag == b.tag)
                continue;
            const QRectF ra = outlines[a.polygon].boundingRect();
            const QRectF rb = outlines[b.polygon].boundingRect();
            // Compares only the vertical ranges of the outlines. The comparison is strict, so
            // outlines that just touch are still tested.
            if (ra.bottom() < rb.top() || rb.bottom() < ra.top())
                continue;
            // Crossing strictly inside both edges, away from their ends.
            const QPointF da = a.right - a.left, db = b.right - b.left;
            const double den = da.x() * db.y() - da.y() * db.x();
            if (den == 0.0)
                continue;
            const QPointF w = b.left - a.left;
            // With w from the left end of a to the left end of b, crossing it with either
            // direction and dividing by den gives the fraction along the other edge.
            const double t = (w.x() * db.y() - w.y() * db.x()) / den;
            const double s = (w.x() * da.y() - w.y() * da.x()) / den;
            // The margin is a fraction of each edge, so 0.01 drops crossings in the first and last
            // hundredth of either one. Being the same at both ends, it does not depend on which
            // end is the start.
            if (t >= margin && t <= 1 - margin && s >= margin && s <= 1 - margin)
                brute.append(a.left + t * da);
        }
    }
    ASSERT_GT(brute.size(), 5);
    ASSERT_EQ(out.size(), brute.size());
    QVector<QPointF> found;
    for (const Edge::IntersectionInfo& r : out)
        found.append(r.point);
    std::sort(found.begin(), found.end(), lessPoint);
    std::sort(brute.begin(), brute.end(), lessPoint);
    for (int i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].x(), brute[i].x(), 1e-9);
        EXPECT_NEAR(found[i].y(), brute[i].y(), 1e-9);
    }
    // Every covered stretch of an edge lies inside some other stroke's outline.
    for (const Edge& e : edges) {
        for (int p = 0; p < e.covered.pieceCount(); ++p) {
            const vInterval piece = e.covered.piece(p);
            // Covered stretches are stored as positions on the curve, so the edge index is taken
            // off to get a fraction. A stretch from 2.0 to 2.2 on edge 2 has its middle at 0.1 of
            // that edge.
            const double mid = (piece.start + piece.end) / 2.0 - e.edgeIndex;
            const QPointF at = e.startPoint() + mid * (e.endPoint() - e.startPoint());
            bool inside = false;
            // The edge's own outline is left out, as it surrounds the curve and would make the
            // check pass for nearly any point.
            for (int k = 0; k < outlines.size(); ++k)
                inside = inside || (k != e.polygon && outlines[k].containsPoint(at, Qt::WindingFill));
            EXPECT_TRUE(inside);
        }
    }
}
