#pragma once

#include "model/vxObjectAcceptor.h"

#include <QRectF>

// Walks the groups a reorder touched and flags for a new build the templates
// whose strokes group meets the moved objects' area; locked groups and groups
// elsewhere keep their strokes.
class RenderSourceCurvesSetter : public vxObjectAcceptor
{
public:
    explicit RenderSourceCurvesSetter(const QRectF& rect) : _rect(rect) {}
    bool acceptObject(vxGraphics& object) override;

private:
    QRectF _rect;
};
