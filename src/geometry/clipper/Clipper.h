#pragma once

#include "geometry/clipper/ClipperBase.h"

#include <queue>

namespace ClipperLib {

class PolyTree;

// Boolean operations on the added paths by a scan-beam sweep. Every output
// point carries a Z label: input vertices keep theirs, created crossings
// copy a coinciding edge end's or get one from the Z-fill function.
class Clipper : public virtual ClipperBase {
public:
    explicit Clipper(int initOptions = 0);
    ~Clipper() override;

    // False when the sweep failed, when an execution is already running on
    // this clipper, or (paths form) when open paths were added; LastError
    // says which where there is a text for it.
    bool Execute(ClipType clipType, Paths& solution, PolyFillType subjFillType = pftEvenOdd,
                 PolyFillType clipFillType = pftEvenOdd);
    bool Execute(ClipType clipType, PolyTree& polytree, PolyFillType subjFillType = pftEvenOdd,
                 PolyFillType clipFillType = pftEvenOdd);

    bool ReverseSolution() const { return m_ReverseOutput; }
    void ReverseSolution(bool value) { m_ReverseOutput = value; }
    bool StrictlySimple() const { return m_StrictSimple; }
    void StrictlySimple(bool value) { m_StrictSimple = value; }
    void ZFillFunction(ZFillCallback zFillFunc);

protected:
    void Reset() override;
    virtual bool ExecuteInternal();

private:
    // sweep
    void InsertScanbeam(cInt y)
    {
        // Equal values are popped together anyway; skip the obvious repeat.
        if (m_Scanbeam.empty() || m_Scanbeam.top() != y)
            m_Scanbeam.push(y);
    }
    cInt PopScanbeam();
    void SetWindingCount(TEdge& edge);
    bool IsEvenOddFillType(const TEdge& edge) const;
    bool IsEvenOddAltFillType(const TEdge& edge) const;
    void InsertLocalMinimaIntoAEL(cInt botY);
    void InsertEdgeIntoAEL(TEdge* edge, TEdge* startEdge);
    void AddEdgeToSEL(TEdge* edge);
    void CopyAELToSEL();
    void DeleteFromSEL(TEdge* e);
    void DeleteFromAEL(TEdge* e);
    void UpdateEdgeIntoAEL(TEdge*& e);
    void SwapPositionsInSEL(TEdge* edge1, TEdge* edge2);
    void SwapPositionsInAEL(TEdge* edge1, TEdge* edge2);
    bool IsContributing(const TEdge& edge) const;
    void DoMaxima(TEdge* e);
    void ProcessHorizontals(bool isTopOfScanbeam);
    void ProcessHorizontal(TEdge* horzEdge, bool isTopOfScanbeam);
    void IntersectEdges(TEdge* e1, TEdge* e2, IntPoint pt);
    bool ProcessIntersections(cInt topY);
    void BuildIntersectList(cInt topY);
    void ProcessIntersectList();
    void ProcessEdgesAtTopOfScanbeam(cInt topY);
    bool FixupIntersectionOrder();
    void IntersectPoint(TEdge& edge1, TEdge& edge2, IntPoint& ip);
    void SetZ(IntPoint& pt, TEdge& e1, TEdge& e2);

    // output polygons and joins
    OutPt* NewOutPt();
    OutRec* CreateOutRec();
    OutRec* GetOutRec(int idx);
    OutPt* AddOutPt(TEdge* e, const IntPoint& pt);
    OutPt* AddLocalMinPoly(TEdge* e1, TEdge* e2, const IntPoint& pt);
    void AddLocalMaxPoly(TEdge* e1, TEdge* e2, const IntPoint& pt);
    void AppendPolygon(TEdge* e1, TEdge* e2);
    void SetHoleState(TEdge* e, OutRec* outrec);
    OutRec* GetLowermostRec(OutRec* outRec1, OutRec* outRec2);
    OutPt* DupOutPt(OutPt* outPt, bool insertAfter);
    void AddJoin(OutPt* op1, OutPt* op2, const IntPoint& offPt);
    void AddGhostJoin(OutPt* op, const IntPoint& offPt);
    void ClearJoins() { m_Joins.clear(); }
    void ClearGhostJoins() { m_GhostJoins.clear(); }
    void DisposeAllOutRecs();
    void MoveOntoJoinPoint(OutPt*& op, OutPt*& opb, Direction dir, const IntPoint& pt, bool discardLeft);
    bool JoinHorz(OutPt* op1, OutPt* op1b, OutPt* op2, OutPt* op2b, const IntPoint& pt, bool discardLeft);
    bool JoinPoints(Join* j, OutRec* outRec1, OutRec* outRec2);
    void JoinCommonEdges();
    void FixupOutPolygon(OutRec& outrec);
    void DoSimplePolygons();
    void FixupFirstLefts1(OutRec* oldOutRec, OutRec* newOutRec);
    void FixupFirstLefts2(OutRec* oldOutRec, OutRec* newOutRec);
    void FixHoleLinkage(OutRec& outrec);
    void BuildResult(Paths& polys);
    void BuildResult2(PolyTree& polytree);
    void PostProcess();

    std::vector<OutRec*> m_PolyOuts;
    std::vector<Join> m_Joins;
    std::vector<Join> m_GhostJoins;
    std::vector<IntersectNode> m_IntersectList;
    ClipType m_ClipType;
    std::priority_queue<cInt> m_Scanbeam;
    TEdge* m_ActiveEdges;
    TEdge* m_SortedEdges;
    bool m_ExecuteLocked;
    PolyFillType m_ClipFillType;
    PolyFillType m_SubjFillType;
    bool m_ReverseOutput;
    bool m_UsingPolyTree;
    bool m_StrictSimple;
    ZFillCallback m_ZFill;

    // Output points and records of one execution come from blocks freed as a whole.
    std::vector<std::unique_ptr<OutPt[]>> m_OutPtBlocks;
    size_t m_OutPtUsed;
    std::vector<std::unique_ptr<OutRec[]>> m_OutRecBlocks;
    size_t m_OutRecUsed;
};

} // namespace ClipperLib
