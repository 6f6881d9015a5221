/*
 * Turns input paths into linked edges and a list of local minima that a sweep can read from the
 * largest Y to the smallest. Each path passes through range checks, vertex cleanup and edge setup;
 * its ring is then cut at the local minima into bounds whose edges are chained through NextInLML.
 * Minima point into edge arrays owned by m_edges, so the two must be dropped together. Reset has
 * to run before a sweep, because it sorts the minima and restores the starting edges of the
 * bounds, and PopLocalMinima depends on that order.
 */
#include "geometry/clipper/ClipperBase.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ClipperLib {

namespace {

// Checks one vertex; widens the slope tests when the vertex leaves the low
// range. False when it exceeds even the full range.
bool RangeTest(const IntPoint& pt, bool& useFullRange)
{
    // The flag only ever goes from false to true here, so the recursive call below takes this
    // branch and ends. One wide vertex therefore switches the slope tests for the vertices and
    // paths that follow as well.
    if (useFullRange) {
        return !(pt.X > hiRange || pt.Y > hiRange || -pt.X > hiRange || -pt.Y > hiRange);
    }
    if (pt.X > loRange || pt.Y > loRange || -pt.X > loRange || -pt.Y > loRange) {
        useFullRange = true;
        return RangeTest(pt, useFullRange);
    }
    return true;
}

void InitEdge(TEdge* e, TEdge* eNext, TEdge* ePrev, const IntPoint& pt)
{
    // Zeroing the record also leaves NextInLML null, which is how the last edge of a bound ends
    // its chain.
    std::memset(static_cast<void*>(e), 0, sizeof(TEdge));
    e->Next = eNext;
    e->Prev = ePrev;
    e->Curr = pt;
    e->OutIdx = Unassigned;
}

void SetDx(TEdge& e)
{
    e.Delta.X = e.Top.X - e.Bot.X;
    e.Delta.Y = e.Top.Y - e.Bot.Y;
    e.Delta.Z = 0;
    // Dx is the change of X per unit of Y, the inverse of the usual slope, so an edge without
    // height needs a marker value instead of a division by zero. Bot (0,10) and Top (5,0) give
    // Delta (5,-10) and Dx -0.5.
    if (e.Delta.Y == 0)
        e.Dx = HORIZONTAL;
    else
        e.Dx = static_cast<double>(e.Delta.X) / static_cast<double>(e.Delta.Y);
}

void InitEdge2(TEdge& e, PolyType polyType)
{
    // Bot is the end with the larger Y. On equal Y the edge's own vertex becomes Bot, so a
    // horizontal at first runs in path order; ProcessBound may turn it later.
    if (e.Curr.Y >= e.Next->Curr.Y) {
        e.Bot = e.Curr;
        e.Top = e.Next->Curr;
    } else {
        e.Top = e.Curr;
        e.Bot = e.Next->Curr;
    }
    SetDx(e);
    e.PolyTyp = polyType;
}

// Unlinks e from its ring and returns its former successor.
TEdge* RemoveEdge(TEdge* e)
{
    e->Prev->Next = e->Next;
    e->Next->Prev = e->Prev;
    TEdge* result = e->Next;
    // The edge's memory stays in its array; only the links change. Its Next is left intact.
    e->Prev = nullptr;
    return result;
}

// Each end keeps its own Z when a horizontal edge is turned round.
void ReverseHorizontal(TEdge& e)
{
    std::swap(e.Top.X, e.Bot.X);
    std::swap(e.Top.Z, e.Bot.Z);
}

TEdge* FindNextLocMin(TEdge* e)
{
    for (;;) {
        // Move on until two neighbouring edges share their bottom point, which is where the path
        // stops descending.
        while (e->Bot != e->Prev->Bot || e->Curr == e->Top)
            e = e->Next;
        if (!IsHorizontal(*e) && !IsHorizontal(*e->Prev))
            break;
        // For a flat bottom, e2 becomes the first horizontal of the run and e the first sloping
        // edge after it.
        while (IsHorizontal(*e->Prev))
            e = e->Prev;
        TEdge* e2 = e;
        while (IsHorizontal(*e))
            e = e->Next;
        if (e->Top.Y == e->Prev->Bot.Y)
            continue; // an intermediate horizontal, not a minimum
        // Chooses the end of the flat run at which to split, so that the horizontals go with the
        // side at larger X. With the descent ending at X 0 and the ascent starting at X 10, the
        // split is at e2 and the horizontals join the ascent; mirrored, they stay with the
        // descent.
        if (e2->Prev->Bot.X < e->Bot.X)
            e = e2;
        break;
    }
    return e;
}

} // namespace

