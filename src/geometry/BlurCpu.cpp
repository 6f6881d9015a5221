#include "geometry/BlurCpu.h"

#include "geometry/Blur.h"
#include "geometry/ParallelSlices.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

struct Complex {
    double re, im;
};

// Radix-2 transform of one length; the blur pads to powers of two.
class Fft
{
public:
    explicit Fft(int n) : _n(n), _rev(n), _tw(n / 2)
    {
        int bits = 0;
        while ((1 << bits) < n)
            ++bits;
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                if (i & (1 << b))
                    r |= 1 << (bits - 1 - b);
            _rev[i] = r;
        }
        for (int k = 0; k < n / 2; ++k) {
            const double a = -2.0 * 3.14159265358979323846 * k / n;
            _tw[k] = {std::cos(a), std::sin(a)};
        }
    }

    // Unscaled in both directions.
    void run(Complex* a, bool inverse) const
    {
        for (int i = 0; i < _n; ++i)
            if (i < _rev[i])
                std::swap(a[i], a[_rev[i]]);
        const double sign = inverse ? -1.0 : 1.0;
        for (int len = 2; len <= _n; len <<= 1) {
            const int half = len / 2;
            const int step = _n / len;
            for (int i = 0; i < _n; i += len) {
                Complex* lo = a + i;
                Complex* hi = lo + half;
                for (int j = 0; j < half; ++j) {
                    const Complex w = _tw[j * step];
                    const double wi = sign * w.im;
                    const double vr = hi[j].re * w.re - hi[j].im * wi;
                    const double vi = hi[j].re * wi + hi[j].im * w.re;
                    hi[j].re = lo[j].re - vr;
                    hi[j].im = lo[j].im - vi;
                    lo[j].re += vr;
                    lo[j].im += vi;
                }
            }
        }
    }

    int size() const { return _n; }

private:
    int _n;
    std::vector<int> _rev;
    std::vector<Complex> _tw;
};

// Rows (or columns) a slice must have before the work is split.
const int SliceGrain = 64;

