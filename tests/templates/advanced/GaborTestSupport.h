#pragma once

#include <QImage>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Pictures and a direct Gabor convolution for the filter tests, written
// from the filter's definition without any of its code.
namespace gabortest {

inline int wrapIndex(long long i, int n)
{
    return int(((i % n) + n) % n);
}

// Colour noise around mid grey; contrast 1 spans every byte value.
inline QImage noisePicture(int w, int h, unsigned seed, double contrast)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto channel = [&] { return std::clamp(int(std::lround(128 + 255 * contrast * unit(rng))), 0, 255); };
            const int r = channel(), g = channel(), b = channel();
            img.setPixel(x, y, qRgb(r, g, b));
        }
    return img;
}

// Lines of the given wavelength running along (cos a, sin a) (y down):
// dark ones (grey 0.5 - contrast at their centres) or light ones.
inline QImage gratingPicture(int w, int h, double angleDegrees, double wavelength, double contrast, bool dark)
{
    const double a = qDegreesToRadians(angleDegrees);
    const double nx = -std::sin(a), ny = std::cos(a);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double phase = 2 * M_PI * (x * nx + y * ny) / wavelength;
            const double grey = 0.5 + (dark ? -contrast : contrast) * std::cos(phase);
            const int v = std::clamp(int(std::lround(255 * grey)), 0, 255);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

inline int kernelRadius(double wavelength)
{
    const double sigma = wavelength / M_PI * std::sqrt(std::log(2.0) / 2.0) * 3.0;
    int e = int(std::ceil(std::sqrt(-2.0 * sigma * sigma * std::log(0.005))));
    return e % 2 ? e + 1 : e;
}

// Darkness (or brightness) in 0..1 of every pixel, row by row.
inline std::vector<double> amplitudes(const QImage& img, bool dark)
{
    std::vector<double> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const double grey = (qRed(p) * 11.0 + qGreen(p) * 16.0 + qBlue(p) * 5.0) / 32.0 / 255.0;
            out.push_back(dark ? 1.0 - grey : grey);
        }
    return out;
}

// Every tap of the kernel at every pixel, the sample taken bilinearly
// between pixel centres at (X + v s, Y - u s), wrapping around the edges;
// the frame is not drawn.
inline QImage directResponse(const QImage& picture, double wavelength, double angleDegrees, double s, bool dark)
{
    const double sigma = wavelength / M_PI * std::sqrt(std::log(2.0) / 2.0) * 3.0;
    const int e = kernelRadius(wavelength);
    const double a = qDegreesToRadians(angleDegrees);
    const int w = picture.width(), h = picture.height();
    const std::vector<double> amp = amplitudes(picture, dark);
    auto at = [&](long long x, long long y) { return amp[size_t(wrapIndex(y, h)) * w + wrapIndex(x, w)]; };
    QImage out(picture.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < h; ++Y)
        for (int X = 0; X < w; ++X) {
            double sum = 0;
            for (int u = -e; u <= e; ++u)
                for (int v = -e; v <= e; ++v) {
                    const double k = std::exp(-(u * u + v * v) / (2 * sigma * sigma))
                                     * std::cos(2 * M_PI * (u * std::cos(a) + v * std::sin(a)) / wavelength);
                    const double px = X + v * s, py = Y - u * s;
                    const double fx0 = std::floor(px), fy0 = std::floor(py);
                    const double fx = px - fx0, fy = py - fy0;
                    const long long x0 = (long long)fx0, y0 = (long long)fy0;
                    const double sample = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0))
                                          + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
                    sum += k * sample * sample;
                }
            const double r = std::clamp(sum / 5.0, 0.0, 1.0);
            const int g = int(std::floor(255 * r + 0.5));
            out.setPixel(X, Y, qRgb(g, g, g));
        }
    return out;
}

// Largest difference of the grey of two pictures over pixels at least
// `inset` pixels from every edge.
inline int maxGreyDiff(const QImage& a, const QImage& b, int inset = 0)
{
    int worst = 0;
    for (int y = inset; y < a.height() - inset; ++y)
        for (int x = inset; x < a.width() - inset; ++x)
            worst = std::max(worst, std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y))));
    return worst;
}

} // namespace gabortest
