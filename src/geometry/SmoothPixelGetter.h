#pragma once

class QImage;

// Bilinear reads of a picture at fractional pixel positions (pixel (i, j)
// covers [i, i+1) x [j, j+1)), as colour, grey, alpha, or levels- and
// contrast-corrected grey. Templates sample source and mask pictures with it
// once per stroke sample, so it keeps everything precomputed and allocates
// nothing. The image is not owned and never written.
class SmoothPixelGetter
{
public:
    SmoothPixelGetter(QImage* image, unsigned int outsideColor);

    unsigned int smoothClAt(double x, double y) const;
    unsigned int smoothGsAt(double x, double y) const;
    double smoothAlfaFlAt(double x, double y) const;
    double smoothFlAt(double x, double y) const;

    unsigned int pixelAt(int x, int y, unsigned int defaultColor) const;

    double gammaFl(double v) const;
    double contrastFl(double v) const;

    // Levels on the 0..100 scale.
    void setGammaCorrection(int white, int black, int midtone);
    // -255..255; 0 and -1 (the unset value) leave values unchanged.
    void setContrastCorrection(int contrast);

    void setInvert(bool invert) { _invert = invert; }
    bool invert() const { return _invert; }

    int width() const { return _width; }
    int height() const { return _height; }
    double contrast() const { return _contrast; }
    double contrastFactor() const { return _contrastFactor; }
    double gammaExponent() const { return _gamma; }
    double midtonePercentage() const { return _midtone; }

private:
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
    // How rows can be read without QImage::pixel's per-call conversion.
    int _direct = 0;
};
