/*
 * Keeps the inputs of a morph and measures its curves on request, passing over null ones.
 */
#include "legacy/Morph.h"

Morph::Morph(double first, double second, const QList<vCurve>& curves)
    : _first(first), _second(second), _curves(curves)
{
}

void Morph::_build_params_matrix()
{
    for (const vCurve& curve : _curves) {
        if (!curve.isNull())
            curve.getLength(10);
    }
}
