/*
 * Measures IntPoint paths and derives new paths from them. Orientation rests on the sign of Area,
 * and the Minkowski code uses it to give its quads one winding. Simplification and the Minkowski
 * functions feed paths to a local Clipper and return the union from Execute, whereas cleaning
 * works on a temporary ring of vertices. The tree functions flatten a PolyNode hierarchy into a
 * path list. No state outlives a call.
 */
#include "geometry/clipper/ClipperUtils.h"

#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"

#include <algorithm>
#include <cmath>

namespace ClipperLib {

namespace {

struct CleanPt {
    IntPoint Pt;
    CleanPt* Next;
    CleanPt* Prev;
    bool Checked;
};

// Unlinks op and returns its predecessor with Checked cleared: that vertex has a new neighbour, so
// the tests in CleanPolygon must run on it again.
CleanPt* ExcludeOp(CleanPt* op)
{
    CleanPt* result = op->Prev;
    result->Next = op->Next;
    op->Next->Prev = result;
    result->Checked = false;
    return result;
}

bool PointsAreClose(const IntPoint& pt1, const IntPoint& pt2, double distSqrd)
{
    const double dx = static_cast<double>(pt1.X) - static_cast<double>(pt2.X);
    const double dy = static_cast<double>(pt1.Y) - static_cast<double>(pt2.Y);
    return dx * dx + dy * dy <= distSqrd;
}

// Writes the line as a*x + b*y = c and divides the squared residual by a*a + b*b. For the line
// (0,0)-(10,0) and the point (5,3) the residual is 30, and 900 / 100 gives 9. The line points must
// differ, or the divisor is zero.
double DistanceFromLineSqrd(const IntPoint& pt, const IntPoint& ln1, const IntPoint& ln2)
{
    const double a = static_cast<double>(ln1.Y) - static_cast<double>(ln2.Y);
    const double b = static_cast<double>(ln2.X) - static_cast<double>(ln1.X);
    double c = a * static_cast<double>(ln1.X) + b * static_cast<double>(ln1.Y);
    c = a * static_cast<double>(pt.X) + b * static_cast<double>(pt.Y) - c;
    return (c * c) / (a * a + b * b);
}

bool SlopesNearCollinear(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, double distSqrd)
{
    // Measure the middle one of the three (along the dominant axis) against
    // the line through the other two.
    const double adx = std::fabs(static_cast<double>(pt1.X) - static_cast<double>(pt2.X));
    const double ady = std::fabs(static_cast<double>(pt1.Y) - static_cast<double>(pt2.Y));
    if (adx > ady) {
        if ((pt1.X > pt2.X) == (pt1.X < pt3.X))
            return DistanceFromLineSqrd(pt1, pt2, pt3) < distSqrd;
        if ((pt2.X > pt1.X) == (pt2.X < pt3.X))
            return DistanceFromLineSqrd(pt2, pt1, pt3) < distSqrd;
        return DistanceFromLineSqrd(pt3, pt1, pt2) < distSqrd;
    }
    if ((pt1.Y > pt2.Y) == (pt1.Y < pt3.Y))
        return DistanceFromLineSqrd(pt1, pt2, pt3) < distSqrd;
    if ((pt2.Y > pt1.Y) == (pt2.Y < pt3.Y))
        return DistanceFromLineSqrd(pt2, pt1, pt3) < distSqrd;
    return DistanceFromLineSqrd(pt3, pt1, pt2) < distSqrd;
}

// Sweeps poly along path: each path edge paired with each poly edge gives one quad. A square on an
// open path of three points gives 2 * 4 = 8 quads, on a closed one 3 * 4 = 12. The quads may
// overlap, so callers union them.
void Minkowski(const Path& poly, const Path& path, Paths& solution, bool isSum, bool isClosed)
{
    solution.clear();
    const size_t polyCnt = poly.size();
    const size_t pathCnt = path.size();
    if (polyCnt == 0 || pathCnt == 0)
        return;
    const size_t delta = isClosed ? 1 : 0;

    Paths pp;
    pp.reserve(pathCnt);
    for (size_t i = 0; i < pathCnt; ++i) {
        Path p;
        p.reserve(polyCnt);
        for (size_t j = 0; j < polyCnt; ++j) {
            if (isSum)
                p.push_back(IntPoint(path[i].X + poly[j].X, path[i].Y + poly[j].Y));
            else
                p.push_back(IntPoint(path[i].X - poly[j].X, path[i].Y - poly[j].Y));
        }
        pp.push_back(std::move(p));
    }

    solution.reserve((pathCnt + delta) * (polyCnt + 1));
    for (size_t i = 0; i + 1 < pathCnt + delta; ++i) {
        for (size_t j = 0; j < polyCnt; ++j) {
            Path quad;
            quad.reserve(4);
            quad.push_back(pp[i % pathCnt][j % polyCnt]);
            quad.push_back(pp[(i + 1) % pathCnt][j % polyCnt]);
            quad.push_back(pp[(i + 1) % pathCnt][(j + 1) % polyCnt]);
            quad.push_back(pp[i % pathCnt][(j + 1) % polyCnt]);
            // A uniform winding keeps overlapping quads from cancelling each other under the
            // callers' non-zero fill.
            if (!Orientation(quad))
                ReversePath(quad);
            solution.push_back(std::move(quad));
        }
    }
}

} // namespace

bool Orientation(const Path& poly)
{
    return Area(poly) >= 0;
}

double Area(const Path& poly)
{
    const int size = static_cast<int>(poly.size());
    if (size < 3)
        return 0;
    // Each edge adds (xj + xi) * (yj - yi), which totals minus twice the area. The square (0,0),
    // (1,0), (1,1), (0,1) sums to -2 and returns 1; the reverse order returns -1.
    double a = 0;
    for (int i = 0, j = size - 1; i < size; ++i) {
        a += (static_cast<double>(poly[j].X) + static_cast<double>(poly[i].X))
             * (static_cast<double>(poly[j].Y) - static_cast<double>(poly[i].Y));
        j = i;
    }
    return -a * 0.5;
}

// Counts crossings of a ray from pt towards larger X; result flips between 0 and 1 at each one,
// and a touch of the boundary returns -1 at once.
int PointInPolygon(const IntPoint& pt, const Path& path)
{
    const size_t cnt = path.size();
    if (cnt < 3)
        return 0;
    int result = 0;
    IntPoint ip = path[0];
    for (size_t i = 1; i <= cnt; ++i) {
        const IntPoint ipNext = (i == cnt ? path[0] : path[i]);
        if (ipNext.Y == pt.Y) {
            if (ipNext.X == pt.X || (ip.Y == pt.Y && ((ipNext.X > pt.X) == (ip.X < pt.X))))
                return -1;
        }
        // One end must be below pt.Y and the other at or above it, so a path passing through a
        // vertex at ray height crosses once, and horizontal edges are skipped.
        if ((ip.Y < pt.Y) != (ipNext.Y < pt.Y)) {
            const auto cross = [&]() {
                return static_cast<double>(ip.X - pt.X) * static_cast<double>(ipNext.Y - pt.Y)
                       - static_cast<double>(ipNext.X - pt.X) * static_cast<double>(ip.Y - pt.Y);
            };
            if (ip.X >= pt.X) {
                if (ipNext.X > pt.X) {
                    result = 1 - result;
                } else {
                    const double d = cross();
                    if (d == 0)
                        return -1;
                    if ((d > 0) == (ipNext.Y > ip.Y))
                        result = 1 - result;
                }
            } else if (ipNext.X > pt.X) {
                // The sign of the cross product tells on which side the edge passes. For pt (0,0)
                // and an edge from (-1,-1) to (3,1) it is 2 and the edge rises, so the crossing
                // lies at larger X and counts.
                const double d = cross();
                if (d == 0)
                    return -1;
                if ((d > 0) == (ipNext.Y > ip.Y))
                    result = 1 - result;
            }
        }
        ip = ipNext;
    }
    return result;
}

bool SimplifyPolygon(const Path& in_poly, Paths& out_polys, PolyFillType fillType)
{
    Clipper c;
    c.StrictlySimple(true);
    c.AddPath(in_poly, ptSubject, true);
    return c.Execute(ctUnion, out_polys, fillType, fillType);
}

bool SimplifyPolygons(const Paths& in_polys, Paths& out_polys, PolyFillType fillType)
{
    Clipper c;
    c.StrictlySimple(true);
    c.AddPaths(in_polys, ptSubject, true);
    // An error recorded while the paths were added ends the call with an empty result, before
    // Execute runs.
    if (!c.LastError().empty()) {
        out_polys.clear();
        return false;
    }
    return c.Execute(ctUnion, out_polys, fillType, fillType);
}

bool SimplifyPolygons(Paths& polys, PolyFillType fillType)
{
    // Execute empties its solution first, so the input needs a copy.
    const Paths input = polys;
    return SimplifyPolygons(input, polys, fillType);
}

void CleanPolygon(const Path& in_poly, Path& out_poly, double distance)
{
    size_t size = in_poly.size();
    if (size == 0) {
        out_poly.clear();
        return;
    }

    std::vector<CleanPt> outPts(size);
    for (size_t i = 0; i < size; ++i) {
        outPts[i].Pt = in_poly[i];
        outPts[i].Next = &outPts[(i + 1) % size];
        outPts[i].Next->Prev = &outPts[i];
        outPts[i].Checked = false;
    }

    // With distance 1.415 the limit is about 2.002, so points one unit apart in both X and Y,
    // squared distance 2, count as close.
    const double distSqrd = distance * distance;
    CleanPt* op = &outPts[0];
    // Goes round until it meets a vertex already checked or at most two are left. Removal steps
    // back one vertex, so a change can trigger further removals behind it.
    while (!op->Checked && op->Next != op->Prev) {
        if (PointsAreClose(op->Pt, op->Prev->Pt, distSqrd)) {
            op = ExcludeOp(op);
            size--;
        } else if (PointsAreClose(op->Prev->Pt, op->Next->Pt, distSqrd)) {
            // Prev and Next nearly coincide, so op is the tip of a spike: the tip goes, and so
            // does one of the two near-duplicates.
            ExcludeOp(op->Next);
            op = ExcludeOp(op);
            size -= 2;
        } else if (SlopesNearCollinear(op->Prev->Pt, op->Pt, op->Next->Pt, distSqrd)) {
            op = ExcludeOp(op);
            size--;
        } else {
            op->Checked = true;
            op = op->Next;
        }
    }

    if (size < 3)
        size = 0;
    Path result(size);
    for (size_t i = 0; i < size; ++i) {
        result[i] = op->Pt;
        op = op->Next;
    }
    out_poly = std::move(result); // in_poly may be out_poly
}

void CleanPolygon(Path& poly, double distance)
{
    CleanPolygon(poly, poly, distance);
}

void CleanPolygons(const Paths& in_polys, Paths& out_polys, double distance)
{
    // A too short output list grows rather than being written past its end.
    if (out_polys.size() < in_polys.size())
        out_polys.resize(in_polys.size());
    for (size_t i = 0; i < in_polys.size(); ++i)
        CleanPolygon(in_polys[i], out_polys[i], distance);
}

void CleanPolygons(Paths& polys, double distance)
{
    CleanPolygons(polys, polys, distance);
}

bool MinkowskiSum(const Path& pattern, const Path& path, Paths& solution, bool pathIsClosed)
{
    Minkowski(pattern, path, solution, true, pathIsClosed);
    Clipper c;
    c.AddPaths(solution, ptSubject, true);
    return c.Execute(ctUnion, solution, pftNonZero, pftNonZero);
}

bool MinkowskiSum(const Path& pattern, const Paths& paths, Paths& solution, bool pathIsClosed)
{
    Clipper c;
    if (!pattern.empty()) {
        for (const Path& path : paths) {
            Paths tmp;
            Minkowski(pattern, path, tmp, true, pathIsClosed);
            c.AddPaths(tmp, ptSubject, true);
            if (pathIsClosed) {
                Path moved;
                // The quads cover only the band along the outline; the path itself, shifted by
                // pattern[0] to line up with the quads' corners, fills the inside. The single-path
                // overload adds no such fill.
                TranslatePath(path, moved, pattern[0]);
                c.AddPath(moved, ptClip, true);
            }
        }
    }
    return c.Execute(ctUnion, solution, pftNonZero, pftNonZero);
}

bool MinkowskiDiff(const Path& poly1, const Path& poly2, Paths& solution)
{
    Minkowski(poly1, poly2, solution, false, true);
    Clipper c;
    c.AddPaths(solution, ptSubject, true);
    return c.Execute(ctUnion, solution, pftNonZero, pftNonZero);
}

void TranslatePath(const Path& input, Path& output, const IntPoint& delta)
{
    Path result(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        result[i] = IntPoint(input[i].X + delta.X, input[i].Y + delta.Y, 0);
    output = std::move(result);
}

void AddPolyNodeToPaths(const PolyNode& polynode, NodeType nodetype, Paths& paths)
{
    // Walked with an explicit stack: trees from large inputs can be deep.
    if (nodetype == ntOpen)
        return;
    std::vector<const PolyNode*> stack{&polynode};
    while (!stack.empty()) {
        const PolyNode* node = stack.back();
        stack.pop_back();
        bool match = true;
        // An unmatched or empty node is left out, but its children are still visited.
        if (nodetype == ntClosed)
            match = !node->IsOpen();
        if (!node->Contour.empty() && match)
            paths.push_back(node->Contour);
        // Pushed in reverse so that the first child is popped first, which puts each parent before
        // its children and keeps siblings in order.
        for (auto it = node->Childs.rbegin(); it != node->Childs.rend(); ++it)
            stack.push_back(*it);
    }
}

void PolyTreeToPaths(const PolyTree& polytree, Paths& paths)
{
    paths.clear();
    paths.reserve(polytree.Total());
    AddPolyNodeToPaths(polytree, ntAny, paths);
}

void ClosedPathsFromPolyTree(const PolyTree& polytree, Paths& paths)
{
    paths.clear();
    paths.reserve(polytree.Total());
    AddPolyNodeToPaths(polytree, ntClosed, paths);
}

// Looks at direct children of the root only; an open node deeper in the tree would not be
// reported.
void OpenPathsFromPolyTree(const PolyTree& polytree, Paths& paths)
{
    paths.clear();
    paths.reserve(polytree.ChildCount());
    for (const PolyNode* child : polytree.Childs)
        if (child->IsOpen())
            paths.push_back(child->Contour);
}

void ReversePath(Path& p)
{
    std::reverse(p.begin(), p.end());
}

void ReversePaths(Paths& p)
{
    for (Path& path : p)
        std::reverse(path.begin(), path.end());
}

} // namespace ClipperLib
