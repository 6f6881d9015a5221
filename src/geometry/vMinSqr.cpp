/*
 * Turns a hand-drawn run of points into a curve of straight and cubic Bezier pieces. Incoming
 * points are thinned first; simplify() then optionally smooths them, splits them where the
 * direction turns, and fits one cubic to each stretch by least squares. setInterval() gathers the
 * sums for a stretch, and the solvers read only those sums and the two end points, so it must have
 * succeeded before a solver is called.
 */
#include "geometry/vMinSqr.h"

#include "geometry/vCurve.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Points nearer than this to the last kept one add nothing but noise.
const double CrowdDistance2 = 0.01;
// Compared with determinants built from powers of tau, which lies between 0 and 1, so the size of
// the coordinates does not enter directly.
const double SingularLimit = 1e-12;
// Control points this close to the chord (relative to its squared length)
// leave the piece straight.
const double StraightLimit = 1e-10;

// Twice the signed area of the triangle spanned by a and b; the sign tells on which side the turn
// goes.
double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dist2(const QPointF& a, const QPointF& b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Copies the usable points and derives the resampling step from the closest kept neighbours.
// Distance is measured to the last kept point, not the last input point, so a slow drift still
// adds a point once it has gone far enough.
template <class List>
void keepPoints(const List& in, QVector<QPointF>& out, double& spacing)
{
    out.clear();
    out.reserve(in.size());
    double smallest = 1.0;
    for (const QPointF& p : in) {
        // A point at infinity or NaN would turn every sum into NaN and the
        // step counts of the resampling into undefined integers.
        if (!isFinite(p))
            continue;
        if (!out.isEmpty()) {
            const QPointF& last = out.last();
            if (last == p)
                continue;
            const double d2 = dist2(p, last);
            if (d2 < CrowdDistance2)
                continue;
            smallest = std::min(smallest, d2);
        }
        out.append(p);
    }
    // Kept neighbours are at least 0.1 apart and the search starts at 1, so the spacing lies
    // between 0.1 and 1 and can be divided by.
    spacing = std::sqrt(smallest);
}

void addNode(vCurve& curve, const QPointF& p, int kind)
{
    curve->nodesRef().append(vNode(p, kind));
}

} // namespace

vMinSqr::vMinSqr(const QList<QPointF>& points, bool closed) : _closed(closed)
{
    assignData(points);
}

vMinSqr::vMinSqr(const QVector<QPointF>& points, bool closed) : _closed(closed)
{
    assignData(points);
}

vMinSqr::~vMinSqr() = default;

void vMinSqr::assignData(const QList<QPointF>& points)
{
    keepPoints(points, _points, _spacing);
}

void vMinSqr::assignData(const QVector<QPointF>& points)
{
    keepPoints(points, _points, _spacing);
}

// Replaces each point by a moving average read from a copy, so averaged points do not feed into
// later averages. The half-width a is capped at half the point count, which keeps the reads of the
// open case inside the array; a window below 2 changes nothing.
void vMinSqr::smoothen(int window, bool closed)
{
    const int count = _points.size();
    const int a = std::min(window / 2, count / 2);
    if (a <= 0)
        return;
    const QVector<QPointF> copy = _points;
    const QPointF* c = copy.constData();
    QPointF* p = _points.data();
    if (closed) {
        for (int i = 0; i < count; ++i) {
            QPointF sum;
            // The double remainder wraps negative indices too: with 10 points, k = -2 reads point
            // 8.
            for (int k = i - a + 1; k <= i + a; ++k)
                sum += c[((k % count) + count) % count];
            p[i] = sum / (2.0 * a);
        }
        return;
    }
    // Near the ends of an open run the window shrinks to 2j + 1 points centred on j. The end
    // points therefore stay exactly in place, and with a = 2 the second point becomes the mean of
    // the first three.
    for (int j = 0; j < a; ++j) {
        QPointF head, tail;
        for (int k = 0; k <= 2 * j; ++k) {
            head += c[k];
            tail += c[count - 1 - k];
        }
        p[j] = head / (2.0 * j + 1.0);
        p[count - 1 - j] = tail / (2.0 * j + 1.0);
    }
    for (int i = a; i <= count - a - 1; ++i) {
        QPointF sum;
        for (int k = i - a + 1; k <= i + a; ++k)
            sum += c[k];
        p[i] = sum / (2.0 * a);
    }
}

