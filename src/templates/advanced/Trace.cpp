/*
 * Distances are written over the picture itself: each field routine turns the 32-bit pixels into 0
 * for the seed colour and Infinite elsewhere, then two opposite sweeps lower the numbers.
 * traceEdges has to run after a field on the same image, since it reads those numbers, follows
 * chains of equal value and gathers the fitted curves in _curves, which takeCurves hands over.
 * Walking erases what it passes, so a second traceEdges no longer finds pixels already walked. The
 * static routines work on the image alone and leave the curve list untouched. Pixel access goes
 * through a table of row pointers that load fills before anything is changed.
 */
#include "templates/advanced/Trace.h"

#include "geometry/ScanlinesIntf.h"
#include "geometry/vReduce.h"
#include "model/DebugLog.h"
#include "templates/advanced/CannyEdges.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const unsigned int Infinite = Trace::Infinite;
// The marks of the preparation routines.
const unsigned int Marked = 0x0fffffffu;
// Selects a colour without its alpha byte, and the part of a pixel that holds the distance in the
// radial field.
const unsigned int LowBits = 0x00ffffffu;

// Every row of a 32-bit image at once, so that the passes reach neighbours
// directly.
struct Raster
{
    // Pointers into the image's own memory, so a write through `at` changes the image. They hold
    // only while the image keeps its rows in place, and `at` checks no range: the caller's loop
    // bounds must do it.
    QVector<quint32*> rows;
    int columns = 0;
    int rowCount = 0;

    quint32& at(int x, int y) { return rows[y][x]; }
};

// False when the image is no 32-bit one or a row cannot be had.
bool load(ScanlinesIntf* image, Raster& raster)
{
    if (!image || image->bitsPerPixel() != 32)
        return false;
    const long long h = image->rowsCount();
    // The width is cut to the pixels that really fit into a scan line, four bytes each, so that no
    // pass runs past the end of a row.
    const long long w = std::min(image->colsCount(), image->getSizeScanline() / 4);
    // An empty image counts as loaded with zero columns and rows; the callers' loops then do
    // nothing, but code that touches a fixed row or column must test for it first.
    if (h <= 0 || w <= 0)
        return true;
    if (h > INT_MAX || w > INT_MAX)
        return false;
    // All rows are fetched before the caller changes a pixel, so a row that fails leaves the whole
    // image as it was. The sizes are set last and stay 0 on failure.
    raster.rows.resize(int(h));
    for (int y = 0; y < int(h); ++y) {
        bool ok = false;
        unsigned char* row = image->getBytesScanline(y, ok);
        if (!ok || !row)
            return false;
        raster.rows[y] = reinterpret_cast<quint32*>(row);
    }
    raster.columns = int(w);
    raster.rowCount = int(h);
    return true;
}

inline void lower(quint32& target, quint32 value)
{
    if (value < target)
        target = value;
}

// Lowering by the low 24 bits, which is all the radial field compares.
inline void lowerLow(quint32& target, quint32 value)
{
    // The value replaces the whole pixel, so the 0xff on top of an Infinite goes away with the
    // first distance written.
    if (value < (target & LowBits))
        target = value;
}

void prepareSeeds(Raster& r, unsigned int color)
{
    // Alpha is dropped on both sides: for the seed 0xff0000, the pixels 0xffff0000 and 0x00ff0000
    // both become 0. A field must start from here, because the sweeps would take leftover colour
    // values for distances.
    const quint32 seed = color & LowBits;
    for (int y = 0; y < r.rowCount; ++y) {
        quint32* row = r.rows[y];
        for (int x = 0; x < r.columns; ++x)
            row[x] = (row[x] & LowBits) == seed ? 0u : Infinite;
    }
}

// The grey of an ARGB value, as every picture-driven step takes it.
inline int greyOf(quint32 v)
{
    // The weights 11, 16 and 5 add up to 32, so the shift by 5 divides by their sum and white
    // stays 255. Pure red gives 11 * 255 = 2805, and 2805 >> 5 = 87.
    return int((11u * ((v >> 16) & 0xffu) + 16u * ((v >> 8) & 0xffu) + 5u * (v & 0xffu)) >> 5);
}

} // namespace

