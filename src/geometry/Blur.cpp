/*
 * Converts the image to RGBA8888 and filters it, first by drawing it through a shader and, when
 * that fails, with the CPU functions. The mode picks the filter, and both paths take their radius
 * from effectiveRadius. Each path works on a local image and assigns the stored result as its last
 * step, so a failure leaves the earlier result in place.
 */
#include "geometry/Blur.h"

#include "geometry/BlurCpu.h"
#include "geometry/GlQuadPass.h"

#include <QFile>
#include <QOpenGLShaderProgram>
#include <QVector2D>
#include <QtDebug>

#include <cmath>
#include <new>

namespace {

QString shaderSource(const char* name)
{
    QFile file(QStringLiteral(":/shaders/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The framebuffer hands its pixels back labelled premultiplied, but the
// shader wrote straight alpha: give the bytes the format they really have.
QImage straightLabelled(QImage image)
{
    // Relabelling leaves the bytes alone, where a conversion would divide the colours by alpha: a
    // straight red of 200 at alpha 100 would be scaled up and clipped at 255.
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        break;
    case QImage::Format_RGBA8888_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_RGBA8888);
        break;
    case QImage::Format_RGBA64_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_RGBA64);
        break;
    case QImage::Format_A2BGR30_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_BGR30);
        break;
    case QImage::Format_A2RGB30_Premultiplied:
        image.reinterpretAsFormat(QImage::Format_RGB30);
        break;
    default:
        break;
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Red, green and blue equal at every pixel.
bool isGrey(const QImage& rgba)
{
    // Relies on four bytes per pixel in the order red, green, blue, alpha; alpha is not compared.
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (line[4 * x] != line[4 * x + 1] || line[4 * x] != line[4 * x + 2])
                return false;
    }
    return true;
}

} // namespace

Blur::Blur(float radius, bool feather) : _radius(radius), _feather(feather) {}

int Blur::effectiveRadius() const
{
    // Written as a negation so that NaN also gives 0. The cap below comes before the cast, because
    // a float too large for int has no defined conversion; 7.9 gives 7.
    if (!(_radius >= 1.0f))
        return 0;
    if (_radius >= float(maxRadius))
        return maxRadius;
    return int(_radius);
}

bool Blur::process(const QImage& image)
{
    if (image.isNull())
        return false;
    return processGpu(image) || processCpu(image);
}

bool Blur::processCpu(const QImage& image)
{
    if (image.isNull())
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int r = effectiveRadius();
    QImage filtered;
    // The filters allocate large working buffers and throw when these cannot be had; here that
    // becomes a plain false.
    try {
        filtered = _feather ? featherRgbaCpu(rgba, r) : blurRgbaCpu(rgba, r);
    } catch (const std::bad_alloc&) {
        qDebug() << "Blur: out of memory";
        return false;
    } catch (...) {
        qDebug() << "Blur: filter failed";
        return false;
    }
    if (filtered.isNull())
        return false;
    _result = filtered;
    return true;
}

bool Blur::processGpu(const QImage& image)
{
    if (image.isNull() || !GlQuadPass::available())
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // A grey picture's three colour channels are one: its blur sums the grey
    // and the alpha only. The feather reads alpha alone anyway.
    const bool grey = !_feather && isGrey(rgba);
    // The radius goes into the shader text as a decimal number, so 12.7 arrives as 12.
    const QString fragment = shaderSource(_feather ? "feather.frag" : grey ? "blur_grey.frag" : "blur.frag")
                                 .arg(effectiveRadius(), 0, 10);
    const QImage drawn =
        GlQuadPass::run(rgba, shaderSource("blur.vert"), fragment, [&rgba](QOpenGLShaderProgram& program) {
            program.setUniformValue("iResolution", QVector2D(float(rgba.width()), float(rgba.height())));
            program.setUniformValue("source", 0);
        });
    if (drawn.isNull())
        return false;
    QImage filtered = straightLabelled(drawn);
    // A drawing of another size counts as a failure, which sends process on to the CPU.
    if (filtered.isNull() || filtered.size() != rgba.size())
        return false;
    _result = filtered;
    return true;
}