// Lists the indices at which the stroke is to be cut, ascending and starting with 0. Each axis is
// followed on its own for turns larger than the tolerance, and every stretch between two such
// turns is searched again for bends measured against its chord.
void vMinSqr::findIntervals(QList<int>* breaks, double tolerance)
{
    breaks->clear();
    breaks->append(0);
    const int last = _points.size() - 1;
    if (last <= 0)
        return;
    const QPointF* p = _points.constData();

    struct Axis
    {
        double max, min, ref;
        int maxIndex = 0, minIndex = 0, dir = 0;
    };
    Axis ax{p[0].x(), p[0].x(), p[0].x()};
    Axis ay{p[0].y(), p[0].y(), p[0].y()};

    // True when the axis turned back beyond the tolerance; the break index
    // is then the extreme it turned at.
    auto step = [&](Axis& s, double v, int i, int& at) {
        if (v > s.max) {
            s.max = v;
            s.maxIndex = i;
        }
        if (v < s.min) {
            s.min = v;
            s.minIndex = i;
        }
        // The reference moves only when the value has left it by more than the tolerance, so small
        // wobbles do not count as turns.
        const int dir = v - tolerance > s.ref ? 1 : (v + tolerance < s.ref ? -1 : 0);
        if (dir == 0)
            return false;
        if (s.dir == 0 || s.dir == dir) {
            s.dir = dir;
            s.ref = v;
            return false;
        }
        // A turn is noticed late, so the cut goes back to the extreme. For x = 0, 5, 10, 6, 3 and
        // tolerance 2, the turn shows at 6 but the break is index 2, where x was 10.
        at = s.dir > 0 ? s.maxIndex : s.minIndex;
        s.max = s.min = v;
        s.dir = dir;
        s.ref = v;
        return true;
    };
    auto addBreak = [&](int at) {
        // Inner breaks must be appended before the outer one to keep the list ascending. An index
        // at or before the last break, which the other axis may already have set, is not added
        // again.
        findSubIntervals(breaks, tolerance, breaks->last(), at);
        if (at > breaks->last())
            breaks->append(at);
    };

    for (int i = 1; i <= last; ++i) {
        int at = -1;
        if (step(ax, p[i].x(), i, at)) {
            addBreak(at);
            continue;
        }
        if (step(ay, p[i].y(), i, at))
            addBreak(at);
    }
    findSubIntervals(breaks, tolerance, breaks->last(), last);
    if (last > breaks->last())
        breaks->append(last);
}

// Cuts a stretch where its signed distance from the chord between its ends turns back. Distances
// 0, 2, 4, 2, 0 with tolerance 1 give a break at the third point, so even a plain arch is split at
// its peak.
void vMinSqr::findSubIntervals(QList<int>* breaks, double tolerance, int from, int to)
{
    if (from < 0 || to < 0 || to < from || to >= _points.size())
        return;
    const QPointF* p = _points.constData();
    const QPointF a = p[from];
    const QPointF b = p[to];
    const double chord = std::sqrt(dist2(a, b));

    double maxD = -std::numeric_limits<double>::infinity();
    double minD = std::numeric_limits<double>::infinity();
    int maxIndex = from, minIndex = from;
    double ref = 0.0;
    int dir = 0;
    for (int k = from; k <= to; ++k) {
        // Without a chord (a loop that comes back to its start) the distance
        // from the start point stands in, so the loop breaks where it turns.
        const double d = chord > 0.0 ? cross(a - p[k], b - p[k]) / chord : std::sqrt(dist2(a, p[k]));
        if (d > maxD) {
            maxD = d;
            maxIndex = k;
        }
        if (d < minD) {
            minD = d;
            minIndex = k;
        }
        const int nd = d - tolerance > ref ? 1 : (d + tolerance < ref ? -1 : 0);
        if (nd == 0)
            continue;
        if (dir == 0 || dir == nd) {
            dir = nd;
            ref = d;
            continue;
        }
        const int at = dir > 0 ? maxIndex : minIndex;
        if (breaks->isEmpty() || at > breaks->last())
            breaks->append(at);
        dir = nd;
        ref = d;
        // The extremes start afresh after a turn, so the next break is sought only among the
        // points that follow.
        maxD = -std::numeric_limits<double>::infinity();
        minD = std::numeric_limits<double>::infinity();
    }
}