Trace::Trace(bool opaque) : _opaque(opaque) {}

QList<vCurve> Trace::takeCurves()
{
    // The swap leaves _curves empty, so the curves are handed over once and a later trace starts a
    // new list.
    QList<vCurve> out;
    out.swap(_curves);
    return out;
}

void Trace::finishOpaque(ScanlinesIntf* image, int columns, int rows)
{
    if (!_opaque)
        return;
    Raster r;
    if (!load(image, r))
        return;
    // The callers may pass a smaller area than the image; pixels beyond it keep their top byte.
    // Setting the byte leaves Infinite unchanged and keeps a distance readable in the low 24 bits.
    columns = std::min(columns, r.columns);
    rows = std::min(rows, r.rowCount);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            r.at(x, y) |= 0xff000000u;
}

// ------------------------------------------------------------------ fields

void Trace::quadraticConvolution(ScanlinesIntf* image, unsigned int seedColor)
{
    Raster r;
    if (!load(image, r))
        return;
    prepareSeeds(r, seedColor);
    const int w = r.columns;
    const int h = r.rowCount;
    if (h < 2)
        return;
    // The first sweep pushes distances right and down, and a value just written is read again in
    // the next step: a seed at (3, 3) gives 1 at (4, 3) and then 2 at (5, 3). Columns 0 and w - 1
    // receive distances but pass none on, which keeps x - 1 and x + 1 inside the row.
    for (int y = 0; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const quint32 value = r.at(x, y);
            // Adding 1 to Infinite would wrap to 0 and create a false seed.
            if (value == Infinite)
                continue;
            const quint32 v = value + 1;
            lower(r.at(x + 1, y), v);
            lower(r.at(x, y + 1), v);
            lower(r.at(x + 1, y + 1), v);
            lower(r.at(x - 1, y + 1), v);
        }
    }
    // The sweep back carries distances left and up, where the first one could not reach: the pixel
    // (2, 3) beside a seed at (3, 3) gets its 1 only here.
    for (int y = h - 1; y >= 1; --y) {
        for (int x = w - 2; x >= 1; --x) {
            const quint32 value = r.at(x, y);
            if (value == Infinite)
                continue;
            const quint32 v = value + 1;
            lower(r.at(x - 1, y), v);
            lower(r.at(x, y - 1), v);
            lower(r.at(x - 1, y - 1), v);
            lower(r.at(x + 1, y - 1), v);
        }
    }
    finishOpaque(image, w - 1, h - 1);
}

void Trace::hexagonalConvolution(ScanlinesIntf* image, unsigned int seedColor)
{
    Raster r;
    if (!load(image, r))
        return;
    prepareSeeds(r, seedColor);
    const int w = r.columns;
    // Rows are handled as an even and an odd one with different neighbours. A last unpaired row is
    // left out: of 9 rows, row 8 keeps its prepared 0 or Infinite.
    const int pairs = r.rowCount / 2;
    const int rows = 2 * pairs;
    if (pairs >= 2) {
        // The odd row of a pair writes to y + 2, so the loop ends one pair early; with 8 rows y
        // takes 0, 2 and 4, and row 6 is the lowest one written.
        for (int y = 0; y <= rows - 4; y += 2) {
            for (int x = 1; x <= w - 2; ++x) {
                const quint32 value = r.at(x, y);
                if (value == Infinite)
                    continue;
                const quint32 v = value + 1;
                lower(r.at(x + 1, y), v);
                lower(r.at(x - 1, y + 1), v);
                lower(r.at(x, y + 1), v);
            }
            for (int x = 1; x <= w - 3; ++x) {
                const quint32 value = r.at(x, y + 1);
                if (value == Infinite)
                    continue;
                const quint32 v = value + 1;
                lower(r.at(x + 1, y + 1), v);
                lower(r.at(x, y + 2), v);
                lower(r.at(x + 1, y + 2), v);
            }
        }
    }
    if (pairs >= 3) {
        // Upward sweep from an even row a to b and from b to c. With 8 rows a takes 6 and 4, so c
        // ends at row 2.
        for (int t = 2; t <= rows - 4; t += 2) {
            const int a = rows - t;
            const int b = a - 1;
            const int c = a - 2;
            for (int x = w - 2; x >= 1; --x) {
                const quint32 value = r.at(x, a);
                if (value == Infinite)
                    continue;
                const quint32 v = value + 1;
                lower(r.at(x - 1, a), v);
                lower(r.at(x + 1, b), v);
                lower(r.at(x, b), v);
            }
            for (int x = w - 2; x >= 2; --x) {
                const quint32 value = r.at(x, b);
                if (value == Infinite)
                    continue;
                const quint32 v = value + 1;
                lower(r.at(x - 1, b), v);
                lower(r.at(x, c), v);
                lower(r.at(x - 1, c), v);
            }
        }
    }
    finishOpaque(image, w - 1, rows);
}

