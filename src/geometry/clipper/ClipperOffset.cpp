/*
 * Shifts stored paths sideways by a distance and unites the pieces. Adding a path stores a cleaned
 * copy as a child of m_polyNodes. Execute turns the polygons to a common direction, lets DoOffset
 * build raw outlines in m_destPolys and passes these to a Clipper, whose fill rule drops the loops
 * the raw outlines contain. While a contour is walked, OffsetPoint and the corner builders share
 * m_srcPoly, m_normals, m_delta and m_sinA and append to m_destPoly, so they work only after
 * DoOffset has prepared these.
 */
#include "geometry/clipper/ClipperOffset.h"

#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"
#include "geometry/clipper/ClipperUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace ClipperLib {

namespace {

const double kPi = 3.141592653589793238;
const double kTwoPi = kPi * 2;
// Serves twice: as the tolerance when ArcTolerance is zero or negative, and as the fraction of
// |delta| to which a larger tolerance is cut down.
const double kDefArcTolerance = 0.25;

// Unit vector at right angles to the edge. From (0,0) to (10,0), dx is 10 and f is 0.1, which
// gives (0,-1); a delta of 5 then shifts the edge to Y = -5. Equal points would divide by zero, so
// they give (0,0).
DoublePoint GetUnitNormal(const IntPoint& pt1, const IntPoint& pt2)
{
    if (pt2.X == pt1.X && pt2.Y == pt1.Y)
        return DoublePoint(0, 0);
    const double dx = static_cast<double>(pt2.X - pt1.X);
    const double dy = static_cast<double>(pt2.Y - pt1.Y);
    const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
    return DoublePoint(dy * f, -dx * f);
}

// Shrinking unites the offset outlines inside a frame around them all, with
// negative fill and reversed output; callers drop the frame from the result.
void AddShrinkFrame(Clipper& clpr)
{
    // The bounds cover the paths added so far, so the outlines must be in the clipper before this
    // call.
    const IntRect r = clpr.GetBounds();
    Path outer(4);
    outer[0] = IntPoint(r.left - 10, r.bottom + 10);
    outer[1] = IntPoint(r.right + 10, r.bottom + 10);
    outer[2] = IntPoint(r.right + 10, r.top - 10);
    outer[3] = IntPoint(r.left - 10, r.top - 10);
    clpr.AddPath(outer, ptSubject, true);
    // The outlines come out as holes of the frame; reversed output gives them the direction of
    // outer polygons.
    clpr.ReverseSolution(true);
}

} // namespace

ClipperOffset::ClipperOffset(double miterLimit, double arcTolerance)
    : MiterLimit(miterLimit), ArcTolerance(arcTolerance), m_srcPoly(nullptr), m_delta(0), m_sinA(0), m_sin(0),
      m_cos(0), m_miterLim(0), m_StepsPerRad(0), m_lowest(-1, 0)
{
}

ClipperOffset::~ClipperOffset()
{
    Clear();
}

void ClipperOffset::Clear()
{
    // AddPathInternal released the nodes into Childs, so they are deleted here.
    for (PolyNode* node : m_polyNodes.Childs)
        delete node;
    m_polyNodes.Childs.clear();
    m_lowest.X = -1;
}

void ClipperOffset::AddPath(const Path& path, JoinType joinType, EndType endType)
{
    try {
        AddPathInternal(path, joinType, endType);
    } catch (const std::bad_alloc&) {
        // The path is not added; Execute offsets the others.
    }
}

