/*
 * Flattens curves into straight edges and finds where edges cross each other, a rectangle or the
 * outlines of polygons. Each edge stores its ends from left to right and remembers whether that
 * turned it round, so the sweeps can sort by left x and stop early, while positions are still
 * reported in travel direction. Crossings become records with two sides, each holding a position
 * and usually a curve. Once all records are collected, indexIntersections links them along each
 * curve. The polygon sweep also writes into the caller's edges: their sorted place and the
 * stretches that are covered.
 */
#include "geometry/Edge.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurveCalculator.h"
#include "model/TGraphicsBase.h"

#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Beyond this a flattening would only exhaust memory: a density or a length
// from a broken curve, not a drawing.
const double MaxEdgesPerCurve = 1e7;
// Boxes are widened by this before the overlap test, so that an edge lying
// on a horizontal or vertical line still meets what it touches.
const double BoxMargin = 1e-5;
const double CoincidenceLimit = 1e-5;

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Closed overlap of two axis-aligned boxes given by their corners in any order.
bool boxesMeet(const QPointF& a, const QPointF& b, const QRectF& r, double grow)
{
    // makeEdges passes BoxMargin as grow on top of the margin below, so gaps of up to 2e-5 still
    // count as meeting.
    const double x0 = std::min(a.x(), b.x()) - grow, x1 = std::max(a.x(), b.x()) + grow;
    const double y0 = std::min(a.y(), b.y()) - grow, y1 = std::max(a.y(), b.y()) + grow;
    const QRectF n = r.normalized();
    return x0 <= n.right() + BoxMargin && x1 >= n.left() - BoxMargin && y0 <= n.bottom() + BoxMargin
           && y1 >= n.top() - BoxMargin;
}

// f runs from left to right, the result in travel direction: on a reversed edge 0.25 becomes 0.75.
double curveFraction(const Edge& e, double f)
{
    return e.reversed ? 1.0 - f : f;
}

// The samples of a flattened curve, with the edge count; false when the curve
// gives no edges.
bool flatten(const vCurve& curve, double density, QVector<QPointF>& samples, int& n)
{
    if (curve.isNull() || curve->nodesCount() < 2)
        return false;
    CurveData* c = curve.data();
    if (c->segmentsCount() <= 0)
        c->updateCurve();
    if (c->segmentsCount() <= 0)
        return false;
    const double wanted = std::floor(curve.getLength(5) * density);
    if (!std::isfinite(wanted))
        return false;
    // At least 5 edges, however short the curve: length 200 at density 0.5 gives 100, length 4
    // gives 5. Non-finite values are gone by now and the cap fits an int, so the conversion is
    // defined.
    n = int(std::max(5.0, std::min(wanted, MaxEdgesPerCurve)));
    vCurveCalculator calc(curve);
    const int pieces = calc.count();
    if (pieces == 0)
        return false;
    samples.resize(n + 1);
    // The 1e-7 keeps the last parameter just short of the piece count, inside the last piece: 5
    // edges over 2 pieces end near 1.99999996.
    for (int i = 0; i <= n; ++i)
        samples[i] = calc.getFuncXY(i * pieces / (n + 1e-7));

    const TGraphicsBase func(c->thicknessFunc());
    CurveData* fd = dynamic_cast<CurveData*>(func.data());
    if (fd) {
        vCurve fc(fd);
        vCurveCalculator fcalc(fc);
        const int fpieces = fcalc.count();
        for (int i = 0; i <= n; ++i) {
            const double u = i * pieces / (n + 1e-7);
            // Scaled to length 1 so that w alone sets the size of the shift; a normal of length
            // zero is left undivided, as dividing would give NaN.
            QPointF normal = calc.getNormalAt(u, 1.0);
            const double len = std::hypot(normal.x(), normal.y());
            if (len > 0.0)
                normal /= len;
            const double w = fpieces > 0 ? fcalc.getFuncXY(double(i) * fpieces / n).x() : 0.0;
            samples[i] += normal * w;
        }
    }
    return true;
}

