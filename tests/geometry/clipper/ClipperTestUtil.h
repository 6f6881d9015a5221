/*
 * Computes winding numbers, areas and distances in plain double arithmetic, and builds random and
 * rectangular paths as input. The overloads for Paths sum the signed results of the single paths,
 * so a hole wound the other way subtracts, while the distance takes the minimum. A closed path
 * does not repeat its first point; the loops wrap from the last vertex to the first by index
 * modulo size.
 */
#pragma once

#include "geometry/clipper/ClipperTypes.h"

#include <cmath>
#include <cstdint>
#include <random>

// Independent geometry used as the oracle of the clipper tests.
namespace clippertest {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Winding number of a closed path around (x, y), counted the usual way
// (counter-clockwise in a y-up frame positive).
inline int windingNumber(const Path& path, double x, double y)
{
    int wn = 0;
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const double x1 = double(path[i].X), y1 = double(path[i].Y);
        const double x2 = double(path[(i + 1) % n].X), y2 = double(path[(i + 1) % n].Y);
        const double cross = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
        // Half-open height test: an upward edge covers y1 <= y < y2, a downward one y2 <= y < y1.
        // A vertex level with the point is thus not counted twice, and horizontal edges never
        // count. For rect(0, 0, 10, 10) and (5, 5), the edge at x = 10 has cross 50 and adds 1;
        // the edge at x = 0 adds nothing.
        if (y1 <= y) {
            if (y2 > y && cross > 0)
                ++wn;
        } else if (y2 <= y && cross < 0) {
            --wn;
        }
    }
    return wn;
}

inline int windingNumber(const Paths& paths, double x, double y)
{
    int wn = 0;
    for (const Path& p : paths)
        wn += windingNumber(p, x, y);
    return wn;
}

// Signed area with the clipper's sign convention (shoelace, y down flips
// nothing: the clipper's Area is the plain shoelace sum).
inline double shoelace(const Path& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint& u = p[i];
        const IntPoint& v = p[(i + 1) % p.size()];
        a += double(u.X) * double(v.Y) - double(v.X) * double(u.Y);
    }
    return a / 2;
}

inline double totalArea(const Paths& ps)
{
    double a = 0;
    for (const Path& p : ps)
        a += shoelace(p);
    return a;
}

inline double segDistance(double px, double py, const IntPoint& a, const IntPoint& b)
{
    const double ax = double(a.X), ay = double(a.Y), bx = double(b.X), by = double(b.Y);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length keeps t = 0, which gives the distance to a instead of dividing by
    // zero.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

inline double distanceToPaths(const Paths& ps, double x, double y, bool closed = true)
{
    // This start value is also the result when there are no segments.
    double d = 1e300;
    for (const Path& p : ps) {
        const size_t n = p.size();
        // An open path lacks the closing segment. The test for n stops the unsigned n - 1 from
        // wrapping on an empty path.
        const size_t segs = closed ? n : (n ? n - 1 : 0);
        for (size_t i = 0; i < segs; ++i)
            d = std::min(d, segDistance(x, y, p[i], p[(i + 1) % n]));
    }
    return d;
}

inline Path randomPolygon(std::mt19937_64& rng, int n, cInt lo, cInt hi)
{
    // Both bounds are inclusive; the polygon may cross itself or repeat points.
    std::uniform_int_distribution<cInt> d(lo, hi);
    Path p;
    for (int i = 0; i < n; ++i)
        p.push_back(IntPoint(d(rng), d(rng)));
    return p;
}

inline Path rect(cInt l, cInt t, cInt r, cInt b)
{
    // With l < r and t < b this order gives a positive shoelace area.
    return Path{IntPoint(l, t), IntPoint(r, t), IntPoint(r, b), IntPoint(l, b)};
}

} // namespace clippertest
