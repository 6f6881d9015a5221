#pragma once

class QImage;
class QRect;

// Exponential blur of the pixels inside `rect` (inclusive edges, clipped to
// the image): four recursive passes, columns down, rows right, columns up,
// rows left. The result is the image as premultiplied ARGB32; with
// `alphaOnly` only the alpha bytes are filtered. A radius below 1 filters
// nothing.
QImage blurred(const QImage& image, const QRect& rect, int radius, bool alphaOnly);
