#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// One oriented Gabor filter: a Gaussian-windowed cosine of the wavelength,
// its crests running along the filter's direction, applied to the squared
// darkness (or brightness) of every pixel. Pixels on lines of that direction
// and width answer brightly. The filter runs as a generated fragment shader
// in an offscreen OpenGL context when one can be had on the GUI thread, and
// otherwise on the CPU with the same maths (GaborCpu.h), so headless
// renders and the batch thread get the same responses.
class Gabor
{
public:
    // Dark: the filter works on darkness, dark lines respond. Light (and any
    // other value but Dark): on brightness. Both is for callers that run
    // the two in turn; a filter given it works on brightness.
    enum ParityMode { ParityBoth = 0, ParityDark = 1, ParityLight = 2 };
    // How wide a fan of directions a tracer erases behind each traced line
    // (3, 5, 7 or 13 of 24); the filtering itself does not read it.
    enum TraceDensity { TraceNarrow = 0, TraceNormal = 1, TraceWide = 2, TraceWidest = 3 };

    Gabor(float angle, float wavelength, float samplingFactor, ParityMode parity, TraceDensity density);

    // Filters the picture into the response, on the GPU when possible, else
    // on the CPU, and blackens a frame of about five pixels along the edges.
    // False (response unchanged) for a null picture, parameters no filter
    // can have (see isValid), or when not even the CPU had the memory.
    bool process(const QImage& picture);
    // One path only; false (response unchanged) when that path cannot run.
    bool processGpu(const QImage& picture);
    bool processCpu(const QImage& picture);

    // The last result: an opaque grey picture of the filtered one's size
    // (red = green = blue), Format_RGB32; null before the first success.
    const QImage& response() const { return _response; }

    float angle() const { return _angle; }
    float wavelength() const { return _wavelength; }
    float samplingFactor() const { return _samplingFactor; }
    ParityMode parity() const { return _parity; }
    TraceDensity traceDensity() const { return _density; }
    bool darkness() const { return _parity == ParityDark; }

    // A finite wavelength in (0, maxWavelength], finite angle and sampling factor.
    bool isValid() const;

    // The Gaussian width of a filter of one octave bandwidth.
    static float sigma(float wavelength);
    // Taps reach e pixels either way (even, where the Gaussian falls to
    // 0.005); the kernel is (2e + 1) x (2e + 1). -1 for a wavelength no
    // filter can have.
    static int kernelRadius(float wavelength);
    // Tap (row i, column j) at index i * (2e + 1) + j, u = i - e, v = j - e:
    // exp(-(u^2 + v^2) / 2 sigma^2) * cos(2 pi (u cos a + v sin a) / wavelength),
    // computed in single precision. Empty for an invalid wavelength.
    static QVector<float> kernel(float wavelength, float angleRadians);

    // The shader applies the kernel as constants, one texture read per tap;
    // beyond this many taps a side the shader is only a way to hang the card
    // and the CPU path takes over.
    static constexpr int maxGpuKernelSize = 61;
    // Wavelengths reach filters from files (a template's filter scale): a
    // bound keeps the kernel and its cost finite.
    static constexpr float maxWavelength = 64.0f;

private:
    // The generated fragment shader for a kernel of size x size taps over a
    // picture of width x height pixels.
    static QString fragmentShaderText(const QVector<float>& kernel, int size, float samplingFactor, int width,
                                      int height, bool darkness);
    void setResponse(QImage response);

    float _angle;
    float _wavelength;
    float _samplingFactor;
    ParityMode _parity;
    TraceDensity _density;
    QImage _response;
};