// Stores the path without consecutive duplicates, because an edge of no length has no normal. An
// empty path is ignored. j is the index of the last vertex kept, k that of the lowest one (largest
// Y) and, among equals, the leftmost.
void ClipperOffset::AddPathInternal(const Path& path, JoinType joinType, EndType endType)
{
    int highI = static_cast<int>(path.size()) - 1;
    if (highI < 0)
        return;
    std::unique_ptr<PolyNode> node(new PolyNode());
    PolyNode* newNode = node.get();
    newNode->m_jointype = joinType;
    newNode->m_endtype = endType;

    // A closed path may repeat its start at the end, which would make a closing edge of no length.
    // The test on highI keeps at least one vertex.
    if (endType == etClosedLine || endType == etClosedPolygon)
        while (highI > 0 && path[0] == path[highI])
            highI--;
    newNode->Contour.reserve(highI + 1);
    newNode->Contour.push_back(path[0]);
    int j = 0, k = 0;
    for (int i = 1; i <= highI; i++) {
        if (newNode->Contour[j] != path[i]) {
            j++;
            newNode->Contour.push_back(path[i]);
            if (path[i].Y > newNode->Contour[k].Y
                || (path[i].Y == newNode->Contour[k].Y && path[i].X < newNode->Contour[k].X))
                k = j;
        }
    }
    // Fewer than three vertices enclose no area. The unique_ptr still owns the node here and frees
    // it.
    if (endType == etClosedPolygon && j < 2)
        return;
    // Room is made before the release, so that a failed allocation here still finds the node owned
    // by the unique_ptr.
    m_polyNodes.Childs.reserve(m_polyNodes.Childs.size() + 1);
    m_polyNodes.AddChild(*node.release());

    if (endType != etClosedPolygon)
        return;
    if (m_lowest.X < 0) {
        m_lowest = IntPoint(m_polyNodes.ChildCount() - 1, k);
    } else {
        const IntPoint& ip = m_polyNodes.Childs[static_cast<size_t>(m_lowest.X)]->Contour[static_cast<size_t>(m_lowest.Y)];
        if (newNode->Contour[k].Y > ip.Y || (newNode->Contour[k].Y == ip.Y && newNode->Contour[k].X < ip.X))
            m_lowest = IntPoint(m_polyNodes.ChildCount() - 1, k);
    }
}

void ClipperOffset::AddPaths(const Paths& paths, JoinType joinType, EndType endType)
{
    for (const Path& path : paths)
        AddPath(path, joinType, endType);
}

// Turns contours in place, before DoOffset takes normals from them. Closed polygons are turned
// together or not at all, which keeps holes opposed to their outer polygons.
void ClipperOffset::FixOrientations()
{
    // The polygon with the lowest vertex is an outer one: when it runs
    // negative, every closed polygon is turned round.
    if (m_lowest.X >= 0 && !Orientation(m_polyNodes.Childs[static_cast<size_t>(m_lowest.X)]->Contour)) {
        for (PolyNode* node : m_polyNodes.Childs) {
            if (node->m_endtype == etClosedPolygon || (node->m_endtype == etClosedLine && Orientation(node->Contour)))
                ReversePath(node->Contour);
        }
    } else {
        for (PolyNode* node : m_polyNodes.Childs) {
            if (node->m_endtype == etClosedLine && !Orientation(node->Contour))
                ReversePath(node->Contour);
        }
    }
}

bool ClipperOffset::Execute(Paths& solution, double delta)
{
    try {
        return ExecuteInternal(solution, delta);
    } catch (const std::bad_alloc&) {
        // A partial result is dropped, so running out of memory leaves an empty solution.
        solution.clear();
        return false;
    }
}

bool ClipperOffset::Execute(PolyTree& solution, double delta)
{
    try {
        return ExecuteInternal(solution, delta);
    } catch (const std::bad_alloc&) {
        solution.Clear();
        return false;
    }
}

bool ClipperOffset::ExecuteInternal(Paths& solution, double delta)
{
    solution.clear();
    FixOrientations();
    DoOffset(delta);

    Clipper clpr;
    clpr.AddPaths(m_destPolys, ptSubject, true);
    if (delta > 0)
        return clpr.Execute(ctUnion, solution, pftPositive, pftPositive);

    AddShrinkFrame(clpr);
    const bool ok = clpr.Execute(ctUnion, solution, pftNegative, pftNegative);
    // The frame reaches lower than the outlines, so the sweep opens its record first and
    // BuildResult puts it first.
    if (!solution.empty())
        solution.erase(solution.begin());
    return ok;
}

bool ClipperOffset::ExecuteInternal(PolyTree& solution, double delta)
{
    solution.Clear();
    FixOrientations();
    DoOffset(delta);

    Clipper clpr;
    clpr.AddPaths(m_destPolys, ptSubject, true);
    if (delta > 0)
        return clpr.Execute(ctUnion, solution, pftPositive, pftPositive);

    AddShrinkFrame(clpr);
    const bool ok = clpr.Execute(ctUnion, solution, pftNegative, pftNegative);
    // The frame is the single top node and the wanted polygons are its children. Without children
    // nothing survived the shrinking, and the tree is emptied.
    if (solution.ChildCount() == 1 && solution.Childs[0]->ChildCount() > 0) {
        PolyNode* outerNode = solution.Childs[0];
        solution.Childs.reserve(outerNode->ChildCount());
        // The first child takes over the frame's slot and the others are appended behind it. The
        // frame node itself stays in AllNodes, where BuildResult2 put it.
        solution.Childs[0] = outerNode->Childs[0];
        solution.Childs[0]->Parent = outerNode->Parent;
        solution.Childs[0]->Index = 0;
        for (int i = 1; i < outerNode->ChildCount(); ++i)
            solution.AddChild(*outerNode->Childs[i]);
    } else {
        solution.Clear();
    }
    return ok;
}

