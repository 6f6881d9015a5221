/*
 * Runs one oriented filter over a picture and keeps the result as a grey image. process() tries
 * the GPU path and falls back to the CPU path: the first writes the kernel as constants into a
 * generated fragment shader and lets GlQuadPass draw the picture through it, the second hands the
 * same parameters to gaborResponseCpu. Both end in setResponse(), the one place that changes
 * _response, so a failed run leaves the earlier result standing. The angle is held in degrees and
 * turned into radians for the kernel.
 */
#include "templates/advanced/Gabor.h"

#include "templates/advanced/GaborCpu.h"

#include "geometry/GlQuadPass.h"

#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QPen>
#include <QtDebug>

#include <cmath>
#include <new>

namespace {

// The varying must keep the name and type that the generated fragment shader declares, or the two
// do not link.
const char* const vertexShaderText = "attribute vec3 aPos;\n"
                                     "attribute vec2 aTexCoord;\n"
                                     "varying vec2 qt_TexCoord0;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    gl_Position = vec4(aPos, 1.0);\n"
                                     "    qt_TexCoord0 = aTexCoord;\n"
                                     "}\n";

bool finite(float value)
{
    return std::isfinite(value);
}

} // namespace

Gabor::Gabor(float angle, float wavelength, float samplingFactor, ParityMode parity, TraceDensity density)
    : _angle(angle), _wavelength(wavelength), _samplingFactor(samplingFactor), _parity(parity), _density(density)
{
}

bool Gabor::isValid() const
{
    return finite(_angle) && finite(_samplingFactor) && kernelRadius(_wavelength) >= 0;
}

float Gabor::sigma(float wavelength)
{
    // Comes to about 0.562 times the wavelength: 10 gives 5.62.
    return wavelength / float(M_PI) * 0.5887050112577373f * 3.0f;
}

int Gabor::kernelRadius(float wavelength)
{
    // Written as negated comparisons so that NaN, which fails both, is rejected too; isValid()
    // relies on this for the wavelength.
    if (!(wavelength > 0.0f) || !(wavelength <= maxWavelength))
        return -1;
    const float s = sigma(wavelength);
    // Solves exp(-e^2 / 2s^2) = 0.005 for e. A wavelength of 10 gives 18.3, rounded up to 19 and
    // then to the even 20, so the kernel is 41 taps a side.
    int e = int(std::ceil(std::sqrt(-2.0f * s * s * -5.298317366548036f)));
    if (e % 2 != 0)
        ++e;
    return e;
}

QVector<float> Gabor::kernel(float wavelength, float angleRadians)
{
    const int e = kernelRadius(wavelength);
    if (e < 0 || !finite(angleRadians))
        return QVector<float>();
    const int size = 2 * e + 1;
    const float s = sigma(wavelength);
    const float c = std::cos(angleRadians);
    const float sn = std::sin(angleRadians);
    const float twoPi = 2.0f * float(M_PI);
    QVector<float> taps(size * size);
    for (int i = 0; i < size; ++i) {
        const float u = float(i - e);
        for (int j = 0; j < size; ++j) {
            const float v = float(j - e);
            // At angle 0 the cosine varies with the row offset u alone, so the crests run along
            // the rows; the centre tap is 1 at any angle.
            taps[i * size + j] = std::exp(-(u * u + v * v) / (2.0f * s * s)) * std::cos(twoPi * (u * c + v * sn) / wavelength);
        }
    }
    return taps;
}

