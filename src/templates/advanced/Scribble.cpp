/*
 * Fills the dark or chosen areas of a picture or a path with zigzag polylines. Both scribble
 * overloads draw their source, turned by the angle, into an 8-bit mask of pixels to hatch, let
 * LineExtractor walk it, and map the new polylines back through the inverse transform. The picture
 * version selects by grey level and can grow or shrink the area with convolution first; the path
 * version changes the area through its outline pen. The extractor uses up the mask as it goes, so
 * any reshaping must come before it, and results are added behind what the output list already
 * holds.
 */
#include "templates/advanced/Scribble.h"

#include "geometry/GeometryUtils.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Working-image values: a pixel to hatch, one covered by a zigzag, one outside.
const uchar inside = 0;
// A value of its own, so that walked pixels are neither hatched again nor mistaken for ones
// outside the area.
const uchar covered = 128;
const uchar outside = 255;

double jitter(int amplitude)
{
    // The bracket runs from -99 to 100, so an amplitude of 10 gives -9.9 to 10. The numbers come
    // from the program-wide rand() sequence.
    return amplitude * 0.01 * (100 - std::rand() % 200);
}

// Halves go up for negative values too: -2.5 gives -2, where std::round would give -3.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// Follows the rows of one area downward from a seed, turning the row runs
// into zigzag polylines.
class LineExtractor
{
public:
    // Keeps references to the mask and the output list, which must outlive the extractor; the mask
    // is overwritten during the scan.
    LineExtractor(QImage& work, int step, int tick, int jitterX, int jitterY, int tickJitter,
                  QList<QPolygonF>& output)
        : _work(work), _w(work.width()), _h(work.height()), _step(step), _tick(tick), _jitterX(jitterX),
          _jitterY(jitterY), _tickJitter(tickJitter), _output(output)
    {
    }

    // Every pixel still to hatch when the scan reaches it seeds an extraction
    // of its own: an extraction only goes down, so parts of an area above
    // its seed row's reach are found later.
    void scan()
    {
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x)
                if (at(x, y) == inside)
                    extract(x, y);
    }

private:
    uchar& at(int x, int y) { return _work.scanLine(y)[x]; }

    // Depth-first walk over row runs, with a stack instead of recursion so that tall areas cannot
    // exhaust the call stack. Each run is marked as it is crossed, which makes the walk end.
    void extract(int x0, int y0)
    {
        QPolygonF line;
        QVector<QPoint> stack{QPoint(x0, y0)};
        while (!stack.isEmpty()) {
            const QPoint p = stack.takeLast();
            const int y = p.y();
            // A run already walked has nothing left to give.
            if (at(p.x(), y) != inside)
                continue;
            int left = p.x();
            // The seed may lie in the middle of its run, since it was found beneath the run above;
            // the run starts further left.
            while (left > 0 && at(left - 1, y) == inside)
                --left;
            // With the seed in row 10 and a step of 5, rows 10, 15, 20 and so on are recorded. The
            // rows between are walked just to follow the shape. Step 0 records the seed row alone.
            const bool recording = _step == 0 ? y == y0 : (y - y0) % _step == 0;
            if (recording) {
                if (!line.isEmpty()) {
                    const double rise = y - line.last().y();
                    // The run just popped may belong to another branch. Unless it lies below the
                    // last recorded row by at most one step, joining it would draw a stroke across
                    // the area, so a new polyline begins.
                    if (rise <= 0 || rise > _step)
                        finish(line);
                }
                line.append(QPointF(left, y));
            }
            int pushes = 0;
            int x = left;
            uchar* row = _work.scanLine(y);
            const uchar* below = y + 1 < _h ? _work.constScanLine(y + 1) : nullptr;
            while (x < _w && row[x] == inside) {
                row[x] = covered;
                // Pushes one seed for each separate run touching this one from below. Under a run
                // from 2 to 9, runs at 0 to 4 and 7 to 12 give seeds at 2 and 7. The stack returns
                // the last one first, so the rightmost branch is followed first.
                if (below && below[x] == inside && (x == left || below[x - 1] != inside)) {
                    stack.append(QPoint(x, y + 1));
                    ++pushes;
                }
                ++x;
            }
            if (recording) {
                // x is one past the last pixel, the right edge of the run. With the left end added
                // above, the points alternate left and right, which makes the zigzag.
                line.append(QPointF(x, y));
                // The area splits below: each branch gets a zigzag of its own.
                if (pushes > 1)
                    finish(line);
            }
        }
        finish(line);
    }

    // Turns the collected points into a finished polyline and empties the list on every path, so
    // the caller can go on collecting in it.
    void finish(QPolygonF& line)
    {
        // An empty list is dropped here, and so is a lone stroke no longer than 3 pixels.
        if (line.size() < 2 || (line.size() == 2 && QLineF(line[0], line[1]).length() <= 3.0)) {
            line.clear();
            return;
        }
        // Lowers the right-hand points by half a step so that both strokes slope. With step 5 (a
        // drop of 2), rows 10 and 15 give the heights 10, 12, 15, 17. It waits until now because
        // extract compares undisturbed row numbers.
        const int drop = _step / 2;
        for (int i = 1; i < line.size(); i += 2)
            line[i].ry() += drop;
        // Each point becomes three, above, at and below it, so the polyline makes a short vertical
        // stroke at every turn.
        if (_tick != 0) {
            QPolygonF ticked;
            ticked.reserve(line.size() * 3);
            for (const QPointF& p : qAsConst(line)) {
                double up = _tick;
                double down = _tick;
                if (_tickJitter != 0) {
                    up = _tick + jitter(_tickJitter);
                    down = _tick + jitter(_tickJitter);
                }
                ticked << QPointF(p.x(), p.y() - up) << p << QPointF(p.x(), p.y() + down);
            }
            line = ticked;
        }
        // Comes after the ticks, so each of their points is moved on its own.
        if (_jitterX != 0 || _jitterY != 0) {
            for (QPointF& p : line) {
                const double dx = jitter(_jitterX);
                const double dy = jitter(_jitterY);
                p += QPointF(dx, dy);
            }
        }
        _output.append(line);
        line.clear();
    }

    QImage& _work;
    int _w;
    int _h;
    int _step;
    int _tick;
    int _jitterX;
    int _jitterY;
    int _tickJitter;
    QList<QPolygonF>& _output;
};

