#pragma once

#include "model/vxObjectAcceptor.h"

#include <QRectF>

// Flags for rendering every strokes group whose scene bounds meet the
// rectangle (given in scene coordinates).
class UpdaterByRect : public vxObjectAcceptor
{
public:
    explicit UpdaterByRect(const QRectF& rect) : rect(rect) {}

    bool acceptObject(vxGraphics& object) override;

    bool found = false;
    QRectF rect;
};
