#pragma once

#include "model/TMaskGraphGroup.h"

#include <QList>
#include <QRectF>

// The raster-mask part of a strokes group: the objects the mask is drawn
// from, how it is applied, the mask map it is drawn into, and the wrinkle
// curves. A plain record; the group that holds it signals every change.
class MaskData
{
public:
    // A new mask part holds an empty mask group of its own.
    MaskData();
    ~MaskData();

    TMaskGraphGroup maskObjects;
    bool mask_enabled = false;
    // Pinned (joined) to the form.
    bool joined_mask = true;
    bool invert_mask = false;
    bool is_transparent = true;
    // 0 to 255.
    int transsparency = 0;
    // Scene rectangle of the mask map picture.
    QRectF mask_map_rect = QRectF(0, 0, 0, 0);
    int mask_resolution_dpi = 0;
    // Open curves along which the strokes are bent.
    QList<TGraphicsBase> wrinkles;
};
