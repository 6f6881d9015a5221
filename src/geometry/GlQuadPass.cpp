/*
 * Draws a picture through a pair of shaders into an offscreen framebuffer and reads the pixels
 * back. A call builds all it needs in an order the teardown relies on: surface, context, the guard
 * that restores the caller's context, then the GL objects, which are destroyed in reverse while
 * the context is still current. A step that fails returns a null image at once and leaves the
 * cleanup to the destructors.
 */
#include "geometry/GlQuadPass.h"
#include "model/DebugLog.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QThread>
#include <QtDebug>

namespace {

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

bool GlQuadPass::available()
{
    // The cast gives null without an application or with a console one, so the thread test
    // dereferences an instance that exists.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QImage GlQuadPass::run(const QImage& rgba, const QString& vertexShader, const QString& fragmentShader,
                       const Uniforms& uniforms)
{
    if (rgba.isNull() || !available())
        return QImage();
    const int width = rgba.width();
    const int height = rgba.height();

    // Compatibility profile, no multisampling: a full-screen quad has no
    // edges to smooth, and the fixed-function era is what every driver offers.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(0);

    // Taken before our own context becomes current; afterwards currentContext() would answer ours
    // and the caller's would be lost.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;

    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    if (!surface.isValid()) {
        qCDebug(debugLog) << "Surface Failed";
        return QImage();
    }
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.isValid()) {
        qCDebug(debugLog) << "Context Failed";
        return QImage();
    }
    // Declared before every GL object, so it runs after they are released.
    DoneCurrent done{context, previous, previousSurface};
    if (!context.makeCurrent(&surface)) {
        qCDebug(debugLog) << "Context Failed";
        return QImage();
    }
    QOpenGLFunctions* gl = context.functions();

    // The framebuffer and the texture both take the picture's size, so the limit is tested before
    // either is created.
    GLint maxTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (width > maxTexture || height > maxTexture)
        return QImage();
    gl->glViewport(0, 0, width, height);

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setSamples(0);
    QOpenGLFramebufferObject fbo(width, height, fboFormat);
    // A framebuffer that cannot be drawn into would hand back undefined
    // pixels as a result.
    if (!fbo.isValid() || !fbo.bind())
        return QImage();

    // Each vertex is x, y, z, then u, v: five floats, so the stride is 20 bytes and the texture
    // coordinates start at byte 12.
    static const float vertices[] = {
        1.0f,  1.0f,  0.0f, 1.0f, 1.0f, //
        1.0f,  -1.0f, 0.0f, 1.0f, 0.0f, //
        -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, //
        -1.0f, 1.0f,  0.0f, 0.0f, 1.0f,
    };
    // Two triangles that share the diagonal from vertex 1 (bottom right) to vertex 3 (top left).
    static const unsigned int indices[] = {0, 1, 3, 1, 2, 3};
    QOpenGLBuffer vbo(QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer ibo(QOpenGLBuffer::IndexBuffer);
    if (!vbo.create() || !ibo.create())
        return QImage();
    vbo.setUsagePattern(QOpenGLBuffer::StaticDraw);
    ibo.setUsagePattern(QOpenGLBuffer::StaticDraw);
    vbo.bind();
    vbo.allocate(vertices, sizeof(vertices));
    // Must stay bound until the draw: glDrawElements gets a null pointer, which means offset 0 in
    // the bound index buffer.
    ibo.bind();
    ibo.allocate(indices, sizeof(indices));

    QOpenGLShaderProgram program;
    if (vertexShader.isEmpty() || fragmentShader.isEmpty()
        || !program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader)
        || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader))
        return QImage();
    // Locations take effect at link time, so they are bound before link() and match the attribute
    // arrays 0 and 1 set up below.
    program.bindAttributeLocation("aPos", 0);
    program.bindAttributeLocation("aTexCoord", 1);
    if (!program.link() || !program.bind())
        return QImage();
    program.enableAttributeArray(0);
    program.setAttributeBuffer(0, GL_FLOAT, 0, 3, 5 * sizeof(float));
    program.enableAttributeArray(1);
    program.setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 2, 5 * sizeof(float));

    // The flip puts the picture's bottom row at v = 0, the quad's lower corners; toImage() turns
    // the rows back to top first.
    QOpenGLTexture texture(rgba.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
    if (!texture.isCreated())
        return QImage();
    texture.setMinificationFilter(QOpenGLTexture::Nearest);
    texture.setMagnificationFilter(QOpenGLTexture::Linear);
    texture.setWrapMode(QOpenGLTexture::Repeat);
    texture.bind(0);
    // Called with the program bound, so values can be set directly; an empty function is skipped
    // because calling it would throw.
    if (uniforms)
        uniforms(program);

    // Errors left from setting up must not be taken for a failed draw.
    for (int i = 0; i < 16 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    gl->glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    const bool drawn = gl->glGetError() == GL_NO_ERROR;
    fbo.release();
    if (!drawn)
        return QImage();
    // Copies the pixels into memory of the image's own, so the result outlives the framebuffer and
    // the context.
    const QImage result = fbo.toImage();
    texture.release();
    program.release();
    return result;
}
