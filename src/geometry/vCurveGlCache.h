#pragma once

#include <QPointer>
#include <QVector>

class QOpenGLContext;

// The OpenGL names a curve keeps (display list, vertex buffer) together with
// the context they live in. They go with the curve: at once when that context
// is current on the releasing thread, otherwise at the context's next paint
// on its own thread, or with the context itself.
class vCurveGlCache
{
public:
    vCurveGlCache() = default;
    // A copy of a curve owns no OpenGL names.
    vCurveGlCache(const vCurveGlCache&) {}
    vCurveGlCache& operator=(const vCurveGlCache&) { return *this; }
    ~vCurveGlCache();

    // Ties the names to the current context; names made in another context
    // are let go first. False when no usable context is current.
    bool bind();
    void release();

    unsigned int list = 0;
    unsigned int buffer = 0;

    // Frees the names let go while `context` was not current; `context`
    // must be current on the calling thread.
    static void collect(QOpenGLContext* context);
    // Names waiting for their context (for tests).
    static int pendingCount(QOpenGLContext* context);

    // For other owners of display lists. `track` makes the context known, so
    // that names let go while it is not current wait for it; `releaseLists`
    // frees lists made in `context` at once when it is current, otherwise at
    // its next collect; a context that is gone took them along.
    static void track(QOpenGLContext* context);
    static void releaseLists(QOpenGLContext* context, const QVector<unsigned int>& lists);
    // The same for vertex buffers.
    static void releaseBuffers(QOpenGLContext* context, const QVector<unsigned int>& buffers);

private:
    QPointer<QOpenGLContext> _context;
};
