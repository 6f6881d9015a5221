#pragma once

#include "geometry/clipper/ClipperTypes.h"

// One cell of a free mesh's z-mask grid while the cells are clipped against
// each other: its place, its stacking priority, its bounding box and its
// area as clipper paths (scale 1000000).
struct ClipPolygon
{
    bool positive = false;
    int column = 0;
    int row = 0;
    int priority = 0;
    int index = 0;
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    ClipperLib::Paths paths;
};