void ClipperOffset::AddPoint(double x, double y)
{
    m_destPoly.push_back(IntPoint(Round(x), Round(y)));
}

// Builds one raw outline per stored path, or two for a closed line, one for each side; hence room
// for twice the count. The outlines may cross themselves, which the union afterwards resolves.
void ClipperOffset::DoOffset(double delta)
{
    m_destPolys.clear();
    m_delta = delta;

    // Without a real distance polygons pass through unchanged, and lines, which would have no
    // width, are left out. This also keeps a zero delta out of the divisions below.
    if (std::fabs(delta) < 1.0E-20) {
        m_destPolys.reserve(m_polyNodes.ChildCount());
        for (const PolyNode* node : m_polyNodes.Childs)
            if (node->m_endtype == etClosedPolygon)
                m_destPolys.push_back(node->Contour);
        return;
    }

    // A miter's tip lies |delta| * sqrt(2 / r) from its vertex, r being one plus the cosine of the
    // turn. So r >= 2 / L^2 keeps it within L * |delta|. Limits up to 2 act as 2, which gives 0.5.
    if (MiterLimit > 2)
        m_miterLim = 2 / (MiterLimit * MiterLimit);
    else
        m_miterLim = 0.5;

    double y;
    if (ArcTolerance <= 0.0)
        y = kDefArcTolerance;
    else if (ArcTolerance > std::fabs(delta) * kDefArcTolerance)
        y = std::fabs(delta) * kDefArcTolerance;
    else
        y = ArcTolerance;
    // A tolerance wider than the offset itself would leave acos' domain;
    // one step per turn is then all that is needed.
    const double cosArg = std::max(-1.0, 1 - y / std::fabs(delta));
    // Chooses the step whose chord strays from the true circle by the tolerance y. With a delta of
    // 10 and y of 0.25, cosArg is 0.975, its arc cosine about 0.224, and a full turn takes about
    // 14 steps.
    double steps = kPi / std::acos(cosArg);
    // The circle is 2 * pi * |delta| long, so this cap keeps a step at about two units or more;
    // finer ones would be lost in the rounding of AddPoint.
    if (steps > std::fabs(delta) * kPi)
        steps = std::fabs(delta) * kPi;
    // Rotating by one step needs just this sine and cosine. The sine is negated for a negative
    // delta, because convex corners then turn the other way.
    m_sin = std::sin(kTwoPi / steps);
    m_cos = std::cos(kTwoPi / steps);
    m_StepsPerRad = steps / kTwoPi;
    if (delta < 0.0)
        m_sin = -m_sin;

    m_destPolys.reserve(m_polyNodes.ChildCount() * 2);
    for (const PolyNode* node : m_polyNodes.Childs) {
        m_srcPoly = &node->Contour;
        const Path& src = *m_srcPoly;
        const int len = static_cast<int>(src.size());
        // Lines, points and anything below three vertices need a positive delta, since they have
        // no inside to shrink.
        if (len == 0 || (delta <= 0 && (len < 3 || node->m_endtype != etClosedPolygon)))
            continue;

        m_destPoly.clear();
        if (len == 1) {
            // A lone point grows into a circle, or for the other join types into a square with
            // corners at delta times (-1,-1), (1,-1), (1,1) and (-1,1).
            if (node->m_jointype == jtRound) {
                double x = 1.0, yy = 0.0;
                for (int j = 1; j <= steps; j++) {
                    AddPoint(static_cast<double>(src[0].X) + x * delta, static_cast<double>(src[0].Y) + yy * delta);
                    const double x2 = x;
                    x = x * m_cos - m_sin * yy;
                    yy = x2 * m_sin + yy * m_cos;
                }
            } else {
                double x = -1.0, yy = -1.0;
                for (int j = 0; j < 4; ++j) {
                    AddPoint(static_cast<double>(src[0].X) + x * delta, static_cast<double>(src[0].Y) + yy * delta);
                    if (x < 0)
                        x = 1;
                    else if (yy < 0)
                        yy = 1;
                    else
                        x = -1;
                }
            }
            m_destPolys.push_back(m_destPoly);
            continue;
        }

        m_normals.clear();
        m_normals.reserve(len);
        // Normal j belongs to the edge from vertex j to j + 1. An open path has no edge after its
        // last vertex, so the last normal is repeated there.
        for (int j = 0; j < len - 1; ++j)
            m_normals.push_back(GetUnitNormal(src[j], src[j + 1]));
        if (node->m_endtype == etClosedLine || node->m_endtype == etClosedPolygon)
            m_normals.push_back(GetUnitNormal(src[len - 1], src[0]));
        else
            m_normals.push_back(DoublePoint(m_normals[len - 2]));

        if (node->m_endtype == etClosedPolygon) {
            // k names the normal before the corner and starts at the closing edge; OffsetPoint
            // moves it on.
            int k = len - 1;
            for (int j = 0; j < len; ++j)
                OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
        } else if (node->m_endtype == etClosedLine) {
            int k = len - 1;
            for (int j = 0; j < len; ++j)
                OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
            m_destPoly.clear();
            // The other side: normals reversed and walked backwards.
            const DoublePoint n = m_normals[len - 1];
            // Counts down so that a slot is read before it is overwritten. Slot j then holds the
            // reversed normal of the edge between j - 1 and j, the edge left by when walking
            // backwards. Slot 0 gets the closing edge, saved in n.
            for (int j = len - 1; j > 0; j--)
                m_normals[j] = DoublePoint(-m_normals[j - 1].X, -m_normals[j - 1].Y);
            m_normals[0] = DoublePoint(-n.X, -n.Y);
            k = 0;
            for (int j = len - 1; j >= 0; j--)
                OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
        } else {
            // An open path gives a single outline: along one side, across the end, back along the
            // other side and across the start.
            int k = 0;
            for (int j = 1; j < len - 1; ++j)
                OffsetPoint(j, k, node->m_jointype);

            if (node->m_endtype == etOpenButt) {
                const int j = len - 1;
                AddPoint(static_cast<double>(src[j].X) + m_normals[j].X * delta,
                         static_cast<double>(src[j].Y) + m_normals[j].Y * delta);
                AddPoint(static_cast<double>(src[j].X) - m_normals[j].X * delta,
                         static_cast<double>(src[j].Y) - m_normals[j].Y * delta);
            } else {
                const int j = len - 1;
                k = len - 2;
                // A cap is a corner that turns right back. With the last normal negated the cosine
                // is -1, and with a sine of 0 atan2 yields half a turn.
                m_sinA = 0;
                m_normals[j] = DoublePoint(-m_normals[j].X, -m_normals[j].Y);
                if (node->m_endtype == etOpenSquare)
                    DoSquare(j, k);
                else
                    DoRound(j, k);
            }

            // Done only now, because the first side and the end cap needed the old normals. Slot 0
            // is then set opposite to slot 1, which makes the same half turn at the start.
            for (int j = len - 1; j > 0; j--)
                m_normals[j] = DoublePoint(-m_normals[j - 1].X, -m_normals[j - 1].Y);
            m_normals[0] = DoublePoint(-m_normals[1].X, -m_normals[1].Y);

            k = len - 1;
            for (int j = k - 1; j > 0; --j)
                OffsetPoint(j, k, node->m_jointype);

            if (node->m_endtype == etOpenButt) {
                AddPoint(static_cast<double>(src[0].X) - m_normals[0].X * delta,
                         static_cast<double>(src[0].Y) - m_normals[0].Y * delta);
                AddPoint(static_cast<double>(src[0].X) + m_normals[0].X * delta,
                         static_cast<double>(src[0].Y) + m_normals[0].Y * delta);
            } else {
                m_sinA = 0;
                if (node->m_endtype == etOpenSquare)
                    DoSquare(0, 1);
                else
                    DoRound(0, 1);
            }
            m_destPolys.push_back(m_destPoly);
        }
    }
}

