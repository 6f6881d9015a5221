#pragma once

#include "geometry/vCurve.h"

// A curve used as a mask object of a mesh template.
class MeshTemplateMaskData : public CurveData
{
public:
    MeshTemplateMaskData();
    ~MeshTemplateMaskData() override;

    // Called when the mask the curve belongs to is rebuilt; plain mask curves keep nothing.
    virtual void updateMask();
};