void Trace::radialConvolution(ScanlinesIntf* image, int radius, unsigned int seedColor)
{
    Raster r;
    if (!load(image, r))
        return;
    // A larger radius would read past the kernel table, a smaller one past the image.
    const int k = std::max(1, std::min(radius, MaxRadius));
    // Distances are kept in thousandths so that integers can carry the fraction: the offset (1, 1)
    // costs 1414 and (3, 4) costs 5000. One quarter of the kernel is enough, as each entry is
    // applied to the left and to the right.
    quint32 kernel[MaxRadius][MaxRadius];
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            kernel[i][j] = quint32(1000.0 * std::sqrt(double(i * i + j * j)));

    prepareSeeds(r, seedColor);
    const int w = r.columns;
    const int h = r.rowCount;
    // Both sweeps stay k away from the edges while the kernel reaches k - 1 at most, so the inner
    // loops need no range check. An image too small for that skips the sweeps.
    if (h - k > k) {
        for (int y = k; y <= h - k - 1; ++y) {
            for (int x = k; x <= w - k - 1; ++x) {
                const quint32 s = r.at(x, y) & LowBits;
                // All low bits set means no seed has reached the pixel, so it has no distance to
                // pass on.
                if (s == LowBits)
                    continue;
                for (int i = 0; i < k; ++i) {
                    quint32* row = r.rows[y + i];
                    for (int j = 0; j < k; ++j) {
                        const quint32 u = s + kernel[i][j];
                        lowerLow(row[x + j], u);
                        lowerLow(row[x - j], u);
                    }
                }
            }
        }
        // The same kernel turned upwards, run from the bottom right, brings distances to the
        // pixels above a seed.
        for (int y = h - k; y >= k + 1; --y) {
            for (int x = w - k; x >= k + 1; --x) {
                const quint32 s = r.at(x, y) & LowBits;
                if (s == LowBits)
                    continue;
                for (int i = 0; i < k; ++i) {
                    quint32* row = r.rows[y - i];
                    for (int j = 0; j < k; ++j) {
                        const quint32 u = s + kernel[i][j];
                        lowerLow(row[x - j], u);
                        lowerLow(row[x + j], u);
                    }
                }
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            quint32& value = r.at(x, y);
            // Thousandths are rounded to whole pixels: 1414 becomes 1 and 2828 becomes 3. The sum
            // is taken in 64 bits because Infinite + 500 would wrap in 32. The margin, where the
            // kernel was not fully applied, becomes Infinite so that no line is traced through it.
            if (x > k && x < w - k && y > k && y < h - k)
                value = quint32((quint64(value) + 500u) / 1000u);
            else
                value = Infinite;
        }
    }
    finishOpaque(image, w, h);
}

// ------------------------------------------------------------- level lines

namespace {

// The walk of Trace::tracePath over rows already at hand.
bool walk(Raster& r, int x, int y, QList<QPointF>& points)
{
    if (x < 0 || y < 0 || x >= r.columns || y >= r.rowCount)
        return false;
    const quint32 c = r.at(x, y);
    // The list may already hold points of the caller; the count and the closing test below look
    // only at those added from here on.
    const int first = points.size();
    points.append(QPointF(x, y));
    // The label is the value no walk follows, so that a walk cannot come
    // back onto its own pixels whatever level it follows.
    r.at(x, y) = Infinite;
    if (c == Infinite)
        return false;
    // Direct neighbours come before diagonal ones, so a chain that turns a corner passes through
    // the corner pixel instead of cutting it off.
    static const int dx[8] = {0, 0, -1, 1, -1, 1, -1, 1};
    static const int dy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    for (;;) {
        int next = -1;
        for (int n = 0; n < 8; ++n) {
            const int u = x + dx[n];
            const int v = y + dy[n];
            if (u < 0 || v < 0 || u >= r.columns || v >= r.rowCount)
                continue;
            if (r.at(u, v) == c) {
                next = n;
                break;
            }
        }
        if (next < 0)
            break;
        x += dx[next];
        y += dy[next];
        points.append(QPointF(x, y));
        r.at(x, y) = Infinite;
    }
    const int count = points.size() - first;
    // A lone pixel returns false, yet its point stays in the list and its pixel stays labelled.
    if (count < 2)
        return false;
    const QPointF start = points.at(first);
    const QPointF end = points.last();
    if (std::abs(end.x() - start.x()) + std::abs(end.y() - start.y()) < 5.0)
        points.append(start);
    return true;
}

} // namespace

bool Trace::tracePath(ScanlinesIntf* image, int x, int y, QList<QPointF>& points)
{
    // Loads the row table anew on each call, which is why traceEdges uses walk on its own table
    // instead.
    Raster r;
    return load(image, r) && walk(r, x, y, points);
}

void Trace::traceEdges(ScanlinesIntf* image, int step, int offset, int smoothing)
{
    Raster r;
    if (!load(image, r) || r.columns == 0 || r.rowCount == 0)
        return;
    const int w = r.columns;
    const int h = r.rowCount;
    // With an Infinite frame no walk can enter the edge, and the search below may leave it out.
    for (int x = 0; x < w; ++x) {
        r.at(x, 0) = Infinite;
        r.at(x, h - 1) = Infinite;
    }
    for (int y = 0; y < h; ++y) {
        r.at(0, y) = Infinite;
        r.at(w - 1, y) = Infinite;
    }
    // Unsigned arithmetic lets a negative offset work by wrapping: -1 added to 11 gives 10. With
    // step 10 and offset 3, the values 7, 17 and 27 are traced.
    const quint32 s = quint32(step);
    const quint32 o = quint32(offset);
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const quint32 v = r.at(x, y);
            if (v == Infinite)
                continue;
            if (s == 0 ? v + o != 0 : (v + o) % s != 0)
                continue;
            QList<QPointF> a;
            // Failure here means that no neighbour has the same value, so there is no second arm
            // to look for either.
            if (!walk(r, x, y, a))
                continue;
            vCurve line(a.toVector(), false);
            // The search may hit a line in its middle, and the first walk follows one arm only.
            // The start gets its value back because a walk from an Infinite pixel ends at once;
            // the second walk then takes the other arm.
            r.at(x, y) = v;
            QList<QPointF> b;
            walk(r, x, y, b);
            r.at(x, y) = Infinite;
            if (b.size() >= 2) {
                // The start is in both walks, so it is removed from the second. Arms S A B and S C
                // D become C D, reversed D C, and joined D C S A B.
                b.removeFirst();
                vCurve joined(b.toVector(), false);
                joined->reverse();
                joined->appendNodes(line->nodes());
                line = joined;
            }
            line->averanging(smoothing, AverangingXY);
            line->updateCurve();
            line->doChanged_s();
            const vCurve reduced = vReduce::reduceCurve(line, 10.0, 1.0);
            // Reduction may leave too little of a short line; dropping it keeps the rule that
            // every stored curve has at least two nodes.
            if (!reduced.isNull() && reduced->nodesCount() >= 2)
                _curves.append(reduced);
        }
    }
}

