#pragma once

#include "geometry/vCurve.h"

#include <QList>
#include <QPointF>

class QImage;
class ScanlinesIntf;

// Turns a raster drawing into engraving lines: a distance field is computed
// in place from the pixels of a seed colour (square, hexagonal or radial
// neighbourhood), and the level lines of that field at a regular spacing are
// followed and returned as smoothed curves in pixel coordinates (x column,
// y row). Made for one trace; the image is of no further use afterwards.
//
// During the distance computation a pixel holds an unsigned distance;
// Infinite marks a pixel that no seed reached yet, and no line is traced
// through it. Every routine works on 32-bit images only and leaves any other
// untouched; a scan line that cannot be had ends the routine.
class Trace
{
public:
    static constexpr unsigned int Infinite = 0xFFFFFFFFu;
    // The radial kernel is a table of at most this many entries a side.
    static constexpr int MaxRadius = 25;

    // With `opaque`, each field ends with its top byte set to 0xff, so that
    // it can be shown as a picture.
    explicit Trace(bool opaque = false);

    // Chessboard distance: unit steps in the eight directions.
    void quadraticConvolution(ScanlinesIntf* image, unsigned int seedColor);
    // Distance over six neighbours, rows taken in pairs.
    void hexagonalConvolution(ScanlinesIntf* image, unsigned int seedColor);
    // Approximate Euclidean distance in whole pixels through a kernel of the
    // radius, brought into 1..MaxRadius.
    void radialConvolution(ScanlinesIntf* image, int radius, unsigned int seedColor);

    // Traces the level lines whose value v has (v + offset) mod step = 0
    // (v + offset = 0 for a step of 0) and appends them to the curve list,
    // smoothed over `smoothing` nodes.
    void traceEdges(ScanlinesIntf* image, int step, int offset, int smoothing);
    // Walks one chain of pixels of the value at (x, y), labelling each pixel
    // it passes so that it is never entered again, whatever the value; a walk
    // that ends within four pixels (city block) of its start is closed by
    // repeating the start. True when the walk has at least two points.
    static bool tracePath(ScanlinesIntf* image, int x, int y, QList<QPointF>& points);

    // The traced curves, each of at least two nodes.
    const QList<vCurve>& curves() const { return _curves; }
    QList<vCurve> takeCurves();
    bool isOpaque() const { return _opaque; }

    // The seed preparation of the fields on its own: the seed colour becomes
    // 0, anything else Infinite (the alpha byte is ignored).
    static void _prepare_for_convolution(ScanlinesIntf* image, unsigned int color);
    // 0x0fffffff on the border and where the value is the colour, 0 elsewhere.
    static void prepareImage32bits(ScanlinesIntf* image, unsigned int color);
    // 0x0fffffff where the value is a multiple of the step, 0 elsewhere.
    static void levelConvolution(ScanlinesIntf* image, int step);
    // Marks the pixels whose grey lies within low..high with `inside`, the
    // others with `outside`: bytes of an 8-bit image, opaque greys of a
    // 32-bit one.
    static void tolerance(ScanlinesIntf* image, int low, int high, unsigned int inside,
                          unsigned int outside);
    // The seed preparation with the border cleared and every other non-zero
    // value set to 0x0fffffff.
    static void cleanImageSceleton32bits(ScanlinesIntf* image, unsigned int color);
    // Appends a curve of more than one node.
    void _append_curve(const vCurve& curve);
    static bool used(int value);
    // The Canny edges of the picture as an ARGB32 picture (white edges on
    // black), with the share of strong edge pixels percent / 110.
    static QImage testCanny(const QImage& picture, double percent);

private:
    void finishOpaque(ScanlinesIntf* image, int columns, int rows);

    QList<vCurve> _curves;
    bool _opaque;
};
