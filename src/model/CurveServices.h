#pragma once

#include "model/TGraphicsBase.h"

class QTransform;

// The curve kind belongs to the geometry subsystem above the model; it hands
// the groups these services so that they reach curves without including it.
struct CurveServices
{
    // Gives the curve its object id (handed out now when it has none) as its clone source id.
    void (*initCloneSourceId)(GraphicsBaseData* curve) = nullptr;
    // A new curve with the nodes mapped through the transform.
    TGraphicsBase (*cloneMapped)(GraphicsBaseData* curve, const QTransform& transform) = nullptr;
};

void setCurveServices(const CurveServices& services);
const CurveServices& curveServices();

// Whether the object is a plain curve (not one of the kinds derived from it).
inline bool isPlainCurveType(unsigned int type)
{
    return type == 0x1002400u;
}
