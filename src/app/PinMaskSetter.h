#pragma once

#include "model/vxObjectAcceptor.h"
#include "templates/TPict.h"

#include <QPointF>

// Prepares a copy for a gallery: every strokes group in the tree gets its
// mask pinned, is moved by the offset (so the copy starts at the origin),
// takes its own transform into its geometry and carries the given picture
// as its own source.
class PinMaskSetter : public vxObjectAcceptor
{
public:
    PinMaskSetter(const TPict& picture, const QPointF& offset) : _picture(picture), _offset(offset) {}

    bool acceptObject(vxGraphics& object) override;

private:
    TPict _picture;
    QPointF _offset;
};
