#pragma once

#include <QPointF>

class vCurve;

// The form in force: maps points of the unit square into the form. For now
// a form of one cell with straight sides between its four corners; the grid
// of row and column curves grows in here.
class FormCalculator
{
public:
    // The unit square itself.
    FormCalculator();
    FormCalculator(const QPointF& topLeft, const QPointF& topRight, const QPointF& bottomLeft,
                   const QPointF& bottomRight);

    // (u, v) of the unit square mapped into the form.
    QPointF getNewXY(double u, double v) const;
    // Length of the curve, taken through its own transform and then the form,
    // from ten samples per piece; 0 without pieces.
    double getDraftLength(const vCurve& curve) const;

private:
    QPointF _tl, _tr, _bl, _br;
};