QList<Edge> makeEdges(const vCurve& curve, int tag, double density, int item, const QRectF* rect)
{
    QList<Edge> edges;
    QVector<QPointF> samples;
    int n = 0;
    if (!flatten(curve, density, samples, n))
        return edges;
    edges.reserve(n);
    for (int k = 0; k < n; ++k) {
        const QPointF& a = samples.at(k);
        const QPointF& b = samples.at(k + 1);
        // A NaN width or normal leaves a gap rather than an edge to nowhere.
        if (!finitePoint(a) || !finitePoint(b))
            continue;
        if (rect && !boxesMeet(a, b, *rect, BoxMargin))
            continue;
        // k and n count the whole flattening even when edges are dropped, so edgeIndex may have
        // gaps but still gives the true place along the curve.
        edges.append(Edge(a, b, k, n, tag, curve, item));
    }
    return edges;
}

// Position of a crossing on one side, in edge units along its curve.
void fillSide(const Edge& e, double f, bool tied, double& pos, double& count, vCurve& curve,
              int& tag, unsigned int& id, int& item)
{
    // Tied means that both edges of the pair have an index. Edge 3 of a curve, reversed and
    // crossed at f = 0.25, gives pos 3.75. Otherwise pos is just the fraction within the edge, and
    // count and curve keep their defaults.
    if (tied) {
        pos = e.edgeIndex + curveFraction(e, f);
        count = e.edgeCount;
        curve = e.curve;
    } else {
        pos = curveFraction(e, f);
    }
    tag = e.tag;
    // The edge's place in a sweep's sorted order, where one was stored; indexIntersections
    // replaces it with the curve's object id.
    id = static_cast<unsigned int>(e.sortedPos);
    item = e.item;
}

// Side 1 goes to the smaller tag, or to a when the tags are equal, so ta and tb must swap along
// with the edges. The point is measured along a from left to right, before any fraction is turned
// round.
Edge::IntersectionInfo makeRecord(const Edge& a, const Edge& b, double ta, double tb)
{
    Edge::IntersectionInfo r;
    r.point = a.left + ta * (a.right - a.left);
    const bool tied = a.edgeIndex >= 0 && b.edgeIndex >= 0;
    const bool aFirst = a.tag <= b.tag;
    const Edge& f = aFirst ? a : b;
    const Edge& s = aFirst ? b : a;
    fillSide(f, aFirst ? ta : tb, tied, r.pos1, r.count1, r.curve1, r.tag1, r.id1, r.item1);
    fillSide(s, aFirst ? tb : ta, tied, r.pos2, r.count2, r.curve2, r.tag2, r.id2, r.item2);
    return r;
}

bool finiteEdge(const Edge* e)
{
    return finitePoint(e->left) && finitePoint(e->right);
}

// Edges with a NaN end take no part in a sweep: they cannot cross anything,
// and they would break the ordering the sort relies on.
template <class Ptr>
void sortByLeft(std::vector<Ptr>& v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](Ptr e) { return !finiteEdge(e); }), v.end());
    std::sort(v.begin(), v.end(), [](Ptr a, Ptr b) { return a->left.x() < b->left.x(); });
}

// Records without a curve share id 0, so indexIntersections puts them in one chain.
unsigned int idOf(const vCurve& c)
{
    return c.isNull() ? 0u : c->objectId();
}

// QPointF's == compares approximately, so a vertex can match without being equal to the last bit.
bool isVertex(const QPolygonF& poly, const QPointF& p)
{
    for (const QPointF& v : poly) {
        if (v == p)
            return true;
    }
    return false;
}

} // namespace

Edge::Edge() = default;

Edge::Edge(const QPointF& p1, const QPointF& p2, int edgeIndex, int edgeCount, int tag,
           const vCurve& curve, int item)
    : edgeIndex(edgeIndex), edgeCount(edgeCount), curve(curve), tag(tag), item(item)
{
    setPoints(p1, p2);
}

