#pragma once

class QOpenGLContext;
class QOpenGLFunctions_2_1;
class QTransform;

// The fixed-function 2.1 entry points of `context`, resolved; null for no
// context, an OpenGL ES context, or functions that cannot be resolved.
// Callers that draw or free GL names go quiet on null.
QOpenGLFunctions_2_1* glFunctionsOf(QOpenGLContext* context);

// The transform as the 4 x 4 matrix OpenGL loads, in column order.
void glColumnMatrix(const QTransform& t, float m[16]);
void glColumnMatrix(const QTransform& t, double m[16]);