int nextPowerOfTwo(int n)
{
    // No plane of that many cells could be had anyway.
    if (n > (1 << 30))
        throw std::bad_alloc();
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// A row-major nx x ny plane transformed in two dimensions.
class Plane
{
public:
    Plane(int nx, int ny) : _nx(nx), _ny(ny), _rowFft(nx), _colFft(ny), _data(size_t(nx) * ny) {}

    Complex* row(int y) { return _data.data() + size_t(y) * _nx; }
    void clear() { std::fill(_data.begin(), _data.end(), Complex{0, 0}); }

    // Rows at and past rowsUsed are known to be zero and are not transformed.
    void forward(int rowsUsed)
    {
        rows(0, rowsUsed, false);
        columns(false);
    }

    // Only the rows [firstRow, firstRow + rowCount) are brought back.
    void inverse(int firstRow, int rowCount)
    {
        columns(true);
        rows(firstRow, rowCount, true);
    }

    void rows(int first, int count, bool inverse)
    {
        parallelSlices(count, SliceGrain, [&](int begin, int end) {
            for (int y = first + begin; y < first + end; ++y)
                _rowFft.run(row(y), inverse);
        });
    }

    void multiply(const Plane& other)
    {
        for (size_t i = 0; i < _data.size(); ++i) {
            const Complex a = _data[i];
            const Complex b = other._data[i];
            _data[i] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
        }
    }

private:
    // Columns go through a small block of contiguous copies to keep the
    // strided reads few.
    void columns(bool inverse)
    {
        const int block = 8;
        const int blocks = (_nx + block - 1) / block;
        parallelSlices(blocks, SliceGrain, [&](int begin, int end) {
            std::vector<Complex> scratch(size_t(block) * _ny);
            for (int x0 = begin * block; x0 < std::min(_nx, end * block); x0 += block) {
                const int count = std::min(block, _nx - x0);
                for (int y = 0; y < _ny; ++y) {
                    const Complex* src = row(y) + x0;
                    for (int b = 0; b < count; ++b)
                        scratch[size_t(b) * _ny + y] = src[b];
                }
                for (int b = 0; b < count; ++b)
                    _colFft.run(scratch.data() + size_t(b) * _ny, inverse);
                for (int y = 0; y < _ny; ++y) {
                    Complex* dst = row(y) + x0;
                    for (int b = 0; b < count; ++b)
                        dst[b] = scratch[size_t(b) * _ny + y];
                }
            }
        });
    }

    int _nx, _ny;
    Fft _rowFft, _colFft;
    std::vector<Complex> _data;
};

inline int wrap(long long i, int n)
{
    const long long m = i % n;
    return int(m < 0 ? m + n : m);
}

// Offsets [-before, after] of one axis: the disc's own offsets while it fits
// in the picture, else all offsets folded into one period.
struct Axis {
    int size;
    int before;
    int after;
    bool folded;

    Axis(int size, int radius)
        : size(size), before(radius), after(radius), folded(2 * radius + 1 > size)
    {
        if (folded) {
            before = 0;
            after = size - 1;
        }
    }
    int offset(int o) const { return folded ? wrap(o, size) : o; }
    int padded() const { return size + before + after; }
};

QImage copyAsArgb32(const QImage& rgba)
{
    return rgba.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage blurRgbaCpu(const QImage& rgba, int radius)
{
    if (rgba.isNull())
        return QImage();
    if (radius < 1)
        return copyAsArgb32(rgba);
    radius = std::min(radius, Blur::maxRadius);

    const QImage src = rgba.convertToFormat(QImage::Format_RGBA8888);
    const int w = src.width();
    const int h = src.height();
    const Axis ax(w, radius);
    const Axis ay(h, radius);
    const int nx = nextPowerOfTwo(ax.padded());

    // Channels that hold one value everywhere average to that value.
    bool varies[4] = {false, false, false, false};
    {
        const uchar* first = src.constScanLine(0);
        for (int y = 0; y < h; ++y) {
            const uchar* line = src.constScanLine(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    varies[c] = varies[c] || line[4 * x + c] != first[c];
        }
    }
    // A grey picture holds the same values in its three colour channels: a
    // channel equal to an earlier one at every pixel is filtered once, and
    // the copies take its result.
    int sameAs[4] = {0, 1, 2, 3};
    for (int c = 1; c < 4; ++c) {
        if (!varies[c])
            continue;
        for (int e = 0; e < c && sameAs[c] == c; ++e) {
            if (!varies[e] || sameAs[e] != e)
                continue;
            bool equal = true;
            for (int y = 0; y < h && equal; ++y) {
                const uchar* line = src.constScanLine(y);
                for (int x = 0; x < w; ++x)
                    if (line[4 * x + c] != line[4 * x + e]) {
                        equal = false;
                        break;
                    }
            }
            if (equal)
                sameAs[c] = e;
        }
    }
    std::vector<int> channels;
    for (int c = 0; c < 4; ++c)
        if (varies[c] && sameAs[c] == c)
            channels.push_back(c);

    QImage out(w, h, QImage::Format_RGBA8888);
    {
        const uchar* first = src.constScanLine(0);
        for (int y = 0; y < h; ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    line[4 * x + c] = first[c];
        }
    }
    if (channels.empty())
        return copyAsArgb32(out);

    // Each transform carries two real jobs (one in the real, one in the
    // imaginary part). A job is one channel over a band of rows with its
    // margins; cutting the picture into bands of a shorter power of two
    // often saves more padding than the extra margins cost.
    int bands = 1;
    if (!ay.folded) {
        long long best = -1;
        for (int k = 1; k <= 8 && (h + k - 1) / k >= 1; ++k) {
            const long long rows = nextPowerOfTwo((h + k - 1) / k + ay.before + ay.after);
            const long long cost = ((long long)channels.size() * k + 1) / 2 * rows;
            if (best < 0 || cost < best) {
                best = cost;
                bands = k;
            }
        }
    }
    struct Job {
        int channel;
        int firstRow;
        int rowCount;
    };
    std::vector<Job> jobs;
    int tallest = 0;
    for (int c : channels)
        for (int b = 0; b < bands; ++b) {
            const int first = int((long long)h * b / bands);
            const int count = int((long long)h * (b + 1) / bands) - first;
            if (count > 0) {
                jobs.push_back({c, first, count});
                tallest = std::max(tallest, count);
            }
        }
    const int margins = ay.before + ay.after;
    const int ny = nextPowerOfTwo(tallest + margins);

    // The kernel is stored mirrored, so the convolution reads the padded
    // picture at +offset; the divisor is the same for every pixel because
    // the neighbours wrap.
    Plane kernel(nx, ny);
    double divisor = 0;
    std::vector<bool> kernelRows(ny, false);
    const long long r2 = (long long)radius * radius;
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            const long long d2 = (long long)x * x + (long long)y * y;
            if (d2 > r2)
                continue;
            const double weight = std::sqrt(double(d2)) / radius;
            const int ky = wrap(-(long long)ay.offset(y), ny);
            const int kx = wrap(-(long long)ax.offset(x), nx);
            kernel.row(ky)[kx].re += weight;
            kernelRows[ky] = true;
            divisor += weight;
        }
    }
    // Zero rows transform to zero; only the touched ones are worth a pass.
    for (int y = 0; y < ny; ++y)
        if (kernelRows[y])
            kernel.rows(y, 1, false);
    kernel.forward(0);

    const double scale = 1.0 / (double(nx) * ny * divisor);
    Plane plane(nx, ny);
    for (size_t pair = 0; pair < jobs.size(); pair += 2) {
        const Job* job[2] = {&jobs[pair], pair + 1 < jobs.size() ? &jobs[pair + 1] : nullptr};
        plane.clear();
        for (int part = 0; part < 2; ++part) {
            if (!job[part])
                continue;
            const int c = job[part]->channel;
            for (int v = 0; v < job[part]->rowCount + margins; ++v) {
                const uchar* line = src.constScanLine(wrap((long long)job[part]->firstRow + v - ay.before, h));
                Complex* dst = plane.row(v);
                for (int u = 0; u < ax.padded(); ++u) {
                    const double value = line[4 * wrap(u - ax.before, w) + c];
                    if (part == 0)
                        dst[u].re = value;
                    else
                        dst[u].im = value;
                }
            }
        }
        plane.forward(tallest + margins);
        plane.multiply(kernel);
        plane.inverse(ay.before, tallest);
        for (int part = 0; part < 2; ++part) {
            if (!job[part])
                continue;
            const int c = job[part]->channel;
            for (int y = 0; y < job[part]->rowCount; ++y) {
                const Complex* row = plane.row(y + ay.before) + ax.before;
                uchar* line = out.scanLine(job[part]->firstRow + y);
                for (int x = 0; x < w; ++x) {
                    const double value = part == 0 ? row[x].re : row[x].im;
                    line[4 * x + c] = uchar(std::clamp(std::floor(value * scale + 0.5), 0.0, 255.0));
                }
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        if (sameAs[c] == c)
            continue;
        for (int y = 0; y < h; ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[4 * x + c] = line[4 * x + sameAs[c]];
        }
    }
    return copyAsArgb32(out);
}

namespace {

// Squared distance transform of one line (lower envelope of parabolas).
void distance1d(const double* f, int n, double* d, std::vector<int>& v, std::vector<double>& z)
{
    const double inf = HUGE_VAL;
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
        // Values are finite, so no crossing falls at or below z[0].
        double s;
        for (;;) {
            const int p = v[k];
            s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
            if (s > z[k])
                break;
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

QImage featherRgbaCpu(const QImage& rgba, int radius)
{
    if (rgba.isNull())
        return QImage();
    if (radius < 1)
        return copyAsArgb32(rgba);
    radius = std::min(radius, Blur::maxRadius);

    const QImage src = rgba.convertToFormat(QImage::Format_RGBA8888);
    const int w = src.width();
    const int h = src.height();
    // Only distances below radius + 1 matter, and those stay inside the
    // square window of the radius; a margin of one period is always enough.
    const int mx = std::min(radius, w);
    const int my = std::min(radius, h);
    const int pw = w + 2 * mx;
    const int ph = h + 2 * my;
    // Far beyond any distance that counts, yet finite so the envelope
    // arithmetic stays exact for the distances that do.
    const double far = 1e18;

    std::vector<double> columnDist(size_t(h) * pw);
    const int longest = std::max(pw, ph);
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    for (int u = 0; u < pw; ++u) {
        const int sx = wrap(u - mx, w);
        for (int t = 0; t < ph; ++t)
            f[t] = src.constScanLine(wrap(t - my, h))[4 * sx + 3] == 255 ? 0.0 : far;
        distance1d(f.data(), ph, d.data(), v, z);
        for (int y = 0; y < h; ++y)
            columnDist[size_t(y) * pw + u] = d[y + my];
    }

    const double reach2 = double(radius + 1) * (radius + 1);
    QImage out = src.copy();
    for (int y = 0; y < h; ++y) {
        distance1d(columnDist.data() + size_t(y) * pw, pw, d.data(), v, z);
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            uchar* px = line + 4 * x;
            if (px[3] == 255)
                continue;
            const double fall = std::min(1.0, d[x + mx] / reach2);
            px[3] = uchar(std::clamp(std::floor(255.0 * (1.0 - fall) + 0.5), 0.0, 255.0));
        }
    }
    return copyAsArgb32(out);
}
