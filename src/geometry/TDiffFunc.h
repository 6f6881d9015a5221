#pragma once

#include "geometry/vCurveCalculator.h"

#include <QPointF>

class vCurve;

// Four function curves kept for a difference of functions that is never
// evaluated: calculate always answers the origin.
class TDiffFunc
{
public:
    TDiffFunc();

    void setFuncA0(const vCurve& curve);
    void setFuncA1(const vCurve& curve);
    void setFuncB0(const vCurve& curve);
    void setFuncB1(const vCurve& curve);

    const vCurveCalculator& funcA0() const { return _a0; }
    const vCurveCalculator& funcA1() const { return _a1; }
    const vCurveCalculator& funcB0() const { return _b0; }
    const vCurveCalculator& funcB1() const { return _b1; }

    QPointF calculate(double u, double v);

private:
    vCurveCalculator _a0;
    vCurveCalculator _a1;
    vCurveCalculator _b0;
    vCurveCalculator _b1;
};
