/*
 * Computes the intersection, union, difference or exclusive-or of polygons with a line that sweeps
 * from large Y to small Y and stops at each Y queued in m_Scanbeam. Execute sets the operation,
 * ExecuteInternal drives the sweep, and BuildResult or BuildResult2 turns the output records into
 * the caller's result. Edges under the line stand in the active list (AEL), ordered by X. The
 * sorted list (SEL) is scratch space with two uses in turn, the queue of waiting horizontals and
 * the ordering of crossings, so the first must be drained before the second begins.
 */
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"

#include "geometry/clipper/clipperException.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace ClipperLib {

namespace {

// Used together with SwapPolyIndexes where output passes from one edge to the other at a crossing:
// the side and the output index have to travel as a pair.
inline void SwapSides(TEdge& edge1, TEdge& edge2)
{
    std::swap(edge1.Side, edge2.Side);
}

inline void SwapPolyIndexes(TEdge& edge1, TEdge& edge2)
{
    std::swap(edge1.OutIdx, edge2.OutIdx);
}

// Tells whether e2 belongs to the left of e1. With equal current X the edges are compared at the
// larger of the two Top.Y, where both still exist. Example: both start at (0, 10), e1 ends at (0,
// 0) and e2 at (4, 5); at Y 5 e1 has X 0, 4 < 0 is false, so e2 goes behind. A full tie also gives
// false, which puts a new edge behind the one already there.
inline bool E2InsertsBeforeE1(const TEdge& e1, const TEdge& e2)
{
    if (e2.Curr.X == e1.Curr.X) {
        if (e2.Top.Y > e1.Top.Y)
            return e2.Top.X < TopX(e1, e2.Top.Y);
        return e1.Top.X > TopX(e2, e1.Top.Y);
    }
    return e2.Curr.X < e1.Curr.X;
}

// An edge without NextInLML is the last of its bound, so the bound ends at this top.
// IsIntermediate is the counterpart for a bound that goes on, and unlike this one it needs an edge
// that is not null.
inline bool IsMaxima(const TEdge* e, cInt y)
{
    return e && e->Top.Y == y && !e->NextInLML;
}

inline bool IsIntermediate(const TEdge* e, cInt y)
{
    return e->Top.Y == y && e->NextInLML;
}

// Looks at the two polygon neighbours of e for one that ends its own bound at the same top. Null
// means that there is no partner to close with: none was found, it is marked Skip, or it has no
// neighbours in the active list. A horizontal partner is returned even without such neighbours.
TEdge* GetMaximaPair(TEdge* e)
{
    TEdge* result = nullptr;
    if (e->Next->Top == e->Top && !e->Next->NextInLML)
        result = e->Next;
    else if (e->Prev->Top == e->Top && !e->Prev->NextInLML)
        result = e->Prev;
    if (result && (result->OutIdx == Skip || (result->NextInAEL == result->PrevInAEL && !IsHorizontal(*result))))
        return nullptr;
    return result;
}

inline TEdge* GetNextInAEL(TEdge* e, Direction dir)
{
    return dir == dLeftToRight ? e->NextInAEL : e->PrevInAEL;
}

// dir follows the edge from Bot to Top, while left and right come out in ascending order. Bot.X 10
// and Top.X 3 give left 3, right 10 and dRightToLeft.
inline void GetHorzDirection(const TEdge& horzEdge, Direction& dir, cInt& left, cInt& right)
{
    if (horzEdge.Bot.X < horzEdge.Top.X) {
        left = horzEdge.Bot.X;
        right = horzEdge.Top.X;
        dir = dLeftToRight;
    } else {
        left = horzEdge.Top.X;
        right = horzEdge.Bot.X;
        dir = dRightToLeft;
    }
}

// The ends may come in either order. The comparison is strict, so segments that merely touch do
// not overlap: for 0..5 and 5..9 the test 5 < 5 fails.
inline bool HorzSegmentsOverlap(cInt seg1a, cInt seg1b, cInt seg2a, cInt seg2b)
{
    if (seg1a > seg1b)
        std::swap(seg1a, seg1b);
    if (seg2a > seg2b)
        std::swap(seg2a, seg2b);
    return seg1a < seg2b && seg2a < seg1b;
}

inline bool EdgesAdjacent(const IntersectNode& inode)
{
    return inode.Edge1->NextInSEL == inode.Edge2 || inode.Edge1->PrevInSEL == inode.Edge2;
}

} // namespace

Clipper::Clipper(int initOptions)
    : ClipperBase(), m_ClipType(ctIntersection), m_ActiveEdges(nullptr), m_SortedEdges(nullptr),
      m_ExecuteLocked(false), m_ClipFillType(pftEvenOdd), m_SubjFillType(pftEvenOdd), m_ReverseOutput(false),
      m_UsingPolyTree(false), m_StrictSimple(false), m_OutPtUsed(0), m_OutRecUsed(0)
{
    m_ReverseOutput = (initOptions & ioReverseSolution) != 0;
    m_StrictSimple = (initOptions & ioStrictlySimple) != 0;
    m_PreserveCollinear = (initOptions & ioPreserveCollinear) != 0;
}

Clipper::~Clipper()
{
    Clear();
}

void Clipper::ZFillFunction(ZFillCallback zFillFunc)
{
    m_ZFill = std::move(zFillFunc);
}

void Clipper::Reset()
{
    ClipperBase::Reset();
    // A sweep that broke off can leave values in the queue, so it is replaced and not assumed to
    // be empty.
    m_Scanbeam = std::priority_queue<cInt>();
    m_ActiveEdges = nullptr;
    m_SortedEdges = nullptr;
    m_IntersectList.clear();
    // The minima are sorted: each distinct Y needs to be queued only once.
    for (size_t i = 0; i < m_MinimaList.size(); ++i)
        if (i == 0 || m_MinimaList[i].Y != m_MinimaList[i - 1].Y)
            InsertScanbeam(m_MinimaList[i].Y);
}

// A refused call, whether locked or with open paths, leaves solution untouched. Past those checks
// it is cleared first, so a failed sweep gives an empty result.
bool Clipper::Execute(ClipType clipType, Paths& solution, PolyFillType subjFillType, PolyFillType clipFillType)
{
    if (m_ExecuteLocked)
        return false;
    m_LastError.clear();
    if (m_HasOpenPaths) {
        m_LastError = "Error: PolyTree struct is need for open path clipping.";
        return false;
    }
    solution.clear();
    // Turns away a nested call, for instance one made from the Z callback, which would reset the
    // lists that the running sweep is using.
    m_ExecuteLocked = true;
    m_SubjFillType = subjFillType;
    m_ClipFillType = clipFillType;
    m_ClipType = clipType;
    m_UsingPolyTree = false;
    bool succeeded = ExecuteInternal();
    if (succeeded) {
        try {
            BuildResult(solution);
        } catch (const std::bad_alloc&) {
            solution.clear();
            m_LastError = "Out of memory";
            succeeded = false;
        }
    }
    // The records can go only after BuildResult has read them, and they have to go after a failure
    // too.
    DisposeAllOutRecs();
    m_ExecuteLocked = false;
    return succeeded;
}