// Loads one stretch for the solvers: its end points, the sums of powers of tau in _s, and the sums
// of position times powers of tau in _x and _y. Returns false when the clamped range holds fewer
// than two points.
bool vMinSqr::setInterval(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, _points.size() - 1);
    if (from >= to)
        return false;
    _start_index = from;
    _end_index = to;
    _start_point = _points.at(from);
    _end_point = _points.at(to);
    std::fill(std::begin(_s), std::end(_s), 0.0);
    std::fill(std::begin(_x), std::end(_x), 0.0);
    std::fill(std::begin(_y), std::end(_y), 0.0);

    const QPointF* p = _points.constData();
    // Bounded so that absurd coordinates cannot overflow the step count.
    auto steps = [this, p](int j) {
        // Adding 1 before rounding down gives at least one step per segment: a length of 3.5 at
        // spacing 1 gives 4 steps, none longer than the spacing.
        return int(std::min(std::floor(std::sqrt(dist2(p[j], p[j - 1])) / _spacing + 1.0), 1e6));
    };
    long long total = 0;
    for (int j = from + 1; j <= to; ++j)
        total += steps(j);
    if (total <= 0)
        return false;

    const double n = double(total);
    long long e = 0;
    // Long segments get more samples than short ones, so the fit is weighted by length and not by
    // how densely the points were recorded.
    for (int j = from + 1; j <= to; ++j) {
        const int count = steps(j);
        const QPointF prev = p[j - 1];
        const QPointF delta = p[j] - prev;
        for (int k = 0; k < count; ++k) {
            ++e;
            // Positions are taken relative to the start point, so the cubic has no constant term
            // and the solvers only look for the coefficients a1, a2 and a3.
            const QPointF q = prev + delta * (double(k) / count) - _start_point;
            // Sample e of n gets tau = e / n, so tau grows evenly from 1/n to 1 across the whole
            // stretch.
            const double tau = double(e) / n;
            double pw = 1.0;
            for (int m = 0; m <= 3; ++m) {
                _x[m] += q.x() * pw;
                _y[m] += q.y() * pw;
                pw *= tau;
            }
            pw = tau;
            for (int m = 1; m <= 6; ++m) {
                _s[m] += pw;
                pw *= tau;
            }
        }
    }
    return true;
}

// Least-squares cubic with both ends fixed. Substituting a3 = delta - a1 - a2 leaves two unknowns,
// weighted by tau - tau^3 and tau^2 - tau^3; d, e and g are the sums of the products of these
// weights.
bool vMinSqr::solve_fix_p0_and_p3_2(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3)
{
    const double* S = _s;
    const double d = S[2] - 2.0 * S[4] + S[6];
    const double e = S[4] - 2.0 * S[5] + S[6];
    const double g = S[3] - S[4] - S[5] + S[6];
    const double det = d * e - g * g;
    // Both weights vanish at tau = 1, so a stretch with fewer than three samples has a zero
    // determinant and cannot be solved.
    if (std::abs(det) <= SingularLimit)
        return false;
    const QPointF delta = _end_point - _start_point;
    const QPointF m1(_x[1], _y[1]), m2(_x[2], _y[2]), m3(_x[3], _y[3]);
    const QPointF r1 = delta * (S[6] - S[4]) + (m1 - m3);
    const QPointF r2 = delta * (S[6] - S[5]) + (m2 - m3);
    // Cramer's rule for the two equations. The control points then follow from the power form: p1
    // lies a1 / 3 from the start and p2 lies (2 a1 + a2) / 3 from it.
    const QPointF a1 = (r1 * e - r2 * g) / det;
    const QPointF a2 = (r2 * d - r1 * g) / det;
    *p0 = _start_point;
    *p1 = _start_point + a1 / 3.0;
    *p2 = _start_point + (2.0 * a1 + a2) / 3.0;
    *p3 = _start_point + delta;
    return true;
}

