#pragma once

#include <QList>
#include <QPolygonF>

class QImage;
class QPainterPath;

// Zigzag hatching, like a pen scribbling back and forth: every connected
// area of a picture's pixels whose grey lies in a band is filled by one
// zigzag along the rows (more where the area branches), optionally at an
// angle, with optional vertical ticks at every corner and random jitter.
// The functions keep no state and work in the picture's pixel coordinates.
// Polylines are appended to the output, which is never cleared.
//
// Jitter draws from the process-wide rand(): a term of amplitude A is
// A * 0.01 * (100 - rand() % 200). Polylines of fewer than 2 points, and
// those of exactly 2 points at most 3 pixels apart, are dropped.

// Hatches the pixels whose grey ((11 R + 16 G + 5 B) >> 5) lies between the
// two levels (either order, both included). The rows run at `angle` degrees;
// `grow` pixels widen (positive) or narrow (negative) the area first, by at
// most 255. Recorded rows lie `step` pixels apart (0: only the first row of
// each zigzag); the corners on the right sit step / 2 lower. A `tick` makes
// every corner three points tick pixels apart vertically.
void scribble(const QImage& picture, unsigned int level1, unsigned int level2, int angle, int grow, int step,
              int tick, int jitterX, int jitterY, int tickJitter, QList<QPolygonF>& output);

// Grows (radius > 0) or shrinks (radius < 0) the area of 0 pixels of an 8-bit
// image of 0 and 255 by |radius| pixels (at most 255) in chessboard distance:
// a pixel joins when an area pixel lies within the radius, and stays only
// when every pixel within the radius is an area pixel (pixels beyond the
// image count as neither). Every row and column is treated alike. Images of
// other depths are left unchanged.
void convolution(QImage& image, int radius);

// Hatches the inside of the path (filled, outlined with a pen |outline|
// wide, white for outline >= 1, which narrows the area, black otherwise),
// rows at `angle` degrees, in the path's own coordinates.
void scribble(const QPainterPath& path, int angle, int outline, int step, int tick, int jitterX, int jitterY,
              int tickJitter, QList<QPolygonF>& output);