// Sets no curve; polygon is the index into the list given to getIntersectionsPolygons.
Edge::Edge(const QPointF& p1, const QPointF& p2, int edgeIndex, int edgeCount, int owner1,
           int owner2, int polygon, int tag)
    : edgeIndex(edgeIndex), edgeCount(edgeCount), tag(tag), owner1(owner1), owner2(owner2),
      polygon(polygon)
{
    setPoints(p1, p2);
}

// The sweeps need left.x <= right.x; vertical edges keep their order. An edge from (5, 0) to (1,
// 0) gets left = (1, 0) and reversed set, which curveFraction needs to find the travel direction
// again.
void Edge::setPoints(const QPointF& a, const QPointF& b)
{
    reversed = !(a.x() <= b.x());
    left = reversed ? b : a;
    right = reversed ? a : b;
    minY = std::min(left.y(), right.y());
    maxY = std::max(left.y(), right.y());
}

QList<Edge> Edge::generateEdges(const vCurve& curve, int tag, double density, int item)
{
    return makeEdges(curve, tag, density, item, nullptr);
}

// The item of an edge is its curve's place in the list, counted over non-curves too, so it leads
// back to the right entry.
QList<Edge> Edge::generateEdges(const QList<TGraphicsBase>& curves, int tag, double density)
{
    QList<Edge> edges;
    for (int i = 0; i < curves.size(); ++i) {
        // Only curves flatten; anything else in the list has no edges.
        CurveData* c = dynamic_cast<CurveData*>(curves.at(i).data());
        if (c)
            edges += makeEdges(vCurve(c), tag, density, i, nullptr);
    }
    return edges;
}

QList<Edge> Edge::generateEdges(const vCurve& curve, const QRectF& rect, int tag, double density,
                                int item)
{
    return makeEdges(curve, tag, density, item, &rect);
}

// Joins the node positions by straight lines, whatever shape the curve has between them. Fewer
// than three nodes give nothing; 4 nodes give 4 edges when closed, the last from node 3 back to
// node 0, and 3 when open.
QList<Edge> Edge::generateEdgesLines(const vCurve& curve, int tag, int item)
{
    QList<Edge> edges;
    if (curve.isNull())
        return edges;
    const QVector<vNode>& nodes = curve->nodes();
    const int n = nodes.size();
    if (n < 3)
        return edges;
    const bool closed = curve->isClosed();
    const int count = closed ? n : n - 1;
    edges.reserve(count);
    for (int k = 0; k < count; ++k)
        edges.append(Edge(nodes.at(k).position, nodes.at((k + 1) % n).position, k, count, tag,
                          curve, item));
    return edges;
}

// With the edges sorted by left end, each pair comes up at most once, and the search for one edge
// stops at the first that starts right of its end. Records are appended to out, which is not
// cleared, so the result is also true for records it already held.
bool Edge::getIntersections(const QList<Edge>& edges, QVector<IntersectionInfo>& out,
                            bool skipSameTag)
{
    std::vector<const Edge*> sorted;
    sorted.reserve(edges.size());
    for (const Edge& e : edges)
        sorted.push_back(&e);
    sortByLeft(sorted);

    const size_t count = sorted.size();
    for (size_t i = 0; i < count; ++i) {
        const Edge& a = *sorted[i];
        for (size_t j = i + 1; j < count; ++j) {
            const Edge& b = *sorted[j];
            if (b.left.x() > a.right.x())
                break;
            if (skipSameTag && a.tag == b.tag)
                continue;
            // Edges apart in height cannot cross; this cheap test spares solving for the
            // fractions.
            if (b.maxY < a.minY || b.minY > a.maxY)
                continue;
            double ta = 0.0, tb = 0.0;
            if (!getIntersectT(a.left, a.right, b.left, b.right, &ta, &tb))
                continue;
            // Fractions of exactly 0 and 1 count, so a crossing at a point shared by neighbouring
            // edges can be recorded more than once. Written as a negation so that NaN is refused
            // too.
            if (!(ta >= 0.0 && ta <= 1.0 && tb >= 0.0 && tb <= 1.0))
                continue;
            out.append(makeRecord(a, b, ta, tb));
        }
    }
    return !out.isEmpty();
}

