// Output polygons of the sweep: building, merging, joining, clean-up and
// the conversion of the records into paths or a tree.
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/PolyTree.h"

#include <cmath>

namespace ClipperLib {

namespace {

// Blocks stay below the allocator's mmap threshold, so that short-lived
// clippers do not pay for fresh pages on every run.
const size_t kOutPtBlock = 1024;
const size_t kOutRecBlock = 256;

// Null gives 0, on which BuildResult2 relies to pass over records emptied by a merge.
int PointCount(OutPt* pts)
{
    if (!pts)
        return 0;
    int result = 0;
    OutPt* p = pts;
    do {
        result++;
        p = p->Next;
    } while (p != pts);
    return result;
}

// Signed area along the Next links. In the ring (0,10), (10,10), (10,0), (0,0) the edge from
// (10,10) to (10,0) adds 20 * 10 and the others nothing, so the result is 100. The result builders
// walk Prev, so the emitted path runs the opposite way.
double Area(const OutRec& outRec)
{
    OutPt* op = outRec.Pts;
    if (!op)
        return 0;
    double a = 0;
    do {
        a += static_cast<double>(op->Prev->Pt.X + op->Pt.X) * static_cast<double>(op->Prev->Pt.Y - op->Pt.Y);
        op = op->Next;
    } while (op != outRec.Pts);
    return a * 0.5;
}

// Swaps both links of each point. The old Next is kept in pp2 because it is overwritten before the
// step. The head stays the same point.
void ReversePolyPtLinks(OutPt* pp)
{
    if (!pp)
        return;
    OutPt* pp1 = pp;
    do {
        OutPt* pp2 = pp1->Next;
        pp1->Next = pp1->Prev;
        pp1->Prev = pp2;
        pp1 = pp2;
    } while (pp1 != pp);
}

// Change of X per unit of Y, so steep edges are near 0 and flat ones large. HORIZONTAL stands in
// where equal Y would divide by zero.
double GetDx(const IntPoint& pt1, const IntPoint& pt2)
{
    return (pt1.Y == pt2.Y) ? HORIZONTAL
                            : static_cast<double>(pt2.X - pt1.X) / static_cast<double>(pt2.Y - pt1.Y);
}

// Decides between two points at the same place by the edges to their nearest distinct neighbours.
// True when one edge at btmPt1 is at least as flat as both at btmPt2. In a ring whose points all
// coincide the walks end back at the start.
bool FirstIsBottomPt(const OutPt* btmPt1, const OutPt* btmPt2)
{
    const OutPt* p = btmPt1->Prev;
    while (p->Pt == btmPt1->Pt && p != btmPt1)
        p = p->Prev;
    const double dx1p = std::fabs(GetDx(btmPt1->Pt, p->Pt));
    p = btmPt1->Next;
    while (p->Pt == btmPt1->Pt && p != btmPt1)
        p = p->Next;
    const double dx1n = std::fabs(GetDx(btmPt1->Pt, p->Pt));

    p = btmPt2->Prev;
    while (p->Pt == btmPt2->Pt && p != btmPt2)
        p = p->Prev;
    const double dx2p = std::fabs(GetDx(btmPt2->Pt, p->Pt));
    p = btmPt2->Next;
    while (p->Pt == btmPt2->Pt && p != btmPt2)
        p = p->Next;
    const double dx2n = std::fabs(GetDx(btmPt2->Pt, p->Pt));
    return (dx1p >= dx2p && dx1p >= dx2n) || (dx1n >= dx2p && dx1n >= dx2n);
}

// Finds the point with the largest Y and, among those, the smallest X. dups remembers a further
// copy of it that is not a direct neighbour and is forgotten when a better point turns up.
OutPt* GetBottomPt(OutPt* pp)
{
    OutPt* dups = nullptr;
    OutPt* p = pp->Next;
    while (p != pp) {
        if (p->Pt.Y > pp->Pt.Y) {
            pp = p;
            dups = nullptr;
        } else if (p->Pt.Y == pp->Pt.Y && p->Pt.X <= pp->Pt.X) {
            if (p->Pt.X < pp->Pt.X) {
                dups = nullptr;
                pp = p;
            } else if (p->Next != pp && p->Prev != pp) {
                dups = p;
            }
        }
        p = p->Next;
    }
    if (dups) {
        // The ring touches itself at its bottom point: take the copy whose
        // edges lie outermost.
        while (dups != p) {
            if (!FirstIsBottomPt(p, dups))
                pp = dups;
            dups = dups->Next;
            while (dups->Pt != pp->Pt)
                dups = dups->Next;
        }
    }
    return pp;
}

// True when following FirstLeft from outRec1 leads to outRec2, that is, when outRec2 is one of its
// ancestors.
bool Param1RightOfParam2(OutRec* outRec1, OutRec* outRec2)
{
    do {
        outRec1 = outRec1->FirstLeft;
        if (outRec1 == outRec2)
            return true;
    } while (outRec1);
    return false;
}

// A merged record names its successor in FirstLeft, so stepping over records without points
// reaches the one now in use, or null.
OutRec* ParseFirstLeft(OutRec* firstLeft)
{
    while (firstLeft && !firstLeft->Pts)
        firstLeft = firstLeft->FirstLeft;
    return firstLeft;
}

// Returns 1 inside, 0 outside and -1 on the boundary, flipping result at each edge crossed to the
// right of pt. For (5,5) in the square (0,0), (10,0), (10,10), (0,10) the edge at X = 10 flips it
// to 1, while the one at X = 0 lies to the left and does not count.
int PointInPolygon(const IntPoint& pt, OutPt* op)
{
    int result = 0;
    OutPt* startOp = op;
    for (;;) {
        const IntPoint& ip = op->Pt;
        const IntPoint& ipNext = op->Next->Pt;
        if (ipNext.Y == pt.Y) {
            if (ipNext.X == pt.X || (ip.Y == pt.Y && ((ipNext.X > pt.X) == (ip.X < pt.X))))
                return -1;
        }
        // Using the same strict comparison for both ends makes a vertex level with pt count once
        // where the ring passes through that height.
        if ((ip.Y < pt.Y) != (ipNext.Y < pt.Y)) {
            if (ip.X >= pt.X) {
                if (ipNext.X > pt.X) {
                    result = 1 - result;
                } else {
                    // The ends do not both lie to the right, so the sign of the cross product
                    // tells on which side the edge crosses. Zero means that pt is on the edge.
                    const double d = static_cast<double>(ip.X - pt.X) * static_cast<double>(ipNext.Y - pt.Y)
                                     - static_cast<double>(ipNext.X - pt.X) * static_cast<double>(ip.Y - pt.Y);
                    if (d == 0)
                        return -1;
                    if ((d > 0) == (ipNext.Y > ip.Y))
                        result = 1 - result;
                }
            } else if (ipNext.X > pt.X) {
                const double d = static_cast<double>(ip.X - pt.X) * static_cast<double>(ipNext.Y - pt.Y)
                                 - static_cast<double>(ipNext.X - pt.X) * static_cast<double>(ip.Y - pt.Y);
                if (d == 0)
                    return -1;
                if ((d > 0) == (ipNext.Y > ip.Y))
                    result = 1 - result;
            }
        }
        op = op->Next;
        if (startOp == op)
            break;
    }
    return result;
}

// A vertex on the other ring's border settles nothing, so the first one clearly inside or outside
// decides for the whole ring. If they all lie on the border, the ring counts as contained.
bool Poly2ContainsPoly1(OutPt* outPt1, OutPt* outPt2)
{
    OutPt* op = outPt1;
    do {
        const int res = PointInPolygon(op->Pt, outPt2);
        if (res >= 0)
            return res > 0;
        op = op->Next;
    } while (op != outPt1);
    return true;
}

// Joins still waiting find their record through the Idx of their points, so a ring given a new
// record must be renumbered.
void UpdateOutPtIdxs(OutRec& outrec)
{
    OutPt* op = outrec.Pts;
    do {
        op->Idx = outrec.Idx;
        op = op->Prev;
    } while (op != outrec.Pts);
}

// The ends of a range may come in either order: 0 to 10 and 15 to 5 give 5 to 10. Ranges that
// merely touch return false.
bool GetOverlap(cInt a1, cInt a2, cInt b1, cInt b2, cInt& left, cInt& right)
{
    if (a1 < a2) {
        if (b1 < b2) {
            left = std::max(a1, b1);
            right = std::min(a2, b2);
        } else {
            left = std::max(a1, b2);
            right = std::min(a2, b1);
        }
    } else {
        if (b1 < b2) {
            left = std::max(a2, b1);
            right = std::min(a1, b2);
        } else {
            left = std::max(a2, b2);
            right = std::min(a1, b1);
        }
    }
    return left < right;
}

// Joins two cut rings crosswise, op1 to op2 and op1b to op2b; `backwards`
// puts op2 before op1, otherwise after it. One ring becomes two, or two
// become one.
void LinkCrosswise(OutPt* op1, OutPt* op1b, OutPt* op2, OutPt* op2b, bool backwards)
{
    if (backwards) {
        op1->Prev = op2;
        op2->Next = op1;
        op1b->Next = op2b;
        op2b->Prev = op1b;
    } else {
        op1->Next = op2;
        op2->Prev = op1;
        op1b->Prev = op2b;
        op2b->Next = op1b;
    }
}

} // namespace

// Points lie in fixed blocks, so their addresses hold while m_OutPtBlocks grows. A reused point
// still has the values of the last run, so the caller must set its fields.
OutPt* Clipper::NewOutPt()
{
    const size_t block = m_OutPtUsed / kOutPtBlock;
    if (block == m_OutPtBlocks.size())
        m_OutPtBlocks.emplace_back(new OutPt[kOutPtBlock]);
    return &m_OutPtBlocks[block][m_OutPtUsed++ % kOutPtBlock];
}

// Clears a possibly reused record and appends it to m_PolyOuts; Idx is its position there. Hole
// state and FirstLeft are left for the caller to settle.
OutRec* Clipper::CreateOutRec()
{
    const size_t block = m_OutRecUsed / kOutRecBlock;
    if (block == m_OutRecBlocks.size())
        m_OutRecBlocks.emplace_back(new OutRec[kOutRecBlock]);
    OutRec* result = &m_OutRecBlocks[block][m_OutRecUsed++ % kOutRecBlock];
    result->IsHole = false;
    result->IsOpen = false;
    result->FirstLeft = nullptr;
    result->Pts = nullptr;
    result->BottomPt = nullptr;
    result->PolyNd = nullptr;
    m_PolyOuts.push_back(result);
    result->Idx = static_cast<int>(m_PolyOuts.size()) - 1;
    return result;
}

void Clipper::DisposeAllOutRecs()
{
    // Rings and records live in the blocks, which are kept for the next run.
    m_PolyOuts.clear();
    m_OutPtUsed = 0;
    m_OutRecUsed = 0;
}

// A merged record carries the Idx of its successor, so the chain is followed to a record that
// stands at its own Idx. If 2 was merged into 1 and 1 later into 0, index 2 leads through 1 to 0.
OutRec* Clipper::GetOutRec(int idx)
{
    OutRec* outrec = m_PolyOuts[idx];
    while (outrec != m_PolyOuts[outrec->Idx])
        outrec = m_PolyOuts[outrec->Idx];
    return outrec;
}

// Counts the closed edges with output to the left of e. An odd number means that the new ring
// starts inside another: one edge makes it a hole, two do not. The nearest of them supplies
// FirstLeft.
void Clipper::SetHoleState(TEdge* e, OutRec* outrec)
{
    bool isHole = false;
    for (TEdge* e2 = e->PrevInAEL; e2; e2 = e2->PrevInAEL) {
        if (e2->OutIdx >= 0 && e2->WindDelta != 0) {
            isHole = !isHole;
            if (!outrec->FirstLeft)
                outrec->FirstLeft = m_PolyOuts[e2->OutIdx];
        }
    }
    if (isHole)
        outrec->IsHole = true;
}

// Starts a ring of one point when the edge has no output yet, otherwise extends its ring at the
// end given by Side. A point equal to that end is not added again; the existing one is returned.
OutPt* Clipper::AddOutPt(TEdge* e, const IntPoint& pt)
{
    if (e->OutIdx < 0) {
        OutRec* outRec = CreateOutRec();
        outRec->IsOpen = (e->WindDelta == 0);
        OutPt* newOp = NewOutPt();
        outRec->Pts = newOp;
        newOp->Idx = outRec->Idx;
        newOp->Pt = pt;
        newOp->Next = newOp;
        newOp->Prev = newOp;
        if (!outRec->IsOpen)
            SetHoleState(e, outRec);
        e->OutIdx = outRec->Idx;
        return newOp;
    }

    OutRec* outRec = m_PolyOuts[e->OutIdx];
    // The polygon's left end is Pts, its right end Pts->Prev.
    OutPt* op = outRec->Pts;
    const bool toFront = (e->Side == esLeft);
    if (toFront && pt == op->Pt)
        return op;
    if (!toFront && pt == op->Prev->Pt)
        return op->Prev;

    // The gap between the last point and the first serves both ends; what makes the new point the
    // left end is moving Pts to it.
    OutPt* newOp = NewOutPt();
    newOp->Idx = outRec->Idx;
    newOp->Pt = pt;
    newOp->Next = op;
    newOp->Prev = op->Prev;
    newOp->Prev->Next = newOp;
    op->Prev = newOp;
    outRec->BottomPt = nullptr;
    if (toFront)
        outRec->Pts = newOp;
    return newOp;
}

// Starts a ring where two edges leave a local minimum and gives both the same record. Y falls as
// the sweep rises, so the edge with the greater Dx is the left one: over 10 units of height a Dx
// of 1 moves X by -10 and a Dx of -1 by 10.
OutPt* Clipper::AddLocalMinPoly(TEdge* e1, TEdge* e2, const IntPoint& pt)
{
    OutPt* result;
    TEdge* e;
    TEdge* prevE;
    if (IsHorizontal(*e2) || e1->Dx > e2->Dx) {
        result = AddOutPt(e1, pt);
        e2->OutIdx = e1->OutIdx;
        e1->Side = esLeft;
        e2->Side = esRight;
        e = e1;
        // The partner edge is stepped over, so that prevE is the neighbour outside the pair.
        prevE = (e->PrevInAEL == e2) ? e2->PrevInAEL : e->PrevInAEL;
    } else {
        result = AddOutPt(e2, pt);
        e1->OutIdx = e2->OutIdx;
        e1->Side = esRight;
        e2->Side = esLeft;
        e = e2;
        prevE = (e->PrevInAEL == e1) ? e1->PrevInAEL : e->PrevInAEL;
    }

    if (prevE && prevE->OutIdx >= 0 && TopX(*prevE, pt.Y) == TopX(*e, pt.Y)
        && SlopesEqual(*e, *prevE, m_UseFullRange) && e->WindDelta != 0 && prevE->WindDelta != 0) {
        // The left neighbour runs along the same line through pt, so the two rings share an edge.
        // Both points are noted for JoinCommonEdges, with the top of the edge as the second end of
        // the line.
        OutPt* outPt = AddOutPt(prevE, pt);
        AddJoin(result, outPt, e->Top);
    }
    return result;
}

// Ends two edges at a local maximum. If they share a record, the ring is complete. Otherwise the
// record with the higher index is merged into the lower, since AppendPolygon keeps that of its
// first argument.
void Clipper::AddLocalMaxPoly(TEdge* e1, TEdge* e2, const IntPoint& pt)
{
    AddOutPt(e1, pt);
    if (e2->WindDelta == 0)
        AddOutPt(e2, pt);
    if (e1->OutIdx == e2->OutIdx) {
        e1->OutIdx = Unassigned;
        e2->OutIdx = Unassigned;
    } else if (e1->OutIdx < e2->OutIdx) {
        AppendPolygon(e1, e2);
    } else {
        AppendPolygon(e2, e1);
    }
}

// Prefers the ring whose bottom point is lower, then further left. On a tie a ring of one point
// loses, and otherwise FirstIsBottomPt decides. BottomPt is a cache, and null means that it must
// be found again.
OutRec* Clipper::GetLowermostRec(OutRec* outRec1, OutRec* outRec2)
{
    if (!outRec1->BottomPt)
        outRec1->BottomPt = GetBottomPt(outRec1->Pts);
    if (!outRec2->BottomPt)
        outRec2->BottomPt = GetBottomPt(outRec2->Pts);
    OutPt* bPt1 = outRec1->BottomPt;
    OutPt* bPt2 = outRec2->BottomPt;
    if (bPt1->Pt.Y > bPt2->Pt.Y)
        return outRec1;
    if (bPt1->Pt.Y < bPt2->Pt.Y)
        return outRec2;
    if (bPt1->Pt.X < bPt2->Pt.X)
        return outRec1;
    if (bPt1->Pt.X > bPt2->Pt.X)
        return outRec2;
    if (bPt1->Next == bPt1)
        return outRec2;
    if (bPt2->Next == bPt2)
        return outRec1;
    if (FirstIsBottomPt(bPt1, bPt2))
        return outRec1;
    return outRec2;
}

// Moves the ring of e2 into the record of e1 and empties the second record, which stays in
// m_PolyOuts as a signpost to the first.
void Clipper::AppendPolygon(TEdge* e1, TEdge* e2)
{
    OutRec* outRec1 = m_PolyOuts[e1->OutIdx];
    OutRec* outRec2 = m_PolyOuts[e2->OutIdx];

    // An ancestor decides the hole state of the merged ring; between unrelated rings the lower one
    // does. This is settled first, while both rings are still whole.
    OutRec* holeStateRec;
    if (Param1RightOfParam2(outRec1, outRec2))
        holeStateRec = outRec2;
    else if (Param1RightOfParam2(outRec2, outRec1))
        holeStateRec = outRec1;
    else
        holeStateRec = GetLowermostRec(outRec1, outRec2);

    OutPt* p1Lft = outRec1->Pts;
    OutPt* p1Rt = p1Lft->Prev;
    OutPt* p2Lft = outRec2->Pts;
    OutPt* p2Rt = p2Lft->Prev;

    EdgeSide side;
    // Edges on the same side belong to rings that run against each other, so the second is
    // reversed before linking. With rings 1 2 3 and 7 8 9, left meeting left gives 9 8 7 1 2 3,
    // and left meeting right gives 7 8 9 1 2 3.
    if (e1->Side == esLeft) {
        if (e2->Side == esLeft) {
            ReversePolyPtLinks(p2Lft);
            p2Lft->Next = p1Lft;
            p1Lft->Prev = p2Lft;
            p1Rt->Next = p2Rt;
            p2Rt->Prev = p1Rt;
            outRec1->Pts = p2Rt;
        } else {
            p2Rt->Next = p1Lft;
            p1Lft->Prev = p2Rt;
            p2Lft->Prev = p1Rt;
            p1Rt->Next = p2Lft;
            outRec1->Pts = p2Lft;
        }
        side = esLeft;
    } else {
        if (e2->Side == esRight) {
            ReversePolyPtLinks(p2Lft);
            p1Rt->Next = p2Rt;
            p2Rt->Prev = p1Rt;
            p2Lft->Next = p1Lft;
            p1Lft->Prev = p2Lft;
        } else {
            p1Rt->Next = p2Lft;
            p2Lft->Prev = p1Rt;
            p1Lft->Prev = p2Rt;
            p2Rt->Next = p1Lft;
        }
        side = esRight;
    }

    outRec1->BottomPt = nullptr;
    if (holeStateRec == outRec2) {
        // Without this test record 1 could become its own FirstLeft, and walks up the chain would
        // not end.
        if (outRec2->FirstLeft != outRec1)
            outRec1->FirstLeft = outRec2->FirstLeft;
        outRec1->IsHole = outRec2->IsHole;
    }
    outRec2->Pts = nullptr;
    outRec2->BottomPt = nullptr;
    // Lets ParseFirstLeft and Param1RightOfParam2 pass from the emptied record to the surviving
    // one.
    outRec2->FirstLeft = outRec1;

    // Copied first, because both edges give up their index before the search below uses it.
    const int okIdx = e1->OutIdx;
    const int obsoleteIdx = e2->OutIdx;
    e1->OutIdx = Unassigned;
    e2->OutIdx = Unassigned;

    // The other end of the second ring still belongs to an active edge. It takes over the
    // surviving record and the side on which its ring was attached.
    for (TEdge* e = m_ActiveEdges; e; e = e->NextInAEL) {
        if (e->OutIdx == obsoleteIdx) {
            e->OutIdx = okIdx;
            e->Side = side;
            break;
        }
    }
    outRec2->Idx = outRec1->Idx;
}

// Puts a twin at the same place next to outPt. Cutting between the twins opens the ring while both
// parts keep the vertex.
OutPt* Clipper::DupOutPt(OutPt* outPt, bool insertAfter)
{
    OutPt* result = NewOutPt();
    result->Pt = outPt->Pt;
    result->Idx = outPt->Idx;
    if (insertAfter) {
        result->Next = outPt->Next;
        result->Prev = outPt;
        outPt->Next->Prev = result;
        outPt->Next = result;
    } else {
        result->Prev = outPt->Prev;
        result->Next = outPt;
        outPt->Prev->Next = result;
        outPt->Prev = result;
    }
    return result;
}

// Notes two points on a shared edge and a further point on its line. The rings are left alone
// until JoinCommonEdges runs after the sweep.
void Clipper::AddJoin(OutPt* op1, OutPt* op2, const IntPoint& offPt)
{
    m_Joins.push_back(Join{op1, op2, offPt});
}

void Clipper::AddGhostJoin(OutPt* op, const IntPoint& offPt)
{
    m_GhostJoins.push_back(Join{op, nullptr, offPt});
}

// Brings op along its horizontal run to pt and leaves opb as its twin there, inserting a vertex if
// none lies at pt. In a run from 0 to 10 with pt at 4 and discardLeft false, op stays at 0; the
// twin made after it is moved to 4 and doubled, so the run reads 0, 4, 4, 10 and can be cut
// between the fours.
void Clipper::MoveOntoJoinPoint(OutPt*& op, OutPt*& opb, Direction dir, const IntPoint& pt, bool discardLeft)
{
    if (dir == dLeftToRight) {
        while (op->Next->Pt.X <= pt.X && op->Next->Pt.X >= op->Pt.X && op->Next->Pt.Y == pt.Y)
            op = op->Next;
        if (discardLeft && op->Pt.X != pt.X)
            op = op->Next;
        opb = DupOutPt(op, !discardLeft);
        if (opb->Pt != pt) {
            op = opb;
            op->Pt = pt;
            opb = DupOutPt(op, !discardLeft);
        }
    } else {
        while (op->Next->Pt.X >= pt.X && op->Next->Pt.X <= op->Pt.X && op->Next->Pt.Y == pt.Y)
            op = op->Next;
        // Walking leftwards swaps the roles of the two sides, so discardLeft is used the other way
        // round here.
        if (!discardLeft && op->Pt.X != pt.X)
            op = op->Next;
        opb = DupOutPt(op, discardLeft);
        if (opb->Pt != pt) {
            op = opb;
            op->Pt = pt;
            opb = DupOutPt(op, discardLeft);
        }
    }
}

bool Clipper::JoinHorz(OutPt* op1, OutPt* op1b, OutPt* op2, OutPt* op2b, const IntPoint& pt, bool discardLeft)
{
    const Direction dir1 = (op1->Pt.X > op1b->Pt.X ? dRightToLeft : dLeftToRight);
    const Direction dir2 = (op2->Pt.X > op2b->Pt.X ? dRightToLeft : dLeftToRight);
    // Rings on either side of a shared edge run along it in opposite directions. Equal directions
    // cannot be linked crosswise.
    if (dir1 == dir2)
        return false;

    // Move each side's point onto the join point, duplicating where the
    // rings are to be cut.
    MoveOntoJoinPoint(op1, op1b, dir1, pt, discardLeft);
    MoveOntoJoinPoint(op2, op2b, dir2, pt, discardLeft);

    LinkCrosswise(op1, op1b, op2, op2b, (dir1 == dLeftToRight) == discardLeft);
    return true;
}

// Tells three cases apart: a touch in one point, two horizontal runs and a shared sloping edge.
// The tests come before the first cut, so a false result leaves the links of both rings as they
// were.
bool Clipper::JoinPoints(Join* j, OutRec* outRec1, OutRec* outRec2)
{
    OutPt* op1 = j->OutPt1;
    OutPt* op1b;
    OutPt* op2 = j->OutPt2;
    OutPt* op2b;

    // Cuts both rings at the join points and links them crosswise.
    auto splice = [&](bool reverse) {
        op1b = DupOutPt(op1, !reverse);
        op2b = DupOutPt(op2, reverse);
        LinkCrosswise(op1, op1b, op2, op2b, reverse);
        // When a single ring is cut, these twins end up in different halves, and JoinCommonEdges
        // starts the two new rings from them.
        j->OutPt1 = op1;
        j->OutPt2 = op1b;
        return true;
    };

    const bool isHorizontal = (j->OutPt1->Pt.Y == j->OffPt.Y);

    if (isHorizontal && j->OffPt == j->OutPt1->Pt && j->OffPt == j->OutPt2->Pt) {
        // Both points at the offset point: a touch of strictly simple output.
        if (outRec1 != outRec2)
            return false;
        op1b = j->OutPt1->Next;
        while (op1b != op1 && op1b->Pt == j->OffPt)
            op1b = op1b->Next;
        // Y grows downwards, so a greater Y is a neighbour below, and the cut then goes on the
        // other side of the point. Copies that face the same way are refused.
        const bool reverse1 = (op1b->Pt.Y > j->OffPt.Y);
        op2b = j->OutPt2->Next;
        while (op2b != op2 && op2b->Pt == j->OffPt)
            op2b = op2b->Next;
        const bool reverse2 = (op2b->Pt.Y > j->OffPt.Y);
        if (reverse1 == reverse2)
            return false;
        return splice(reverse1);
    }

    if (isHorizontal) {
        // Find the horizontal runs through both points and their overlap.
        op1b = op1;
        // op1 goes back to the start of its horizontal run and op1b forward to its end. Both stop
        // before op2, which may lie in the same ring.
        while (op1->Prev->Pt.Y == op1->Pt.Y && op1->Prev != op1b && op1->Prev != op2)
            op1 = op1->Prev;
        while (op1b->Next->Pt.Y == op1b->Pt.Y && op1b->Next != op1 && op1b->Next != op2)
            op1b = op1b->Next;
        if (op1b->Next == op1 || op1b->Next == op2)
            return false; // a flat polygon

        op2b = op2;
        while (op2->Prev->Pt.Y == op2->Pt.Y && op2->Prev != op2b && op2->Prev != op1b)
            op2 = op2->Prev;
        while (op2b->Next->Pt.Y == op2b->Pt.Y && op2b->Next != op2 && op2b->Next != op1)
            op2b = op2b->Next;
        if (op2b->Next == op2 || op2b->Next == op1)
            return false;

        cInt left, right;
        if (!GetOverlap(op1->Pt.X, op1b->Pt.X, op2->Pt.X, op2b->Pt.X, left, right))
            return false;

        IntPoint pt;
        bool discardLeftSide;
        // Takes the first run end that lies within the overlap as the join point. With op1 at 10
        // and op1b at 0, the run extends to the left of op1, so the left side is the one
        // discarded.
        if (op1->Pt.X >= left && op1->Pt.X <= right) {
            pt = op1->Pt;
            discardLeftSide = (op1->Pt.X > op1b->Pt.X);
        } else if (op2->Pt.X >= left && op2->Pt.X <= right) {
            pt = op2->Pt;
            discardLeftSide = (op2->Pt.X > op2b->Pt.X);
        } else if (op1b->Pt.X >= left && op1b->Pt.X <= right) {
            pt = op1b->Pt;
            discardLeftSide = op1b->Pt.X > op1->Pt.X;
        } else {
            pt = op2b->Pt;
            discardLeftSide = (op2b->Pt.X > op2->Pt.X);
        }
        // JoinHorz moves its own copies of the pointers, so the run starts are stored here for
        // JoinCommonEdges.
        j->OutPt1 = op1;
        j->OutPt2 = op2;
        return JoinHorz(op1, op1b, op2, op2b, pt, discardLeftSide);
    }

    // Not horizontal: both points must lie on the common line through OffPt.
    op1b = op1->Next;
    while (op1b->Pt == op1->Pt && op1b != op1)
        op1b = op1b->Next;
    // The neighbour sought must not lie below op1 and must be on the line to OffPt. If Next fails,
    // Prev is tried and reverse1 records it; if that fails too, there is no common edge.
    const bool reverse1 = (op1b->Pt.Y > op1->Pt.Y) || !SlopesEqual(op1->Pt, op1b->Pt, j->OffPt, m_UseFullRange);
    if (reverse1) {
        op1b = op1->Prev;
        while (op1b->Pt == op1->Pt && op1b != op1)
            op1b = op1b->Prev;
        if (op1b->Pt.Y > op1->Pt.Y || !SlopesEqual(op1->Pt, op1b->Pt, j->OffPt, m_UseFullRange))
            return false;
    }
    op2b = op2->Next;
    while (op2b->Pt == op2->Pt && op2b != op2)
        op2b = op2b->Next;
    const bool reverse2 = (op2b->Pt.Y > op2->Pt.Y) || !SlopesEqual(op2->Pt, op2b->Pt, j->OffPt, m_UseFullRange);
    if (reverse2) {
        op2b = op2->Prev;
        while (op2b->Pt == op2->Pt && op2b != op2)
            op2b = op2b->Prev;
        if (op2b->Pt.Y > op2->Pt.Y || !SlopesEqual(op2->Pt, op2b->Pt, j->OffPt, m_UseFullRange))
            return false;
    }

    // Refuses rings without a second distinct point and sides that found the same neighbour.
    // Within one ring the edges must also run opposite ways, or the cut would not give two rings.
    if (op1b == op1 || op2b == op2 || op1b == op2b || (outRec1 == outRec2 && reverse1 == reverse2))
        return false;

    return splice(reverse1);
}

// After a split, hands to the new record those dependents of the old one that lie inside its ring.
// The others keep their FirstLeft.
void Clipper::FixupFirstLefts1(OutRec* oldOutRec, OutRec* newOutRec)
{
    for (OutRec* outRec : m_PolyOuts) {
        if (!outRec->Pts || !outRec->FirstLeft)
            continue;
        if (ParseFirstLeft(outRec->FirstLeft) == oldOutRec && Poly2ContainsPoly1(outRec->Pts, newOutRec->Pts))
            outRec->FirstLeft = newOutRec;
    }
}

// Unlike FixupFirstLefts1 this tests no geometry: a record that directly named the old one names
// the new one afterwards.
void Clipper::FixupFirstLefts2(OutRec* oldOutRec, OutRec* newOutRec)
{
    for (OutRec* outRec : m_PolyOuts)
        if (outRec->FirstLeft == oldOutRec)
            outRec->FirstLeft = newOutRec;
}

// Works through the joins in the order they were noted; one that succeeds either splits a ring or
// unites two. Records are looked up through GetOutRec each time, because earlier joins may have
// moved the points to others.
void Clipper::JoinCommonEdges()
{
    for (size_t i = 0; i < m_Joins.size(); i++) {
        Join* join = &m_Joins[i];

        OutRec* outRec1 = GetOutRec(join->OutPt1->Idx);
        OutRec* outRec2 = GetOutRec(join->OutPt2->Idx);
        if (!outRec1->Pts || !outRec2->Pts)
            continue;

        // Must be known before JoinPoints relinks the rings, as GetLowermostRec compares two
        // separate ones.
        OutRec* holeStateRec;
        if (outRec1 == outRec2)
            holeStateRec = outRec1;
        else if (Param1RightOfParam2(outRec1, outRec2))
            holeStateRec = outRec2;
        else if (Param1RightOfParam2(outRec2, outRec1))
            holeStateRec = outRec1;
        else
            holeStateRec = GetLowermostRec(outRec1, outRec2);

        if (!JoinPoints(join, outRec1, outRec2))
            continue;

        if (outRec1 == outRec2) {
            // One polygon was split in two.
            outRec1->Pts = join->OutPt1;
            outRec1->BottomPt = nullptr;
            outRec2 = CreateOutRec();
            outRec2->Pts = join->OutPt2;
            UpdateOutPtIdxs(*outRec2);

            if (m_UsingPolyTree) {
                // The bound leaves out the last entry, which is the record just created.
                for (size_t j = 0; j + 1 < m_PolyOuts.size(); j++) {
                    OutRec* oRec = m_PolyOuts[j];
                    if (!oRec->Pts || ParseFirstLeft(oRec->FirstLeft) != outRec1 || oRec->IsHole == outRec1->IsHole)
                        continue;
                    if (Poly2ContainsPoly1(oRec->Pts, join->OutPt2))
                        oRec->FirstLeft = outRec2;
                }
            }

            if (Poly2ContainsPoly1(outRec2->Pts, outRec1->Pts)) {
                // The new ring lies inside the old one, so it gets the opposite hole state. Its
                // direction was right for the former state, hence the check of its area.
                outRec2->IsHole = !outRec1->IsHole;
                outRec2->FirstLeft = outRec1;
                if (m_UsingPolyTree)
                    FixupFirstLefts2(outRec2, outRec1);
                if ((outRec2->IsHole ^ m_ReverseOutput) == (Area(*outRec2) > 0))
                    ReversePolyPtLinks(outRec2->Pts);
            } else if (Poly2ContainsPoly1(outRec1->Pts, outRec2->Pts)) {
                // Here the new ring is the outer one. It takes over the old state and parent
                // before these are overwritten, and the old record becomes its child.
                outRec2->IsHole = outRec1->IsHole;
                outRec1->IsHole = !outRec2->IsHole;
                outRec2->FirstLeft = outRec1->FirstLeft;
                outRec1->FirstLeft = outRec2;
                if (m_UsingPolyTree)
                    FixupFirstLefts2(outRec1, outRec2);
                if ((outRec1->IsHole ^ m_ReverseOutput) == (Area(*outRec1) > 0))
                    ReversePolyPtLinks(outRec1->Pts);
            } else {
                outRec2->IsHole = outRec1->IsHole;
                outRec2->FirstLeft = outRec1->FirstLeft;
                if (m_UsingPolyTree)
                    FixupFirstLefts1(outRec1, outRec2);
            }
        } else {
            // Two polygons became one.
            outRec2->Pts = nullptr;
            outRec2->BottomPt = nullptr;
            outRec2->Idx = outRec1->Idx;
            outRec1->IsHole = holeStateRec->IsHole;
            if (holeStateRec == outRec2)
                outRec1->FirstLeft = outRec2->FirstLeft;
            outRec2->FirstLeft = outRec1;
            if (m_UsingPolyTree)
                FixupFirstLefts2(outRec2, outRec1);
        }
    }
}

// Removes repeated and needless points until a full lap changes nothing. lastOK is the first point
// accepted since the latest removal; meeting it again ends the walk.
void Clipper::FixupOutPolygon(OutRec& outrec)
{
    OutPt* lastOK = nullptr;
    outrec.BottomPt = nullptr;
    OutPt* pp = outrec.Pts;
    for (;;) {
        // One or two points enclose nothing, so the record is emptied and the later steps pass it
        // over.
        if (pp->Prev == pp || pp->Prev == pp->Next) {
            outrec.Pts = nullptr;
            return;
        }
        // With m_PreserveCollinear a point between its neighbours stays, while the tip of a spike,
        // which lies beyond them, is still removed.
        if (pp->Pt == pp->Next->Pt || pp->Pt == pp->Prev->Pt
            || (SlopesEqual(pp->Prev->Pt, pp->Pt, pp->Next->Pt, m_UseFullRange)
                && (!m_PreserveCollinear || !Pt2IsBetweenPt1AndPt3(pp->Prev->Pt, pp->Pt, pp->Next->Pt)))) {
            // A removal can make the point before it needless too, so the walk steps back and
            // starts a new lap.
            lastOK = nullptr;
            pp->Prev->Next = pp->Next;
            pp->Next->Prev = pp->Prev;
            pp = pp->Prev;
        } else if (pp == lastOK) {
            break;
        } else {
            if (!lastOK)
                lastOK = pp;
            pp = pp->Next;
        }
    }
    outrec.Pts = pp;
}

// Splits rings that visit a place twice by comparing their points in pairs, which is quadratic in
// the ring's length. CreateOutRec appends to m_PolyOuts, so the size is read anew and split-off
// rings get their own turn.
void Clipper::DoSimplePolygons()
{
    size_t i = 0;
    while (i < m_PolyOuts.size()) {
        OutRec* outrec = m_PolyOuts[i++];
        OutPt* op = outrec->Pts;
        if (!op || outrec->IsOpen)
            continue;
        do {
            OutPt* op2 = op->Next;
            while (op2 != outrec->Pts) {
                // Direct neighbours are excepted, because a split between them would leave a ring
                // of a single point.
                if (op->Pt == op2->Pt && op2->Next != op && op2->Prev != op) {
                    // The ring passes twice through this point: split it.
                    OutPt* op3 = op->Prev;
                    OutPt* op4 = op2->Prev;
                    // Swaps the predecessors of the two copies. A ring a b c d b e falls apart
                    // into b c d and b e a.
                    op->Prev = op4;
                    op4->Next = op;
                    op2->Prev = op3;
                    op3->Next = op2;

                    outrec->Pts = op;
                    OutRec* outrec2 = CreateOutRec();
                    outrec2->Pts = op2;
                    UpdateOutPtIdxs(*outrec2);
                    if (Poly2ContainsPoly1(outrec2->Pts, outrec->Pts)) {
                        outrec2->IsHole = !outrec->IsHole;
                        outrec2->FirstLeft = outrec;
                        if (m_UsingPolyTree)
                            FixupFirstLefts2(outrec2, outrec);
                    } else if (Poly2ContainsPoly1(outrec->Pts, outrec2->Pts)) {
                        outrec2->IsHole = outrec->IsHole;
                        outrec->IsHole = !outrec2->IsHole;
                        outrec2->FirstLeft = outrec->FirstLeft;
                        outrec->FirstLeft = outrec2;
                        if (m_UsingPolyTree)
                            FixupFirstLefts2(outrec, outrec2);
                    } else {
                        outrec2->IsHole = outrec->IsHole;
                        outrec2->FirstLeft = outrec->FirstLeft;
                        if (m_UsingPolyTree)
                            FixupFirstLefts1(outrec, outrec2);
                    }
                    // The search goes on from op through what is left of its own ring.
                    op2 = op;
                }
                op2 = op2->Next;
            }
            op = op->Next;
        } while (op != outrec->Pts);
    }
}

// The order matters. Joining relies on rings that already run the right way and leaves doubled
// points behind; FixupOutPolygon clears these before DoSimplePolygons looks for repeated ones.
void Clipper::PostProcess()
{
    for (OutRec* outRec : m_PolyOuts) {
        if (!outRec->Pts || outRec->IsOpen)
            continue;
        // Outer rings need a positive Area and holes a negative one, or the reverse with
        // m_ReverseOutput. An outer ring of area -100 compares false with false and is turned
        // round.
        if ((outRec->IsHole ^ m_ReverseOutput) == (Area(*outRec) > 0))
            ReversePolyPtLinks(outRec->Pts);
    }

    if (!m_Joins.empty())
        JoinCommonEdges();

    for (size_t i = 0; i < m_PolyOuts.size(); ++i) {
        OutRec* outRec = m_PolyOuts[i];
        if (outRec->Pts && !outRec->IsOpen)
            FixupOutPolygon(*outRec);
    }

    if (m_StrictSimple)
        DoSimplePolygons();
}

// A parent must have the opposite hole state and still own points. If FirstLeft does not, the
// chain is climbed to one that does, or to null for a top-level ring. A hole that names another
// hole thus finds the outer ring around both.
void Clipper::FixHoleLinkage(OutRec& outrec)
{
    if (!outrec.FirstLeft || (outrec.IsHole != outrec.FirstLeft->IsHole && outrec.FirstLeft->Pts))
        return;
    OutRec* orfl = outrec.FirstLeft;
    while (orfl && (orfl->IsHole == outrec.IsHole || !orfl->Pts))
        orfl = orfl->FirstLeft;
    outrec.FirstLeft = orfl;
}

// Walks each ring backwards from its last point, which gives the path the direction PostProcess
// arranged for. Emptied records and single points are left out.
void Clipper::BuildResult(Paths& polys)
{
    polys.reserve(m_PolyOuts.size());
    for (OutRec* outRec : m_PolyOuts) {
        if (!outRec->Pts)
            continue;
        OutPt* p = outRec->Pts->Prev;
        const int cnt = PointCount(p);
        if (cnt < 2)
            continue;
        Path pg;
        pg.reserve(cnt);
        for (int i = 0; i < cnt; ++i) {
            pg.push_back(p->Pt);
            p = p->Prev;
        }
        polys.push_back(std::move(pg));
    }
}

// Works in two passes, first making the nodes and then linking them, because FirstLeft may name a
// record that comes later in the list. Open paths need two points and closed ones three.
void Clipper::BuildResult2(PolyTree& polytree)
{
    polytree.Clear();
    // With room reserved, the push_back below cannot fail and leave a new node without an owner.
    polytree.AllNodes.reserve(m_PolyOuts.size());
    for (OutRec* outRec : m_PolyOuts) {
        const int cnt = PointCount(outRec->Pts);
        if ((outRec->IsOpen && cnt < 2) || (!outRec->IsOpen && cnt < 3))
            continue;
        FixHoleLinkage(*outRec);
        PolyNode* pn = new PolyNode();
        polytree.AllNodes.push_back(pn);
        outRec->PolyNd = pn;
        pn->Parent = nullptr;
        pn->Index = 0;
        pn->Contour.reserve(cnt);
        OutPt* op = outRec->Pts->Prev;
        for (int j = 0; j < cnt; j++) {
            pn->Contour.push_back(op->Pt);
            op = op->Prev;
        }
    }

    polytree.Childs.reserve(m_PolyOuts.size());
    for (OutRec* outRec : m_PolyOuts) {
        if (!outRec->PolyNd)
            continue;
        if (outRec->IsOpen) {
            outRec->PolyNd->m_IsOpen = true;
            polytree.AddChild(*outRec->PolyNd);
        } else if (outRec->FirstLeft && outRec->FirstLeft->PolyNd) {
            outRec->FirstLeft->PolyNd->AddChild(*outRec->PolyNd);
        } else {
            // Reached without a parent, or when the parent got no node because it had too few
            // points.
            polytree.AddChild(*outRec->PolyNd);
        }
    }
}

} // namespace ClipperLib