// ------------------------------------------------------ preparation helpers

void Trace::_prepare_for_convolution(ScanlinesIntf* image, unsigned int color)
{
    Raster r;
    if (load(image, r))
        prepareSeeds(r, color);
}

void Trace::prepareImage32bits(ScanlinesIntf* image, unsigned int color)
{
    Raster r;
    if (!load(image, r))
        return;
    const int w = r.columns;
    const int h = r.rowCount;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            quint32& value = r.at(x, y);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                value = Marked;
            value = value == color ? Marked : 0u;
        }
    }
}

void Trace::levelConvolution(ScanlinesIntf* image, int step)
{
    Raster r;
    if (!load(image, r))
        return;
    const quint32 s = quint32(step);
    for (int y = 0; y < r.rowCount; ++y) {
        for (int x = 0; x < r.columns; ++x) {
            quint32& value = r.at(x, y);
            // A step of 0 is tested apart because the remainder would divide by zero.
            const bool multiple = s == 0 ? value == 0 : value % s == 0;
            value = multiple ? Marked : 0u;
        }
    }
}

void Trace::tolerance(ScanlinesIntf* image, int low, int high, unsigned int inside,
                      unsigned int outside)
{
    if (!image)
        return;
    const int bits = image->bitsPerPixel();
    const long long h = image->rowsCount();
    const long long bytes = image->getSizeScanline();
    // Bytes are compared directly and both limits pass: with 50..200, the values 50 and 200 are
    // inside. Rows are changed as they are fetched, so a row that fails leaves the earlier ones
    // converted.
    if (bits == 8) {
        const long long w = std::min(image->colsCount(), bytes);
        for (long long y = 0; y < h; ++y) {
            bool ok = false;
            unsigned char* row = image->getBytesScanline(y, ok);
            if (!ok || !row)
                return;
            for (long long x = 0; x < w; ++x)
                row[x] = row[x] < low || row[x] > high ? quint8(outside) : quint8(inside);
        }
        return;
    }
    Raster r;
    if (!load(image, r))
        return;
    // The low byte is repeated in red, green and blue: 0x80 gives 0xff808080.
    const quint32 in = 0xff000000u | ((inside & 0xffu) * 0x10101u);
    const quint32 out = 0xff000000u | ((outside & 0xffu) * 0x10101u);
    for (int y = 0; y < r.rowCount; ++y) {
        for (int x = 0; x < r.columns; ++x) {
            quint32& value = r.at(x, y);
            const int g = greyOf(value);
            value = g < low || g > high ? out : in;
        }
    }
}