ClipperBase::ClipperBase()
    : m_CurrentLM(0), m_UseFullRange(false), m_HasOpenPaths(false), m_PreserveCollinear(false),
      m_HasBounds(false), m_Bounds{0, 0, 0, 0}
{
}

ClipperBase::~ClipperBase()
{
    Clear();
}

// Follows one bound upwards from e, through Next or Prev as nextIsForward says, chains its edges
// and returns the first edge beyond it. A returned edge marked Skip tells the caller to call again
// from there.
TEdge* ClipperBase::ProcessBound(TEdge* e, bool nextIsForward)
{
    TEdge* result = e;
    TEdge* horz = nullptr;

    if (e->OutIdx == Skip) {
        // The skip edge closes an open path; the bound beyond it may start
        // a minimum of its own.
        if (nextIsForward) {
            while (e->Top.Y == e->Next->Bot.Y)
                e = e->Next;
            while (e != result && IsHorizontal(*e))
                e = e->Prev;
        } else {
            while (e->Top.Y == e->Prev->Bot.Y)
                e = e->Prev;
            while (e != result && IsHorizontal(*e))
                e = e->Next;
        }
        // Nothing rises beyond the skip edge, so just step over it. Otherwise the rest becomes a
        // minimum with only a right bound, and its WindDelta is 0 because only open paths have a
        // skip edge.
        if (e == result) {
            result = nextIsForward ? result->Next : result->Prev;
        } else {
            e = nextIsForward ? result->Next : result->Prev;
            LocalMinimum locMin;
            locMin.Y = e->Bot.Y;
            locMin.LeftBound = nullptr;
            locMin.RightBound = e;
            e->WindDelta = 0;
            result = ProcessBound(e, nextIsForward);
            InsertLocalMinima(locMin);
        }
        return result;
    }

    TEdge* eStart;
    if (IsHorizontal(*e)) {
        // A horizontal at the start of a bound must run away from the
        // neighbour it joins.
        eStart = nextIsForward ? e->Prev : e->Next;
        if (eStart->OutIdx != Skip) {
            if (IsHorizontal(*eStart)) {
                if (eStart->Bot.X != e->Bot.X && eStart->Top.X != e->Bot.X)
                    ReverseHorizontal(*e);
            } else if (eStart->Bot.X != e->Bot.X) {
                ReverseHorizontal(*e);
            }
        }
    }

    eStart = e;
    if (nextIsForward) {
        // The bound continues as long as the next edge starts at the height where this one ends;
        // the closing edge of an open path also stops it.
        while (result->Top.Y == result->Next->Bot.Y && result->Next->OutIdx != Skip)
            result = result->Next;
        if (IsHorizontal(*result) && result->Next->OutIdx != Skip) {
            horz = result;
            while (IsHorizontal(*horz->Prev))
                horz = horz->Prev;
            // Horizontals at a top touch two bounds but may belong to only one, the one whose
            // sloping edge tops out at smaller X. If this bound arrives at X 10 and the other at X
            // 0, it gives them up. On equal X the forward walk keeps them and the backward walk,
            // which tests with >=, drops them; changing either comparison would assign them twice
            // or not at all.
            if (horz->Prev->Top.X > result->Next->Top.X)
                result = horz->Prev;
        }
        while (e != result) {
            e->NextInLML = e->Next;
            // A horizontal must start where the edge before it in the bound ended. After a top at
            // X 10, one with Bot.X 0 and Top.X 10 is turned to run from 10 to 0.
            if (IsHorizontal(*e) && e != eStart && e->Bot.X != e->Prev->Top.X)
                ReverseHorizontal(*e);
            e = e->Next;
        }
        if (IsHorizontal(*e) && e != eStart && e->Bot.X != e->Prev->Top.X)
            ReverseHorizontal(*e);
        result = result->Next;
    } else {
        while (result->Top.Y == result->Prev->Bot.Y && result->Prev->OutIdx != Skip)
            result = result->Prev;
        if (IsHorizontal(*result) && result->Prev->OutIdx != Skip) {
            horz = result;
            while (IsHorizontal(*horz->Next))
                horz = horz->Next;
            if (horz->Next->Top.X >= result->Prev->Top.X)
                result = horz->Next;
        }
        while (e != result) {
            e->NextInLML = e->Prev;
            if (IsHorizontal(*e) && e != eStart && e->Bot.X != e->Next->Top.X)
                ReverseHorizontal(*e);
            e = e->Prev;
        }
        if (IsHorizontal(*e) && e != eStart && e->Bot.X != e->Next->Top.X)
            ReverseHorizontal(*e);
        result = result->Prev;
    }
    return result;
}

