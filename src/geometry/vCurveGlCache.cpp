/*
 * Frees OpenGL names in the context that made them, even if their owner lets go while another
 * context, or none, is current. Releases go through releaseNames, which deletes at once in the
 * current context and otherwise queues the names by context. A later bind, track or collect with
 * that context current empties the queue, while the context's destruction discards it. One mutex
 * guards both the queues and the set of known contexts.
 */
#include "geometry/vCurveGlCache.h"

#include "geometry/GlFunctions.h"

#include <QHash>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QSet>
#include <QVector>

namespace {

struct Pending
{
    QVector<unsigned int> lists;
    QVector<unsigned int> buffers;
};

// This mutex is not recursive: code holding it must not call watch, collect or releaseNames, which
// lock it themselves.
QMutex& graveMutex()
{
    static QMutex mutex;
    return mutex;
}

// Names waiting for their context to be current again, by context.
QHash<QOpenGLContext*, Pending>& graveyard()
{
    static QHash<QOpenGLContext*, Pending> pending;
    return pending;
}

QSet<QOpenGLContext*>& watched()
{
    static QSet<QOpenGLContext*> contexts;
    return contexts;
}

void freeNames(QOpenGLFunctions_2_1* f, const QVector<unsigned int>& lists,
               const QVector<unsigned int>& buffers)
{
    // glDeleteLists takes a consecutive range, and these names need not be consecutive, so each
    // goes singly.
    for (unsigned int l : lists)
        f->glDeleteLists(l, 1);
    if (!buffers.isEmpty())
        f->glDeleteBuffers(buffers.size(), buffers.constData());
}

// A context that goes takes its names with it: forget what waits for it.
void watch(QOpenGLContext* context)
{
    QMutexLocker lock(&graveMutex());
    if (watched().contains(context))
        return;
    watched().insert(context);
    QObject::connect(context, &QOpenGLContext::destroyed, [context]() {
        QMutexLocker inner(&graveMutex());
        graveyard().remove(context);
        // Forgetting the address as well lets a later context allocated at the same place be
        // watched afresh.
        watched().remove(context);
    });
}

void releaseNames(QOpenGLContext* context, const QVector<unsigned int>& lists,
                  const QVector<unsigned int>& buffers)
{
    if (!context || (lists.isEmpty() && buffers.isEmpty()))
        return;
    if (QOpenGLContext::currentContext() == context) {
        if (QOpenGLFunctions_2_1* f = glFunctionsOf(context)) {
            freeNames(f, lists, buffers);
            return;
        }
    }
    QMutexLocker lock(&graveMutex());
    // Test and append share one lock, so the context's destruction cannot come between them and
    // leave names queued under a dead address.
    if (!watched().contains(context))
        return;
    Pending& p = graveyard()[context];
    p.lists += lists;
    p.buffers += buffers;
}

} // namespace

vCurveGlCache::~vCurveGlCache()
{
    release();
}

bool vCurveGlCache::bind()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!glFunctionsOf(current))
        return false;
    if (_context != current) {
        // release reads _context, so it must run before the new context is stored, or the old
        // names would be deleted in the wrong one.
        release();
        _context = current;
        watch(current);
    }
    collect(current);
    return true;
}

void vCurveGlCache::release()
{
    if (!list && !buffer)
        return;
    // Null once the context is destroyed; releaseNames then returns early and clearing the members
    // is enough.
    QOpenGLContext* context = _context.data();
    const QVector<unsigned int> lists = list ? QVector<unsigned int>{list} : QVector<unsigned int>();
    const QVector<unsigned int> buffers = buffer ? QVector<unsigned int>{buffer} : QVector<unsigned int>();
    list = 0;
    buffer = 0;
    releaseNames(context, lists, buffers);
}

void vCurveGlCache::releaseLists(QOpenGLContext* context, const QVector<unsigned int>& lists)
{
    releaseNames(context, lists, QVector<unsigned int>());
}

void vCurveGlCache::releaseBuffers(QOpenGLContext* context, const QVector<unsigned int>& buffers)
{
    releaseNames(context, QVector<unsigned int>(), buffers);
}

void vCurveGlCache::track(QOpenGLContext* context)
{
    if (!context)
        return;
    watch(context);
    collect(context);
}

void vCurveGlCache::collect(QOpenGLContext* context)
{
    if (!context || QOpenGLContext::currentContext() != context)
        return;
    Pending p;
    {
        QMutexLocker lock(&graveMutex());
        p = graveyard().take(context);
    }
    if (p.lists.isEmpty() && p.buffers.isEmpty())
        return;
    if (QOpenGLFunctions_2_1* f = glFunctionsOf(context))
        freeNames(f, p.lists, p.buffers);
}

int vCurveGlCache::pendingCount(QOpenGLContext* context)
{
    QMutexLocker lock(&graveMutex());
    const auto it = graveyard().constFind(context);
    return it == graveyard().constEnd() ? 0 : it->lists.size() + it->buffers.size();
}
