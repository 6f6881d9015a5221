#pragma once

#include "geometry/clipper/ClipperTypes.h"

// Working records of the sweep and of the output polygons. Only the clipper
// itself uses them; they are plain structs linked by raw pointers because
// the sweep relinks them constantly and frees them in blocks.
namespace ClipperLib {

class PolyNode;

enum EdgeSide { esLeft = 1, esRight = 2 };

static const int Unassigned = -1;
static const int Skip = -2;
static const double HORIZONTAL = -1.0E40;

// Fields the sweep reads for every active edge in every beam come first and
// the record starts on a cache line, so that walking the active list touches
// two lines per edge.
struct alignas(64) TEdge {
    IntPoint Curr;
    IntPoint Top;
    IntPoint Bot;
    double Dx;
    TEdge* NextInAEL;
    TEdge* PrevInAEL;
    TEdge* NextInSEL;
    TEdge* PrevInSEL;
    TEdge* NextInLML;
    int OutIdx;
    int WindDelta; // +1 / -1 for closed paths, 0 for open ones
    int WindCnt;
    int WindCnt2; // winding count of the other poly type
    IntPoint Delta;
    PolyType PolyTyp;
    EdgeSide Side;
    TEdge* Next;
    TEdge* Prev;
};

struct LocalMinimum {
    cInt Y;
    TEdge* LeftBound;
    TEdge* RightBound;
};

struct IntersectNode {
    TEdge* Edge1;
    TEdge* Edge2;
    IntPoint Pt;
};

struct OutPt {
    int Idx;
    IntPoint Pt;
    OutPt* Next;
    OutPt* Prev;
};

struct OutRec {
    int Idx;
    bool IsHole;
    bool IsOpen;
    OutRec* FirstLeft;
    PolyNode* PolyNd;
    OutPt* Pts;
    OutPt* BottomPt;
};

struct Join {
    OutPt* OutPt1;
    OutPt* OutPt2;
    IntPoint OffPt;
};

inline bool IsHorizontal(const TEdge& e)
{
    return e.Delta.Y == 0;
}

inline cInt Round(double val)
{
    return (val < 0) ? static_cast<cInt>(val - 0.5) : static_cast<cInt>(val + 0.5);
}

inline cInt TopX(const TEdge& edge, const cInt currentY)
{
    return (currentY == edge.Top.Y) ? edge.Top.X
                                    : edge.Bot.X + Round(edge.Dx * static_cast<double>(currentY - edge.Bot.Y));
}

// Slope tests: exact 64-bit products in low range, 128-bit ones in full range.
inline bool SlopesEqual(const TEdge& e1, const TEdge& e2, bool useFullRange)
{
    if (useFullRange)
        return Int128Mul(e1.Delta.Y, e2.Delta.X) == Int128Mul(e1.Delta.X, e2.Delta.Y);
    return e1.Delta.Y * e2.Delta.X == e1.Delta.X * e2.Delta.Y;
}

inline bool SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, bool useFullRange)
{
    if (useFullRange)
        return Int128Mul(pt1.Y - pt2.Y, pt2.X - pt3.X) == Int128Mul(pt1.X - pt2.X, pt2.Y - pt3.Y);
    return (pt1.Y - pt2.Y) * (pt2.X - pt3.X) == (pt1.X - pt2.X) * (pt2.Y - pt3.Y);
}

inline bool SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, const IntPoint& pt4,
                        bool useFullRange)
{
    if (useFullRange)
        return Int128Mul(pt1.Y - pt2.Y, pt3.X - pt4.X) == Int128Mul(pt1.X - pt2.X, pt3.Y - pt4.Y);
    return (pt1.Y - pt2.Y) * (pt3.X - pt4.X) == (pt1.X - pt2.X) * (pt3.Y - pt4.Y);
}

inline bool Pt2IsBetweenPt1AndPt3(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3)
{
    if (pt1 == pt3 || pt1 == pt2 || pt3 == pt2)
        return false;
    if (pt1.X != pt3.X)
        return (pt2.X > pt1.X) == (pt2.X < pt3.X);
    return (pt2.Y > pt1.Y) == (pt2.Y < pt3.Y);
}

} // namespace ClipperLib
