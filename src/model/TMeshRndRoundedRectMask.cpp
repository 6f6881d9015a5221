/*
 * A mesh template mask with the type code 0x1002406; its other behaviour comes from the base
 * class.
 */
#include "model/TMeshRndRoundedRectMask.h"

MeshRndRoundedRectMaskData::MeshRndRoundedRectMaskData() = default;

MeshRndRoundedRectMaskData::~MeshRndRoundedRectMaskData() = default;

unsigned int MeshRndRoundedRectMaskData::objectType() const
{
    return 0x1002406u;
}

TMeshRndRoundedRectMask::TMeshRndRoundedRectMask() : vCurve(new MeshRndRoundedRectMaskData) {}
