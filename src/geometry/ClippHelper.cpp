#include "geometry/ClippHelper.h"

#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperUtils.h"
#include "geometry/clipper/PolyTree.h"
#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "geometry/vNode.h"
#include "geometry/vShape.h"

#include <QDebug>
#include <QLineF>

#include <cmath>
#include <limits>

using namespace ClipperLib;

namespace {

constexpr double ShortPart = 0.1;
constexpr double JoinTolerance = 0.001;

// How far smoothing may move a control point of a result: the accuracy to
// which results follow their inputs, so a smoothed joint stays on them.
constexpr double SmoothingTolerance = 0.001;
// Joints flatter than this (degrees) are made smooth when the tolerance allows.
constexpr double SmoothingAngle = 30.0;
// Result curves close on their start within this distance.
constexpr double ClosingDistance = 1e-4;

double manhattan(const QPointF& v)
{
    return std::fabs(v.x()) + std::fabs(v.y());
}

double dist(const QPointF& p, const QPointF& q)
{
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

cInt scaled(double v)
{
    // Beyond the clipper's range (and for NaN and infinities) a value just
    // outside it, so that the clipper refuses the path and the operation
    // fails instead of working on a wrapped-around integer.
    constexpr double outside = 4.7e18;
    v *= ClippHelper::Scale;
    if (!(std::fabs(v) <= outside))
        return std::signbit(v) ? -cInt(outside) : cInt(outside);
    return static_cast<cInt>(v);
}

// A path the clipper refused for its coordinates would silently vanish from
// the result; degenerate paths (no error text) are simply empty.
bool addPath(Clipper& clipper, const Path& path, PolyType type, bool closed)
{
    return clipper.AddPath(path, type, closed) || clipper.LastError().empty();
}

// Handles are shared without a type check; only curves take part.
bool isCurve(const TGraphicsBase& handle)
{
    return dynamic_cast<CurveData*>(handle.data()) != nullptr;
}

} // namespace

ClippHelper::ClippHelper() = default;
ClippHelper::~ClippHelper() = default;

IntPoint ClippHelper::toIntPoint(const QPointF& p)
{
    return IntPoint(scaled(p.x()), scaled(p.y()), 0);
}

QPointF ClippHelper::toPointF(const IntPoint& p)
{
    return QPointF(double(p.X) / Scale, double(p.Y) / Scale);
}

void ClippHelper::add_point(const QPointF& p, Path& path)
{
    check_capacity(path);
    path.push_back(toIntPoint(p));
}

void ClippHelper::check_capacity(Path& path)
{
    if (path.size() == path.capacity())
        path.reserve(std::max<size_t>(64, 2 * path.size()));
}

void ClippHelper::toPolygon(const vCurve& curve, Path& path)
{
    current_outline = outline_count++;
    path.clear();
    if (path.capacity() < 4096)
        path.reserve(4096);
    const QVector<vSegment> pieces = curve.getSegments();
    const int count = pieces.size();
    for (int k = 0; k < count; ++k) {
        const vSegment& s = pieces.at(k);
        // A piece ends on the node where the next one starts, but a + b + c + d
        // rounds differently from that node's position: truncated, the two
        // would become different integer points and the edge between them
        // would be known to no piece.
        const vSegment* next = k + 1 < count ? &pieces.at(k + 1) : (curve->isClosed() ? &pieces.at(0) : nullptr);
        IntPoint end = toIntPoint(s.endPoint());
        if (next && manhattan(s.endPoint() - next->d) < 1e-6)
            end = toIntPoint(next->d);
        if (s.type == vSegment::Straight)
            add_line(s, path, &end);
        else
            // Spline pieces are flattened along their real geometry: their
            // chords would cut corners off the shape.
            add_bezier(s, path, bezier_cache, &end);
    }
    current_outline = -1;
}

void ClippHelper::toPolygon(const QVector<vNode>& nodes, Path& path)
{
    path.clear();
    if (path.capacity() < 4096)
        path.reserve(4096);
    for (const vNode& node : nodes)
        add_point(node.position, path);
}

void ClippHelper::add_line(const vSegment& piece, Path& path, const IntPoint* end)
{
    const qint32 index = appendSegment(piece, current_outline);
    const IntPoint p0 = toIntPoint(piece.d);
    const IntPoint p1 = end ? *end : toIntPoint(piece.endPoint());
    edge_map.emplace(EdgeKey(p0, p1), EdgeInfo{0.0, 1.0, index});
    if (path.empty()) {
        check_capacity(path);
        path.push_back(p0);
    }
    check_capacity(path);
    path.push_back(p1);
}

void ClippHelper::add_bezier(const vSegment& piece, Path& path, BezierCache& cache, const IntPoint* end)
{
    const qint32 index = appendSegment(piece, current_outline);
    const IntPoint p0 = toIntPoint(piece.d);
    const IntPoint p1 = toIntPoint(piece.bezier1());
    const IntPoint p2 = toIntPoint(piece.bezier2());
    const IntPoint p3 = end ? *end : toIntPoint(piece.endPoint());
    const BezierKey key{p0.X, p0.Y, p3.X, p3.Y, p1.X, p1.Y, p2.X, p2.Y};
    const BezierKey reversedKey{p3.X, p3.Y, p0.X, p0.Y, p2.X, p2.Y, p1.X, p1.Y};

    Path points;
    auto hit = cache.find(key);
    if (hit != cache.end()) {
        points = hit->second;
    } else if ((hit = cache.find(reversedKey)) != cache.end()) {
        points.assign(hit->second.rbegin(), hit->second.rend());
    } else if (piece.type == vSegment::Straight) {
        edge_map.emplace(EdgeKey(p0, p3), EdgeInfo{0.0, 1.0, index});
        points.push_back(p0);
        points.push_back(p3);
    } else {
        double length = 0.0;
        QPointF prev = piece.point(0.0);
        for (int i = 1; i <= 10; ++i) {
            const QPointF p = piece.point(i / 10.0);
            length += dist(prev, p);
            prev = p;
        }
        int n = std::isfinite(length) && length < 1e9 ? int(length) : 100;
        n = std::min(100, std::max(10, n));
        const double w = 1.0 / n;
        points.reserve(size_t(n) + 1);
        IntPoint a = toIntPoint(piece.point(0.0));
        points.push_back(a);
        for (int i = 0; i < n; ++i) {
            const double t0 = i * w;
            const double t1 = (i + 1) * w;
            const IntPoint b = i + 1 == n ? p3 : toIntPoint(piece.point(t1));
            edge_map.emplace(EdgeKey(a, b), EdgeInfo{t0, t1, index});
            points.push_back(b);
            a = b;
        }
        cache.emplace(key, points);
    }
    // The first point of a list is the previous piece's last one.
    auto begin = points.begin();
    if (!path.empty() && begin != points.end())
        ++begin;
    path.insert(path.end(), begin, points.end());
}

void ClippHelper::init(const QList<TGraphicsBase>& curves, bool flatten)
{
    subj_to_plgn = flatten;
    input_curves = curves;
    segments.reserve(1024);
    segment_outline.reserve(1024);
    subject_paths.reserve(256);
    edge_map.reserve(8192);

    auto polygonOf = [this, flatten](const vCurve& curve, Path& path) {
        if (flatten)
            toPolygon(curve, path);
        else
            toPolygon(curve->nodes(), path);
    };

    double area = 0.0;
    const size_t firstClosed = subject_paths.size();
    for (const TGraphicsBase& handle : curves) {
        if (!isCurve(handle))
            continue;
        const vCurve curve(handle);
        if (!curve->isClosed())
            continue;
        Path path;
        polygonOf(curve, path);
        if (path.empty())
            continue;
        area += Area(path);
        subject_paths.push_back(std::move(path));
    }
    if (area < 0.0) {
        for (size_t i = firstClosed; i < subject_paths.size(); ++i)
            ReversePath(subject_paths[i]);
    }
    for (const TGraphicsBase& handle : curves) {
        if (!isCurve(handle))
            continue;
        const vCurve curve(handle);
        if (curve->isClosed())
            continue;
        Path path;
        polygonOf(curve, path);
        subject_paths.push_back(std::move(path));
    }
}

bool ClippHelper::execute(ClipType type, const Paths& clips)
{
    Clipper clipper;
    bool added = true;
    for (const Path& path : subject_paths)
        added = addPath(clipper, path, ptSubject, true) && added;
    for (const Path& path : clips)
        added = addPath(clipper, path, ptClip, true) && added;
    clipper.ZFillFunction([this](IntPoint& bot1, IntPoint& top1, IntPoint& bot2, IntPoint& top2, IntPoint& pt) {
        division_label(bot1, top1, pt);
        division_label(bot2, top2, pt);
    });
    closed_results.clear();
    succeeded = added && clipper.Execute(type, closed_results, pftNonZero, pftEvenOdd);
    if (!succeeded) {
        qDebug() << "clipping failed:" << QString::fromStdString(clipper.LastError());
        closed_results.clear();
    }
    return succeeded;
}

bool ClippHelper::process()
{
    return execute(ctUnion, Paths());
}

bool ClippHelper::add(const vCurve& curve)
{
    if (!isCurve(curve))
        return execute(ctUnion, Paths());
    Paths clips(1);
    toPolygon(curve, clips[0]);
    if (Area(clips[0]) < 0.0)
        ReversePath(clips[0]);
    return execute(ctUnion, clips);
}

bool ClippHelper::sub(const vCurve& curve)
{
    if (!isCurve(curve))
        return execute(ctDifference, Paths());
    Paths clips(1);
    toPolygon(curve, clips[0]);
    if (Area(clips[0]) < 0.0)
        ReversePath(clips[0]);
    return execute(ctDifference, clips);
}

void ClippHelper::clipPolygons(const vShape& shape, Paths& clips)
{
    if (shape.isNull())
        return;
    for (const TGraphicsBase& handle : shape.curves()) {
        if (!isCurve(handle))
            continue;
        clips.emplace_back();
        toPolygon(vCurve(handle), clips.back());
    }
}

bool ClippHelper::sub(const vShape& shape)
{
    Paths clips;
    clipPolygons(shape, clips);
    return execute(ctDifference, clips);
}

bool ClippHelper::pathAnd(const vShape& shape)
{
    Paths clips;
    clipPolygons(shape, clips);
    return execute(ctIntersection, clips);
}

bool ClippHelper::pathAndOpened(const vShape& shape)
{
    Paths clips;
    clipPolygons(shape, clips);
    Clipper clipper;
    bool added = true;
    for (const Path& path : subject_paths)
        added = addPath(clipper, path, ptSubject, false) && added;
    for (const Path& path : clips)
        added = addPath(clipper, path, ptClip, true) && added;
    clipper.ZFillFunction([this](IntPoint& bot1, IntPoint& top1, IntPoint& bot2, IntPoint& top2, IntPoint& pt) {
        division_label(bot1, top1, pt);
        division_label(bot2, top2, pt);
    });
    PolyTree tree;
    open_results.clear();
    succeeded = added && clipper.Execute(ctIntersection, tree, pftNonZero, pftEvenOdd);
    if (succeeded)
        OpenPathsFromPolyTree(tree, open_results);
    else
        qDebug() << "clipping failed:" << QString::fromStdString(clipper.LastError());
    return succeeded;
}

double ClippHelper::division_ratio(const IntPoint& a, const IntPoint& b, const IntPoint& pt)
{
    if (a == b || pt == a)
        return 0.0;
    if (pt == b)
        return 1.0;
    if (a.X != b.X)
        return double(pt.X - a.X) / double(b.X - a.X);
    return double(pt.Y - a.Y) / double(b.Y - a.Y);
}

bool ClippHelper::lookup(const IntPoint& p, const IntPoint& q, EdgeInfo& entry) const
{
    auto it = edge_map.find(EdgeKey(p, q));
    if (it == edge_map.end())
        return false;
    entry = it->second;
    return true;
}

void ClippHelper::division_label(IntPoint a, IntPoint b, const IntPoint& pt)
{
    EdgeInfo entry;
    bool found = lookup(a, b, entry);
    if (!found && lookup(b, a, entry)) {
        std::swap(a, b);
        found = true;
    }
    if (!found) {
        // An edge of no known piece becomes a straight piece of its own, and
        // stays known, so that a second cut of it refers to the same piece.
        entry = EdgeInfo{0.0, 1.0, appendSegment(vSegment::line(toPointF(a), toPointF(b)), -1)};
        edge_map.emplace(EdgeKey(a, b), entry);
    }
    const double r = division_ratio(a, b, pt);
    const double tm = std::fma(entry.t_to - entry.t_from, r, entry.t_from);
    edge_map.emplace(EdgeKey(a, pt), EdgeInfo{entry.t_from, tm, entry.segment});
    edge_map.emplace(EdgeKey(pt, b), EdgeInfo{tm, entry.t_to, entry.segment});
    // The clipper reports every cut against the whole edge; the stretches
    // between two cuts of one edge are exact sub-pieces too, not chords.
    std::vector<std::pair<IntPoint, double>>& earlier = edge_cuts[EdgeKey(a, b)];
    for (const auto& cut : earlier) {
        if (cut.first != pt)
            edge_map.emplace(EdgeKey(cut.first, pt), EdgeInfo{cut.second, tm, entry.segment});
    }
    earlier.emplace_back(pt, tm);
}

bool ClippHelper::get_edge_info(const IntPoint& p, const IntPoint& q, EdgeInfo& entry) const
{
    return lookup(p, q, entry) || lookup(q, p, entry);
}

qint32 ClippHelper::appendSegment(const vSegment& piece, int outline)
{
    const qint32 index = segments.size();
    segments.append(piece);
    segment_outline.append(outline);
    return index;
}

int ClippHelper::addStraight(const IntPoint& a, const IntPoint& b)
{
    const qint32 index = appendSegment(vSegment::line(toPointF(a), toPointF(b)), -1);
    edge_map.emplace(EdgeKey(a, b), EdgeInfo{0.0, 1.0, index});
    return index;
}

void ClippHelper::flush(int piece, const QVector<double>& run, QPointF& prev, QVector<SegPart>& parts,
                        double& smallest) const
{
    const vSegment& source = segments.at(piece);
    for (int k = 0; k + 1 < run.size(); k += 2) {
        const double lo = run.at(k);
        const double hi = run.at(k + 1);
        SegPart part;
        part.segment = piece;
        part.length = tenChordLength(source.subSeg(lo, hi));
        smallest = std::min(smallest, part.length);
        if (dist(prev, source.point(hi)) < dist(prev, source.point(lo))) {
            part.t_from = hi;
            part.t_to = lo;
        } else {
            part.t_from = lo;
            part.t_to = hi;
        }
        parts.append(part);
        prev = source.point(part.t_to);
    }
}

void ClippHelper::try_attach(const vSegment& s1, const vSegment& s2, double t, SegPart& other,
                             bool& changed) const
{
    double u = 0.0;
    QPointF nearest;
    const double d = s2.getDistance(s1.point(t), u, nearest, 0.001);
    if (d == 0.0 || u < 0.0 || u > 1.0)
        return;
    const bool fromIsLo = other.t_from <= other.t_to;
    const double lo = fromIsLo ? other.t_from : other.t_to;
    const double hi = fromIsLo ? other.t_to : other.t_from;
    if (u < lo) {
        (fromIsLo ? other.t_from : other.t_to) = u;
        changed = true;
    } else if (u > hi) {
        (fromIsLo ? other.t_to : other.t_from) = u;
        changed = true;
    }
}

bool ClippHelper::attachTo(const SegPart& part, SegPart& other) const
{
    if (part.segment < 0 || part.segment >= segments.size() || other.segment < 0
        || other.segment >= segments.size())
        return false;
    const vSegment& s1 = segments.at(part.segment);
    const vSegment& s2 = segments.at(other.segment);
    if (manhattan(s1.point(1.0) - s2.point(0.0)) > JoinTolerance
        && manhattan(s1.point(0.0) - s2.point(1.0)) > JoinTolerance)
        return false;
    bool changed = false;
    try_attach(s1, s2, part.t_from, other, changed);
    try_attach(s1, s2, part.t_to, other, changed);
    return changed;
}

// The clipper's crossings are found on the flattened polygons, so the
// parameters at a joint of two different pieces are off by the polygon's
// sagitta. Newton steps on P_s(t) = P_u(u) move both ends onto the exact
// crossing of the two pieces; joints that do not converge nearby stay.
// Along a shallow crossing a gap across the pieces is a long way along them:
// for a gap of the flattening's size the reach allowed grows with the gap
// over the sine of the crossing angle, up to half the shorter of the two
// parts, so that it stays at this joint.
void ClippHelper::refineJoints(QVector<SegPart>& parts, bool ring) const
{
    const int count = parts.size();
    if (count < 2)
        return;
    const int joints = ring ? count : count - 1;
    for (int k = 0; k < joints; ++k) {
        SegPart& p = parts[k];
        SegPart& q = parts[(k + 1) % count];
        if (p.segment == q.segment)
            continue;
        const vSegment& s = segments.at(p.segment);
        const vSegment& r = segments.at(q.segment);
        double t = p.t_to;
        double u = q.t_from;
        const QPointF start = s.point(t);
        if (dist(start, r.point(u)) < 1e-12)
            continue;
        const double gap = dist(start, r.point(u));
        double reach = 0.05;
        bool ok = false;
        for (int it = 0; it < 12; ++it) {
            const QPointF f = s.point(t) - r.point(u);
            if (manhattan(f) < 1e-12) {
                ok = true;
                break;
            }
            const QPointF ds = s.d1(t);
            const QPointF dr = r.d1(u);
            const double det = -ds.x() * dr.y() + dr.x() * ds.y();
            const double scale = std::hypot(ds.x(), ds.y()) * std::hypot(dr.x(), dr.y());
            // Nearly parallel tangents: a touching joint has no sharp crossing to find.
            if (!(std::fabs(det) > 1e-3 * scale))
                break;
            if (it == 0 && gap <= 0.05) {
                const double local = 0.5 * std::min(p.length, q.length);
                reach = std::max(reach, std::min(local, 2.0 * gap * scale / std::fabs(det)));
            }
            const double dt = (-f.x() * dr.y() + dr.x() * f.y()) / det;
            const double du = (ds.x() * f.y() - ds.y() * f.x()) / det;
            t -= dt;
            u -= du;
            if (!std::isfinite(t) || !std::isfinite(u))
                break;
            ok = manhattan(s.point(t) - r.point(u)) < 1e-9;
            if (ok)
                break;
        }
        if (!ok || t < -1e-9 || t > 1.0 + 1e-9 || u < -1e-9 || u > 1.0 + 1e-9)
            continue;
        // Only a local correction: a far crossing is another joint.
        if (dist(s.point(t), start) > reach)
            continue;
        t = std::min(1.0, std::max(0.0, t));
        u = std::min(1.0, std::max(0.0, u));
        // A part must not be turned around by its correction.
        if ((p.t_to - p.t_from) * (t - p.t_from) <= 0.0 || (q.t_to - q.t_from) * (q.t_to - u) <= 0.0)
            continue;
        p.t_to = t;
        q.t_from = u;
    }
}

void ClippHelper::reconstruct(const Path& path, QVector<vSegment>& pieces, bool ring)
{
    reconstruct(path, pieces, ring, nullptr);
}

void ClippHelper::reconstruct(const Path& path, QVector<vSegment>& pieces, bool ring, QVector<SegPart>* sources)
{
    const int n = int(path.size());
    if (n < 2)
        return;
    const int edges = ring ? n : n - 1;
    auto pointAt = [&path, n](int k) -> const IntPoint& { return path[size_t(k % n)]; };

    QVector<int> pieceOf(edges);
    EdgeInfo entry;
    for (int k = 0; k < edges; ++k) {
        if (get_edge_info(pointAt(k), pointAt(k + 1), entry))
            pieceOf[k] = entry.segment;
        else
            pieceOf[k] = addStraight(pointAt(k), pointAt(k + 1));
    }
    int m = 0;
    if (ring) {
        for (int k = 1; k < edges; ++k) {
            if (pieceOf[k] != pieceOf[k - 1]) {
                m = k;
                break;
            }
        }
    }

    QVector<SegPart> parts;
    double smallest = 1e12;
    QPointF prev = toPointF(pointAt(m));
    int current = pieceOf[m];
    vIntervals run;
    bool stopped = false;
    for (int i = 0; i < edges; ++i) {
        const int e = (m + i) % n;
        if (!get_edge_info(pointAt(e), pointAt(e + 1), entry)) {
            qDebug() << "edge not found!!! i:" << m + i << "path.size:" << n;
            entry = EdgeInfo{0.0, 1.0, addStraight(pointAt(e), pointAt(e + 1))};
        }
        if (entry.segment != current) {
            flush(current, run, prev, parts, smallest);
            run.clear();
            current = entry.segment;
            // The ring's last edge alone: the closing segment of the curve stands for it.
            if (ring && i == edges - 1) {
                stopped = true;
                break;
            }
        }
        run += vInterval(std::min(entry.t_from, entry.t_to), std::max(entry.t_from, entry.t_to));
    }
    if (!stopped && current >= 0 && !run.isEmpty())
        flush(current, run, prev, parts, smallest);

    if (smallest < ShortPart && !parts.isEmpty()) {
        for (int i = 0; i < parts.size(); ++i) {
            const int count = parts.size();
            if (parts[i].length >= ShortPart || count < 2)
                continue;
            const int next = (i + 1) % count;
            const int previous = (i - 1 + count) % count;
            bool attached = false;
            if (parts[next].length >= ShortPart)
                attached = attachTo(parts[i], parts[next]);
            else if (parts[previous].length >= ShortPart)
                attached = attachTo(parts[i], parts[previous]);
            if (attached) {
                parts.removeAt(i);
                i = i > 0 ? i - 2 : 0;
            }
        }
    }

    refineJoints(parts, ring);

    for (const SegPart& part : parts)
        pieces.append(segments.at(part.segment).subSeg(part.t_from, part.t_to));
    if (sources)
        *sources += parts;
}

bool ClippHelper::isInputNode(const SegPart& before, const SegPart& after) const
{
    auto atEnd = [](double t) { return std::fabs(t) <= 1e-9 || std::fabs(t - 1.0) <= 1e-9; };
    const int outline = segment_outline.value(before.segment, -1);
    return outline >= 0 && outline == segment_outline.value(after.segment, -1) && atEnd(before.t_to)
        && atEnd(after.t_from);
}

// Marks smooth the joints where an input outline was smooth already: joints
// at a node of one input outline whose control points line up within the
// tolerance. A joint where two outlines (or one outline with itself) cross
// stays a corner where they cross, and no node moves off its input by more
// than the tolerance. `ends` holds the node index of every part's end.
void ClippHelper::smoothJoints(QVector<vNode>& nodes, const QVector<int>& ends, const QVector<SegPart>& parts,
                               bool closed) const
{
    const int count = parts.size();
    if (count == 0 || ends.size() != count || ends.last() != nodes.size() - 1)
        return;
    auto smoothAt = [&](int before, int m, int after, const SegPart& in, const SegPart& out) {
        vNode& p = nodes[before];
        vNode& q = nodes[after];
        if (p.kind() != vNode::Control || q.kind() != vNode::Control || !isInputNode(in, out))
            return false;
        const QPointF mp = nodes.at(m).position;
        const double angle = QLineF(p.position, mp).angleTo(QLineF(mp, q.position));
        const double span = dist(p.position, q.position);
        if ((angle > SmoothingAngle && angle < 360.0 - SmoothingAngle) || span < 1e-4)
            return false;
        const QPointF u = (q.position - p.position) / span;
        const QPointF p2 = mp - u * dist(mp, p.position);
        const QPointF q2 = mp + u * dist(mp, q.position);
        if (dist(p2, p.position) > SmoothingTolerance || dist(q2, q.position) > SmoothingTolerance)
            return false;
        p.position = p2;
        q.position = q2;
        return true;
    };
    for (int k = 0; k + 1 < count; ++k) {
        const int m = ends[k];
        if (smoothAt(m - 1, m, m + 1, parts.at(k), parts.at(k + 1)))
            nodes[m].state |= vNode::Smooth;
    }
    // The joint of a ring that closes on its own start, without a closing segment.
    const int last = nodes.size() - 1;
    if (closed && count > 1 && last > 2 && dist(nodes.at(last).position, nodes.at(0).position) < ClosingDistance
        && smoothAt(last - 1, 0, 1, parts.last(), parts.first())) {
        nodes[0].state |= vNode::Smooth;
        nodes[last].state |= vNode::Smooth;
    }
}

void ClippHelper::resultCurve(const Path& path, QList<TGraphicsBase>& out, bool closed)
{
    if (!subj_to_plgn) {
        vCurve curve(int(path.size()));
        QVector<vNode>& nodes = curve->nodesRef();
        for (const IntPoint& p : path)
            nodes.append(vNode(toPointF(p), vNode::Corner));
        curve->doChanged_s();
        out.append(curve);
        return;
    }
    QVector<vSegment> pieces;
    pieces.reserve(1024);
    QVector<SegPart> parts;
    reconstruct(path, pieces, closed, &parts);
    if (pieces.isEmpty())
        return;
    QVector<vNode> nodes;
    nodes.reserve(3 * pieces.size() + 1);
    QVector<int> ends;
    ends.reserve(pieces.size());
    nodes.append(vNode(pieces.first().d, vNode::Corner));
    for (const vSegment& s : pieces) {
        if (s.type == vSegment::Straight) {
            nodes.append(vNode(s.endPoint(), vNode::Corner));
        } else {
            // Sub-pieces of spline pieces are cubics too and keep their geometry as Bezier nodes.
            nodes.append(vNode(s.bezier1(), vNode::Control));
            nodes.append(vNode(s.bezier2(), vNode::Control));
            nodes.append(vNode(s.endPoint(), vNode::Corner));
        }
        ends.append(nodes.size() - 1);
    }
    if (nodes.size() <= 1)
        return;
    smoothJoints(nodes, ends, parts, closed);
    vCurve curve(nodes, false);
    if (closed)
        curve->setClosed(true);
    out.append(curve);
}

void ClippHelper::generate_result(QList<TGraphicsBase>& out)
{
    if (!succeeded)
        return;
    for (const Path& path : closed_results)
        resultCurve(path, out, true);
    for (const Path& path : open_results)
        resultCurve(path, out, false);
}