bool ClipperBase::AddPath(const Path& pg, PolyType polyType, bool closed)
{
    // An empty error text after a false result means the path was merely degenerate; AddPaths
    // relies on this to tell it from a real failure.
    m_LastError.clear();
    // Minima added for a path that then fails would point at freed edges.
    const size_t minimaBefore = m_MinimaList.size();
    try {
        return AddPathInternal(pg, polyType, closed);
    } catch (const std::bad_alloc&) {
        m_MinimaList.resize(minimaBefore);
        m_LastError = "Out of memory";
        return false;
    }
}

bool ClipperBase::AddPathInternal(const Path& pg, PolyType polyType, bool closed)
{
    if (!closed && polyType == ptClip) {
        m_LastError = "AddPath: Open paths must be subject.";
        return false;
    }

    // An empty path gives -1 here, so both trimming loops are skipped and the size check returns
    // before pg[0] is read. A closed square given as five points with the first repeated goes from
    // 4 to 3, leaving four edges.
    int highI = static_cast<int>(pg.size()) - 1;
    if (closed)
        while (highI > 0 && pg[highI] == pg[0])
            --highI;
    while (highI > 0 && pg[highI] == pg[highI - 1])
        --highI;
    if ((closed && highI < 2) || (!closed && highI < 1))
        return false;

    std::unique_ptr<TEdge[]> edges(new TEdge[highI + 1]);

    bool isFlat = true;
    // The range mode switches as soon as a wide vertex is seen, even when a
    // later vertex makes the whole path fail.
    if (!RangeTest(pg[0], m_UseFullRange) || !RangeTest(pg[highI], m_UseFullRange)) {
        m_LastError = "Coordinate outside allowed range";
        return false;
    }
    InitEdge(&edges[0], &edges[1], &edges[highI], pg[0]);
    InitEdge(&edges[highI], &edges[0], &edges[highI - 1], pg[highI]);
    for (int i = highI - 1; i >= 1; --i) {
        if (!RangeTest(pg[i], m_UseFullRange)) {
            m_LastError = "Coordinate outside allowed range";
            return false;
        }
        InitEdge(&edges[i], &edges[i + 1], &edges[i - 1], pg[i]);
    }

    TEdge* eStart = &edges[0];

    // Remove duplicate vertices, and collinear ones of closed paths.
    TEdge* e = eStart;
    // Marks where a full round without a removal ends. Each removal moves it, since the new
    // neighbours have to be tested again.
    TEdge* eLoopStop = eStart;
    for (;;) {
        if (e->Curr == e->Next->Curr && (closed || e->Next != eStart)) {
            if (e == e->Next)
                break;
            if (e == eStart)
                eStart = e->Next;
            e = RemoveEdge(e);
            eLoopStop = e;
            continue;
        }
        if (e->Prev == e->Next)
            break;
        if (closed && SlopesEqual(e->Prev->Curr, e->Curr, e->Next->Curr, m_UseFullRange)
            && (!m_PreserveCollinear || !Pt2IsBetweenPt1AndPt3(e->Prev->Curr, e->Curr, e->Next->Curr))) {
            // With PreserveCollinear only spikes go.
            if (e == eStart)
                eStart = e->Next;
            e = RemoveEdge(e);
            // Step back, because the previous vertex has a new successor and may now be collinear
            // itself.
            e = e->Prev;
            eLoopStop = e;
            continue;
        }
        e = e->Next;
        if (e == eLoopStop || (!closed && e->Next == eStart))
            break;
    }

    if ((!closed && e == e->Next) || (closed && e->Prev == e->Next))
        return false;

    if (!closed) {
        m_HasOpenPaths = true;
        // The ring is always closed in memory; for an open path the edge from the last vertex back
        // to the first is not part of the input and is marked so that bounds stop at it.
        eStart->Prev->OutIdx = Skip;
    }

    e = eStart;
    do {
        // Must follow the cleanup, as Bot and Top are taken from the successor's vertex.
        InitEdge2(*e, polyType);
        e = e->Next;
        if (isFlat && e->Curr.Y != eStart->Curr.Y)
            isFlat = false;
    } while (e != eStart);

    if (isFlat) {
        if (closed)
            return false;
        // A flat open path has no minimum to search for, so it gets a single one with just a right
        // bound that chains the edges up to the closing one.
        e->Prev->OutIdx = Skip;
        if (e->Prev->Bot.X < e->Prev->Top.X)
            ReverseHorizontal(*e->Prev);
        LocalMinimum locMin;
        locMin.Y = e->Bot.Y;
        locMin.LeftBound = nullptr;
        locMin.RightBound = e;
        locMin.RightBound->Side = esRight;
        locMin.RightBound->WindDelta = 0;
        while (e->Next->OutIdx != Skip) {
            e->NextInLML = e->Next;
            if (e->Bot.X != e->Prev->Top.X)
                ReverseHorizontal(*e);
            e = e->Next;
        }
        InsertLocalMinima(locMin);
    } else {
        TEdge* eMin = nullptr;
        // A path that starts on the middle of a horizontal would confuse the
        // search for minima.
        if (e->Prev->Bot == e->Prev->Top)
            e = e->Next;

        for (;;) {
            e = FindNextLocMin(e);
            // The search goes round the ring and is finished when it returns to the first minimum
            // found.
            if (e == eMin)
                break;
            if (!eMin)
                eMin = e;

            LocalMinimum locMin;
            locMin.Y = e->Bot.Y;
            bool leftBoundIsForward;
            // Y shrinks on the way up, so the edge with the smaller Dx lies to the right. From
            // (0,10), the edge to (5,0) has Dx -0.5 and the one to (-5,0) has 0.5.
            if (e->Dx < e->Prev->Dx) {
                locMin.LeftBound = e->Prev;
                locMin.RightBound = e;
                leftBoundIsForward = false;
            } else {
                locMin.LeftBound = e;
                locMin.RightBound = e->Prev;
                leftBoundIsForward = true;
            }
            locMin.LeftBound->Side = esLeft;
            locMin.RightBound->Side = esRight;

            // The sign records the path's direction through the minimum, and the two bounds get
            // opposite values. Zero marks edges of open paths.
            if (!closed)
                locMin.LeftBound->WindDelta = 0;
            else if (locMin.LeftBound->Next == locMin.RightBound)
                locMin.LeftBound->WindDelta = -1;
            else
                locMin.LeftBound->WindDelta = 1;
            locMin.RightBound->WindDelta = -locMin.LeftBound->WindDelta;

            e = ProcessBound(locMin.LeftBound, leftBoundIsForward);
            if (e->OutIdx == Skip)
                e = ProcessBound(e, leftBoundIsForward);

            TEdge* e2 = ProcessBound(locMin.RightBound, !leftBoundIsForward);
            if (e2->OutIdx == Skip)
                e2 = ProcessBound(e2, !leftBoundIsForward);

            // The closing edge cannot act as a bound, so that side becomes null; users of the
            // minima must check both pointers.
            if (locMin.LeftBound->OutIdx == Skip)
                locMin.LeftBound = nullptr;
            else if (locMin.RightBound->OutIdx == Skip)
                locMin.RightBound = nullptr;
            InsertLocalMinima(locMin);
            // Continue from whichever walk went forward along the ring, so that the search does
            // not turn back.
            if (!leftBoundIsForward)
                e = e2;
        }
    }

    // The bounds of kept vertices, for GetBounds.
    TEdge* b = eStart;
    do {
        // Without the flag, the initial zero box would pull the origin into the bounds: a path
        // spanning X 5 to 9 would report left as 0.
        if (!m_HasBounds) {
            m_Bounds = {b->Curr.X, b->Curr.Y, b->Curr.X, b->Curr.Y};
            m_HasBounds = true;
        } else {
            m_Bounds.left = std::min(m_Bounds.left, b->Curr.X);
            m_Bounds.right = std::max(m_Bounds.right, b->Curr.X);
            m_Bounds.top = std::min(m_Bounds.top, b->Curr.Y);
            m_Bounds.bottom = std::max(m_Bounds.bottom, b->Curr.Y);
        }
        b = b->Next;
    } while (b != eStart);

    // Moving the pointer leaves the edges at their addresses, so the links and minima made above
    // stay valid.
    m_edges.push_back(std::move(edges));
    return true;
}