// Unlike the overload for Paths, this one accepts open paths. It does not clear polytree before
// the sweep, so after a failed sweep the tree still has its earlier contents.
bool Clipper::Execute(ClipType clipType, PolyTree& polytree, PolyFillType subjFillType, PolyFillType clipFillType)
{
    if (m_ExecuteLocked)
        return false;
    m_LastError.clear();
    m_ExecuteLocked = true;
    m_SubjFillType = subjFillType;
    m_ClipFillType = clipFillType;
    m_ClipType = clipType;
    m_UsingPolyTree = true;
    bool succeeded = ExecuteInternal();
    if (succeeded) {
        try {
            BuildResult2(polytree);
        } catch (const std::bad_alloc&) {
            polytree.Clear();
            m_LastError = "Out of memory";
            succeeded = false;
        }
    }
    DisposeAllOutRecs();
    m_ExecuteLocked = false;
    return succeeded;
}

// Works one beam at a time. Bounds starting at botY enter, horizontals at botY are done, crossings
// up to topY are resolved, and then the edges move up to topY, which becomes the next botY. An
// exception turns into false, and a clipperException from the sweep also leaves its text in
// m_LastError. PostProcess runs only after a complete sweep.
bool Clipper::ExecuteInternal()
{
    bool succeeded = true;
    try {
        Reset();
        // No minima is a success with nothing to output. Without this exit PopScanbeam would read
        // the top of an empty queue.
        if (m_MinimaList.empty()) {
            ClearJoins();
            ClearGhostJoins();
            return true;
        }
        cInt botY = PopScanbeam();
        do {
            InsertLocalMinimaIntoAEL(botY);
            // The ghost joins gathered while finishing the previous beam have now been compared
            // with the minima that start at this Y, so they are dropped.
            ClearGhostJoins();
            ProcessHorizontals(false);
            if (m_Scanbeam.empty())
                break;
            cInt topY = PopScanbeam();
            succeeded = ProcessIntersections(topY);
            if (!succeeded)
                break;
            ProcessEdgesAtTopOfScanbeam(topY);
            botY = topY;
        } while (!m_Scanbeam.empty() || LocalMinimaPending());
    } catch (const clipperException& e) {
        m_LastError = e.what();
        succeeded = false;
    } catch (...) {
        succeeded = false;
    }

    if (succeeded) {
        try {
            PostProcess();
        } catch (...) {
            succeeded = false;
        }
    }
    // Done after a failure as well: the joins refer to output points that Execute disposes of
    // right after this returns.
    ClearJoins();
    ClearGhostJoins();
    m_IntersectList.clear();
    m_ActiveEdges = nullptr;
    m_SortedEdges = nullptr;
    return succeeded;
}

// Takes the largest queued Y and drops its duplicates, so that no beam has zero height: a queue of
// 9, 9, 5 gives 9 and keeps 5. The queue must not be empty.
cInt Clipper::PopScanbeam()
{
    const cInt y = m_Scanbeam.top();
    m_Scanbeam.pop();
    while (!m_Scanbeam.empty() && y == m_Scanbeam.top())
        m_Scanbeam.pop();
    return y;
}

// Derives the counts of an edge from the nearest closed edge of its own type to its left, so the
// edge must already be in the active list. WindCnt refers to the polygons of its own type,
// WindCnt2 to those of the other. Outside even-odd filling, WindCnt of a closed edge is the count
// on the side of the edge that is farther from zero.
void Clipper::SetWindingCount(TEdge& edge)
{
    TEdge* e = edge.PrevInAEL;
    while (e && (e->PolyTyp != edge.PolyTyp || e->WindDelta == 0))
        e = e->PrevInAEL;
    if (!e) {
        // Nothing of its type lies to the left, so the count starts from zero. An open edge gets 1
        // so that it passes the test for a boundary in IsContributing. WindCnt2 is then summed
        // from the head of the list.
        edge.WindCnt = (edge.WindDelta == 0 ? 1 : edge.WindDelta);
        edge.WindCnt2 = 0;
        e = m_ActiveEdges;
    } else if (edge.WindDelta == 0 && m_ClipType != ctUnion) {
        edge.WindCnt = 1;
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    } else if (IsEvenOddFillType(edge)) {
        if (edge.WindDelta == 0) {
            // An open edge inside a polygon of its own kind counts as outside.
            bool inside = true;
            // Only a union brings an open edge here. Each further closed edge to the left flips
            // the answer: with e alone, inside stays true, WindCnt becomes 0 and IsContributing
            // rejects the edge.
            for (TEdge* e2 = e->PrevInAEL; e2; e2 = e2->PrevInAEL)
                if (e2->PolyTyp == e->PolyTyp && e2->WindDelta != 0)
                    inside = !inside;
            edge.WindCnt = inside ? 0 : 1;
        } else {
            edge.WindCnt = edge.WindDelta;
        }
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    } else {
        // A negative product means that the count falls towards zero across e. Example: e with
        // count 2 and delta -1 has 2 on its left and 1 on its right. A new edge with delta -1 then
        // gets 2 - 1 = 1, while one with delta 1 climbs back and gets 2.
        if (e->WindCnt * e->WindDelta < 0) {
            // e leads out of a polygon
            if (std::abs(e->WindCnt) > 1) {
                if (e->WindDelta * edge.WindDelta < 0)
                    edge.WindCnt = e->WindCnt;
                else
                    edge.WindCnt = e->WindCnt + edge.WindDelta;
            } else {
                edge.WindCnt = (edge.WindDelta == 0 ? 1 : edge.WindDelta);
            }
        } else {
            // e leads into a polygon
            if (edge.WindDelta == 0)
                edge.WindCnt = (e->WindCnt < 0 ? e->WindCnt - 1 : e->WindCnt + 1);
            else if (e->WindDelta * edge.WindDelta < 0)
                edge.WindCnt = e->WindCnt;
            else
                edge.WindCnt = e->WindCnt + edge.WindDelta;
        }
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    }

    // The neighbour's WindCnt2 covers what lies before it, so counting goes on from e up to the
    // edge itself. Every edge passed here is either of the other type or open, and an open one has
    // delta 0 and changes nothing.
    if (IsEvenOddAltFillType(edge)) {
        while (e != &edge) {
            if (e->WindDelta != 0)
                edge.WindCnt2 = (edge.WindCnt2 == 0 ? 1 : 0);
            e = e->NextInAEL;
        }
    } else {
        while (e != &edge) {
            edge.WindCnt2 += e->WindDelta;
            e = e->NextInAEL;
        }
    }
}

bool Clipper::IsEvenOddFillType(const TEdge& edge) const
{
    return (edge.PolyTyp == ptSubject ? m_SubjFillType : m_ClipFillType) == pftEvenOdd;
}

bool Clipper::IsEvenOddAltFillType(const TEdge& edge) const
{
    return (edge.PolyTyp == ptSubject ? m_ClipFillType : m_SubjFillType) == pftEvenOdd;
}

