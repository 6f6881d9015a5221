#pragma once

#include "model/MeshTemplateMaskData.h"

// A rounded-rectangle mask curve with a type code of its own. Copies made
// through createData are plain curves.
class MeshRndRoundedRectMaskData : public MeshTemplateMaskData
{
public:
    MeshRndRoundedRectMaskData();
    ~MeshRndRoundedRectMaskData() override;

    unsigned int objectType() const override;
};

class TMeshRndRoundedRectMask : public vCurve
{
public:
    // A new mask curve with the defaults of a new curve.
    TMeshRndRoundedRectMask();
    TMeshRndRoundedRectMask(const TGraphicsBase& other) : vCurve(other) {}
};

Q_DECLARE_METATYPE(TMeshRndRoundedRectMask)
