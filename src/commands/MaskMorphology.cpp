/*
 * Reduces a mask to a plane of 0 and 1 values, changes its shape there and turns the plane back
 * into a picture. Growing and shrinking share one route: a squared distance map, made by a pass
 * over the columns and then one over the rows, is compared with the squared amount. The border is
 * the difference of a grown and a shrunk plane. Planes are stored row by row, so a pixel's index
 * is y * w + x, and a null mask gives a null picture.
 */
#include "commands/MaskMorphology.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <vector>

namespace MaskMorphology {

namespace {

// Far beyond any squared distance inside a picture Qt can hold, yet finite,
// so the envelope arithmetic below stays exact for the distances that count.
const double Far = 1e20;

// Grey 127 is black and 128 is white; alpha plays no part, so a transparent pixel counts by its
// stored colour.
bool isBlack(QRgb pixel)
{
    return qGray(pixel) < 128;
}

std::vector<char> blackPlane(const QImage& mask)
{
    // Both accepted formats hold one QRgb per pixel, which the cast of the scan line below relies
    // on; others are converted first.
    const QImage pixels = mask.format() == QImage::Format_ARGB32 || mask.format() == QImage::Format_RGB32
                              ? mask
                              : mask.convertToFormat(QImage::Format_ARGB32);
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<char> plane(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * size_t(w) + size_t(x)] = isBlack(line[x]) ? 1 : 0;
    }
    return plane;
}

QImage picture(const std::vector<char>& plane, int w, int h)
{
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = plane[size_t(y) * size_t(w) + size_t(x)] ? 0xff000000u : 0xffffffffu;
    }
    return out;
}

// One pass of the exact squared distance transform over a line: the lower
// envelope of the parabolas rooted at every sample (Felzenszwalb and
// Huttenlocher).
void distanceLine(const double* f, double* d, int n, int* v, double* z)
{
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        // Where the new parabola crosses the last one kept: roots 0 and 4, both at height 0, give
        // (16 - 0) / 8 = 2.
        double s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
        // A crossing at or before the start of the last parabola means that one is hidden
        // everywhere, so it is dropped. The minus infinity in z[0] ends the loop before k falls
        // below 0, as long as the heights are finite.
        while (s <= z[k]) {
            --k;
            s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    // Positions rise, so k moves only forward and the whole line takes linear time.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double dq = double(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distance of every pixel to the nearest pixel whose plane value is
// `target`; Far where the picture holds none.
std::vector<double> squaredDistance(const std::vector<char>& plane, int w, int h, char target)
{
    std::vector<double> grid(size_t(w) * size_t(h));
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = plane[i] == target ? 0.0 : Far;
    // The buffers serve columns and rows alike, hence the longer side.
    const size_t n = size_t(std::max(w, h));
    std::vector<double> f(n);
    std::vector<double> d(n);
    std::vector<double> z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
        distanceLine(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y)
            grid[size_t(y) * size_t(w) + size_t(x)] = std::min(d[size_t(y)], Far);
    }
    // The column results are the starting heights here, which adds the two squared offsets: a
    // target 3 columns and 4 rows away gives 16 after the columns and 25 after the rows.
    for (int y = 0; y < h; ++y) {
        double* line = grid.data() + size_t(y) * size_t(w);
        std::copy(line, line + w, f.begin());
        distanceLine(f.data(), d.data(), w, v.data(), z.data());
        for (int x = 0; x < w; ++x)
            line[x] = std::min(d[size_t(x)], Far);
    }
    return grid;
}

// Black where a pixel of `target` lies within `amount` (expanding black), or
// black only where none of the other value does (contracting black).
std::vector<char> morph(const std::vector<char>& plane, int w, int h, int amount, bool grow)
{
    if (amount <= 0)
        return plane;
    // Squares are compared, so no root is needed: for amount 2 the limit is 4, which takes in an
    // offset of (1, 1) with 2 and leaves out (2, 1) with 5. The product is formed in double, where
    // a large amount cannot overflow.
    const double limit = double(amount) * amount;
    const std::vector<double> dist = squaredDistance(plane, w, h, grow ? 1 : 0);
    std::vector<char> out(plane.size());
    // Far exceeds the square of any int, so an all-black mask contracts to itself and an all-white
    // one stays white when expanded.
    for (size_t i = 0; i < plane.size(); ++i)
        out[i] = grow ? (dist[i] <= limit ? 1 : 0) : (plane[i] && dist[i] > limit ? 1 : 0);
    return out;
}

} // namespace

QImage threshold(const QImage& mask)
{
    if (mask.isNull())
        return QImage();
    return picture(blackPlane(mask), mask.width(), mask.height());
}

QImage invert(const QImage& mask)
{
    if (mask.isNull())
        return QImage();
    std::vector<char> plane = blackPlane(mask);
    for (char& p : plane)
        p = p ? 0 : 1;
    return picture(plane, mask.width(), mask.height());
}

QImage contract(const QImage& mask, int amount)
{
    if (mask.isNull())
        return QImage();
    return picture(morph(blackPlane(mask), mask.width(), mask.height(), amount, false), mask.width(),
                   mask.height());
}

QImage expand(const QImage& mask, int amount)
{
    if (mask.isNull())
        return QImage();
    return picture(morph(blackPlane(mask), mask.width(), mask.height(), amount, true), mask.width(),
                   mask.height());
}

QImage border(const QImage& mask, int amount)
{
    if (mask.isNull())
        return QImage();
    const int w = mask.width();
    const int h = mask.height();
    const std::vector<char> plane = blackPlane(mask);
    // Amount 5 splits into 2 inside and 3 outside; amount 1 gives 0 inside, so the whole band lies
    // outside the mask.
    const int inside = std::max(amount, 0) / 2;
    const int outside = std::max(amount, 0) - inside;
    const std::vector<char> outer = morph(plane, w, h, outside, true);
    const std::vector<char> inner = morph(plane, w, h, inside, false);
    std::vector<char> band(plane.size());
    // For an amount of 0 or less both planes equal the mask, no pixel passes the test and the
    // picture is all white.
    for (size_t i = 0; i < plane.size(); ++i)
        band[i] = outer[i] && !inner[i] ? 1 : 0;
    return picture(band, w, h);
}

} // namespace MaskMorphology