// Decides whether an edge is part of the outline of the result. Its own count must first show that
// it separates filled from unfilled: under non-zero filling 1 or -1 does, while 2 means filled on
// both sides. The count for the other type must then put it inside or outside, as the operation
// demands.
bool Clipper::IsContributing(const TEdge& edge) const
{
    PolyFillType pft, pft2;
    if (edge.PolyTyp == ptSubject) {
        pft = m_SubjFillType;
        pft2 = m_ClipFillType;
    } else {
        pft = m_ClipFillType;
        pft2 = m_SubjFillType;
    }

    switch (pft) {
    case pftEvenOdd:
        if (edge.WindDelta == 0 && edge.WindCnt != 1)
            return false;
        break;
    case pftNonZero:
        if (std::abs(edge.WindCnt) != 1)
            return false;
        break;
    case pftPositive:
        if (edge.WindCnt != 1)
            return false;
        break;
    default:
        if (edge.WindCnt != -1)
            return false;
    }

    auto insideOther = [&]() {
        switch (pft2) {
        case pftEvenOdd:
        case pftNonZero:
            return edge.WindCnt2 != 0;
        case pftPositive:
            return edge.WindCnt2 > 0;
        default:
            return edge.WindCnt2 < 0;
        }
    };
    // Exact opposite of insideOther for each fill type, so an edge satisfies one of the two and
    // not both.
    auto outsideOther = [&]() {
        switch (pft2) {
        case pftEvenOdd:
        case pftNonZero:
            return edge.WindCnt2 == 0;
        case pftPositive:
            return edge.WindCnt2 <= 0;
        default:
            return edge.WindCnt2 >= 0;
        }
    };

    switch (m_ClipType) {
    case ctIntersection:
        return insideOther();
    case ctUnion:
        return outsideOther();
    case ctDifference:
        // The result is bounded by subject edges outside the clip polygons and by clip edges
        // inside the subject, the latter being the rims of what is cut away.
        return edge.PolyTyp == ptSubject ? outsideOther() : insideOther();
    case ctXor:
        // For closed edges each boundary of either type remains a boundary of the result, wherever
        // the other type lies.
        return edge.WindDelta == 0 ? outsideOther() : true;
    }
    return true;
}

// Brings the bounds of every local minimum at botY into the active list, counts their windings and
// starts output where they contribute. One of the two bounds may be missing, in which case the
// other enters alone and a single point is output instead of a local minimum.
void Clipper::InsertLocalMinimaIntoAEL(cInt botY)
{
    const LocalMinimum* lm;
    while (PopLocalMinima(botY, lm)) {
        TEdge* lb = lm->LeftBound;
        TEdge* rb = lm->RightBound;

        OutPt* op1 = nullptr;
        if (!lb) {
            InsertEdgeIntoAEL(rb, nullptr);
            SetWindingCount(*rb);
            if (IsContributing(*rb))
                op1 = AddOutPt(rb, rb->Bot);
        } else if (!rb) {
            InsertEdgeIntoAEL(lb, nullptr);
            SetWindingCount(*lb);
            if (IsContributing(*lb))
                op1 = AddOutPt(lb, lb->Bot);
            InsertScanbeam(lb->Top.Y);
        } else {
            InsertEdgeIntoAEL(lb, nullptr);
            // Starting the search at lb guarantees that the right bound lands somewhere behind the
            // left one.
            InsertEdgeIntoAEL(rb, lb);
            SetWindingCount(*lb);
            // Both bounds leave the same vertex and separate the same two regions, so the counts
            // are shared. Edges that stand between them are accounted for further down.
            rb->WindCnt = lb->WindCnt;
            rb->WindCnt2 = lb->WindCnt2;
            if (IsContributing(*lb))
                op1 = AddLocalMinPoly(lb, rb, lb->Bot);
            InsertScanbeam(lb->Top.Y);
        }

        if (rb) {
            // A horizontal has no height and so no later stop of its own; it waits in the sorted
            // list for ProcessHorizontals.
            if (IsHorizontal(*rb))
                AddEdgeToSEL(rb);
            else
                InsertScanbeam(rb->Top.Y);
        }

        if (!lb || !rb)
            continue;

        // A horizontal right bound that overlaps the end of an earlier
        // horizontal output edge touches it: record the join.
        if (op1 && IsHorizontal(*rb) && !m_GhostJoins.empty() && rb->WindDelta != 0) {
            for (const Join& gj : m_GhostJoins) {
                if (HorzSegmentsOverlap(gj.OutPt1->Pt.X, gj.OffPt.X, rb->Bot.X, rb->Top.X))
                    AddJoin(gj.OutPt1, op1, gj.OffPt);
            }
        }

        // The left bound starts on a neighbour that is also being output and has the same slope,
        // so the two outlines share a stretch. Both get a point at the vertex, and the join
        // records the pair together with a further point on the shared line.
        if (lb->OutIdx >= 0 && lb->PrevInAEL && lb->PrevInAEL->Curr.X == lb->Bot.X && lb->PrevInAEL->OutIdx >= 0
            && SlopesEqual(*lb->PrevInAEL, *lb, m_UseFullRange) && lb->WindDelta != 0
            && lb->PrevInAEL->WindDelta != 0) {
            OutPt* op2 = AddOutPt(lb->PrevInAEL, lb->Bot);
            AddJoin(op1, op2, lb->Top);
        }

        // rb was given counts as if it stood directly next to lb. Each IntersectEdges call
        // corrects them for one edge in between; no positions are swapped, because rb already
        // stands on the far side.
        if (lb->NextInAEL != rb) {
            if (rb->OutIdx >= 0 && rb->PrevInAEL->OutIdx >= 0 && SlopesEqual(*rb->PrevInAEL, *rb, m_UseFullRange)
                && rb->WindDelta != 0 && rb->PrevInAEL->WindDelta != 0) {
                OutPt* op2 = AddOutPt(rb->PrevInAEL, rb->Bot);
                AddJoin(op1, op2, rb->Top);
            }
            TEdge* e = lb->NextInAEL;
            if (e) {
                while (e != rb) {
                    // rb has to pass the edges between the two bounds; lb's
                    // current point is the minimum's vertex.
                    IntersectEdges(rb, e, lb->Curr);
                    e = e->NextInAEL;
                }
            }
        }
    }
}

// Keeps the active list in the order defined by E2InsertsBeforeE1. A given startEdge is where the
// search begins, and the new edge goes behind it in any case; with null the whole list is
// considered, including the place before the head.
void Clipper::InsertEdgeIntoAEL(TEdge* edge, TEdge* startEdge)
{
    if (!m_ActiveEdges) {
        edge->PrevInAEL = nullptr;
        edge->NextInAEL = nullptr;
        m_ActiveEdges = edge;
    } else if (!startEdge && E2InsertsBeforeE1(*m_ActiveEdges, *edge)) {
        edge->PrevInAEL = nullptr;
        edge->NextInAEL = m_ActiveEdges;
        m_ActiveEdges->PrevInAEL = edge;
        m_ActiveEdges = edge;
    } else {
        if (!startEdge)
            startEdge = m_ActiveEdges;
        while (startEdge->NextInAEL && !E2InsertsBeforeE1(*startEdge->NextInAEL, *edge))
            startEdge = startEdge->NextInAEL;
        edge->NextInAEL = startEdge->NextInAEL;
        if (startEdge->NextInAEL)
            startEdge->NextInAEL->PrevInAEL = edge;
        edge->PrevInAEL = startEdge;
        startEdge->NextInAEL = edge;
    }
}

