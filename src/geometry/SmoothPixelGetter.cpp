/*
 * Samples a picture between its pixels by blending the four nearest ones. The constructor fixes
 * the size, the row address and the way pixels are decoded; each smooth read then picks its taps,
 * reads them with the inversion already applied, and interpolates. Levels and contrast act only on
 * smoothFlAt, whose grey passes through both after the blend.
 */
#include "geometry/SmoothPixelGetter.h"

#include "geometry/AlphaTiles.h"

#include <QImage>

#include <cmath>

namespace {

// The weights for red, green and blue add up to 32, so white stays 255; pure red gives 11 * 255 /
// 32 = 87, rounded down.
inline unsigned int grey(unsigned int c)
{
    return (11 * ((c >> 16) & 0xff) + 16 * ((c >> 8) & 0xff) + 5 * (c & 0xff)) / 32;
}

} // namespace

SmoothPixelGetter::SmoothPixelGetter(QImage* image, unsigned int outsideColor)
    : _image(image), _outside(outsideColor)
{
    // A null image leaves width and height at 0, which turns every later read into the outside
    // colour or the caller's default.
    if (_image && !_image->isNull()) {
        _width = _image->width();
        _height = _image->height();
        switch (_image->format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            _direct = ReadArgb32;
            break;
        case QImage::Format_RGB32:
            _direct = ReadRgb32;
            break;
        default:
            _direct = ReadThroughQImage;
        }
        // Read through the image's const side, which never detaches it: the
        // rows stay where they are for as long as the getter reads them.
        const QImage& constant = *_image;
        _bits = constant.constBits();
        _stride = constant.bytesPerLine();
    }
}

void SmoothPixelGetter::setAlphaTiles(const AlphaTiles* tiles)
{
    // A summary of another size describes some other picture.
    _tiles = tiles && tiles->width() == _width && tiles->height() == _height ? tiles : nullptr;
}

unsigned int SmoothPixelGetter::readPixel(int x, int y) const
{
    // Inversion flips all four bytes, alpha included, for the outside colour as for pixels: opaque
    // becomes transparent.
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return _invert ? ~_outside : _outside;
    unsigned int c;
    switch (_direct) {
    case ReadArgb32:
        c = reinterpret_cast<const unsigned int*>(_bits + qptrdiff(y) * _stride)[x];
        break;
    case ReadRgb32:
        // The top byte of an RGB32 word carries no alpha, so it is forced to opaque before any
        // inversion.
        c = 0xff000000u | reinterpret_cast<const unsigned int*>(_bits + qptrdiff(y) * _stride)[x];
        break;
    default:
        c = _image->pixel(x, y);
    }
    return _invert ? ~c : c;
}

unsigned int SmoothPixelGetter::pixelAt(int x, int y, unsigned int defaultColor) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return _invert ? ~defaultColor : defaultColor;
    return readPixel(x, y);
}

// Positions are clamped into the picture, so the outside colour stands in only when the picture is
// empty. Pixel centres lie at halves: x = 2.2 in a width of 10 blends columns 1 and 2 with weight
// 0.7 on column 2, its distance from the centre at 1.5.
bool SmoothPixelGetter::taps(double x, double y, Taps& t) const
{
    if (_width <= 0 || _height <= 0)
        return false;
    int left, right, top, bottom;
    pickPair(x, _width, left, right, t.ax);
    pickPair(y, _height, top, bottom, t.ay);
    t.tl = readPixel(left, top);
    t.tr = readPixel(right, top);
    t.bl = readPixel(left, bottom);
    t.br = readPixel(right, bottom);
    return true;
}

unsigned int SmoothPixelGetter::smoothClAt(double x, double y) const
{
    Taps t;
    if (!taps(x, y, t))
        return _invert ? ~_outside : _outside;
    unsigned int result = 0;
    // Each byte is blended by itself, alpha too, and the fraction is dropped; a mean of bytes
    // stays within 255, so nothing spills into the next channel.
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = interpolate((t.tl >> shift) & 0xff, (t.tr >> shift) & 0xff,
                                     (t.bl >> shift) & 0xff, (t.br >> shift) & 0xff, t.ax, t.ay);
        result |= (unsigned int)(v) << shift;
    }
    return result;
}

unsigned int SmoothPixelGetter::smoothGsAt(double x, double y) const
{
    Taps t;
    if (!taps(x, y, t))
        return grey(_invert ? ~_outside : _outside);
    return (unsigned int)(interpolate(grey(t.tl), grey(t.tr), grey(t.bl), grey(t.br), t.ax, t.ay));
}

double SmoothPixelGetter::alfaThroughTaps(double x, double y) const
{
    Taps t;
    if (!taps(x, y, t))
        return ((_invert ? ~_outside : _outside) >> 24) / 255.0;
    return interpolate(t.tl >> 24, t.tr >> 24, t.bl >> 24, t.br >> 24, t.ax, t.ay) / 255.0;
}

double SmoothPixelGetter::smoothFlAt(double x, double y) const
{
    Taps t;
    double v;
    if (taps(x, y, t))
        v = interpolate(grey(t.tl), grey(t.tr), grey(t.bl), grey(t.br), t.ax, t.ay) / 255.0;
    else
        v = grey(_invert ? ~_outside : _outside) / 255.0;
    return contrastFl(gammaFl(v));
}

void SmoothPixelGetter::setGammaCorrection(int white, int black, int midtone)
{
    _white = white;
    _black = black;
    _whiteFl = white / 100.0;
    _blackFl = black / 100.0;
    _range = _whiteFl - _blackFl;
    if (white == black) {
        // No range left: the levels become a threshold at the black point, and
        // the midtone only keeps its sign (negative still means "off").
        _midtone = midtone >= black ? 50 : -1;
        _gamma = 1;
        return;
    }
    // Places the midtone as a percentage between black and white: white 90, black 10, midtone 30
    // give 25, hence an exponent of 1 / 5.5, about 0.18, which brightens. A negative result
    // switches gammaFl off.
    _midtone = (midtone - black) * 100.0 / (white - black);
    const double g = _midtone / 100.0;
    if (g < 0.5)
        _gamma = 1 / (1 + 9 * (1 - 2 * g));
    else if (g > 0.5)
        // A midtone beyond the white point would give a negative exponent,
        // which sends black to infinity; it saturates at the white point.
        _gamma = g < 1 ? 1 / (2 - 2 * g) : HUGE_VAL;
    else
        _gamma = 1;
}

double SmoothPixelGetter::gammaFl(double v) const
{
    if (_midtone < 0)
        return v;
    double t;
    if (_range == 0)
        t = v >= _blackFl ? 1 : 0;
    else
        t = (v - _blackFl) / _range;
    // Below the black point the power would be NaN; above white it would overshoot.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // Here t lies strictly between 0 and 1, so an infinite exponent gives 0 and only values at the
    // white point stay 1.
    return std::pow(t, _gamma);
}

void SmoothPixelGetter::setContrastCorrection(int contrast)
{
    _contrast = contrast;
    // Contrast 0 gives a factor of 1, 255 gives 129.5 and -255 gives 0; 259 would divide by zero.
    _contrastFactor = (contrast + 255.0) * 259.0 / ((259.0 - contrast) * 255.0);
}

double SmoothPixelGetter::contrastFl(double v) const
{
    if (_contrast == 0 || _contrast == -1)
        return v;
    // Stretches around middle grey, which stays put: a factor of 2 takes 0.6 to 0.7, and results
    // outside 0..1 are cut off.
    const double r = 0.5 + _contrastFactor * (v - 0.5);
    return r < 0 ? 0 : (r > 1 ? 1 : r);
}