// Fixes only the start and lets the end float, so p3 is generally not the last point of the
// stretch. The three equations require the error of the fit to sum to zero when weighted by 1, tau
// and tau^2.
bool vMinSqr::solve_fix_p0(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3)
{
    const double* S = _s;
    const double m[3][3] = {{S[1], S[2], S[3]}, {S[2], S[3], S[4]}, {S[3], S[4], S[5]}};
    auto det3 = [](const double (&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
               - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
               + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double det = det3(m);
    if (std::abs(det) <= SingularLimit)
        return false;
    auto solve = [&](const double (&rhs)[3], double (&out)[3]) {
        for (int col = 0; col < 3; ++col) {
            // Cramer's rule again: column col is replaced by the right-hand side. The matrix is
            // the same for x and y, so one determinant serves both.
            double c[3][3];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    c[r][k] = k == col ? rhs[r] : m[r][k];
            out[col] = det3(c) / det;
        }
    };
    const double rx[3] = {_x[0], _x[1], _x[2]};
    const double ry[3] = {_y[0], _y[1], _y[2]};
    double ax[3], ay[3];
    solve(rx, ax);
    solve(ry, ay);
    const QPointF a1(ax[0], ay[0]), a2(ax[1], ay[1]), a3(ax[2], ay[2]);
    *p0 = _start_point;
    *p1 = _start_point + a1 / 3.0;
    *p2 = _start_point + (2.0 * a1 + a2) / 3.0;
    *p3 = _start_point + a1 + a2 + a3;
    return true;
}

// Also fixes both ends, but weights the error by 1 - tau^2 and 1 - tau, which needs powers only up
// to tau^5. Its result therefore differs from that of solve_fix_p0_and_p3_2 on the same stretch.
bool vMinSqr::solve_fix_p0_and_p3(QPointF* p0, QPointF* p1, QPointF* p2, QPointF* p3)
{
    const double* S = _s;
    const double G = S[1] - 2.0 * S[3] + S[5];
    const double H = S[2] - 2.0 * S[3] + S[4];
    const double K = S[1] - S[2] - S[3] + S[4];
    const double L = S[3] + S[4] - S[2] - S[5];
    const double det = G * H + K * L;
    if (std::abs(det) <= SingularLimit)
        return false;
    const QPointF delta = _end_point - _start_point;
    const QPointF m0(_x[0], _y[0]), m1(_x[1], _y[1]), m2(_x[2], _y[2]);
    const QPointF r1 = delta * (S[5] - S[3]) + (m0 - m2);
    const QPointF r2 = delta * (S[4] - S[3]) + (m0 - m1);
    const QPointF a1 = (r1 * H + r2 * L) / det;
    const QPointF a2 = (r2 * G - r1 * K) / det;
    *p0 = _start_point;
    *p1 = _start_point + a1 / 3.0;
    *p2 = _start_point + (2.0 * a1 + a2) / 3.0;
    *p3 = _start_point + delta;
    return true;
}

// Builds the curve as a first Corner followed by one Corner per fitted stretch, with two Control
// nodes before it when the stretch is curved. Smoothing changes the stored points, so a second
// call with a window smooths them further.
vCurve vMinSqr::simplify(double tolerance, int window)
{
    vCurve curve(0);
    if (_points.isEmpty())
        return curve;
    if (window > 0)
        smoothen(window, false);
    QList<int> breaks;
    findIntervals(&breaks, tolerance);

    addNode(curve, _points.first(), vNode::Corner);
    QPointF p0, p1, p2, p3;
    for (int i = 0; i + 1 < breaks.size(); ++i) {
        const int from = breaks.at(i);
        const int to = breaks.at(i + 1);
        if (!setInterval(from, to)) {
            addNode(curve, _points.at(std::min(std::max(to, 0), _points.size() - 1)), vNode::Corner);
            continue;
        }
        if (!solve_fix_p0_and_p3_2(&p0, &p1, &p2, &p3)) {
            // The last stretch must still reach the last point, or the curve
            // would stop short of the stroke.
            if (i + 2 == breaks.size())
                addNode(curve, _points.at(to), vNode::Corner);
            continue;
        }
        const double chord = std::sqrt(dist2(p3, p0));
        if (chord < 1.0)
            continue;
        const double c2 = chord * chord;
        // The cross product is chord length times height, so dividing by the squared chord gives
        // height over length: a control point 5 away from a chord of 100 yields 0.05.
        const bool curved = std::abs(cross(p0 - p1, p3 - p1)) / c2 > StraightLimit
                            || std::abs(cross(p0 - p2, p3 - p2)) / c2 > StraightLimit;
        if (curved) {
            addNode(curve, p1, vNode::Control);
            addNode(curve, p2, vNode::Control);
        }
        addNode(curve, p3, vNode::Corner);
    }
    // With a single point, or when no stretch added a node, the curve holds just its first node,
    // and the last point becomes the second.
    if (curve->nodesCount() < 2)
        addNode(curve, _points.last(), vNode::Corner);
    curve->doChanged_s();
    curve->updateCurve();
    return curve;
}

// Removes the run of points crowding each end while keeping the end points themselves. The radius
// is a thirtieth of the box diagonal, about 16.7 for a box of 300 by 400.
void vMinSqr::fixTails()
{
    const int count = _points.size();
    if (count < 3)
        return;
    const QRectF box = boundingBox();
    const double threshold = std::hypot(box.width(), box.height()) / 30.0;
    const double t2 = threshold * threshold;
    const QPointF first = _points.first();
    const QPointF last = _points.last();
    int head = 1;
    // Stops at the first point outside the radius, so a stroke that later returns near its start
    // keeps those later points unless they belong to the tail.
    while (head < count - 1 && dist2(_points.at(head), first) < t2)
        ++head;
    int tail = count - 2;
    // Stopping at head keeps the two runs from overlapping. If every inner point is near the
    // start, tail ends up as head - 1 and only the two end points remain.
    while (tail >= head && dist2(_points.at(tail), last) < t2)
        --tail;
    QVector<QPointF> kept;
    kept.reserve(tail - head + 3);
    kept.append(first);
    for (int i = head; i <= tail; ++i)
        kept.append(_points.at(i));
    kept.append(last);
    _points = kept;
}

QRectF vMinSqr::boundingBox() const
{
    if (_points.isEmpty())
        return QRectF();
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    for (const QPointF& p : _points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}
