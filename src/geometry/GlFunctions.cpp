#include "geometry/GlFunctions.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

QOpenGLFunctions_2_1* glFunctionsOf(QOpenGLContext* context)
{
    if (!context || context->isOpenGLES())
        return nullptr;
    auto* f = context->versionFunctions<QOpenGLFunctions_2_1>();
    if (!f || !f->initializeOpenGLFunctions())
        return nullptr;
    return f;
}
