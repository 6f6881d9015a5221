#pragma once

#include "geometry/vSegment.h"

#include <QPointF>

class CurveData;
class vCurve;

// Walks a curve in n equal parameter steps per piece by forward differences:
// the start point, then P(h), P(2h), ..., P(1) of every piece in turn. Each
// piece restarts from its exact start point, so rounding stays within a piece.
// The stepper does not hold the curve: the caller keeps it alive and unchanged.
class vCurveStepper
{
public:
    // Takes the first step at once: point() is then the curve's start point.
    vCurveStepper(const vCurve& curve, int stepsPerPiece);
    vCurveStepper(const CurveData* curve, int stepsPerPiece);

    // The next point; false at the end.
    bool next();

    const QPointF& point() const { return _point; }
    // Valid from the second step on.
    const QPointF& previousPoint() const { return _previous; }
    const vSegment& segment() const { return _segment; }

private:
    bool fetchPiece();

    int _node_cursor = 0;
    int _k = 0;
    QPointF _point;
    QPointF _previous;
    vSegment _segment;
    const CurveData* _curve;
    int _n;
    double _h;
    double _h2;
    double _h3;
    QPointF _next;
    QPointF _d1;
    QPointF _d2;
    QPointF _d3;
};