// Works on the curve itself rather than on flattened edges, so pos1 is a calculator parameter and
// count1 the number of pieces. The curve takes side 1 and the rectangle side 2 whatever their
// tags, unlike in makeRecord.
bool Edge::getIntersectionsRect(const vCurve& rectCurve, const vCurve& curve, int rectTag,
                                int curveTag, int rectItem, int curveItem,
                                QVector<IntersectionInfo>& out)
{
    if (rectCurve.isNull() || curve.isNull())
        return !out.isEmpty();
    const QRectF r = rectCurve->boundingRect();
    vCurveCalculator calc(curve);
    if (calc.count() == 0)
        return !out.isEmpty();
    const QPointF sides[4][2] = {{r.topLeft(), r.topRight()},
                                 {r.bottomLeft(), r.bottomRight()},
                                 {r.topLeft(), r.bottomLeft()},
                                 {r.topRight(), r.bottomRight()}};
    // The crossing search takes each side as an infinite line; only crossings
    // on the rectangle's border count, with room for the search's step.
    const double slack = 1e-3 * std::max(1.0, std::max(r.width(), r.height()));
    // A point found already lies on the side's line, so testing it against the whole box is enough
    // to keep it on that side. A 400 by 200 rectangle gets a slack of 0.4. A curve through a
    // corner can be reported by both sides that meet there.
    const QRectF border = r.adjusted(-slack, -slack, slack, slack);
    const unsigned int curveId = curve->objectId();
    const unsigned int rectId = rectCurve->objectId();
    for (const auto& side : sides) {
        QList<double> params;
        calc.getLineIntersections(side[0], side[1], params);
        for (double x : params) {
            if (!border.contains(calc.getFuncXY(x)))
                continue;
            IntersectionInfo rec;
            rec.point = calc.getFuncXY(x);
            rec.pos1 = x;
            rec.count1 = calc.count();
            rec.curve1 = curve;
            rec.tag1 = curveTag;
            rec.id1 = curveId;
            rec.item1 = curveItem;
            // No position is worked out along the rectangle.
            rec.pos2 = -1.0;
            rec.count2 = 0.0;
            rec.curve2 = rectCurve;
            rec.tag2 = rectTag;
            rec.id2 = rectId;
            rec.item2 = rectItem;
            out.append(rec);
        }
    }
    return !out.isEmpty();
}

