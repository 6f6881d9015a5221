#pragma once

#include "geometry/TGraphFunc.h"
#include "geometry/vSegment.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

class vCurve;
class vIntervals;

// A snapshot of a curve's pieces evaluated by one global parameter x in 0..n:
// the integer part selects the piece, the fraction is the local parameter, and
// a whole number k > 0 is the end of piece k - 1. Consecutive evaluations in
// one piece reuse it without touching the list, so one calculator is never
// shared between threads.
class vCurveCalculator
{
public:
    vCurveCalculator();
    explicit vCurveCalculator(const vCurve& curve);
    explicit vCurveCalculator(const QVector<vSegment>& pieces);
    ~vCurveCalculator();

    int count() const { return _count; }
    const QVector<vSegment>& segments() const { return _pieces; }
    const QColor& penColor() const { return _pen_color; }
    const QColor& brushColor() const { return _brush_color; }
    vCurve thicknessFunc() const;
    vCurve compensateFunc() const;
    int cloneSourceId() const { return _clone_source_id; }
    const QRectF& bounds() const { return _bounds; }
    double thickness() const { return _thickness; }
    bool isClosed() const { return _closed; }
    bool roundCups() const { return _round_caps; }

    // Point at x; (0, 0) without pieces. A parameter within 1e-4 of n is the
    // end; parameters outside 0..n wrap to other pieces.
    QPointF getFuncXY(double x)
    {
        if (_count == 0)
            return QPointF();
        double t;
        return selectNormalised(x, t).point(t);
    }
    QPointF getDerivative(double x)
    {
        double t;
        return selectPlain(x, t).d1(t);
    }
    QPointF getNormalAt(double x, double length)
    {
        double t;
        return selectPlain(x, t).getNormal(t, length);
    }
    // Direction of the derivative in radians, -pi/2 .. 3pi/2.
    double getAngle(double x);
    double curvature(double x);

    // Nearest point on a piece whose bounds, grown by `distance`, hold p.
    // True when one nearer than `distance` was found; `distance`, `t` and
    // `nearest` then describe it.
    bool getDistaceTo(const QPointF& p, double& distance, double& t, QPointF& nearest) const;
    // The parameter reached by walking the signed arc length `length` from
    // `t0`, measured along chords; stops at the curve's start or end.
    void getIndentT(double t0, double length, double& t, double precision);
    int truncParamToNodeIx(double x) const;
    // Appends the global parameters of joints whose directions differ by more
    // than `tolerance` radians.
    void getDerivativeGapsT(QVector<double>& gaps, double tolerance) const;
    // Parameters just past each crossing of the infinite line through a and b.
    bool getLineIntersections(const QPointF& a, const QPointF& b, QList<double>& params);

    // The part between two global parameters as a new curve of Bezier nodes.
    vCurve clone(double from, double to) const;
    // One curve per interval; in function mode each cut also gets its part of
    // the thickness and compensate functions.
    bool clone(const vIntervals& intervals, QList<TGraphicsBase>& out, bool plain) const;

    // Walks the curve in steps of `spacing` arc length (midpoint steps in
    // each piece's parameter, restarted at every piece) and calls f(point, unit normal, x) for each
    // sample, starting with the curve's start point. Returns the sample count.
    template <class F>
    int walkByLength(double spacing, F&& f) const;

