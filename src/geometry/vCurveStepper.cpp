/*
 * Evaluates each cubic piece by additions alone, after fetchPiece has set up its differences.
 */
#include "geometry/vCurveStepper.h"

#include "geometry/vCurve.h"

vCurveStepper::vCurveStepper(const vCurve& curve, int stepsPerPiece)
    : vCurveStepper(curve.data(), stepsPerPiece)
{
}

vCurveStepper::vCurveStepper(const CurveData* curve, int stepsPerPiece)
    : _curve(curve)
    , _n(stepsPerPiece < 1 ? 1 : stepsPerPiece)
{
    _h = 1.0 / _n;
    _h2 = _h * _h;
    _h3 = _h2 * _h;
    next();
}

bool vCurveStepper::fetchPiece()
{
    if (!_curve || !_curve->getSegment(_node_cursor, _segment))
        return false;
    const vSegment& s = _segment;
    // Differences at t=0: for t^3 with two steps, _d1 is 0.125 and _d2 and _d3 are 0.75, giving 0,
    // 0.125, 1.
    _d3 = 6.0 * _h3 * s.a;
    _d2 = _d3 + 2.0 * _h2 * s.b;
    _d1 = _h3 * s.a + _h2 * s.b + _h * s.c;
    _next = s.d;
    return true;
}

bool vCurveStepper::next()
{
    if (_k == 0) {
        if (!fetchPiece())
            return false;
    } else if (_k > _n && (_k % _n == 1 || _n == 1)) {
        if (!fetchPiece())
            return false;
        // The new piece's start was already returned as the previous end, so it is passed over
        // here.
        _point = _next;
        _next += _d1;
        _d1 += _d2;
        _d2 += _d3;
    }
    _previous = _point;
    _point = _next;
    _next += _d1;
    _d1 += _d2;
    _d2 += _d3;
    ++_k;
    return true;
}
