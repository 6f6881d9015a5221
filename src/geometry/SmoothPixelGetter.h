#pragma once

#include "geometry/AlphaTiles.h"

class QImage;

// Bilinear reads of a picture at fractional pixel positions (pixel (i, j)
// covers [i, i+1) x [j, j+1)), as colour, grey, alpha, or levels- and
// contrast-corrected grey. Templates sample source and mask pictures with it
// once per stroke sample, so it keeps everything precomputed and allocates
// nothing. The image is not owned and never written; its owner leaves it
// unchanged while the getter reads it (the getter keeps its rows' address).
class SmoothPixelGetter
{
public:
    SmoothPixelGetter(QImage* image, unsigned int outsideColor);

    unsigned int smoothClAt(double x, double y) const;
    unsigned int smoothGsAt(double x, double y) const;
    // Inline: the mask step reads it once per width node, a million times a render.
    double smoothAlfaFlAt(double x, double y) const
    {
        if (_direct == ReadArgb32 && _width > 0 && _height > 0)
            return alfaFromRows(x, y);
        return alfaThroughTaps(x, y);
    }
    double smoothFlAt(double x, double y) const;

    unsigned int pixelAt(int x, int y, unsigned int defaultColor) const;

    double gammaFl(double v) const;
    double contrastFl(double v) const;

    // Levels on the 0..100 scale.
    void setGammaCorrection(int white, int black, int midtone);
    // -255..255; 0 and -1 (the unset value) leave values unchanged.
    void setContrastCorrection(int contrast);

    void setInvert(bool invert) { _invert = invert; }
    // A summary of the picture's alpha (not owned; null for none): alpha
    // reads whose taps lie in a uniform square take its value without
    // reading pixels. It must describe the picture as it is read.
    void setAlphaTiles(const AlphaTiles* tiles);
    bool invert() const { return _invert; }

    int width() const { return _width; }
    int height() const { return _height; }
    double contrast() const { return _contrast; }
    double contrastFactor() const { return _contrastFactor; }
    double gammaExponent() const { return _gamma; }
    double midtonePercentage() const { return _midtone; }

private:
    enum DirectRead { ReadThroughQImage = 0, ReadArgb32 = 1, ReadRgb32 = 2 };

    static double interpolate(double tl, double tr, double bl, double br, double ax, double ay)
    {
        return (tl * (1 - ax) + tr * ax) * (1 - ay) + (bl * (1 - ax) + br * ax) * ay;
    }
    // Picks the two columns (or rows) around a position and the weight of the
    // second; the position is clamped first, NaN going to 0.
    static void pickPair(double x, int size, int& first, int& second, double& weight)
    {
        if (!(x >= 0))
            x = 0;
        if (x > size - 1)
            x = size - 1;
        const int i = int(x);
        const double f = x - i;
        if (f < 0.5) {
            first = i > 0 ? i - 1 : 0;
            second = i;
            weight = f + 0.5;
        } else {
            first = i;
            second = i + 1 < size ? i + 1 : size - 1;
            weight = f - 0.5;
        }
    }
    // The four taps straight from the rows, which the pair picked lies inside.
    double alfaFromRows(double x, double y) const
    {
        int left, right, top, bottom;
        double ax, ay;
        pickPair(x, _width, left, right, ax);
        pickPair(y, _height, top, bottom, ay);
        if (_tiles) {
            // The taps lie in the grown square of the first: a uniform one
            // gives the same four values the rows would.
            const AlphaTiles::State state = _tiles->at(left, top);
            if (state != AlphaTiles::Mixed) {
                const unsigned int v = (state == AlphaTiles::Opaque) != _invert ? 255u : 0u;
                return interpolate(v, v, v, v, ax, ay) / 255.0;
            }
        }
        const unsigned int* upper = reinterpret_cast<const unsigned int*>(_bits + static_cast<long long>(top) * _stride);
        const unsigned int* lower = reinterpret_cast<const unsigned int*>(_bits + static_cast<long long>(bottom) * _stride);
        const unsigned int flip = _invert ? 0xffffffffu : 0u;
        return interpolate((upper[left] ^ flip) >> 24, (upper[right] ^ flip) >> 24, (lower[left] ^ flip) >> 24,
                           (lower[right] ^ flip) >> 24, ax, ay)
            / 255.0;
    }
    double alfaThroughTaps(double x, double y) const;

    struct Taps {
        unsigned int tl, tr, bl, br;
        double ax, ay;
    };
    bool taps(double x, double y, Taps& t) const;
    unsigned int readPixel(int x, int y) const;

    QImage* _image;
    unsigned int _outside;
    int _width = 0;
    int _height = 0;
    double _white = -1;
    double _black = -1;
    double _midtone = -1;
    double _contrast = -1;
    double _gamma = 1;
    double _whiteFl = -1;
    double _blackFl = -1;
    double _range = 1;
    double _contrastFactor = 1;
    bool _invert = false;
    const AlphaTiles* _tiles = nullptr;
    // How rows can be read without QImage::pixel's per-call conversion.
    int _direct = 0;
    const unsigned char* _bits = nullptr;
    long long _stride = 0;
};
