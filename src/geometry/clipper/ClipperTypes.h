#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

// Value types of the integer polygon clipper. The clipper depends on nothing
// of the rest of the system, so that it can be used and tested on its own.
namespace ClipperLib {

typedef std::int64_t cInt;
typedef std::uint64_t cUInt;

// Vertices added with |X| or |Y| above this switch a clipper to full range.
static const cInt loRange = 0x3FFFFFFF;
// The largest magnitude of |X| and |Y| a clipper accepts at all.
static const cInt hiRange = 0x3FFFFFFFFFFFFFFFLL;

struct IntPoint {
    cInt X;
    cInt Y;
    cInt Z;
    IntPoint(cInt x = 0, cInt y = 0, cInt z = 0) : X(x), Y(y), Z(z) {}
    // Z is a label carried along, never part of the geometry.
    friend inline bool operator==(const IntPoint& a, const IntPoint& b) { return a.X == b.X && a.Y == b.Y; }
    friend inline bool operator!=(const IntPoint& a, const IntPoint& b) { return a.X != b.X || a.Y != b.Y; }
};

typedef std::vector<IntPoint> Path;
typedef std::vector<Path> Paths;

struct IntRect {
    cInt left;
    cInt top;
    cInt right;
    cInt bottom;
};

struct DoublePoint {
    double X;
    double Y;
    DoublePoint(double x = 0, double y = 0) : X(x), Y(y) {}
    DoublePoint(const IntPoint& ip) : X(static_cast<double>(ip.X)), Y(static_cast<double>(ip.Y)) {}
};

enum ClipType { ctIntersection = 0, ctUnion = 1, ctDifference = 2, ctXor = 3 };
enum PolyType { ptSubject = 0, ptClip = 1 };
enum PolyFillType { pftEvenOdd = 0, pftNonZero = 1, pftPositive = 2, pftNegative = 3 };
enum JoinType { jtSquare = 0, jtRound = 1, jtMiter = 2 };
enum EndType { etClosedPolygon = 0, etClosedLine = 1, etOpenButt = 2, etOpenSquare = 3, etOpenRound = 4 };
enum NodeType { ntAny = 0, ntOpen = 1, ntClosed = 2 };
enum Direction { dRightToLeft = 0, dLeftToRight = 1 };

enum InitOptions { ioReverseSolution = 1, ioStrictlySimple = 2, ioPreserveCollinear = 4 };

// Called at a crossing the clipper creates, with the ends of both edges
// (bottom, top, bottom, top) and the new point, whose Z it is to set.
typedef std::function<void(IntPoint& e1bot, IntPoint& e1top, IntPoint& e2bot, IntPoint& e2top, IntPoint& pt)>
    ZFillCallback;

// Exact products for the slope tests of full-range mode.
struct Int128 {
    cInt hi;
    cUInt lo;
    Int128(cInt h = 0, cUInt l = 0) : hi(h), lo(l) {}
    friend inline bool operator==(const Int128& a, const Int128& b) { return a.hi == b.hi && a.lo == b.lo; }
    friend inline bool operator!=(const Int128& a, const Int128& b) { return !(a == b); }
};

Int128 Int128Mul(cInt lhs, cInt rhs);

std::ostream& operator<<(std::ostream& s, const IntPoint& p);
std::ostream& operator<<(std::ostream& s, const Path& p);
std::ostream& operator<<(std::ostream& s, const Paths& p);

} // namespace ClipperLib
