#include "geometry/Blur.h"

#include "geometry/BlurCpu.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QThread>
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
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (line[4 * x] != line[4 * x + 1] || line[4 * x] != line[4 * x + 2])
                return false;
    }
    return true;
}

// Leaves no context of ours current on a thread that may end, and gives a
// caller that was drawing with a context of its own that context back.
struct DoneCurrent {
    QOpenGLContext& context;
    QOpenGLContext* previous;
    QSurface* previousSurface;
    ~DoneCurrent()
    {
        context.doneCurrent();
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
    }
};

} // namespace

Blur::Blur(float radius, bool feather) : _radius(radius), _feather(feather) {}

int Blur::effectiveRadius() const
{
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
    if (image.isNull())
        return false;
    // Offscreen surfaces may be backed by windows, which only the GUI thread
    // may make; other threads (readers, batch) take the CPU path.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;

    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width();
    const int height = rgba.height();

    // Compatibility profile, few samples: the fixed-function era that every
    // driver we meet offers.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);

    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;

    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!surface.isValid()) {
        qDebug() << "Surface Failed";
        return false;
    }
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.isValid()) {
        qDebug() << "Context Failed";
        return false;
    }
    // Declared before every GL object, so it runs after they are released.
    DoneCurrent done{context, previous, previousSurface};
    if (!context.makeCurrent(&surface)) {
        qDebug() << "Context Failed";
        return false;
    }
    QOpenGLFunctions* gl = context.functions();

    gl->glClearColor(1.0f, 0.1f, 0.25f, 1.0f);
    gl->glViewport(0, 0, width, height);

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setSamples(0);
    QOpenGLFramebufferObject fbo(width, height, fboFormat);
    // A framebuffer that cannot be drawn into would hand back garbage as a result.
    if (!fbo.isValid() || !fbo.bind())
        return false;

    static const float vertices[] = {
        1.0f,  1.0f,  0.0f, 1.0f, 1.0f, //
        1.0f,  -1.0f, 0.0f, 1.0f, 0.0f, //
        -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, //
        -1.0f, 1.0f,  0.0f, 0.0f, 1.0f,
    };
    static const unsigned int indices[] = {0, 1, 3, 1, 2, 3};
    QOpenGLBuffer vbo(QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer ibo(QOpenGLBuffer::IndexBuffer);
    if (!vbo.create() || !ibo.create())
        return false;
    vbo.setUsagePattern(QOpenGLBuffer::StaticDraw);
    ibo.setUsagePattern(QOpenGLBuffer::StaticDraw);
    vbo.bind();
    vbo.allocate(vertices, sizeof(vertices));
    ibo.bind();
    ibo.allocate(indices, sizeof(indices));

    // A grey picture's three colour channels are one: its blur sums the grey
    // and the alpha only. The feather reads alpha alone anyway.
    const bool grey = !_feather && isGrey(rgba);
    const QString vertexSource = shaderSource("blur.vert");
    const QString fragmentSource = shaderSource(_feather ? "feather.frag" : grey ? "blur_grey.frag" : "blur.frag")
                                       .arg(effectiveRadius(), 0, 10);
    QOpenGLShaderProgram program;
    if (vertexSource.isEmpty() || fragmentSource.isEmpty()
        || !program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource)
        || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource))
        return false;
    program.bindAttributeLocation("aPos", 0);
    program.bindAttributeLocation("aTexCoord", 1);
    if (!program.link() || !program.bind())
        return false;
    program.enableAttributeArray(0);
    program.setAttributeBuffer(0, GL_FLOAT, 0, 3, 5 * sizeof(float));
    program.enableAttributeArray(1);
    program.setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 2, 5 * sizeof(float));

    QOpenGLTexture texture(rgba.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
    if (!texture.isCreated())
        return false;
    texture.setMinificationFilter(QOpenGLTexture::Nearest);
    texture.setMagnificationFilter(QOpenGLTexture::Linear);
    texture.setWrapMode(QOpenGLTexture::Repeat);
    texture.bind(0);
    program.setUniformValue("iResolution", QVector2D(float(width), float(height)));
    program.setUniformValue("source", 0);

    // Errors left from setting up must not be taken for a failed draw.
    for (int i = 0; i < 16 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    gl->glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    const bool drawn = gl->glGetError() == GL_NO_ERROR;
    fbo.release();

    if (!drawn)
        return false;
    QImage filtered = straightLabelled(fbo.toImage());
    if (filtered.isNull() || filtered.size() != rgba.size())
        return false;
    texture.release();
    program.release();
    _result = filtered;
    return true;
}
