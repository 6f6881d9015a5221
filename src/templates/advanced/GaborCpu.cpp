#include "templates/advanced/GaborCpu.h"

#include "templates/advanced/Gabor.h"

#include "geometry/ParallelSlices.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Rows (or columns) a slice must have before the work is split.
const int SliceGrain = 32;

// One tap of one axis: the sample lies `offset` pixels on (wrapped into the
// picture) plus the fraction of `phase`, weighted by the complex factor of
// the tap.
struct AxisTap {
    int offset;
    int phase;
    float re;
    float im;
};

struct Axis {
    std::vector<double> fractions;
    std::vector<AxisTap> taps;
};

// Taps t = -e..e sample at t * step pixels; their factor is
// gauss(t) * exp(i * frequency * t).
Axis makeAxis(int e, double step, double frequency, float sigma, int size)
{
    Axis axis;
    const float twoSigma2 = 2.0f * sigma * sigma;
    for (int t = -e; t <= e; ++t) {
        const double d = double(t) * step;
        double whole = std::floor(d);
        double fraction = d - whole;
        if (fraction > 1.0 - 1e-9) {
            fraction = 0.0;
            whole += 1.0;
        }
        if (fraction < 1e-9)
            fraction = 0.0;
        double wrapped = std::fmod(whole, double(size));
        if (wrapped < 0)
            wrapped += size;
        const int offset = std::min(size - 1, int(wrapped));
        int phase = -1;
        for (size_t p = 0; p < axis.fractions.size(); ++p)
            if (std::abs(axis.fractions[p] - fraction) < 1e-9)
                phase = int(p);
        if (phase < 0) {
            phase = int(axis.fractions.size());
            axis.fractions.push_back(fraction);
        }
        const float gauss = std::exp(-float(t * t) / twoSigma2);
        const double a = frequency * t;
        axis.taps.push_back({offset, phase, float(gauss * std::cos(a)), float(gauss * std::sin(a))});
    }
    return axis;
}

} // namespace