void Clipper::DeleteFromAEL(TEdge* e)
{
    TEdge* aelPrev = e->PrevInAEL;
    TEdge* aelNext = e->NextInAEL;
    // Without neighbours and not the head, the edge is not in the list, so deleting twice does no
    // harm. This works because the links are set to null below, which GetMaximaPair relies on too.
    if (!aelPrev && !aelNext && e != m_ActiveEdges)
        return;
    if (aelPrev)
        aelPrev->NextInAEL = aelNext;
    else
        m_ActiveEdges = aelNext;
    if (aelNext)
        aelNext->PrevInAEL = aelPrev;
    e->NextInAEL = nullptr;
    e->PrevInAEL = nullptr;
}

void Clipper::DeleteFromSEL(TEdge* e)
{
    TEdge* selPrev = e->PrevInSEL;
    TEdge* selNext = e->NextInSEL;
    if (!selPrev && !selNext && e != m_SortedEdges)
        return;
    if (selPrev)
        selPrev->NextInSEL = selNext;
    else
        m_SortedEdges = selNext;
    if (selNext)
        selNext->PrevInSEL = selPrev;
    e->NextInSEL = nullptr;
    e->PrevInSEL = nullptr;
}

// Adds at the front, so the horizontal queued last is processed first. The links are separate from
// those of the active list, and an edge can be in both.
void Clipper::AddEdgeToSEL(TEdge* edge)
{
    if (!m_SortedEdges) {
        m_SortedEdges = edge;
        edge->PrevInSEL = nullptr;
        edge->NextInSEL = nullptr;
    } else {
        edge->NextInSEL = m_SortedEdges;
        edge->PrevInSEL = nullptr;
        m_SortedEdges->PrevInSEL = edge;
        m_SortedEdges = edge;
    }
}

void Clipper::CopyAELToSEL()
{
    TEdge* e = m_ActiveEdges;
    m_SortedEdges = e;
    while (e) {
        e->PrevInSEL = e->PrevInAEL;
        e->NextInSEL = e->NextInAEL;
        e = e->NextInAEL;
    }
}

// Exchanges two edges and leaves the rest of the list in place. Neighbours need branches of their
// own: the general exchange would make an edge point to itself, since the successor saved from
// edge1 would be edge2. SwapPositionsInSEL does the same on the other pair of links.
void Clipper::SwapPositionsInAEL(TEdge* edge1, TEdge* edge2)
{
    // Equal links mean that both are null: the edge is not in the list or is alone in it, and
    // there is nothing to exchange.
    if (edge1->NextInAEL == edge1->PrevInAEL || edge2->NextInAEL == edge2->PrevInAEL)
        return;

    if (edge1->NextInAEL == edge2) {
        TEdge* next = edge2->NextInAEL;
        if (next)
            next->PrevInAEL = edge1;
        TEdge* prev = edge1->PrevInAEL;
        if (prev)
            prev->NextInAEL = edge2;
        edge2->PrevInAEL = prev;
        edge2->NextInAEL = edge1;
        edge1->PrevInAEL = edge2;
        edge1->NextInAEL = next;
    } else if (edge2->NextInAEL == edge1) {
        TEdge* next = edge1->NextInAEL;
        if (next)
            next->PrevInAEL = edge2;
        TEdge* prev = edge2->PrevInAEL;
        if (prev)
            prev->NextInAEL = edge1;
        edge1->PrevInAEL = prev;
        edge1->NextInAEL = edge2;
        edge2->PrevInAEL = edge1;
        edge2->NextInAEL = next;
    } else {
        TEdge* next = edge1->NextInAEL;
        TEdge* prev = edge1->PrevInAEL;
        edge1->NextInAEL = edge2->NextInAEL;
        if (edge1->NextInAEL)
            edge1->NextInAEL->PrevInAEL = edge1;
        edge1->PrevInAEL = edge2->PrevInAEL;
        if (edge1->PrevInAEL)
            edge1->PrevInAEL->NextInAEL = edge1;
        edge2->NextInAEL = next;
        if (edge2->NextInAEL)
            edge2->NextInAEL->PrevInAEL = edge2;
        edge2->PrevInAEL = prev;
        if (edge2->PrevInAEL)
            edge2->PrevInAEL->NextInAEL = edge2;
    }

    // If the exchange involved the head, the edge that now has no predecessor is the new head.
    if (!edge1->PrevInAEL)
        m_ActiveEdges = edge1;
    else if (!edge2->PrevInAEL)
        m_ActiveEdges = edge2;
}

void Clipper::SwapPositionsInSEL(TEdge* edge1, TEdge* edge2)
{
    if (!edge1->NextInSEL && !edge1->PrevInSEL)
        return;
    if (!edge2->NextInSEL && !edge2->PrevInSEL)
        return;

    if (edge1->NextInSEL == edge2) {
        TEdge* next = edge2->NextInSEL;
        if (next)
            next->PrevInSEL = edge1;
        TEdge* prev = edge1->PrevInSEL;
        if (prev)
            prev->NextInSEL = edge2;
        edge2->PrevInSEL = prev;
        edge2->NextInSEL = edge1;
        edge1->PrevInSEL = edge2;
        edge1->NextInSEL = next;
    } else if (edge2->NextInSEL == edge1) {
        TEdge* next = edge1->NextInSEL;
        if (next)
            next->PrevInSEL = edge2;
        TEdge* prev = edge2->PrevInSEL;
        if (prev)
            prev->NextInSEL = edge1;
        edge1->PrevInSEL = prev;
        edge1->NextInSEL = edge2;
        edge2->PrevInSEL = edge1;
        edge2->NextInSEL = next;
    } else {
        TEdge* next = edge1->NextInSEL;
        TEdge* prev = edge1->PrevInSEL;
        edge1->NextInSEL = edge2->NextInSEL;
        if (edge1->NextInSEL)
            edge1->NextInSEL->PrevInSEL = edge1;
        edge1->PrevInSEL = edge2->PrevInSEL;
        if (edge1->PrevInSEL)
            edge1->PrevInSEL->NextInSEL = edge1;
        edge2->NextInSEL = next;
        if (edge2->NextInSEL)
            edge2->NextInSEL->PrevInSEL = edge2;
        edge2->PrevInSEL = prev;
        if (edge2->PrevInSEL)
            edge2->PrevInSEL->NextInSEL = edge2;
    }

    if (!edge1->PrevInSEL)
        m_SortedEdges = edge1;
    else if (!edge2->PrevInSEL)
        m_SortedEdges = edge2;
}

// Puts the next edge of the bound into the exact place of e in the active list, and hands over
// output index, side and winding counts, so the outline continues without a break. The argument is
// a reference: afterwards the caller's pointer names the new edge. An edge that is the last of its
// bound is a wrong call and throws.
void Clipper::UpdateEdgeIntoAEL(TEdge*& e)
{
    if (!e->NextInLML)
        throw clipperException("UpdateEdgeIntoAEL: invalid call");

    TEdge* next = e->NextInLML;
    next->OutIdx = e->OutIdx;
    TEdge* aelPrev = e->PrevInAEL;
    TEdge* aelNext = e->NextInAEL;
    if (aelPrev)
        aelPrev->NextInAEL = next;
    else
        m_ActiveEdges = next;
    if (aelNext)
        aelNext->PrevInAEL = next;
    next->Side = e->Side;
    next->WindDelta = e->WindDelta;
    next->WindCnt = e->WindCnt;
    next->WindCnt2 = e->WindCnt2;
    e = next;
    e->Curr = e->Bot;
    e->PrevInAEL = aelPrev;
    e->NextInAEL = aelNext;
    // A horizontal gets no stop, as its top has the Y just reached. The callers have to deal with
    // it at once or queue it.
    if (!IsHorizontal(*e))
        InsertScanbeam(e->Top.Y);
}