bool ClipperBase::AddPaths(const Paths& ppg, PolyType polyType, bool closed)
{
    bool result = false;
    for (const Path& path : ppg) {
        if (AddPath(path, polyType, closed))
            result = true;
        else if (!m_LastError.empty())
            return false;
    }
    return result;
}

void ClipperBase::DisposeLocalMinimaList()
{
    m_MinimaList.clear();
    m_CurrentLM = 0;
}

void ClipperBase::Clear()
{
    DisposeLocalMinimaList();
    m_edges.clear();
    m_UseFullRange = false;
    m_HasOpenPaths = false;
    m_HasBounds = false;
    m_Bounds = {0, 0, 0, 0};
}

void ClipperBase::Reset()
{
    m_CurrentLM = 0;
    if (m_MinimaList.empty())
        return;
    // Descending Y, as PopLocalMinima looks only at the next entry.
    std::sort(m_MinimaList.begin(), m_MinimaList.end(),
              [](const LocalMinimum& a, const LocalMinimum& b) { return b.Y < a.Y; });

    // Only the first edge of each bound is restored here; edges further up the chain are left as
    // they are.
    for (LocalMinimum& lm : m_MinimaList) {
        if (TEdge* e = lm.LeftBound) {
            e->Curr = e->Bot;
            e->Side = esLeft;
            e->OutIdx = Unassigned;
        }
        if (TEdge* e = lm.RightBound) {
            e->Curr = e->Bot;
            e->Side = esRight;
            e->OutIdx = Unassigned;
        }
    }
}

bool ClipperBase::PopLocalMinima(cInt y, const LocalMinimum*& locMin)
{
    // A minimum at another height blocks those behind it: with Y values 50 and 30, asking for 30
    // fails until 50 has been taken. The returned pointer refers into m_MinimaList and is valid
    // only while that list is unchanged.
    if (m_CurrentLM >= m_MinimaList.size() || m_MinimaList[m_CurrentLM].Y != y)
        return false;
    locMin = &m_MinimaList[m_CurrentLM];
    ++m_CurrentLM;
    return true;
}

IntRect ClipperBase::GetBounds()
{
    return m_Bounds;
}

} // namespace ClipperLib