QString Gabor::fragmentShaderText(const QVector<float>& kernel, int size, float samplingFactor, int width,
                                  int height, bool darkness)
{
    const int e = size / 2;
    QString text;
    text.reserve(size * size * 110 + 600);
    text += QStringLiteral("varying vec2 qt_TexCoord0;\n"
                           "uniform sampler2D img_texture;\n"
                           "float cgray(vec4 c)\n"
                           "{\n");
    // The weights add up to 32, so a lies between 0 and 1; for darkness, white gives 0 and black
    // 1.
    text += darkness ? QStringLiteral("  float a = 1. - (c.r*11. + c.g*16. + c.b*5.)/32.;\n")
                     : QStringLiteral("  float a = (c.r*11. + c.g*16. + c.b*5.)/32.;\n");
    text += QStringLiteral("  return a*a;\n"
                           "}\n"
                           "void main()\n"
                           "{\n"
                           "  float average=0.;\n"
                           "  vec4 c;\n");
    // A tap between texels mixes its neighbours itself: at a scale of
    // exactly one a driver may take either of the texture's two filters by
    // a rounding error, so the texture is read at texel centres only, where
    // both give the texel.
    const QString add = QStringLiteral("      average += (%1)*cgray(c);\n");
    // The shortest form may print a whole number without a point, which vec2() accepts; the
    // weights given to mix() lie strictly between 0 and 1, so they print as floats.
    auto number = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    auto read = [&](double column, double row) {
        return QStringLiteral("texture2D(img_texture, qt_TexCoord0 + vec2(%1, %2))")
            .arg(number(column / width), number(row / height));
    };
    for (int i = 0; i < size; ++i) {
        text += QStringLiteral("// j: %1\n").arg(i);
        const double u = i - e;
        for (int j = 0; j < size; ++j) {
            const double v = j - e;
            const double dx = v * samplingFactor;
            const double dy = u * samplingFactor;
            double x0 = std::floor(dx), y0 = std::floor(dy);
            double fx = dx - x0, fy = dy - y0;
            // A fraction this close to 1 is taken as the next texel missed by a rounding error:
            // 2.9999999 becomes column 3 with fx = 0, which saves a mix.
            if (fx > 1.0 - 1e-6) {
                x0 += 1.0;
                fx = 0.0;
            }
            if (fy > 1.0 - 1e-6) {
                y0 += 1.0;
                fy = 0.0;
            }
            const bool betweenColumns = fx >= 1e-6;
            const bool betweenRows = fy >= 1e-6;
            QString sample;
            // The cost of a tap depends on its position: one read on a texel, two between
            // neighbours along one axis, four along both.
            if (!betweenColumns && !betweenRows) {
                sample = read(x0, y0);
            } else if (!betweenRows) {
                sample = QStringLiteral("mix(%1, %2, %3)").arg(read(x0, y0), read(x0 + 1, y0), number(fx));
            } else if (!betweenColumns) {
                sample = QStringLiteral("mix(%1, %2, %3)").arg(read(x0, y0), read(x0, y0 + 1), number(fy));
            } else {
                sample = QStringLiteral("mix(mix(%1, %2, %5), mix(%3, %4, %5), %6)")
                             .arg(read(x0, y0), read(x0 + 1, y0), read(x0, y0 + 1), read(x0 + 1, y0 + 1),
                                  number(fx), number(fy));
            }
            text += QStringLiteral("      c = ") + sample + QStringLiteral(";\n");
            text += add.arg(double(kernel[i * size + j]), 0, 'f', 6);
        }
    }
    // The division by 5 and the clamp match those of gaborResponseCpu, so both paths share one
    // brightness scale; negative sums turn black.
    text += QStringLiteral("  average = average/5.;\n"
                           "  if (average < 0.)\n"
                           "    average= 0.;\n"
                           "  if (average > 1.)\n"
                           "    average = 1.;\n"
                           "  gl_FragColor = vec4(average, average, average, 1.);\n"
                           "}\n");
    return text;
}

bool Gabor::process(const QImage& picture)
{
    if (picture.isNull() || !isValid())
        return false;
    return processGpu(picture) || processCpu(picture);
}

bool Gabor::processCpu(const QImage& picture)
{
    if (picture.isNull() || !isValid())
        return false;
    QImage filtered;
    // gaborResponseCpu throws when it runs out of memory; catching here turns that into a plain
    // false for the caller.
    try {
        filtered = gaborResponseCpu(picture, _wavelength, _angle * float(M_PI) / 180.0f, _samplingFactor, darkness());
    } catch (const std::bad_alloc&) {
        qDebug() << "Gabor: out of memory";
        return false;
    } catch (...) {
        qDebug() << "Gabor: filter failed";
        return false;
    }
    if (filtered.isNull())
        return false;
    setResponse(filtered);
    return true;
}

bool Gabor::processGpu(const QImage& picture)
{
    if (picture.isNull() || !isValid() || !GlQuadPass::available())
        return false;
    const int e = kernelRadius(_wavelength);
    const int size = 2 * e + 1;
    // A wavelength of 16 gives 61 taps a side and still passes; 17 gives 65 and is left to the CPU
    // path.
    if (size > maxGpuKernelSize)
        return false;
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return false;
    const QVector<float> taps = kernel(_wavelength, _angle * float(M_PI) / 180.0f);
    // fragmentShaderText() indexes size * size taps without a check of its own, so a mismatch must
    // stop here.
    if (taps.size() != size * size)
        return false;
    const QImage drawn = GlQuadPass::run(
        rgba, QString::fromLatin1(vertexShaderText),
        fragmentShaderText(taps, size, _samplingFactor, rgba.width(), rgba.height(), darkness()),
        [](QOpenGLShaderProgram& program) { program.setUniformValue("img_texture", 0); });
    if (drawn.isNull())
        return false;
    const QImage result = drawn.convertToFormat(QImage::Format_RGB32);
    if (result.isNull() || result.size() != rgba.size())
        return false;
    setResponse(result);
    return true;
}

void Gabor::setResponse(QImage response)
{
    QPainter painter(&response);
    painter.setPen(QPen(QBrush(Qt::black), 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(response.rect());
    // The painter has to let go of the image before it is copied to the member.
    painter.end();
    _response = response;
}
