/*
 * Fetches the OpenGL 2.1 functions of a desktop context, or null where they are unavailable, and
 * expands a 2D transform into a 4x4 matrix for OpenGL.
 */
#include "geometry/GlFunctions.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QTransform>

QOpenGLFunctions_2_1* glFunctionsOf(QOpenGLContext* context)
{
    if (!context || context->isOpenGLES())
        return nullptr;
    auto* f = context->versionFunctions<QOpenGLFunctions_2_1>();
    if (!f || !f->initializeOpenGLFunctions())
        return nullptr;
    return f;
}

void glColumnMatrix(const QTransform& t, double m[16])
{
    // Each four values form one column; z passes through unchanged, and the perspective terms m13,
    // m23 and m33 fill the w row.
    const double values[16] = {t.m11(), t.m12(), 0, t.m13(), t.m21(), t.m22(), 0, t.m23(),
                               0,       0,       1, 0,       t.dx(),  t.dy(),  0, t.m33()};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
}

void glColumnMatrix(const QTransform& t, float m[16])
{
    double values[16];
    glColumnMatrix(t, values);
    for (int i = 0; i < 16; ++i)
        m[i] = float(values[i]);
}
