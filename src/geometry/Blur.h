#pragma once

#include <QImage>

// Softens a raster image: in blur mode every pixel becomes a distance-weighted
// average of the disc of the radius around it; in feather mode opaque pixels
// stay and the others get an alpha that falls off with their distance to the
// nearest opaque pixel. The filter runs as a shader in an offscreen OpenGL
// context when one can be had on the GUI thread, and otherwise on the CPU with
// the same maths, so a mask is never lost for want of a graphics card.
// The result always holds straight (not premultiplied) alpha, as ARGB32.
class Blur
{
public:
    Blur(float radius, bool feather);

    // Filters the image into the result, on the GPU when possible, else on
    // the CPU. False for a null image, or when not even the CPU path had the
    // memory; the result is then unchanged.
    bool process(const QImage& image);
    // One path only; false (result unchanged) when that path cannot run.
    bool processGpu(const QImage& image);
    bool processCpu(const QImage& image);

    const QImage& result() const { return _result; }
    float radius() const { return _radius; }
    bool feather() const { return _feather; }
    // The integer radius both paths filter with: the integer part, 0 below 1,
    // and never above maxRadius.
    int effectiveRadius() const;

    // Work grows with the square of the radius on the graphics card; beyond
    // this a radius is only a way to hang it.
    static constexpr int maxRadius = 2048;

private:
    float _radius;
    bool _feather;
    QImage _result;
};