// Records crossings between edges of different tags and polygons, and finds which stretches of the
// smaller tag's edges lie inside the other's polygon. The sweep itself handles edges wholly
// inside; edges cut once or twice by a polygon are split after it. The stretches are added to
// covered, which is not reset here.
bool Edge::getIntersectionsPolygons(QList<Edge*> edges, const QList<QPolygonF>& polygons,
                                    QVector<IntersectionInfo>& out, double margin)
{
    std::vector<Edge*> sorted;
    sorted.reserve(edges.size());
    for (Edge* e : edges) {
        if (e)
            sorted.push_back(e);
    }
    sortByLeft(sorted);
    // Must follow the sort and precede the sweep: the crossings table uses these places as keys,
    // and the loop after the sweep finds the edges by them.
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i]->sortedPos = int(i);

    const int polyCount = polygons.size();
    QVector<QRectF> bounds(polyCount);
    for (int p = 0; p < polyCount; ++p)
        bounds[p] = polygons.at(p).boundingRect();
    const QPolygonF none;
    auto valid = [polyCount](int p) { return p >= 0 && p < polyCount; };
    auto polyOf = [&](int p) -> const QPolygonF& { return valid(p) ? polygons.at(p) : none; };
    auto near = [](const QPointF& u, const QPointF& v) {
        return std::abs(u.x() - v.x()) + std::abs(u.y() - v.y()) <= CoincidenceLimit;
    };
    auto inside = [](const QPolygonF& poly, const QPointF& p) {
        return poly.containsPoint(p, Qt::WindingFill);
    };

    // Crossing positions by (polygon, sorted position of the crossed edge).
    std::map<std::pair<int, int>, QVector<double>> crossings;

    const size_t count = sorted.size();
    for (size_t i = 0; i < count; ++i) {
        Edge& a = *sorted[i];
        for (size_t j = i + 1; j < count; ++j) {
            Edge& b = *sorted[j];
            if (b.left.x() > a.right.x())
                break;
            if (a.tag == b.tag || a.polygon == b.polygon)
                continue;
            if (valid(a.polygon) && valid(b.polygon)) {
                // Outlines apart in height can neither cross nor cover each other. The two edges'
                // own heights are not compared, because an edge without a crossing must still
                // reach the containment test below.
                const QRectF& ra = bounds.at(a.polygon);
                const QRectF& rb = bounds.at(b.polygon);
                if (ra.bottom() < rb.top() || rb.bottom() < ra.top())
                    continue;
            }
            // A pair that coincides at both ends counts neither as crossing nor as covering.
            if (near(a.left, b.left) && near(a.right, b.right))
                continue;
            double ta = 0.0, tb = 0.0;
            // Crossings nearer to an end than margin are not counted: with margin 0.01, ta = 0.005
            // sends the pair on to the containment test instead.
            const bool counted = getIntersectT(a.left, a.right, b.left, b.right, &ta, &tb)
                                 && ta >= margin && ta <= 1.0 - margin && tb >= margin
                                 && tb <= 1.0 - margin;
            // Equal tags were skipped above, so one edge is strictly first, and only that one can
            // be covered.
            const bool aFirst = a.tag < b.tag;
            Edge& first = aFirst ? a : b;
            Edge& second = aFirst ? b : a;
            if (counted) {
                IntersectionInfo rec;
                rec.point = a.left + ta * (a.right - a.left);
                if (a.edgeIndex >= 0 && b.edgeIndex >= 0) {
                    const double f1 = aFirst ? ta : tb;
                    const double f2 = aFirst ? tb : ta;
                    rec.pos1 = first.edgeIndex + curveFraction(first, f1);
                    rec.pos2 = second.edgeIndex + curveFraction(second, f2);
                    rec.count1 = first.edgeCount;
                    rec.count2 = second.edgeCount;
                    rec.curve1 = first.curve;
                    rec.curve2 = second.curve;
                    rec.tag1 = first.tag;
                    rec.tag2 = second.tag;
                    rec.id1 = static_cast<unsigned int>(first.sortedPos);
                    rec.id2 = static_cast<unsigned int>(second.sortedPos);
                    if (valid(second.polygon))
                        crossings[{second.polygon, first.sortedPos}].append(rec.pos1);
                }
                out.append(rec);
                continue;
            }
            // No crossing: the edge of the smaller tag may lie wholly inside
            // the other stroke's outline.
            if (!valid(second.polygon))
                continue;
            const QPolygonF& poly = polyOf(second.polygon);
            const QPointF d = first.right - first.left;
            // Tested 1% in from either end, since the ends may lie on the outline itself. An edge
            // joining two vertices of the polygon is left out.
            if (inside(poly, first.left + 0.01 * d) && inside(poly, first.left + 0.99 * d)
                && !(isVertex(poly, first.left) && isVertex(poly, first.right)))
                first.covered += vInterval(first.edgeIndex, first.edgeIndex + 1.0);
        }
    }

    for (const auto& entry : crossings) {
        const int p = entry.first.first;
        const int pos = entry.first.second;
        if (!valid(p) || pos < 0 || pos >= int(count))
            continue;
        Edge& e = *sorted[pos];
        const QPolygonF& poly = polygons.at(p);
        // Crossing positions run in travel direction, so the points are taken from the start and
        // end rather than from left and right.
        const QPointF s = e.startPoint();
        const QPointF dir = e.endPoint() - s;
        const double base = e.edgeIndex;
        // One point decides for a whole stretch between crossings; `at` is its middle, as a
        // fraction of the edge.
        auto test = [&](double from, double to, double at) {
            if (inside(poly, s + at * dir))
                e.covered += vInterval(from, to);
        };
        const QVector<double>& ps = entry.second;
        if (ps.size() == 1) {
            // For base 4 and a crossing at 4.4, f is 0.4: the stretch 4 to 4.4 is tested at 0.2
            // and 4.4 to 5 at 0.7.
            const double f = ps.at(0) - base;
            test(base, ps.at(0), f * 0.5);
            test(ps.at(0), base + 1.0, f * 0.5 + 0.5);
        } else if (ps.size() == 2) {
            // The sweep meets the crossings in no set order along the edge. With 4.2 and 4.6 on
            // base 4 the middles are 0.1, 0.4 and 0.8.
            const double p1 = std::min(ps.at(0), ps.at(1));
            const double p2 = std::max(ps.at(0), ps.at(1));
            const double f1 = p1 - base, f2 = p2 - base;
            test(base, p1, f1 / 2.0);
            test(p1, p2, (f1 + f2) / 2.0);
            test(p2, base + 1.0, (f2 + 1.0) / 2.0);
        }
    }
    return !out.isEmpty();
}

