// Moving averages of node positions, end balancing, piecewise smoothing
// between corners, and laying a function curve along a curve.

#include "geometry/CurveOpsHelpers.h"
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"

#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

using curveops::length;

void CurveData::averanging(int window, Averanging which)
{
    averanging(0, _n().size() - 1, window, false, which);
}

namespace {

// One coordinate (0: x, 1: y) of a node.
template <int Coordinate>
double& coordinateOf(vNode& node)
{
    return Coordinate == 0 ? node.position.rx() : node.position.ry();
}

// The moving average of one coordinate of the nodes first..last (see
// CurveData::averanging), with the window's sum run along the nodes. Nodes
// behind the one being written already hold means; the originals the window
// still needs are kept in a small ring. Near the ends the window reads the
// end nodes for places beyond them; in between it reads straight from the
// nodes and the ring. The sum is rebuilt from scratch every few thousand
// nodes, so its rounding cannot pile up along long curves.
template <int Coordinate, bool Even>
void averageCoordinate(vNode* nodes, int first, int last, int w)
{
    const int half = w / 2;
    // Places around node j with full weight: j - inner .. j + inner; an even
    // window adds j - half and j + half at half weight.
    const int inner = Even ? half - 1 : half;
    const double share = 1.0 / w;
    const int resyncEvery = 4096;
    auto value = [nodes](int k) -> double& { return coordinateOf<Coordinate>(nodes[k]); };
    const double head = value(first);
    const double tail = value(last);
    int ringSize = 1;
    while (ringSize <= half)
        ringSize *= 2;
    const int mask = ringSize - 1;
    QVarLengthArray<double, 64> ring(ringSize);

    // The original value at place k while node j is being written (node j
    // itself already in the ring).
    auto original = [&](int k, int j) {
        if (k <= first)
            return head;
        if (k >= last)
            return tail;
        return k <= j ? ring[k & mask] : value(k);
    };
    auto windowSum = [&](int j) {
        double sum = 0.0;
        for (int k = j - inner; k <= j + inner; ++k)
            sum += original(k, j - 1);
        return sum;
    };
    // Writes node j from the window's sum and returns the sum for node j + 1,
    // reading every place through the ends' rule.
    auto edgeStep = [&](int j, double sum) {
        ring[j & mask] = value(j);
        double total = sum;
        if (Even)
            total += 0.5 * (original(j - half, j) + original(j + half, j));
        const double change = original(j + inner + 1, j) - original(j - inner, j);
        value(j) = total * share;
        return sum + change;
    };

    // Nodes whose window reaches no place beyond the range: first + half < j
    // and j + half + 1 < last.
    const int bulkBegin = std::min(first + half + 1, last);
    const int bulkEnd = std::max(bulkBegin, last - half - 1);
    int j = first + 1;
    double sum = windowSum(j);
    for (; j < bulkBegin; ++j)
        sum = edgeStep(j, sum);
    while (j < bulkEnd) {
        const int stop = std::min(bulkEnd, j + resyncEvery);
        sum = windowSum(j);
        for (; j < stop; ++j) {
            double& v = value(j);
            ring[j & mask] = v;
            double total = sum;
            if (Even)
                total += 0.5 * (ring[(j - half) & mask] + value(j + half));
            const double change = value(j + inner + 1) - ring[(j - inner) & mask];
            v = total * share;
            sum += change;
        }
    }
    for (; j < last; ++j)
        sum = edgeStep(j, sum);
}

template <int Coordinate>
void averageCoordinate(vNode* nodes, int first, int last, int w)
{
    if (w % 2 == 0)
        averageCoordinate<Coordinate, true>(nodes, first, last, w);
    else
        averageCoordinate<Coordinate, false>(nodes, first, last, w);
}

} // namespace

// Each node strictly between `first` and `last` takes the mean of the window
// centred on it, read from the positions before any change; places before
// `first` or after `last` count as those end nodes. An even window spans one
// node more with half weight at both outer places, so it is centred too. The
// end nodes stay: they are the curve's ends or the corners a range runs between.
// Thickness functions hold a node per sample, thousands a stroke, and are
// averaged with windows of tens of nodes, so each coordinate's window sum
// runs along the nodes instead of being added up anew at every node.
void CurveData::averanging(int first, int last, int window, bool, Averanging which)
{
    const int n = _n().size();
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    const int r = last - first;
    const int w = std::min(r, window);
    if (w < 2 || r < 2)
        return;
    if ((which & AverangingX) != 0)
        averageCoordinate<0>(_n().data(), first, last, w);
    if ((which & AverangingY) != 0)
        averageCoordinate<1>(_n().data(), first, last, w);
}

