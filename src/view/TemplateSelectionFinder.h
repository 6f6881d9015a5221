#pragma once

#include "model/vxObjectAcceptor.h"

// Walks a tree for stroke templates; stops at the first selected one.
class TemplateSelectionFinder : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;

    bool found = false;
    bool selected = false;
};