// Next and prev are indices into records, -1 at the ends of a chain, so the vector must not be
// reordered afterwards. The two sides form separate chains, even for a curve that is on side 1 in
// one record and on side 2 in another.
void Edge::indexIntersections(QVector<IntersectionInfo>& records)
{
    const int n = records.size();
    // Pointers are sorted instead of the records, so each index stays true; they hold because
    // records is not resized here.
    std::vector<IntersectionInfo*> order;
    order.reserve(n);
    for (int i = 0; i < n; ++i) {
        IntersectionInfo& r = records[i];
        r.index = i;
        r.next1 = r.prev1 = r.next2 = r.prev2 = -1;
        // The ids must be set before the sorts, which group the records by them.
        r.id2 = idOf(r.curve2);
        r.id1 = idOf(r.curve1);
        order.push_back(&r);
    }
    std::sort(order.begin(), order.end(), __cmp_curve_c);
    // Records of one curve now stand together by position. With pos2 of 2.5, 0.7 and 1.1 in
    // records 0, 1 and 2 the order is 1, 2, 0, so record 2 gets prev2 = 1 and next2 = 0.
    for (int i = 0; i < n; ++i) {
        IntersectionInfo* r = order[i];
        if (i > 0 && order[i - 1]->id2 == r->id2)
            r->prev2 = order[i - 1]->index;
        if (i + 1 < n && order[i + 1]->id2 == r->id2)
            r->next2 = order[i + 1]->index;
    }
    // Sorting again leaves the side 2 links intact, as they hold record indices and not places in
    // this order.
    std::sort(order.begin(), order.end(), __cmp_curve_e);
    for (int i = 0; i < n; ++i) {
        IntersectionInfo* r = order[i];
        if (i > 0 && order[i - 1]->id1 == r->id1)
            r->prev1 = order[i - 1]->index;
        if (i + 1 < n && order[i + 1]->id1 == r->id1)
            r->next1 = order[i + 1]->index;
    }
}

// Side 1: the id comes first so that each curve's records form one unbroken run, in which
// neighbours can be linked.
bool Edge::__cmp_curve_e(const IntersectionInfo* a, const IntersectionInfo* b)
{
    if (a->id1 != b->id1)
        return a->id1 < b->id1;
    return a->pos1 < b->pos1;
}

// The same order for side 2.
bool Edge::__cmp_curve_c(const IntersectionInfo* a, const IntersectionInfo* b)
{
    if (a->id2 != b->id2)
        return a->id2 < b->id2;
    return a->pos2 < b->pos2;
}

// Compares left ends only: edges with equal x have no set order, and a NaN would break the
// ordering a sort needs.
bool __sort_edges_asc(const Edge* a, const Edge* b)
{
    return a->left.x() < b->left.x();
}
