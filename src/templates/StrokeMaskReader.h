#pragma once

#include "geometry/SmoothPixelGetter.h"

#include <QImage>
#include <QTransform>

class AlphaTiles;
class vCurve;
class vIntervals;

// The raster side of the mask step: reads a mask picture under every width
// node of a stroke, thins the widths by the alpha read there and gives the
// stretches of the stroke the mask shows. With a summary of the picture's
// alpha, runs of nodes over wholly hidden or wholly shown squares are
// settled without reading pixels, or even placing the nodes.
class StrokeMaskReader
{
public:
    // `toPixels` takes the stroke's coordinates to the picture's pixels;
    // `tiles` (not owned, may be null) must summarise `image` as it is.
    StrokeMaskReader(const QImage& image, const QTransform& toPixels, const AlphaTiles* tiles);
    // The getter reads the reader's own copy of the picture.
    StrokeMaskReader(const StrokeMaskReader&) = delete;
    StrokeMaskReader& operator=(const StrokeMaskReader&) = delete;

    // Thins the widths of `stroke` in place and adds to `shown` the
    // parameter intervals where the mask shows it. A stroke without a width
    // function of two nodes or more shows nowhere.
    void mask(const vCurve& stroke, vIntervals& shown) const;

private:
    QImage _image;
    QTransform _toPixels;
    const AlphaTiles* _tiles;
    SmoothPixelGetter _getter;
};