// Chessboard distance of every pixel to the nearest seed, capped at cap + 1
// (two raster passes; exact for this metric). Pixels beyond the image are
// no seeds.
std::vector<int> chessboardDistance(const QImage& image, bool seedIsArea, int cap)
{
    const int w = image.width();
    const int h = image.height();
    // Stands for anything beyond the cap; the callers ask only whether a distance is within it.
    const int far = cap + 1;
    std::vector<int> d(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        // With seedIsArea the pixels of the area are the seeds, otherwise those outside it.
        for (int x = 0; x < w; ++x)
            d[size_t(y) * w + x] = ((line[x] != outside) == seedIsArea) ? 0 : far;
    }
    auto at = [&](int x, int y) -> int& { return d[size_t(y) * w + x]; };
    // This pass carries distances from the left and from the row above, the next one from the
    // right and from below. Together they reach all eight neighbours: a pixel two right and one
    // down from a lone seed gets 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = at(x, y);
            if (x > 0)
                v = std::min(v, at(x - 1, y) + 1);
            if (y > 0) {
                v = std::min(v, at(x, y - 1) + 1);
                if (x > 0)
                    v = std::min(v, at(x - 1, y - 1) + 1);
                if (x + 1 < w)
                    v = std::min(v, at(x + 1, y - 1) + 1);
            }
            at(x, y) = std::min(v, far);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int v = at(x, y);
            if (x + 1 < w)
                v = std::min(v, at(x + 1, y) + 1);
            if (y + 1 < h) {
                v = std::min(v, at(x, y + 1) + 1);
                if (x + 1 < w)
                    v = std::min(v, at(x + 1, y + 1) + 1);
                if (x > 0)
                    v = std::min(v, at(x - 1, y + 1) + 1);
            }
            at(x, y) = std::min(v, far);
        }
    return d;
}

// Grey of an opaque pixel as every picture-driven step takes it.
uchar greyOf(QRgb p)
{
    // The weights add up to 32, which the shift divides out: white stays 255 and pure red becomes
    // 87.
    return uchar((11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5);
}

} // namespace

void convolution(QImage& image, int radius)
{
    if (image.isNull() || image.depth() != 8)
        return;
    const int r = std::min(std::abs(radius), 255);
    const int w = image.width();
    const int h = image.height();
    // With no radius the mask is merely reduced to the two values: whatever is not 255 becomes 0.
    if (r == 0) {
        for (int y = 0; y < h; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = line[x] == outside ? outside : inside;
        }
        return;
    }
    // Growing: within the radius of the area. Shrinking: beyond the radius
    // of everything outside it.
    const bool grow = radius > 0;
    const std::vector<int> d = chessboardDistance(image, grow, r);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool near = d[size_t(y) * w + x] <= r;
            // When growing, a near pixel joins the area; when shrinking, a near pixel leaves it.
            // At radius -2 an area across columns 5 to 14 keeps 7 to 12. The image border is no
            // seed, so an area touching it is not eaten from that side.
            line[x] = near == grow ? inside : outside;
        }
    }
}

