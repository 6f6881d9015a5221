#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QOpenGLShaderProgram;

// One pass of a fragment shader over a picture, for the GPU filters: the
// picture as texture 0 (mirrored for GL's rows), a quad over the whole of an
// offscreen framebuffer of the picture's size, on a context of our own
// (compatibility profile, no multisampling), the caller's context made
// current again afterwards. The vertex shader takes `aPos` and `aTexCoord`.
// Any failure gives a null image: the caller then takes its CPU path.
class GlQuadPass
{
public:
    // Sets the program's uniforms; the texture is bound to unit 0.
    using Uniforms = std::function<void(QOpenGLShaderProgram&)>;

    // Offscreen surfaces may be backed by windows, which only the GUI thread
    // of a GUI application may make; other threads (readers, batch) take
    // the CPU path.
    static bool available();

    // The framebuffer's pixels after drawing `rgba` (RGBA8888) through the
    // shaders, as the framebuffer hands them back.
    static QImage run(const QImage& rgba, const QString& vertexShader, const QString& fragmentShader,
                      const Uniforms& uniforms);
};