    // ---- Merging of curve pieces whose ends meet (vCurveMerging.cpp) ----
    // The closed curves of `curves` followed by the open ones joined where an
    // end lies within 0.1 of another. Grouped: only curves of one clone source
    // are joined, in place; otherwise copies are joined and the input stays.
    static QList<TGraphicsBase> mergeCurves(const QList<TGraphicsBase>& curves, bool byGroup,
                                            bool checkDirection);
    static QList<TGraphicsBase> _merge_curves(const QList<TGraphicsBase>& curves, bool checkDirection);
    // Appends `appended`'s nodes to `receiver`; meeting corner nodes become one.
    static void appendCurve(const vCurve& receiver, const vCurve& appended);
    // ---- end of merging ----

private:
    const vSegment& select(int k)
    {
        if (k != _current_index) {
            _current = _pieces.at(k);
            _current_index = k;
        }
        return _current;
    }
    int wrap(long long k) const
    {
        // Most parameters lie on the curve: no division for them.
        if (k >= 0 && k < _count)
            return int(k);
        const long long m = k % _count;
        return int(m < 0 ? m + _count : m);
    }
    // Piece index and parameter within it of the curve parameter x; a whole x
    // past the start is the end of the piece before, not the start of its own.
    // An unusable x (not finite, or beyond any place on a curve, where it
    // would overflow the index) counts as 0.
    static long long pieceIndex(double x, double& t)
    {
        if (!(std::isfinite(x) && std::abs(x) <= 1e9))
            x = 0.0;
        const double i = std::trunc(x);
        const double f = x - i;
        if (f == 0.0 && x > 0.0) {
            t = 1.0;
            return static_cast<long long>(i) - 1;
        }
        t = f;
        return static_cast<long long>(i);
    }
    // Inline: the reduction and the samplers evaluate millions of points.
    const vSegment& selectNormalised(double x, double& t)
    {
        // Without pieces every evaluation sees one empty piece at the origin.
        if (_count == 0) {
            t = 0.0;
            return _current;
        }
        if (std::abs(x - _count) < 1e-4)
            x = _count;
        long long k = pieceIndex(x, t);
        if (k < -_count)
            k = 0;
        else if (k < 0)
            k += _count;
        return select(wrap(k));
    }
    const vSegment& selectPlain(double x, double& t)
    {
        if (_count == 0) {
            t = 0.0;
            return _current;
        }
        return select(wrap(pieceIndex(x, t)));
    }

    QVector<vSegment> _pieces;
    vSegment _current;
    int _current_index = -1;
    int _count = 0;
    QColor _pen_color;
    QColor _brush_color;
    TGraphFunc _thickness_func;
    TGraphFunc _compensate_func;
    int _clone_source_id = 0;
    QRectF _bounds;
    double _thickness = 0.0;
    bool _closed = false;
    bool _round_caps = false;
};

template <class F>
int vCurveCalculator::walkByLength(double spacing, F&& f) const
{
    if (_count == 0 || !(spacing > 0.0) || !std::isfinite(spacing))
        return 0;
    int samples = 0;
    double carried = 0.0; // arc length covered since the last sample
    for (int k = 0; k < _count; ++k) {
        const vSegment& s = _pieces.at(k);
        double t = 0.0;
        QPointF v = s.d1(0.0);
        double speed = std::sqrt(v.x() * v.x() + v.y() * v.y());
        if (k == 0) {
            f(s.d, speed > 0.0 ? QPointF(v.y() / speed, -v.x() / speed) : QPointF(), 0.0);
            ++samples;
        }
        double ds = spacing - carried;
        for (;;) {
            if (!(speed > 1e-12)) {
                // A stopped tangent (a cusp, or a control point on its end
                // point): estimate the speed from a short chord instead.
                const double h = std::min(1e-3, 1.0 - t);
                const QPointF chord = s.point(t + h) - s.point(t);
                speed = h > 0.0 ? std::sqrt(chord.x() * chord.x() + chord.y() * chord.y()) / h : 0.0;
                if (!(speed > 1e-12) || !std::isfinite(speed)) {
                    carried = 0.0; // a piece that does not move adds no length
                    break;
                }
            }
            // Midpoint step: the speed half-way along the first guess.
            const double half = t + 0.5 * ds / speed;
            const QPointF vm = s.d1(half < 1.0 ? half : 1.0);
            const double mid = std::sqrt(vm.x() * vm.x() + vm.y() * vm.y());
            const double next = t + ds / (mid > 1e-12 ? mid : speed);
            if (!(next <= 1.0)) {
                const QPointF ve = s.d1(0.5 * (1.0 + t));
                const double rest = (1.0 - t) * std::sqrt(ve.x() * ve.x() + ve.y() * ve.y());
                carried = std::min(spacing, std::max(0.0, spacing - ds + rest));
                break;
            }
            t = next;
            v = s.d1(t);
            speed = std::sqrt(v.x() * v.x() + v.y() * v.y());
            f(s.point(t), speed > 0.0 ? QPointF(v.y() / speed, -v.x() / speed) : QPointF(), k + t);
            ++samples;
            ds = spacing;
        }
    }
    return samples;
}