QImage gaborResponseCpu(const QImage& picture, float wavelength, float angleRadians, float samplingFactor,
                        bool darkness)
{
    if (picture.isNull())
        return QImage();
    const int e = Gabor::kernelRadius(wavelength);
    if (e < 0)
        return QImage();
    const float sigma = Gabor::sigma(wavelength);

    // Straight colours, as the shader reads them from its RGBA texture.
    const bool straight = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage colours = straight ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (colours.isNull())
        throw std::bad_alloc();
    const int w = colours.width();
    const int h = colours.height();
    const size_t cells = size_t(w) * size_t(h);

    // Darkness or brightness of every pixel; the shader interpolates the
    // colour first and takes the grey after, which is the same because the
    // grey is linear in the colour. Like every plane here it is first
    // written by the threads that fill it, never cleared beforehand.
    const std::unique_ptr<float[]> amplitude(new float[cells]);
    parallelSlices(h, SliceGrain, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
            float* out = amplitude.get() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                const float grey = (float(qRed(line[x])) / 255.0f * 11.0f + float(qGreen(line[x])) / 255.0f * 16.0f
                                    + float(qBlue(line[x])) / 255.0f * 5.0f)
                                   / 32.0f;
                out[x] = darkness ? 1.0f - grey : grey;
            }
        }
    });

    // Tap (u, v) samples at (X + v s, Y - u s) and weighs
    // gauss(u) gauss(v) cos(alpha u + beta v), the real part of
    // [gauss(u) e^(i alpha u)] [gauss(v) e^(i beta v)]. Taps t and -t share
    // the Gaussian, and their cosines and sines are even and odd: each pair
    // costs two products.
    const double twoPi = 6.283185307179586;
    const double alpha = twoPi * std::cos(double(angleRadians)) / double(wavelength);
    const double beta = twoPi * std::sin(double(angleRadians)) / double(wavelength);
    const Axis columns = makeAxis(e, double(samplingFactor), beta, sigma, w);
    const Axis rows = makeAxis(e, -double(samplingFactor), alpha, sigma, h);
    auto tap = [e](const Axis& axis, int t) -> const AxisTap& { return axis.taps[size_t(t + e)]; };

    const std::unique_ptr<float[]> sumRe(new float[cells]);
    const std::unique_ptr<float[]> sumIm(new float[cells]);
    const std::unique_ptr<float[]> total(new float[cells]);
    const int xPhases = int(columns.fractions.size());

    for (int rowPhase = 0; rowPhase < int(rows.fractions.size()); ++rowPhase) {
        const float fy = float(rows.fractions[size_t(rowPhase)]);

        // Row pass: the squared samples of every column phase at this row
        // phase, laid out twice so that wrapped offsets read straight on.
        parallelSlices(h, SliceGrain, [&](int begin, int end) {
            std::vector<float> samples(size_t(xPhases) * 2 * size_t(w));
            for (int y = begin; y < end; ++y) {
                const float* top = amplitude.get() + size_t(y) * w;
                const float* bottom = amplitude.get() + size_t(y + 1 < h ? y + 1 : 0) * w;
                for (int p = 0; p < xPhases; ++p) {
                    const float fx = float(columns.fractions[size_t(p)]);
                    float* q = samples.data() + size_t(p) * 2 * w;
                    for (int x = 0; x < w; ++x) {
                        const int x1 = x + 1 < w ? x + 1 : 0;
                        float v = top[x];
                        if (fx != 0.0f || fy != 0.0f) {
                            const float upper = top[x] + fx * (top[x1] - top[x]);
                            const float lower = bottom[x] + fx * (bottom[x1] - bottom[x]);
                            v = upper + fy * (lower - upper);
                        }
                        q[x] = v * v;
                        q[x + w] = v * v;
                    }
                }
                auto source = [&](const AxisTap& t) { return samples.data() + size_t(t.phase) * 2 * w + t.offset; };
                float* re = sumRe.get() + size_t(y) * w;
                float* im = sumIm.get() + size_t(y) * w;
                const AxisTap& centre = tap(columns, 0);
                const float* c = source(centre);
                for (int x = 0; x < w; ++x) {
                    re[x] = centre.re * c[x];
                    im[x] = 0.0f;
                }
                for (int t = 1; t <= e; ++t) {
                    const AxisTap& plus = tap(columns, t);
                    const float* a = source(plus);
                    const float* b = source(tap(columns, -t));
                    const float tr = plus.re;
                    const float ti = plus.im;
                    for (int x = 0; x < w; ++x) {
                        re[x] += tr * (a[x] + b[x]);
                        im[x] += ti * (a[x] - b[x]);
                    }
                }
            }
        });

        // Column pass: the row taps of this phase, the real part of the
        // complex product; a pair in one phase shares its products.
        parallelSlices(h, SliceGrain, [&](int begin, int end) {
            auto wrapRow = [h](int y) { return y < h ? y : y - h; };
            for (int y = begin; y < end; ++y) {
                float* out = total.get() + size_t(y) * w;
                if (rowPhase == 0)
                    std::fill(out, out + w, 0.0f);
                for (int t = 0; t <= e; ++t) {
                    const AxisTap& plus = tap(rows, t);
                    const AxisTap& minus = tap(rows, -t);
                    const bool pairs = t > 0 && minus.phase == plus.phase;
                    for (int side = 0; side < 2; ++side) {
                        const AxisTap* one = side == 0 ? &plus : &minus;
                        if (one->phase != rowPhase || (side == 1 && (t == 0 || pairs)))
                            continue;
                        const size_t row = size_t(wrapRow(y + one->offset)) * w;
                        const float* re = sumRe.get() + row;
                        const float* im = sumIm.get() + row;
                        const float tr = one->re;
                        const float ti = one->im;
                        if (pairs) {
                            const size_t other = size_t(wrapRow(y + minus.offset)) * w;
                            const float* re2 = sumRe.get() + other;
                            const float* im2 = sumIm.get() + other;
                            for (int x = 0; x < w; ++x)
                                out[x] += tr * (re[x] + re2[x]) - ti * (im[x] - im2[x]);
                        } else {
                            for (int x = 0; x < w; ++x)
                                out[x] += tr * re[x] - ti * im[x];
                        }
                    }
                }
            }
        });
    }

    QImage response(w, h, QImage::Format_RGB32);
    if (response.isNull())
        throw std::bad_alloc();
    uchar* bits = response.bits();
    const qsizetype stride = response.bytesPerLine();
    parallelSlices(h, SliceGrain, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const float* in = total.get() + size_t(y) * w;
            QRgb* out = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < w; ++x) {
                const float r = std::clamp(in[x] / 5.0f, 0.0f, 1.0f);
                const int grey = int(255.0f * r + 0.5f);
                out[x] = qRgb(grey, grey, grey);
            }
        }
    });
    return response;
}
