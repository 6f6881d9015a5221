/*
 * Tracks, for each hub address, which threads have a rendering notification open. One lock guards
 * the registry; each hub's own lock guards its thread set and the writing of the caller's flag.
 */
#include "model/RenderingNotifications.h"

#include <QHash>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace {

void* callingThread()
{
    return QThread::currentThreadId();
}

struct Registry
{
    QMutex lock;
    QHash<const void*, std::shared_ptr<RenderingNotifications>> hubs;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

RenderingNotifications& RenderingNotifications::of(const void* hub)
{
    Registry& r = registry();
    const QMutexLocker locker(&r.lock);
    std::shared_ptr<RenderingNotifications>& entry = r.hubs[hub];
    if (!entry)
        entry = std::make_shared<RenderingNotifications>();
    // The reference stays valid when the hash grows, since only the pointer is stored there, but
    // it must not be used after `forget`.
    return *entry;
}

void RenderingNotifications::forget(const void* hub)
{
    Registry& r = registry();
    const QMutexLocker locker(&r.lock);
    r.hubs.remove(hub);
}

void RenderingNotifications::open(bool& anyOpen)
{
    const QMutexLocker locker(&_lock);
    // A set does not count: two opens on one thread are ended by a single close.
    _threads.insert(callingThread());
    anyOpen = true;
}

void RenderingNotifications::close(bool& anyOpen)
{
    const QMutexLocker locker(&_lock);
    _threads.remove(callingThread());
    anyOpen = !_threads.isEmpty();
}

bool RenderingNotifications::isOpenHere() const
{
    const QMutexLocker locker(&_lock);
    return _threads.contains(callingThread());
}

bool RenderingNotifications::anyOpen() const
{
    const QMutexLocker locker(&_lock);
    return !_threads.isEmpty();
}
