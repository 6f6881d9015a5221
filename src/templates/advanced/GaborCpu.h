#pragma once

class QImage;

// The response of one Gabor filter computed on the CPU with the maths of the
// shader: output pixel (X, Y) sums the kernel tap (u, v) times g of the
// picture sampled at (X + v s, Y - u s) (bilinear between pixel centres,
// wrapping around the edges like a repeating texture), where g is the
// squared darkness (or brightness) of the sample; the sum over 5, clamped to
// [0, 1], becomes an opaque grey (Format_RGB32).
//
// The kernel's Gaussian is separable and its cosine the real part of a
// product of two complex exponentials, so the sum runs as one complex pass
// along the rows and one along the columns; taps t and -t share their
// products, so a pixel costs about 2 (2e + 1) multiplications instead of
// (2e + 1)^2. A sampling factor with fractional offsets adds a row pass for
// each distinct fraction of the row offsets.
//
// The parameters must be valid (Gabor::isValid); a null image for a null
// picture. Throws std::bad_alloc for pictures too large for the working
// planes (Gabor catches it).
QImage gaborResponseCpu(const QImage& picture, float wavelength, float angleRadians, float samplingFactor,
                        bool darkness);