void scribble(const QImage& picture, unsigned int level1, unsigned int level2, int angle, int grow, int step,
              int tick, int jitterX, int jitterY, int tickJitter, QList<QPolygonF>& output)
{
    if (picture.isNull())
        return;
    const unsigned int lo = std::min(level1, level2);
    const unsigned int hi = std::max(level1, level2);
    // The area grows or shrinks by at most 255 pixels: a wider margin would
    // only add white.
    grow = std::clamp(grow, -255, 255);

    // Grey of every pixel, and whether it belongs to the picture at all:
    // the margins of a turned or grown picture are no picture pixels, white
    // as they are, and are never hatched for themselves.
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    if (opaque.isNull())
        return;
    QTransform toWork;
    QImage drawn;
    // Growing needs room around the picture; shrinking does not.
    const int margin = grow > 0 ? grow : 0;
    if (angle != 0 || grow != 0) {
        QTransform rotation;
        rotation.rotate(angle);
        const QRectF padded(0, 0, picture.width() + 2 * margin, picture.height() + 2 * margin);
        const QRectF bounds = rotation.mapRect(padded);
        // Rotation comes first, then the shift that brings the top left corner of the turned
        // bounds to (0, 0), as an image has no negative coordinates.
        toWork = rotation * QTransform::fromTranslate(-bounds.left(), -bounds.top());
        drawn = QImage(int(roundHalfUp(bounds.width())), int(roundHalfUp(bounds.height())),
                       QImage::Format_ARGB32_Premultiplied);
        if (drawn.isNull())
            return;
        // Alpha 0 marks what the picture does not cover; the mask loop below tells margins from
        // white picture pixels by it.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setTransform(toWork);
        painter.drawImage(QPointF(margin, margin), opaque);
    } else {
        drawn = opaque;
    }

    QImage work(drawn.size(), QImage::Format_Grayscale8);
    if (work.isNull())
        return;
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* out = work.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x) {
            const unsigned int v = greyOf(in[x]);
            const bool picturePixel = qAlpha(in[x]) != 0;
            out[x] = picturePixel && v >= lo && v <= hi ? inside : outside;
        }
    }
    // Must follow the grey test, because it works on the mask, and precede the extraction, which
    // changes the mask.
    if (grow != 0)
        convolution(work, grow);

    // Marks where this call's polylines begin, so that earlier ones in the list are not
    // transformed.
    const int first = output.size();
    LineExtractor(work, step, tick, jitterX, jitterY, tickJitter, output).scan();

    // At angle 0 with growth the transform is the identity, but the margin still has to be taken
    // off. The inverse runs first, then the shift: with a margin of 10, (10, 10) goes back to (0,
    // 0).
    if (grow > 0 || !toWork.isIdentity()) {
        const QTransform back = toWork.inverted() * QTransform::fromTranslate(-margin, -margin);
        for (int i = first; i < output.size(); ++i)
            output[i] = back.map(output[i]);
    }
}

void scribble(const QPainterPath& path, int angle, int outline, int step, int tick, int jitterX, int jitterY,
              int tickJitter, QList<QPolygonF>& output)
{
    QTransform rotation;
    rotation.rotate(angle);
    const QPainterPath turned = rotation.map(path);
    const QRectF b = turned.boundingRect();
    // The absolute value of the smallest int does not fit an int, so it is replaced by the
    // largest.
    const int pen = outline == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(outline);
    const double left = roundHalfUp(b.left()) - double(pen);
    const double top = roundHalfUp(b.top()) - double(pen);
    const double right = roundHalfUp(b.right()) + double(pen);
    const double bottom = roundHalfUp(b.bottom()) + double(pen);
    const QRectF box(left, top, right - left, bottom - top);
    // Written as a negation so that a NaN size is refused as well. The upper bound also keeps the
    // casts to int below in range.
    if (!(box.width() >= 1 && box.height() >= 1) || box.width() > 32767 || box.height() > 32767)
        return;

    QImage drawn(int(box.width()), int(box.height()), QImage::Format_RGB32);
    if (drawn.isNull())
        return;
    drawn.fill(Qt::white);
    const QTransform toImage = rectToRectTx(box, QRectF(0, 0, drawn.width(), drawn.height()));
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&drawn);
        painter.setTransform(toImage);
        painter.setBrush(Qt::black);
        // The pen is centred on the edge, so half its width falls on each side. A positive outline
        // in white thins the black area by that half; a negative one in black thickens it. At 0 Qt
        // draws a black line one pixel wide.
        painter.setPen(QPen(QBrush(outline >= 1 ? Qt::white : Qt::black), pen, Qt::SolidLine, Qt::SquareCap,
                            Qt::BevelJoin));
        painter.drawPath(turned);
    }
    QImage work(drawn.size(), QImage::Format_Grayscale8);
    if (work.isNull())
        return;
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* out = work.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x)
            out[x] = greyOf(in[x]) == 0 ? inside : outside;
    }

    // Only this call's polylines are brought back into the path's
    // coordinates; those the output held before are the caller's.
    const int first = output.size();
    LineExtractor(work, step, tick, jitterX, jitterY, tickJitter, output).scan();
    // The product applies the rotation, then toImage, so its inverse undoes both in a single
    // mapping.
    const QTransform back = (rotation * toImage).inverted();
    for (int i = first; i < output.size(); ++i)
        output[i] = back.map(output[i]);
}
