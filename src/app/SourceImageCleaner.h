#pragma once

#include "model/vxObjectAcceptor.h"

// Lets an object that arrives from a gallery or the presets follow the
// pictures of the place it lands in: sections and strokes groups in the
// tree lose the pictures they brought along.
class SourceImageCleaner : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override;
};
