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
    // Out: a kind's own answer beside the hit object.
    int result = 0;
    // In: what may count as a hit, where a kind knows more than one way.
    enum HitMode { HitByVectorMask = 2, HitByPreview = 4 };
    int hitMode = 0;
};