// Fills in Z for a point that has none yet. An end of one of the two edges passes on its own
// value; the callback is asked only for a point that matches none of the four ends. With no
// callback set, nothing is changed.
void Clipper::SetZ(IntPoint& pt, TEdge& e1, TEdge& e2)
{
    if (pt.Z != 0 || !m_ZFill)
        return;
    if (pt == e1.Bot)
        pt.Z = e1.Bot.Z;
    else if (pt == e1.Top)
        pt.Z = e1.Top.Z;
    else if (pt == e2.Bot)
        pt.Z = e2.Bot.Z;
    else if (pt == e2.Top)
        pt.Z = e2.Top.Z;
    else
        m_ZFill(e1.Bot, e1.Top, e2.Bot, e2.Top, pt);
}

// Handles the meeting of two edges at pt, where e1 is the one on the left before the crossing. It
// first updates the winding counts to the state behind the crossing and then continues, ends or
// starts output from them. Positions in the active list are left alone: callers that move an edge
// past another swap them afterwards.
void Clipper::IntersectEdges(TEdge* e1, TEdge* e2, IntPoint pt)
{
    // Both flags are taken before any point is added, because adding one may give an edge an
    // output index. For an open edge they tell a piece that ends here from one that begins here.
    const bool e1Contributing = e1->OutIdx >= 0;
    const bool e2Contributing = e2->OutIdx >= 0;

    SetZ(pt, *e1, *e2);

    if (e1->WindDelta == 0 || e2->WindDelta == 0) {
        // Open paths: they are only ever cut where they cross closed ones.
        if (e1->WindDelta == 0 && e2->WindDelta == 0)
            return;
        // A crossing with a closed edge acts as a switch for an open one: the point is added
        // either way, and a piece that was already running is then cut off by clearing its index.
        if (e1->PolyTyp == e2->PolyTyp && m_ClipType == ctUnion) {
            if (e1->WindDelta == 0) {
                if (e2Contributing) {
                    AddOutPt(e1, pt);
                    if (e1Contributing)
                        e1->OutIdx = Unassigned;
                }
            } else {
                if (e1Contributing) {
                    AddOutPt(e2, pt);
                    if (e2Contributing)
                        e2->OutIdx = Unassigned;
                }
            }
        } else if (e1->PolyTyp != e2->PolyTyp) {
            // Only a real boundary cuts the open edge, hence the count of 1 or -1. In a union the
            // boundary must also lie outside the polygons of the other type, since otherwise it is
            // covered.
            if (e1->WindDelta == 0 && std::abs(e2->WindCnt) == 1 && (m_ClipType != ctUnion || e2->WindCnt2 == 0)) {
                AddOutPt(e1, pt);
                if (e1Contributing)
                    e1->OutIdx = Unassigned;
            } else if (e2->WindDelta == 0 && std::abs(e1->WindCnt) == 1
                       && (m_ClipType != ctUnion || e1->WindCnt2 == 0)) {
                AddOutPt(e2, pt);
                if (e2Contributing)
                    e2->OutIdx = Unassigned;
            }
        }
        return;
    }

    if (e1->PolyTyp == e2->PolyTyp) {
        if (IsEvenOddFillType(*e1)) {
            std::swap(e1->WindCnt, e2->WindCnt);
        } else {
            // e2 now lies to the left of e1, so its delta enters the count of e1, and that of e1
            // leaves the count of e2. Counts 1 and 2 with both deltas 1 become 2 and 1. A sum of 0
            // is replaced by the negated count, as zero is not the side farther from zero: counts
            // 1 and 1 with deltas 1 and -1 both become -1.
            if (e1->WindCnt + e2->WindDelta == 0)
                e1->WindCnt = -e1->WindCnt;
            else
                e1->WindCnt += e2->WindDelta;
            if (e2->WindCnt - e1->WindDelta == 0)
                e2->WindCnt = -e2->WindCnt;
            else
                e2->WindCnt -= e1->WindDelta;
        }
    } else {
        // The same exchange for the count of the other type. Here 0 is a valid value, meaning
        // outside, so no negation is needed; even-odd filling just toggles between 0 and 1.
        if (!IsEvenOddFillType(*e2))
            e1->WindCnt2 += e2->WindDelta;
        else
            e1->WindCnt2 = (e1->WindCnt2 == 0) ? 1 : 0;
        if (!IsEvenOddFillType(*e1))
            e2->WindCnt2 -= e1->WindDelta;
        else
            e2->WindCnt2 = (e2->WindCnt2 == 0) ? 1 : 0;
    }

    PolyFillType e1FillType, e2FillType, e1FillType2, e2FillType2;
    if (e1->PolyTyp == ptSubject) {
        e1FillType = m_SubjFillType;
        e1FillType2 = m_ClipFillType;
    } else {
        e1FillType = m_ClipFillType;
        e1FillType2 = m_SubjFillType;
    }
    if (e2->PolyTyp == ptSubject) {
        e2FillType = m_SubjFillType;
        e2FillType2 = m_ClipFillType;
    } else {
        e2FillType = m_ClipFillType;
        e2FillType2 = m_SubjFillType;
    }

    // Brings the counts of all fill types to one scale, on which 1 marks a boundary of the filled
    // area: a count of -1 gives 1 under negative and non-zero filling, but stays -1 under positive
    // filling.
    auto readCount = [](int count, PolyFillType fill) -> int {
        switch (fill) {
        case pftPositive:
            return count;
        case pftNegative:
            return -count;
        default:
            return std::abs(count);
        }
    };
    const int e1Wc = readCount(e1->WindCnt, e1FillType);
    const int e2Wc = readCount(e2->WindCnt, e2FillType);

    if (e1Contributing && e2Contributing) {
        // Both outlines end here if one of the edges stops being a boundary, or if the edges are
        // of different types and the operation is not exclusive-or.
        if ((e1Wc != 0 && e1Wc != 1) || (e2Wc != 0 && e2Wc != 1)
            || (e1->PolyTyp != e2->PolyTyp && m_ClipType != ctXor)) {
            AddLocalMaxPoly(e1, e2, pt);
        } else {
            // Otherwise both outlines pass through the point, and each goes on along the other
            // edge, so the sides and indexes change places.
            AddOutPt(e1, pt);
            AddOutPt(e2, pt);
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if (e1Contributing) {
        // Only e1 carried output. It passes to e2 if that edge is a boundary behind the crossing;
        // the swapped index leaves e1 without output.
        if (e2Wc == 0 || e2Wc == 1) {
            AddOutPt(e1, pt);
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if (e2Contributing) {
        if (e1Wc == 0 || e1Wc == 1) {
            AddOutPt(e2, pt);
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if ((e1Wc == 0 || e1Wc == 1) && (e2Wc == 0 || e2Wc == 1)) {
        // Neither edge carried output, but both may be boundaries now, so a new outline can start
        // at this point.
        const int e1Wc2 = readCount(e1->WindCnt2, e1FillType2);
        const int e2Wc2 = readCount(e2->WindCnt2, e2FillType2);

        if (e1->PolyTyp != e2->PolyTyp) {
            AddLocalMinPoly(e1, e2, pt);
        } else if (e1Wc == 1 && e2Wc == 1) {
            // Two edges of the same type open a new area between them. It belongs to the result
            // according to the other type's counts: a union needs it outside the other polygons,
            // an intersection inside them.
            switch (m_ClipType) {
            case ctIntersection:
                if (e1Wc2 > 0 && e2Wc2 > 0)
                    AddLocalMinPoly(e1, e2, pt);
                break;
            case ctUnion:
                if (e1Wc2 <= 0 && e2Wc2 <= 0)
                    AddLocalMinPoly(e1, e2, pt);
                break;
            case ctDifference:
                if ((e1->PolyTyp == ptClip && e1Wc2 > 0 && e2Wc2 > 0)
                    || (e1->PolyTyp == ptSubject && e1Wc2 <= 0 && e2Wc2 <= 0))
                    AddLocalMinPoly(e1, e2, pt);
                break;
            case ctXor:
                AddLocalMinPoly(e1, e2, pt);
            }
        } else {
            SwapSides(*e1, *e2);
        }
    }
}

// Each horizontal is taken out of the list before it is processed, because ProcessHorizontal
// searches the remaining ones for overlaps and must not find the edge itself.
void Clipper::ProcessHorizontals(bool isTopOfScanbeam)
{
    TEdge* horzEdge = m_SortedEdges;
    while (horzEdge) {
        DeleteFromSEL(horzEdge);
        ProcessHorizontal(horzEdge, isTopOfScanbeam);
        horzEdge = m_SortedEdges;
    }
}

// Carries a horizontal along the active list from its Bot.X to its Top.X and intersects it with
// each edge it passes. Horizontals that follow directly in the same bound are done in the same
// call. At the end the edge closes with its maxima partner, gives way to the next edge of the
// bound, or leaves the list.
void Clipper::ProcessHorizontal(TEdge* horzEdge, bool isTopOfScanbeam)
{
    Direction dir;
    cInt horzLeft, horzRight;
    GetHorzDirection(*horzEdge, dir, horzLeft, horzRight);

    TEdge* eLastHorz = horzEdge;
    TEdge* eMaxPair = nullptr;
    // The chain may consist of several horizontals; a maxima partner is looked for only when the
    // bound ends with the last of them.
    while (eLastHorz->NextInLML && IsHorizontal(*eLastHorz->NextInLML))
        eLastHorz = eLastHorz->NextInLML;
    if (!eLastHorz->NextInLML)
        eMaxPair = GetMaximaPair(eLastHorz);

    for (;;) {
        const bool isLastHorz = (horzEdge == eLastHorz);
        TEdge* e = GetNextInAEL(horzEdge, dir);
        while (e) {
            // An edge at the horizontal's end that lies beyond the next edge
            // of its bound is not passed.
            if (e->Curr.X == horzEdge->Top.X && horzEdge->NextInLML && e->Dx < horzEdge->NextInLML->Dx)
                break;

            // Has to be read before the swap below: afterwards the neighbour of e in this
            // direction is the horizontal itself.
            TEdge* eNext = GetNextInAEL(e, dir);

            if ((dir == dLeftToRight && e->Curr.X > horzRight) || (dir == dRightToLeft && e->Curr.X < horzLeft))
                break;

            if (e == eMaxPair && isLastHorz) {
                if (horzEdge->OutIdx >= 0) {
                    OutPt* op1 = AddOutPt(horzEdge, horzEdge->Top);
                    // Horizontals still waiting lie at the same Y. Where one that is being output
                    // overlaps this one, the two outlines touch along a stretch, and a join is
                    // recorded.
                    for (TEdge* eNextHorz = m_SortedEdges; eNextHorz; eNextHorz = eNextHorz->NextInSEL) {
                        if (eNextHorz->OutIdx >= 0
                            && HorzSegmentsOverlap(horzEdge->Bot.X, horzEdge->Top.X, eNextHorz->Bot.X,
                                                   eNextHorz->Top.X)) {
                            OutPt* op2 = AddOutPt(eNextHorz, eNextHorz->Bot);
                            AddJoin(op2, op1, eNextHorz->Top);
                        }
                    }
                    // Minima inserted later at this height may touch the horizontal too, so its
                    // extent is kept for InsertLocalMinimaIntoAEL to compare with.
                    AddGhostJoin(op1, horzEdge->Bot);
                    AddLocalMaxPoly(horzEdge, eMaxPair, horzEdge->Top);
                }
                DeleteFromAEL(horzEdge);
                DeleteFromAEL(eMaxPair);
                return;
            }

            IntPoint pt(e->Curr.X, horzEdge->Curr.Y);
            // IntersectEdges expects the left edge first, so the order of the arguments depends on
            // the direction of travel.
            if (dir == dLeftToRight)
                IntersectEdges(horzEdge, e, pt);
            else
                IntersectEdges(e, horzEdge, pt);
            SwapPositionsInAEL(horzEdge, e);
            e = eNext;
        }

        if (horzEdge->NextInLML && IsHorizontal(*horzEdge->NextInLML)) {
            UpdateEdgeIntoAEL(horzEdge);
            if (horzEdge->OutIdx >= 0)
                AddOutPt(horzEdge, horzEdge->Bot);
            // The next horizontal may run the opposite way, so direction and limits are worked out
            // again.
            GetHorzDirection(*horzEdge, dir, horzLeft, horzRight);
        } else {
            break;
        }
    }

    if (horzEdge->NextInLML) {
        if (horzEdge->OutIdx >= 0) {
            OutPt* op1 = AddOutPt(horzEdge, horzEdge->Top);
            // Only useful at the top of a beam, since the minima of that height are inserted next.
            // At the bottom they have already been inserted.
            if (isTopOfScanbeam)
                AddGhostJoin(op1, horzEdge->Bot);
            UpdateEdgeIntoAEL(horzEdge);
            if (horzEdge->WindDelta == 0)
                return;
            // The edge after the horizontal may run along a neighbour that
            // starts at the same point: those overlapping parts are joined.
            TEdge* ePrev = horzEdge->PrevInAEL;
            TEdge* eNext = horzEdge->NextInAEL;
            if (ePrev && ePrev->Curr.X == horzEdge->Bot.X && ePrev->Curr.Y == horzEdge->Bot.Y
                && ePrev->WindDelta != 0 && ePrev->OutIdx >= 0 && ePrev->Curr.Y > ePrev->Top.Y
                && SlopesEqual(*horzEdge, *ePrev, m_UseFullRange)) {
                OutPt* op2 = AddOutPt(ePrev, horzEdge->Bot);
                AddJoin(op1, op2, horzEdge->Top);
            } else if (eNext && eNext->Curr.X == horzEdge->Bot.X && eNext->Curr.Y == horzEdge->Bot.Y
                       && eNext->WindDelta != 0 && eNext->OutIdx >= 0 && eNext->Curr.Y > eNext->Top.Y
                       && SlopesEqual(*horzEdge, *eNext, m_UseFullRange)) {
                OutPt* op2 = AddOutPt(eNext, horzEdge->Bot);
                AddJoin(op1, op2, horzEdge->Top);
            }
        } else {
            UpdateEdgeIntoAEL(horzEdge);
        }
    } else {
        // The bound ends without having met a partner on the way, so the outline gets its last
        // point and the edge leaves the list.
        if (horzEdge->OutIdx >= 0)
            AddOutPt(horzEdge, horzEdge->Top);
        DeleteFromAEL(horzEdge);
    }
}

// Finds the crossings between the current height and topY and carries them out in a workable
// order. It returns false when no such order exists, while an exception is passed on as a
// clipperException, so that ExecuteInternal has a text to report. The sorted list is empty again
// on each way out.
bool Clipper::ProcessIntersections(cInt topY)
{
    if (!m_ActiveEdges)
        return true;
    try {
        BuildIntersectList(topY);
        const size_t ilSize = m_IntersectList.size();
        if (ilSize == 0)
            return true;
        // A single crossing is between neighbours already and needs no ordering.
        if (ilSize == 1 || FixupIntersectionOrder()) {
            ProcessIntersectList();
        } else {
            m_SortedEdges = nullptr;
            m_IntersectList.clear();
            return false;
        }
    } catch (...) {
        m_SortedEdges = nullptr;
        m_IntersectList.clear();
        throw clipperException("ProcessIntersections error");
    }
    m_SortedEdges = nullptr;
    return true;
}

// Sorts a copy of the active list by the X that each edge has at topY and records one crossing per
// exchange. X values 5, 2, 3 give two crossings, 5 with 2 and 5 with 3. Equal values are not
// exchanged, so edges that just meet at the top do not count as crossing. The active list itself
// keeps its order.
void Clipper::BuildIntersectList(cInt topY)
{
    if (!m_ActiveEdges)
        return;

    TEdge* e = m_ActiveEdges;
    m_SortedEdges = e;
    bool sorted = true;
    cInt prevX = 0;
    while (e) {
        e->PrevInSEL = e->PrevInAEL;
        e->NextInSEL = e->NextInAEL;
        // Only X moves to the top of the beam. Curr.Y keeps the height of its bottom, which
        // IntersectPoint uses as a limit.
        e->Curr.X = TopX(*e, topY);
        if (e != m_ActiveEdges && e->Curr.X < prevX)
            sorted = false;
        prevX = e->Curr.X;
        e = e->NextInAEL;
    }
    if (sorted) {
        // No two edges change places in this beam.
        m_SortedEdges = nullptr;
        return;
    }

    // Bubble passes: every exchange of neighbours is one crossing in the
    // beam. Behind the last exchange of a pass everything is in its final
    // place, so the next pass stops there.
    for (;;) {
        TEdge* lastSwapped = nullptr;
        e = m_SortedEdges;
        while (e->NextInSEL) {
            TEdge* eNext = e->NextInSEL;
            if (e->Curr.X > eNext->Curr.X) {
                IntersectNode node;
                node.Edge1 = e;
                node.Edge2 = eNext;
                IntersectPoint(*e, *eNext, node.Pt);
                m_IntersectList.push_back(node);
                SwapPositionsInSEL(e, eNext);
                lastSwapped = e;
            } else {
                e = eNext;
            }
        }
        // With fewer than two edges in front of the last exchange there is nothing left to
        // compare. Otherwise the list is cut off at that place, which shortens the next pass.
        if (!lastSwapped || !lastSwapped->PrevInSEL || !lastSwapped->PrevInSEL->PrevInSEL)
            break;
        lastSwapped->PrevInSEL->NextInSEL = nullptr;
    }
    m_SortedEdges = nullptr;
}

// Treats an edge as the line X = Dx * Y + b, so Dx is the change of X per unit of Y. Example: (0,
// 10) to (10, 0) has Dx -1 and b 10, and (10, 10) to (0, 0) has Dx 1 and b 0; q = (0 - 10) / (-1 -
// 1) = 5, and X is 5 as well.
void Clipper::IntersectPoint(TEdge& edge1, TEdge& edge2, IntPoint& ip)
{
    ip.Z = 0;
    double b1, b2;
    // Parallel edges would divide by zero below; they are given a point at the bottom of the beam.
    if (edge1.Dx == edge2.Dx) {
        ip.Y = edge1.Curr.Y;
        ip.X = TopX(edge1, ip.Y);
        return;
    }
    // For a vertical edge X is known exactly, so only Y has to be found from the line of the other
    // edge.
    if (edge1.Delta.X == 0) {
        ip.X = edge1.Bot.X;
        if (IsHorizontal(edge2)) {
            ip.Y = edge2.Bot.Y;
        } else {
            b2 = static_cast<double>(edge2.Bot.Y) - static_cast<double>(edge2.Bot.X) / edge2.Dx;
            ip.Y = Round(static_cast<double>(ip.X) / edge2.Dx + b2);
        }
    } else if (edge2.Delta.X == 0) {
        ip.X = edge2.Bot.X;
        if (IsHorizontal(edge1)) {
            ip.Y = edge1.Bot.Y;
        } else {
            b1 = static_cast<double>(edge1.Bot.Y) - static_cast<double>(edge1.Bot.X) / edge1.Dx;
            ip.Y = Round(static_cast<double>(ip.X) / edge1.Dx + b1);
        }
    } else {
        b1 = static_cast<double>(edge1.Bot.X) - static_cast<double>(edge1.Bot.Y) * edge1.Dx;
        b2 = static_cast<double>(edge2.Bot.X) - static_cast<double>(edge2.Bot.Y) * edge2.Dx;
        const double q = (b2 - b1) / (edge1.Dx - edge2.Dx);
        ip.Y = Round(q);
        // An error in q is multiplied by Dx, so X is taken from the edge with the smaller one.
        if (std::fabs(edge1.Dx) < std::fabs(edge2.Dx))
            ip.X = Round(edge1.Dx * q + b1);
        else
            ip.X = Round(edge2.Dx * q + b2);
    }

    // Rounding may put the point beyond the beam; pull it back onto it.
    if (ip.Y < edge1.Top.Y || ip.Y < edge2.Top.Y) {
        // Y falls towards the top, so the larger Top.Y is the end that the sweep reaches first,
        // and the point may not lie beyond it.
        ip.Y = (edge1.Top.Y > edge2.Top.Y) ? edge1.Top.Y : edge2.Top.Y;
        if (std::fabs(edge1.Dx) < std::fabs(edge2.Dx))
            ip.X = TopX(edge1, ip.Y);
        else
            ip.X = TopX(edge2, ip.Y);
    }
    if (ip.Y > edge1.Curr.Y) {
        ip.Y = edge1.Curr.Y;
        if (std::fabs(edge1.Dx) > std::fabs(edge2.Dx))
            ip.X = TopX(edge2, ip.Y);
        else
            ip.X = TopX(edge1, ip.Y);
    }
}

void Clipper::ProcessIntersectList()
{
    for (IntersectNode& node : m_IntersectList) {
        // The counts are updated while the edges are still in their old order, and the swap
        // follows at once, so that the next crossing finds its two edges side by side.
        IntersectEdges(node.Edge1, node.Edge2, node.Pt);
        SwapPositionsInAEL(node.Edge1, node.Edge2);
    }
    m_IntersectList.clear();
}

// Rehearses the crossings on a copy of the active list, taken afresh because BuildIntersectList
// has left the sorted links in another order. On success m_IntersectList can be carried out from
// front to back, each entry concerning two neighbours at its turn.
bool Clipper::FixupIntersectionOrder()
{
    // Crossings are processed bottom up, and each only between neighbours.
    CopyAELToSEL();
    // The largest Y comes first, in the direction of the sweep. Crossings with equal Y end up in
    // no particular order, which the loop below has to sort out.
    std::sort(m_IntersectList.begin(), m_IntersectList.end(),
              [](const IntersectNode& a, const IntersectNode& b) { return b.Pt.Y < a.Pt.Y; });
    const size_t cnt = m_IntersectList.size();
    for (size_t i = 0; i < cnt; ++i) {
        if (!EdgesAdjacent(m_IntersectList[i])) {
            // Brings forward the nearest later crossing whose edges are neighbours now; the one
            // put off is tried again in its new place. If there is none, the order cannot be
            // repaired.
            size_t j = i + 1;
            while (j < cnt && !EdgesAdjacent(m_IntersectList[j]))
                j++;
            if (j == cnt)
                return false;
            std::swap(m_IntersectList[i], m_IntersectList[j]);
        }
        SwapPositionsInSEL(m_IntersectList[i].Edge1, m_IntersectList[i].Edge2);
    }
    return true;
}

// Ends two bounds that meet in a common top. Edges still standing between e and its partner are
// crossed first, which moves e to the right until the two are neighbours; the partner is therefore
// looked for to the right of e. An edge without a partner just gets its last point and leaves.
void Clipper::DoMaxima(TEdge* e)
{
    TEdge* eMaxPair = GetMaximaPair(e);
    if (!eMaxPair) {
        if (e->OutIdx >= 0)
            AddOutPt(e, e->Top);
        DeleteFromAEL(e);
        return;
    }

    TEdge* eNext = e->NextInAEL;
    while (eNext && eNext != eMaxPair) {
        IntersectEdges(e, eNext, e->Top);
        SwapPositionsInAEL(e, eNext);
        // It is e that moves, so its new neighbour has to be read after the swap.
        eNext = e->NextInAEL;
    }

    if (e->OutIdx == Unassigned && eMaxPair->OutIdx == Unassigned) {
        DeleteFromAEL(e);
        DeleteFromAEL(eMaxPair);
    } else if (e->OutIdx >= 0 && eMaxPair->OutIdx >= 0) {
        AddLocalMaxPoly(e, eMaxPair, e->Top);
        DeleteFromAEL(e);
        DeleteFromAEL(eMaxPair);
    } else if (e->WindDelta == 0) {
        // Open edges end their pieces one by one, and there is no outline to close between the
        // two.
        if (e->OutIdx >= 0) {
            AddOutPt(e, e->Top);
            e->OutIdx = Unassigned;
        }
        DeleteFromAEL(e);
        if (eMaxPair->OutIdx >= 0) {
            AddOutPt(eMaxPair, e->Top);
            eMaxPair->OutIdx = Unassigned;
        }
        DeleteFromAEL(eMaxPair);
    } else {
        // One closed edge carries output and the other does not, so the outline cannot be closed.
        // The sweep is given up, and this text ends up in m_LastError.
        throw clipperException("DoMaxima error");
    }
}

// Brings the active list to topY in three steps. The first ends the maxima, queues bounds that
// continue with a horizontal and moves the other edges up. The second processes the queued
// horizontals. The third replaces edges that end here by their successors, which must wait until
// then because the horizontals have to cross the edges as they arrive from below.
void Clipper::ProcessEdgesAtTopOfScanbeam(cInt topY)
{
    TEdge* e = m_ActiveEdges;
    while (e) {
        bool isMaximaEdge = IsMaxima(e, topY);
        if (isMaximaEdge) {
            TEdge* eMaxPair = GetMaximaPair(e);
            // If the partner is horizontal, the maximum is left to ProcessHorizontal, which meets
            // this edge as eMaxPair.
            isMaximaEdge = (!eMaxPair || !IsHorizontal(*eMaxPair));
        }

        if (isMaximaEdge) {
            // DoMaxima removes e and possibly its partner, so the walk resumes behind the previous
            // edge, or at the new head. Edges that stood between the two are thus still visited.
            TEdge* ePrev = e->PrevInAEL;
            DoMaxima(e);
            e = ePrev ? ePrev->NextInAEL : m_ActiveEdges;
            continue;
        }

        if (IsIntermediate(e, topY) && IsHorizontal(*e->NextInLML)) {
            UpdateEdgeIntoAEL(e);
            if (e->OutIdx >= 0)
                AddOutPt(e, e->Bot);
            AddEdgeToSEL(e);
        } else {
            e->Curr.X = TopX(*e, topY);
            e->Curr.Y = topY;
        }

        if (m_StrictSimple) {
            // Two output edges touching at the top of the beam: split there.
            TEdge* ePrev = e->PrevInAEL;
            if (e->OutIdx >= 0 && e->WindDelta != 0 && ePrev && ePrev->OutIdx >= 0 && ePrev->Curr.X == e->Curr.X
                && ePrev->WindDelta != 0) {
                // A copy, so that filling in Z does not alter the current point of the edge.
                IntPoint pt = e->Curr;
                SetZ(pt, *ePrev, *e);
                OutPt* op = AddOutPt(ePrev, pt);
                OutPt* op2 = AddOutPt(e, pt);
                AddJoin(op, op2, pt);
            }
        }
        e = e->NextInAEL;
    }

    ProcessHorizontals(true);

    e = m_ActiveEdges;
    while (e) {
        if (IsIntermediate(e, topY)) {
            // Stays null for an edge that is not being output, and the tests below then record no
            // join.
            OutPt* op = nullptr;
            if (e->OutIdx >= 0)
                op = AddOutPt(e, e->Top);
            UpdateEdgeIntoAEL(e);

            // A new edge that runs along a neighbour from the same point overlaps it.
            TEdge* ePrev = e->PrevInAEL;
            TEdge* eNext = e->NextInAEL;
            if (ePrev && ePrev->Curr.X == e->Bot.X && ePrev->Curr.Y == e->Bot.Y && op && ePrev->OutIdx >= 0
                && ePrev->Curr.Y > ePrev->Top.Y && SlopesEqual(*e, *ePrev, m_UseFullRange) && e->WindDelta != 0
                && ePrev->WindDelta != 0) {
                OutPt* op2 = AddOutPt(ePrev, e->Bot);
                AddJoin(op, op2, e->Top);
            } else if (eNext && eNext->Curr.X == e->Bot.X && eNext->Curr.Y == e->Bot.Y && op && eNext->OutIdx >= 0
                       && eNext->Curr.Y > eNext->Top.Y && SlopesEqual(*e, *eNext, m_UseFullRange)
                       && e->WindDelta != 0 && eNext->WindDelta != 0) {
                OutPt* op2 = AddOutPt(eNext, e->Bot);
                AddJoin(op, op2, e->Top);
            }
        }
        e = e->NextInAEL;
    }
}

} // namespace ClipperLib
