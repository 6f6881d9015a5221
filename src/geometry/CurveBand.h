#pragma once

#include <QPointF>
#include <QVector>

class CurveData;
class GraphFuncData;

// The two edges of a variable-width band: each sample of the curve moved
// sideways by half the thickness function's value (its y is the full width).
struct CurveBand
{
    QVector<QPointF> left;
    QVector<QPointF> right;
};

// The thickness function of a line when it is switched on and is a curve.
CurveData* bandFunction(const GraphFuncData* line);

// Samples the band of `curve`: for OpenGL 10 steps per piece (more when the
// function has more pieces), for QPainter about one step per unit of length.
// Repeated samples add nothing. False when there is no band to draw.
bool sampleCurveBand(CurveData* curve, bool forGl, CurveBand& band);