// Adds the outline points at vertex j, between the edges with normals k and j. m_sinA, the cross
// product of the two, is the sine of the turn, and its sign times that of m_delta tells convex
// from concave. Normals (0,-1) and (1,0) give 1, convex for a positive delta. k moves on to j
// except at a nearly straight corner, so small bends add up until they matter.
void ClipperOffset::OffsetPoint(int j, int& k, JoinType jointype)
{
    const Path& src = *m_srcPoly;
    const DoublePoint& nj = m_normals[j];
    const DoublePoint& nk = m_normals[k];
    m_sinA = nk.X * nj.Y - nj.X * nk.Y;
    if (std::fabs(m_sinA * m_delta) < 1.0) {
        // A cosine of zero or less means the path doubles back, which needs a real corner however
        // small the sine.
        const double cosA = nk.X * nj.X + nj.Y * nk.Y;
        if (cosA > 0) {
            // Nearly straight on: one point suffices, and k stays.
            AddPoint(static_cast<double>(src[j].X) + nk.X * m_delta, static_cast<double>(src[j].Y) + nk.Y * m_delta);
            return;
        }
    } else if (m_sinA > 1.0) {
        // Rounding can carry the product of two unit vectors just past 1.
        m_sinA = 1.0;
    } else if (m_sinA < -1.0) {
        m_sinA = -1.0;
    }

    if (m_sinA * m_delta < 0) {
        // Concave corner: go through the source vertex, which keeps its Z.
        AddPoint(static_cast<double>(src[j].X) + nk.X * m_delta, static_cast<double>(src[j].Y) + nk.Y * m_delta);
        m_destPoly.push_back(src[j]);
        AddPoint(static_cast<double>(src[j].X) + nj.X * m_delta, static_cast<double>(src[j].Y) + nj.Y * m_delta);
    } else {
        switch (jointype) {
        case jtMiter: {
            // r is 2 straight on, 1 at a right angle and close to 0 where the path turns back.
            const double r = 1 + (nj.X * nk.X + nj.Y * nk.Y);
            if (r >= m_miterLim)
                DoMiter(j, k, r);
            else
                DoSquare(j, k);
            break;
        }
        case jtSquare:
            DoSquare(j, k);
            break;
        case jtRound:
            DoRound(j, k);
            break;
        }
    }
    k = j;
}

