#pragma once

#include "model/vxGraphics.h"

#include <memory>
#include <vector>

class ConturIteratorReciver;
class ConvolutionIntfHelper32Bit;
class QPoint;
class ScanlinesIntf;

// State of a contour tracer: the raster it labels (not owned) and its own
// row access. A data object of the model, shared by handles like any other.
class ImageConvolutionIteratorData : public GraphicsData
{
public:
    explicit ImageConvolutionIteratorData(ScanlinesIntf* lines);
    ~ImageConvolutionIteratorData() override;

    // Tracers are no kind of the factory: they report the code -1.
    unsigned int objectType() const override { return 0xFFFFFFFFu; }
    // A fresh tracer over the same raster with row access of its own.
    GraphicsData* createData() const override;

    ScanlinesIntf* scanlines() const { return _lines; }
    ConvolutionIntfHelper32Bit& helper() { return *_helper; }
    // Set pixels the hole search has already taken into a shape, one byte a
    // pixel; empty until the first search.
    std::vector<unsigned char>& holeSeen() { return _hole_seen; }

private:
    std::vector<unsigned char> _hole_seen;
    ScanlinesIntf* _lines;
    std::unique_ptr<ConvolutionIntfHelper32Bit> _helper;
};

// Traces the outlines of enclosed free areas of a 32-bit mask (low byte 255
// set, 0 free) with a marching-squares walk over 2 x 2 blocks, labelling the
// free pixels it passes so that the next search does not find them again.
// Copies share one tracer.
class vxImageConturIterator : public vxGraphics
{
public:
    vxImageConturIterator();
    // Shares the other handle's data object; a handle to anything but a
    // tracer gives a null tracer.
    vxImageConturIterator(const vxGraphics& other);
    explicit vxImageConturIterator(ScanlinesIntf* lines);

    ImageConvolutionIteratorData* data() const { return static_cast<ImageConvolutionIteratorData*>(_d); }

    // Searches from the row point.y() on for a block whose top-left,
    // top-right and bottom-left pixels are set and whose bottom-right pixel
    // is free; the point becomes its top-left pixel. A search that begins
    // where an earlier one found nothing goes on from where that one stopped,
    // so the usual loop (search, walk, search again from the start found)
    // reads the picture once; this holds while only the tracer writes into
    // the picture between calls (a receiver must not either). Whoever
    // changes the picture otherwise traces it with a fresh tracer.
    bool getStart(QPoint& point) const;

    // Walks the outline from a start block, labelling passed free pixels with
    // the opaque grey of value - 1 and reporting them to the receiver (which
    // may be null). True when the walk came back to the start.
    bool iterateImageContour(const QPoint& start, int value, ConturIteratorReciver* receiver);

    // The start search above finds an area's top-left corner, and a hole
    // only where its lower right border makes a step: a hole that is square,
    // a single pixel or otherwise without such a step is never found. This
    // search finds every hole: in reading order from the pixel below and
    // right of point (so from (1, 1) for the point (0, 0), and past the last
    // start for that start), the first pixel of each shape of set pixels
    // (joined through sides and corners) that does not reach the picture's
    // border, once per tracer; the point becomes the top-left pixel of the
    // block whose bottom-right pixel that is. An outline walk that started on a hole's border (its
    // points run counter-clockwise) walked the same border as the hole walk
    // from here will, so a caller that takes both keeps only one.
    bool getHoleStart(QPoint& point) const;

    // Walks round the hole from a start of getHoleStart, labelling and
    // reporting the free pixels along its border as iterateImageContour does
    // (first pixel (x + 1, y), reported again as the closing one). True when
    // the walk came back to the start.
    bool iterateHoleContour(const QPoint& start, int value, ConturIteratorReciver* receiver);

    // The 32-bit label written for a value. Its low byte is never 0 or 255: a
    // label read as free would be found again forever, one read as set would
    // change the outline under the walk.
    static unsigned int labelForValue(int value);
};
