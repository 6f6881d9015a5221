#pragma once

#include "geometry/vCurve.h"

#include <QList>

// Two numbers and a list of curves to morph between; measuring leaves each
// curve's length cached in the curve.
class Morph
{
public:
    Morph(double first, double second, const QList<vCurve>& curves);

    double first() const { return _first; }
    double second() const { return _second; }
    const QList<vCurve>& curves() const { return _curves; }

    void _build_params_matrix();

private:
    double _first;
    double _second;
    QList<vCurve> _curves;
};
