#pragma once

#include "model/TGraphicsBase.h"

#include <QTransform>

// In/out record of a hit test.
class ObjectInfo
{
public:
    TGraphicsBase object;
    // From the model to the hit object.
    QTransform transform;
    // In: the tolerance; out: the distance of the object hit.
    double distance = 0.0;
};
