#include "model/RenderingNotifications.h"

#include <QMutexLocker>
#include <QThread>

namespace {

void* callingThread()
{
    return QThread::currentThreadId();
}

} // namespace

void RenderingNotifications::open()
{
    const QMutexLocker locker(&_lock);
    if (!_threads.contains(callingThread())) {
        _threads.insert(callingThread());
        ++_open;
    }
}

void RenderingNotifications::close()
{
    const QMutexLocker locker(&_lock);
    if (_threads.remove(callingThread()))
        --_open;
}

bool RenderingNotifications::isOpenHere() const
{
    const QMutexLocker locker(&_lock);
    return _threads.contains(callingThread());
}