// Cuts the corner off at distance delta from the vertex, using the tangent of a quarter of the
// turn. Half a turn gives dx = 1: a line ending at (10,0) with normal (0,-1) and delta 5 gets
// (15,-5) and (15,5).
void ClipperOffset::DoSquare(int j, int k)
{
    const IntPoint& v = (*m_srcPoly)[j];
    const DoublePoint& nj = m_normals[j];
    const DoublePoint& nk = m_normals[k];
    const double dx = std::tan(std::atan2(m_sinA, nk.X * nj.X + nk.Y * nj.Y) / 4);
    AddPoint(static_cast<double>(v.X) + m_delta * (nk.X - nk.Y * dx),
             static_cast<double>(v.Y) + m_delta * (nk.Y + nk.X * dx));
    AddPoint(static_cast<double>(v.X) + m_delta * (nj.X + nj.Y * dx),
             static_cast<double>(v.Y) + m_delta * (nj.Y - nj.X * dx));
}

// Puts the tip where the two shifted edges meet. Normals (0,-1) and (1,0) have r = 1, so a delta
// of 5 places it at (5,-5) from the vertex.
void ClipperOffset::DoMiter(int j, int k, double r)
{
    const IntPoint& v = (*m_srcPoly)[j];
    const double q = m_delta / r;
    AddPoint(static_cast<double>(v.X) + (m_normals[k].X + m_normals[j].X) * q,
             static_cast<double>(v.Y) + (m_normals[k].Y + m_normals[j].Y) * q);
}

// Rotates the first normal towards the second in steps. At about 2.23 steps per radian half a turn
// takes 7. The last point uses nj itself, so errors gathered by the rotation do not shift the
// start of the next edge.
void ClipperOffset::DoRound(int j, int k)
{
    const IntPoint& v = (*m_srcPoly)[j];
    const DoublePoint& nj = m_normals[j];
    const DoublePoint& nk = m_normals[k];
    const double a = std::atan2(m_sinA, nk.X * nj.X + nk.Y * nj.Y);
    const int steps = std::max(static_cast<int>(Round(m_StepsPerRad * std::fabs(a))), 1);

    double x = nk.X, y = nk.Y;
    for (int i = 0; i < steps; ++i) {
        AddPoint(static_cast<double>(v.X) + x * m_delta, static_cast<double>(v.Y) + y * m_delta);
        const double x2 = x;
        x = x * m_cos - m_sin * y;
        y = x2 * m_sin + y * m_cos;
    }
    AddPoint(static_cast<double>(v.X) + nj.X * m_delta, static_cast<double>(v.Y) + nj.Y * m_delta);
}

} // namespace ClipperLib
