#pragma once

#include "geometry/clipper/ClipperTypes.h"
#include "geometry/vSegment.h"

#include <QList>
#include <QVector>

#include <array>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class TGraphicsBase;
class vCurve;
class vShape;
struct vNode;

// Unites, subtracts and intersects curves through the integer polygon
// clipper and hands back curves whose pieces are exact sub-pieces of the
// input pieces. Every flattened edge is keyed by its integer end points to
// the piece and parameter range it stands for; the clipper's Z-fill hook
// reports where edges are cut, and every result polygon is rebuilt as a
// chain of sub-pieces.
//
// One object serves one operation: init, one operation, generate_result.
// The operations return false when the clipper failed; generate_result then
// adds nothing, so callers keep what they had instead of an empty result.
class ClippHelper
{
public:
    struct EdgeInfo
    {
        double t_from = 0.0;
        double t_to = 0.0;
        qint32 segment = -1;
    };

    // One exact piece of a result in travel order (t_from > t_to: backwards).
    struct SegPart
    {
        double t_from = 0.0;
        double t_to = 0.0;
        qint32 segment = -1;
        double length = 0.0;
    };

    // Keyed by the exact integer end points (X and Y; Z plays no part). The
    // table is only ever searched, never walked in order, so it hashes.
    using EdgeKey = std::pair<ClipperLib::IntPoint, ClipperLib::IntPoint>;
    struct EdgeKeyHash
    {
        size_t operator()(const EdgeKey& k) const
        {
            quint64 h = 0x9E3779B97F4A7C15ull;
            for (ClipperLib::cInt v : {k.first.X, k.first.Y, k.second.X, k.second.Y}) {
                h ^= quint64(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
                h *= 0xFF51AFD7ED558CCDull;
            }
            return size_t(h ^ (h >> 32));
        }
    };
    using EdgeMap = std::unordered_map<EdgeKey, EdgeInfo, EdgeKeyHash>;
    using BezierKey = std::array<ClipperLib::cInt, 8>;
    using BezierCache = std::map<BezierKey, ClipperLib::Path>;

    static constexpr double Scale = 10000.0;

    ClippHelper();
    ~ClippHelper();
    ClippHelper(const ClippHelper&) = delete;
    ClippHelper& operator=(const ClippHelper&) = delete;

    // Takes the subject curves; flatten chooses the curves' real geometry
    // (true) or their node positions as polygon corners (false).
    void init(const QList<TGraphicsBase>& curves, bool flatten);

    bool process();
    bool add(const vCurve& curve);
    bool sub(const vCurve& curve);
    bool sub(const vShape& shape);
    bool pathAnd(const vShape& shape);
    // The subjects taken as open paths, cut to the inside of the shape.
    bool pathAndOpened(const vShape& shape);

    // Appends the result curves: closed results, then open ones.
    void generate_result(QList<TGraphicsBase>& out);

    // Building blocks, public so that each can be checked on its own.
    static ClipperLib::IntPoint toIntPoint(const QPointF& p);
    static QPointF toPointF(const ClipperLib::IntPoint& p);
    void toPolygon(const vCurve& curve, ClipperLib::Path& path);
    void toPolygon(const QVector<vNode>& nodes, ClipperLib::Path& path);
    // `end`, when given, is the integer end point to use (the next piece's start).
    void add_line(const vSegment& piece, ClipperLib::Path& path, const ClipperLib::IntPoint* end = nullptr);
    void add_bezier(const vSegment& piece, ClipperLib::Path& path, BezierCache& cache,
                    const ClipperLib::IntPoint* end = nullptr);
    static void add_point(const QPointF& p, ClipperLib::Path& path);
    static void check_capacity(ClipperLib::Path& path);
    void division_label(ClipperLib::IntPoint a, ClipperLib::IntPoint b, const ClipperLib::IntPoint& pt);
    static double division_ratio(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                                 const ClipperLib::IntPoint& pt);
    bool get_edge_info(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q, EdgeInfo& entry) const;
    // A closed path is read as a ring; an open one runs from its first point
    // to its last without the closing edge.
    void reconstruct(const ClipperLib::Path& path, QVector<vSegment>& pieces, bool ring = true);
    // The same, also appending the source part of every piece.
    void reconstruct(const ClipperLib::Path& path, QVector<vSegment>& pieces, bool ring, QVector<SegPart>* sources);
    bool attachTo(const SegPart& part, SegPart& other) const;

    const EdgeMap& edgeMap() const { return edge_map; }
    const QVector<vSegment>& pieceList() const { return segments; }
    const ClipperLib::Paths& subjectPaths() const { return subject_paths; }
    const ClipperLib::Paths& closedResults() const { return closed_results; }
    const ClipperLib::Paths& openResults() const { return open_results; }

private:
    bool execute(ClipperLib::ClipType type, const ClipperLib::Paths& clips);
    void clipPolygons(const vShape& shape, ClipperLib::Paths& clips);
    int addStraight(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b);
    qint32 appendSegment(const vSegment& piece, int outline);
    // Whether two successive result parts meet at a node of one input outline.
    bool isInputNode(const SegPart& before, const SegPart& after) const;
    void smoothJoints(QVector<vNode>& nodes, const QVector<int>& ends, const QVector<SegPart>& parts,
                      bool closed) const;
    bool lookup(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q, EdgeInfo& entry) const;
    void flush(int piece, const QVector<double>& run, QPointF& prev, QVector<SegPart>& parts,
               double& smallest) const;
    void refineJoints(QVector<SegPart>& parts, bool ring) const;
    void resultCurve(const ClipperLib::Path& path, QList<TGraphicsBase>& out, bool closed);
    void try_attach(const vSegment& s1, const vSegment& s2, double t, SegPart& other, bool& changed) const;

    EdgeMap edge_map;
    // Cut points of every cut edge (stored orientation) with their parameters.
    std::unordered_map<EdgeKey, std::vector<std::pair<ClipperLib::IntPoint, double>>, EdgeKeyHash> edge_cuts;
    QVector<vSegment> segments;
    // The polygon each piece was flattened for (-1: made during the operation).
    QVector<int> segment_outline;
    int outline_count = 0;
    int current_outline = -1;
    ClipperLib::Paths subject_paths;
    BezierCache bezier_cache;
    QList<TGraphicsBase> input_curves;
    ClipperLib::Paths closed_results;
    ClipperLib::Paths open_results;
    // Per object rather than process-wide: helpers on other threads must not
    // decide how this one rebuilds its results.
    bool subj_to_plgn = true;
    bool succeeded = false;
};
