#pragma once

// How densely rendered strokes are sampled: the thickness step takes this
// many width samples per device pixel of stroke length, and the vertex
// arrays as many vertex pairs. One per pixel by default, which is all the
// output resolution can show; a different density (earlier versions took
// 2.83 per pixel) is for comparing outputs. The smoothing windows of the
// thickness step were set for WindowDensity samples per pixel and are scaled
// with the density, so that they cover the same length of stroke.
class StrokeSampleDensity
{
public:
    static constexpr double WindowDensity = 2.83;

    static double perPixel();
    // Values that are not finite and above zero are refused.
    static void setPerPixel(double samplesPerPixel);
};