void Trace::cleanImageSceleton32bits(ScanlinesIntf* image, unsigned int color)
{
    Raster r;
    if (!load(image, r))
        return;
    prepareSeeds(r, color);
    // After the preparation no pixel holds 1, so the chain numbering of
    // pixels of value 1 finds nothing: what remains is the clearing of the
    // border and the marking of what is left.
    const int w = r.columns;
    const int h = r.rowCount;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            quint32& value = r.at(x, y);
            // The border is tested first, so a pixel there ends as 0 whether it was a seed or not.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                value = 0u;
            else if (value != 0u)
                value = Marked;
        }
    }
}

void Trace::_append_curve(const vCurve& curve)
{
    // Applies the same two-node minimum as traceEdges and silently ignores a null curve.
    if (!curve.isNull() && curve->nodesCount() > 1)
        _curves.append(curve);
}

bool Trace::used(int value)
{
    // True for 1 to 14 and -14 to -1.
    return value != 0 && std::abs(value) < 15;
}

QImage Trace::testCanny(const QImage& picture, double percent)
{
    QElapsedTimer timer;
    timer.start();
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width();
    const int h = source.height();
    QImage result(w, h, QImage::Format_ARGB32);
    // Covers an empty picture as well as a result that could not be allocated.
    if (source.isNull() || result.isNull())
        return QImage();
    // The edge routines take plain byte planes without row padding, so pixel (x, y) lies at y * w
    // + x.
    QVector<uchar> grey(w * h);
    for (int y = 0; y < h; ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            grey[y * w + x] = uchar(greyOf(row[x]));
    }
    QVector<uchar> smooth(w * h);
    // Smoothing comes first so that noise in single pixels does not show up as edges.
    canny::gaussian_noise_reduce(grey.constData(), smooth.data(), w, h);
    QVector<uchar> edges(w * h);
    canny::canny_edge_detect(smooth.constData(), w, h, edges.data(), percent / 110.0);
    for (int y = 0; y < h; ++y) {
        quint32* row = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = edges.at(y * w + x) != 0 ? 0xffffffffu : 0xff000000u;
    }
    qCDebug(debugLog) << "      canny.elapsed:" << timer.elapsed();
    return result;
}
