#pragma once

#include "geometry/clipper/PolyNode.h"

namespace ClipperLib {

class PolyTree;

// Grows (positive delta) or shrinks closed polygons and outlines open
// paths, then unites the pieces with a clipper.
class ClipperOffset {
public:
    explicit ClipperOffset(double miterLimit = 2.0, double roundPrecision = 0.25);
    ~ClipperOffset();
    ClipperOffset(const ClipperOffset&) = delete;
    ClipperOffset& operator=(const ClipperOffset&) = delete;

    void AddPath(const Path& path, JoinType joinType, EndType endType);
    void AddPaths(const Paths& paths, JoinType joinType, EndType endType);
    // False when the uniting clipper fails or memory runs out.
    bool Execute(Paths& solution, double delta);
    bool Execute(PolyTree& solution, double delta);
    void Clear();

    double MiterLimit;
    double ArcTolerance;

private:
    void AddPathInternal(const Path& path, JoinType joinType, EndType endType);
    bool ExecuteInternal(Paths& solution, double delta);
    bool ExecuteInternal(PolyTree& solution, double delta);
    void FixOrientations();
    void DoOffset(double delta);
    void OffsetPoint(int j, int& k, JoinType jointype);
    void DoSquare(int j, int k);
    void DoMiter(int j, int k, double r);
    void DoRound(int j, int k);
    void AddPoint(double x, double y);

    Paths m_destPolys;
    const Path* m_srcPoly;
    Path m_destPoly;
    std::vector<DoublePoint> m_normals;
    double m_delta, m_sinA, m_sin, m_cos;
    double m_miterLim, m_StepsPerRad;
    IntPoint m_lowest; // X: path index (-1 for none), Y: vertex index
    PolyNode m_polyNodes;
};

} // namespace ClipperLib
