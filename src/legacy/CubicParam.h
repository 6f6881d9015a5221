#pragma once

#include <QList>

class vCurve;

// One place on a curve where a piece begins or ends, in the curve's own
// parameter scaled to 0..1.
struct CubicParam
{
    double t = 0.0;
    int reserved = 0;

    CubicParam() = default;
    CubicParam(double t, int reserved) : t(t), reserved(reserved) {}
};

// Adds k / n for k = 0..n (n the curve's piece count) to `params`, skipping
// values already there. A curve without pieces adds nothing.
void append_cubic_params(const vCurve& curve, QList<CubicParam>& params);
