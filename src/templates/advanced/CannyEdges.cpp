/*
 * Finds edges in a grey picture by a chain of stages, each reading what an earlier one wrote:
 * gradient, thinning to ridges, choice of thresholds, hysteresis. canny_edge_detect runs that
 * chain with the Sobel kernel and does no smoothing, so a caller that wants it runs
 * gaussian_noise_reduce first. The five-wide minimum and maximum filters stand apart from the
 * chain and share filter1d. No state is kept between calls.
 */
#include "templates/advanced/CannyEdges.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace canny {

namespace {

// Tangents of 22.5 and 67.5 degrees.
const double TanLow = 0.414213562373;
const double TanHigh = 2.41421356237;

bool usable(const void* a, const void* b, int w, int h)
{
    return a && b && w > 0 && h > 0;
}

// The kernel gets a reader p(dx, dy) for the pixels around the current one and sets gx and gy, so
// Sobel and Scharr share everything else.
template <class Kernel>
void gradient(const uchar* in, int w, int h, int* magnitude, uchar* direction, Kernel kernel)
{
    if (!in || !magnitude || !direction || w <= 0 || h <= 0)
        return;
    // The loops skip the outermost pixels because p reads one step each way; the border keeps
    // these zeros, and a picture under three pixels wide or high stays zero throughout.
    std::fill(magnitude, magnitude + w * h, 0);
    std::fill(direction, direction + w * h, uchar(0));
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            auto p = [&](int dx, int dy) { return int(in[(y + dy) * w + x + dx]); };
            int gx = 0;
            int gy = 0;
            kernel(p, gx, gy);
            magnitude[y * w + x] = int(std::lround(std::sqrt(double(gx) * gx + double(gy) * gy)));
            uchar cls = 0;
            // A zero gx is settled first because the ratio below divides by it.
            if (gx == 0) {
                cls = gy == 0 ? 0 : 2;
            } else {
                // Rows grow downwards, so a positive ratio points to the lower right or upper
                // left: gx = 100, gy = 50 gives 0.5, between the two tangents, hence class 1.
                const double ratio = double(gy) / gx;
                if (std::abs(ratio) < TanLow)
                    cls = 0;
                else if (std::abs(ratio) > TanHigh)
                    cls = 2;
                else
                    cls = ratio > 0.0 ? 1 : 3;
            }
            direction[y * w + x] = cls;
        }
    }
}

template <class Pick>
void filter1d(const uchar* in, uchar* out, int w, int h, bool alongRows, Pick pick)
{
    if (!usable(in, out, w, h))
        return;
    // Reading from a copy lets in and out be the same buffer, which the second pass of erode and
    // dilate relies on.
    QVector<uchar> copy(in, in + w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uchar v = copy.at(y * w + x);
            for (int d = -2; d <= 2; ++d) {
                const int u = alongRows ? x + d : x;
                const int t = alongRows ? y : y + d;
                // Neighbours outside the picture are left out, so the window shrinks at the
                // border.
                if (range(u, t, w, h))
                    v = pick(v, copy.at(t * w + u));
            }
            out[y * w + x] = v;
        }
    }
}

uchar lesser(uchar a, uchar b)
{
    return std::min(a, b);
}

uchar greater(uchar a, uchar b)
{
    return std::max(a, b);
}

} // namespace

void gaussian_noise_reduce(const uchar* in, uchar* out, int w, int h)
{
    if (!usable(in, out, w, h))
        return;
    static const int k[5][5] = {{2, 4, 5, 4, 2},
                                {4, 9, 12, 9, 4},
                                {5, 12, 15, 12, 5},
                                {4, 9, 12, 9, 4},
                                {2, 4, 5, 4, 2}};
    QVector<uchar> copy(in, in + w * h);
    std::copy(copy.constBegin(), copy.constEnd(), out);
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            int sum = 0;
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    sum += k[i][j] * copy.at((y + i - 2) * w + x + j - 2);
            // Adding 79, about half of 159, rounds to nearest: a flat area of 100 sums to 15900
            // and gives 15979 / 159 = 100. The result cannot pass 255.
            out[y * w + x] = uchar((sum + 79) / 159);
        }
    }
}

void calc_gradient_sobel(const uchar* in, int w, int h, int* magnitude, uchar* direction)
{
    gradient(in, w, h, magnitude, direction, [](auto p, int& gx, int& gy) {
        gx = (p(1, -1) + 2 * p(1, 0) + p(1, 1)) - (p(-1, -1) + 2 * p(-1, 0) + p(-1, 1));
        gy = (p(-1, 1) + 2 * p(0, 1) + p(1, 1)) - (p(-1, -1) + 2 * p(0, -1) + p(1, -1));
    });
}

void calc_gradient_scharr(const uchar* in, int w, int h, int* magnitude, uchar* direction)
{
    gradient(in, w, h, magnitude, direction, [](auto p, int& gx, int& gy) {
        gx = (3 * p(1, -1) + 10 * p(1, 0) + 3 * p(1, 1)) - (3 * p(-1, -1) + 10 * p(-1, 0) + 3 * p(-1, 1));
        gy = (3 * p(-1, 1) + 10 * p(0, 1) + 3 * p(1, 1)) - (3 * p(-1, -1) + 10 * p(0, -1) + 3 * p(1, -1));
    });
}

