/*
 * Builds a calculator from a curve's segments in each setter, replacing the one held before; the
 * four are independent and can be set in any order.
 */
#include "geometry/TDiffFunc.h"

#include "geometry/vCurve.h"

TDiffFunc::TDiffFunc() = default;

void TDiffFunc::setFuncA0(const vCurve& curve)
{
    _a0 = vCurveCalculator(curve.getSegments());
}

void TDiffFunc::setFuncA1(const vCurve& curve)
{
    _a1 = vCurveCalculator(curve.getSegments());
}

void TDiffFunc::setFuncB0(const vCurve& curve)
{
    _b0 = vCurveCalculator(curve.getSegments());
}

void TDiffFunc::setFuncB1(const vCurve& curve)
{
    _b1 = vCurveCalculator(curve.getSegments());
}

QPointF TDiffFunc::calculate(double, double)
{
    return QPointF();
}
