#pragma once

#include "geometry/vCurve.h"

#include <QUndoCommand>

// Moves the allocation point of a template curve (its `allocation_t`) and
// renders the curve's form again; undo puts the point back.
class commChangeAllocation : public QUndoCommand
{
public:
    commChangeAllocation(const QString& text, const vCurve& curve, double before, double after);
    ~commChangeAllocation() override;

    void redo() override;
    void undo() override;

private:
    void _set(double t);

    vCurve _curve;
    double _before;
    double _after;
};