void non_max_suppression(const int* magnitude, const uchar* direction, int w, int h, uchar* out)
{
    if (!magnitude || !direction || !out || w <= 0 || h <= 0)
        return;
    std::fill(out, out + w * h, uchar(0));
    static const int ax[4] = {-1, -1, 0, 1};
    static const int ay[4] = {0, -1, -1, -1};
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int m = magnitude[y * w + x];
            if (m <= 0)
                continue;
            const int c = direction[y * w + x] & 3;
            const int before = magnitude[(y + ay[c]) * w + x + ax[c]];
            const int after = magnitude[(y - ay[c]) * w + x - ax[c]];
            // One of two equal neighbours along a ridge keeps it.
            if (m > before && m >= after)
                out[y * w + x] = uchar(std::min(m, 255));
        }
    }
}

void estimate_threshold(const uchar* image, int w, int h, double highShare, int& high, int& low)
{
    high = 0;
    low = 0;
    if (!image || w <= 0 || h <= 0)
        return;
    long long histogram[256] = {};
    for (int i = 0; i < w * h; ++i)
        ++histogram[image[i]];
    // Level 0 holds the suppressed pixels, which would otherwise swamp the share.
    const long long nonZero = w * (long long)h - histogram[0];
    if (nonZero == 0)
        return;
    // With 1000 non-zero pixels and a share of 0.1, 100 are wanted; if levels 255 down to 200 just
    // hold them, high becomes 199. With 10 as the lowest level, low is int(0.8 * 209) = 167.
    const double wanted = highShare * double(nonZero);
    long long counted = 0;
    int level = 255;
    for (; level > 0; --level) {
        counted += histogram[level];
        if (double(counted) >= wanted)
            break;
    }
    high = std::max(level - 1, 0);
    int lowest = 1;
    while (lowest < 255 && histogram[lowest] == 0)
        ++lowest;
    low = int(LOW_THRESHOLD_PERCENTAGE * double(high + lowest));
}

bool range(int x, int y, int w, int h)
{
    return x >= 0 && y >= 0 && x < w && y < h;
}

void Trace(const uchar* image, int w, int h, int x, int y, int low, uchar* out)
{
    // out doubles as the visited map, so it must be zeroed before the first trace. The start is
    // marked without testing its level, which is left to the caller.
    if (!image || !out || !range(x, y, w, h) || out[y * w + x] != 0)
        return;
    QVector<int> pending;
    out[y * w + x] = 255;
    pending.append(y * w + x);
    while (!pending.isEmpty()) {
        const int at = pending.takeLast();
        const int px = at % w;
        const int py = at / w;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = px + dx;
                const int v = py + dy;
                if (!range(u, v, w, h))
                    continue;
                const int k = v * w + u;
                // Marking before pushing puts each pixel on the stack at most once. The test for
                // above zero keeps a low of 0 from flooding the background.
                if (out[k] == 0 && image[k] >= low && image[k] > 0) {
                    out[k] = 255;
                    pending.append(k);
                }
            }
        }
    }
}

void hysteresis(const uchar* image, int w, int h, int high, int low, uchar* out)
{
    if (!usable(image, out, w, h))
        return;
    // out is cleared before image is read, so the two must be different buffers.
    std::fill(out, out + w * h, uchar(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image[y * w + x] > 0 && image[y * w + x] >= high && out[y * w + x] == 0)
                Trace(image, w, h, x, y, low, out);
}

void erode_1d_h(const uchar* in, uchar* out, int w, int h)
{
    filter1d(in, out, w, h, true, lesser);
}

void erode_1d_v(const uchar* in, uchar* out, int w, int h)
{
    filter1d(in, out, w, h, false, lesser);
}

void dilate_1d_h(const uchar* in, uchar* out, int w, int h)
{
    filter1d(in, out, w, h, true, greater);
}

void dilate_1d_v(const uchar* in, uchar* out, int w, int h)
{
    filter1d(in, out, w, h, false, greater);
}

void erode(const uchar* in, uchar* out, int w, int h)
{
    // A row pass followed by a column pass over its result equals a 5 x 5 minimum, because the
    // minimum of the row minima is the minimum of the square.
    erode_1d_h(in, out, w, h);
    erode_1d_v(out, out, w, h);
}

void dilate(const uchar* in, uchar* out, int w, int h)
{
    dilate_1d_h(in, out, w, h);
    dilate_1d_v(out, out, w, h);
}

void morph_open(const uchar* in, uchar* out, int w, int h)
{
    // Away from the border, bright spots narrower than five pixels vanish in the erosion; the
    // dilation then grows what is left back to about its size.
    erode(in, out, w, h);
    dilate(out, out, w, h);
}

void morph_close(const uchar* in, uchar* out, int w, int h)
{
    dilate(in, out, w, h);
    erode(out, out, w, h);
}

void canny_edge_detect(const uchar* in, int w, int h, uchar* out, double highShare)
{
    if (!usable(in, out, w, h))
        return;
    QVector<int> magnitude(w * h);
    QVector<uchar> direction(w * h);
    // in is read here and not again later, and out is first written by hysteresis, so both may be
    // the same buffer.
    calc_gradient_sobel(in, w, h, magnitude.data(), direction.data());
    QVector<uchar> thin(w * h);
    non_max_suppression(magnitude.constData(), direction.constData(), w, h, thin.data());
    int high = 0;
    int low = 0;
    estimate_threshold(thin.constData(), w, h, highShare, high, low);
    hysteresis(thin.constData(), w, h, high, low, out);
}

} // namespace canny
