#pragma once

#include "model/vxObjectAcceptor.h"

// Walked over a section: the largest number of children (templates) of one
// strokes group met, 0 when there is none. Strokes groups are not entered.
class MaxLevelsCounter : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;

    int levels = 0;
};
