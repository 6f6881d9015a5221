// Joining open curves whose ends meet, so that strokes cut at cell borders
// are drawn as one line.

#include "geometry/CurveOpsHelpers.h"
#include "geometry/MergePoint.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <QMultiMap>

#include <algorithm>
#include <cmath>

namespace {

// Ends farther apart than this never meet.
const double JoinDistance = 0.1;

const double NoJoin = 9999.0;

QLineF directionLine(const QPointF& from, const QPointF& towards)
{
    const QPointF d = towards - from;
    const double len = curveops::length(d);
    if (!(len > 0.0) || !std::isfinite(len))
        return QLineF(from, from);
    return QLineF(from, from + d / len);
}

// How far B's tangent line passes beside A's end, across A's direction; only
// for an end b that lies beyond A's end a. An end level with a (the very same
// point, most often) is measured too: pieces cut apart meet exactly there.
double _v_len(const QLineF& l1, const QLineF& l2)
{
    const QPointF a = l1.p1();
    const QPointF u = l1.p2() - l1.p1();
    const QPointF b = l2.p1();
    if (QPointF::dotProduct(u, b - a) > 0.0)
        return NoJoin;
    const QLineF across(a, a + QPointF(u.y(), -u.x()));
    QPointF cross;
    if (across.intersects(l2, &cross) == QLineF::NoIntersection)
        return NoJoin;
    return curveops::length(cross - a);
}

} // namespace

void vCurveCalculator::appendCurve(const vCurve& receiver, const vCurve& appended)
{
    QVector<vNode>& a = receiver->nodesRef();
    QVector<vNode> b = appended->nodes();
    if (!a.isEmpty() && !b.isEmpty() && a.last().kind() == vNode::Corner && b.first().kind() == vNode::Corner) {
        if (!(a.last().state & vNode::TransformLock))
            a.last().position = (a.last().position + b.first().position) / 2.0;
        b.removeFirst();
    }
    a += b;
}

QList<TGraphicsBase> vCurveCalculator::mergeCurves(const QList<TGraphicsBase>& curves, bool byGroup,
                                                   bool checkDirection)
{
    QList<TGraphicsBase> result;
    if (curves.isEmpty())
        return result;
    if (!byGroup) {
        QList<TGraphicsBase> open;
        for (const TGraphicsBase& item : curves) {
            const vCurve c(item);
            if (c->isClosed())
                result.append(item);
            else
                open.append(c->clone());
        }
        result += _merge_curves(open, checkDirection);
        return result;
    }
    QMultiMap<int, TGraphicsBase> groups;
    for (const TGraphicsBase& item : curves) {
        const vCurve c(item);
        if (c->isClosed())
            result.append(item);
        else
            groups.insert(c->cloneSourceId(), item);
    }
    const QList<int> keys = groups.uniqueKeys();
    for (int key : keys)
        result += _merge_curves(groups.values(key), checkDirection);
    return result;
}

QList<TGraphicsBase> vCurveCalculator::_merge_curves(const QList<TGraphicsBase>& curves, bool checkDirection)
{
    QVector<vCurve> work;
    work.reserve(curves.size());
    for (const TGraphicsBase& item : curves)
        work.append(vCurve(item));
    // Progress is kept here and written to the curves' "__used" and
    // "__removed" properties once at the end: the same final values, without
    // a property holder for every curve of every pass.
    QVector<bool> removed;
    for (;;) {
        const int count = work.size();
        removed.fill(false, count);
        QVector<bool> used(count, false);
        QVector<MergePoint> points;
        points.reserve(2 * count);
        QRectF box;
        bool boxStarted = false;
        for (int k = 0; k < count; ++k) {
            CurveData* c = work.at(k).data();
            if (c->nodesCount() == 0)
                continue;
            vCurveCalculator calc(work.at(k));
            const int n = calc.count();
            const QPointF first = c->nodes().first().position;
            const QPointF last = c->nodes().last().position;
            points.append(MergePoint(k, first, directionLine(first, calc.getFuncXY(0.01))));
            points.append(MergePoint(k, last, directionLine(last, calc.getFuncXY(n - 0.01))));
            if (!boxStarted) {
                box = QRectF(first, first);
                boxStarted = true;
            }
            for (const QPointF& p : {first, last}) {
                box.setLeft(std::min(box.left(), p.x()));
                box.setRight(std::max(box.right(), p.x()));
                box.setTop(std::min(box.top(), p.y()));
                box.setBottom(std::max(box.bottom(), p.y()));
            }
        }
        const bool alongX = box.width() > box.height();
        std::sort(points.begin(), points.end(), alongX ? MergePoint::__sort_by_x : MergePoint::__sort_by_y);
        auto axis = [alongX](const MergePoint& m) { return alongX ? m.point.x() : m.point.y(); };

        // Joined ends are flagged rather than erased, which keeps a pass near
        // n log n; the end that erasing would have moved into the receiver's
        // place is passed over in this pass, as it would be.
        QVector<char> gone(points.size(), 0);
        bool skipNext = false;
        for (int i = 0; i < points.size(); ++i) {
            if (gone.at(i))
                continue;
            if (skipNext) {
                skipNext = false;
                continue;
            }
            const MergePoint p = points.at(i);
            if (used.at(p.curveIndex) || removed.at(p.curveIndex))
                continue;
            const vCurve& a = work.at(p.curveIndex);
            const bool startA = curveops::fuzzyEqual(p.point, a->nodes().first().position);
            double best = JoinDistance;
            int chosen = -1;
            for (int j = i + 1; j < points.size(); ++j) {
                const MergePoint& q = points.at(j);
                // Ends are sorted along the axis: none from here on lies within reach.
                if (axis(q) - axis(p) > JoinDistance)
                    break;
                if (gone.at(j) || used.at(q.curveIndex) || removed.at(q.curveIndex) || q.curveIndex == p.curveIndex)
                    continue;
                if (curveops::length(q.point - p.point) > JoinDistance)
                    continue;
                const double score = checkDirection ? _v_len(p.direction, q.direction) : axis(q) - axis(p);
                // An end exactly at the join distance is within reach, also
                // when the whole gap lies along the axis.
                if (score < best || (chosen < 0 && score <= JoinDistance)) {
                    best = score;
                    chosen = j;
                }
            }
            if (chosen < 0)
                continue;
            const MergePoint q = points.at(chosen);
            const vCurve& b = work.at(q.curveIndex);
            const bool startB = curveops::fuzzyEqual(q.point, b->nodes().first().position);
            if (!startA && !startB) {
                b->reverse();
            } else if (startA && startB) {
                a->reverse();
            } else if (startA && !startB) {
                b->reverse();
                a->reverse();
            }
            appendCurve(a, b);
            removed[q.curveIndex] = true;
            used[p.curveIndex] = true;
            gone[chosen] = 1;
            gone[i] = 1;
            skipNext = true;
        }

        QVector<vCurve> next;
        next.reserve(count);
        for (int k = 0; k < count; ++k) {
            if (removed.at(k))
                work.at(k)->setDynamicProperty("__removed", true);
            else
                next.append(work.at(k));
        }
        const bool joined = next.size() != count;
        work = next;
        if (!joined)
            break;
    }
    QList<TGraphicsBase> result;
    result.reserve(work.size());
    for (const vCurve& c : work) {
        // A curve without properties already reads as neither used nor removed.
        if (c->hasDynamicProperties()) {
            c->setDynamicProperty("__used", false);
            c->setDynamicProperty("__removed", false);
        }
        result.append(c);
    }
    return result;
}
