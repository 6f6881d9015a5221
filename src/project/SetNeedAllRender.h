#pragma once

#include "model/vxObjectAcceptor.h"

// Flags every strokes group it visits for a complete render, so that the
// next run builds everything again (a new source picture changes it all).
class SetNeedAllRender : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;
};