void CurveData::balanceSpline()
{
    auto movable = [](const vNode& node) { return (node.state & 3) != 0; };
    if (_n().size() < 3)
        return;
    {
        const double near = length(_n().at(1).position - _n().at(0).position);
        const double far = length(_n().at(1).position - _n().at(2).position);
        if (movable(_n().at(1)) && (near == 0.0 || far / near > 5.0))
            _n().removeAt(1);
    }
    const int n = _n().size();
    if (n < 3)
        return;
    const double near = length(_n().at(n - 2).position - _n().at(n - 1).position);
    const double far = length(_n().at(n - 2).position - _n().at(n - 3).position);
    if (movable(_n().at(n - 2)) && (near == 0.0 || far / near > 5.0))
        _n().removeAt(n - 2);
}

vCurve CurveData::getOptimized(int a)
{
    const int n = _n().size();
    const int d = std::max(0, std::min(n / 3, a));
    vCurve copy = clone();
    copy->averanging(0, n - 1, 2 * d, false, AverangingXY);

    QVector<double> disp(n);
    for (int i = 0; i < n; ++i)
        disp[i] = length(copy->nodes().at(i).position - _n().at(i).position);

    double total = 0.0;
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        QPointF prev = s.d;
        for (int k = 1; k <= 10; ++k) {
            const QPointF p = s.point(k / 10.0);
            total += length(p - prev);
            prev = p;
        }
    }
    _length = total;

    QVector<int> corners;
    if (n > 0) {
        const double threshold = (d / 12.0) * total / n;
        QVector<double> ext;
        ext.reserve(n + 2);
        ext.append(disp.first());
        ext += disp;
        ext.append(disp.last());
        QVector<int> candidates;
        for (int j = 0; j < n; ++j) {
            if (disp.at(j) > threshold && disp.at(j) > ext.at(j) && disp.at(j) > ext.at(j + 2))
                candidates.append(j);
        }
        int kept = 0;
        for (int j : candidates) {
            if (j - kept < d)
                continue;
            corners.append(j);
            kept = j;
        }
        if (corners.isEmpty() || corners.first() > 0)
            corners.prepend(0);
        if (corners.size() == 1 || corners.last() < n - 1)
            corners.append(n - 1);
    }

    vCurve result = clone();
    for (int i = 0; i + 1 < corners.size(); ++i) {
        if (corners.at(i + 1) - corners.at(i) > 2)
            result->averanging(corners.at(i), corners.at(i + 1), d, false, AverangingXY);
    }
    return result;
}

vCurve CurveData::changeSegment(const TGraphFunc& function, double amp, int step) const
{
    const vCurve f(function);
    if (f.isNull() || f->nodesCount() == 0 || step < 1)
        return vCurve(static_cast<CurveData*>(nullptr));
    const double x0 = f->nodes().first().position.x();
    const double x1 = f->nodes().last().position.x();
    if (x1 - x0 == 0.0)
        return vCurve(static_cast<CurveData*>(nullptr));
    QVector<vNode> out;
    const int n = _n().size();
    for (int h = 0; h < n - 1; h += step) {
        const QPointF a = _n().at(h).position;
        // A step that does not divide the node count ends the last group at the last node.
        const QPointF b = _n().at(std::min(h + step, n - 1)).position;
        vCurve c = f->clone();
        const QRectF box = c->boundingRect();
        const double e = length(b - a) / (x1 - x0);
        // The bounds scaled by e about the origin, the height also by amp; a
        // direct map, so flat functions and mirroring amplitudes work too.
        QTransform scale(e, 0.0, 0.0, e * amp, 0.0, e * box.y() * (1.0 - amp));
        c->applyTransform(scale);
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        double angle;
        if (dx != 0.0) {
            angle = std::atan(dy / dx);
            if (dx < 0.0)
                angle += M_PI;
        } else {
            angle = dy > 0.0 ? M_PI / 2.0 : -M_PI / 2.0;
        }
        const QPointF start = c->nodes().first().position;
        QTransform place = QTransform::fromTranslate(-start.x(), -start.y());
        place *= QTransform().rotateRadians(angle);
        place *= QTransform::fromTranslate(a.x(), a.y());
        c->applyTransform(place);
        out += c->nodes();
    }
    return vCurve(out, false);
}
