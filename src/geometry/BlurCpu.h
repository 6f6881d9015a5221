#pragma once

class QImage;

// The blur and feather filters computed on the CPU with the same maths as
// the shaders (neighbours wrap around the borders as a repeating texture).
// Both take straight-alpha RGBA8888 and return straight-alpha ARGB32; a
// radius below 1 returns the picture unchanged, one above Blur::maxRadius
// counts as that. They throw std::bad_alloc for pictures too large to hold
// the working planes (Blur catches it).

// Every pixel becomes the average of the disc of the radius around it, each
// neighbour weighted by its distance / radius. Computed as one circular
// convolution through the Fourier transform, so the cost does not grow with
// the square of the radius.
QImage blurRgbaCpu(const QImage& rgba, int radius);

// Opaque pixels stay; every other pixel keeps its colour and gets the alpha
// 1 - min(1, d / (radius + 1))^2, d the distance to the nearest opaque pixel
// (an exact Euclidean distance transform).
QImage featherRgbaCpu(const QImage& rgba, int radius);
