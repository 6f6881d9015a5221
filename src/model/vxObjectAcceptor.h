#pragma once

class vxGraphics;

// Visitor of GraphicsData::iterate; returning true from acceptObject stops the walk.
class vxObjectAcceptor
{
public:
    virtual ~vxObjectAcceptor() = default;
    virtual bool acceptObject(vxGraphics& object) = 0;

    // Set by acceptObject to keep the walk out of the object's children.
    bool skipChildren = false;
};
