/*
 * Keeps a single clock state that runs in one of two modes. In system mode now() reads a monotonic
 * timer; in manual mode schedule() and unschedule() maintain a list of pending timers, and
 * advance() moves the time to each due moment and fires what falls due there. The mutex guards the
 * list and the manual time, and a timer's _manual_active flag is kept in step with its presence in
 * the list.
 */
#include "model/vClock.h"

#include "model/vTimer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVector>

#include <atomic>

namespace {

struct Entry
{
    vTimer* timer;
    qint64 due;
    quint64 order;
    // Copied from the timer when it is scheduled and handed to _fire, so a queued call still names
    // the start it came from.
    qulonglong generation;
};

struct ClockState
{
    QMutex mutex;
    std::atomic<bool> manual{false};
    qint64 manualNow = 0;
    quint64 nextOrder = 0;
    QVector<Entry> entries;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

qint64 systemNow()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

qint64 vClock::now()
{
    ClockState& s = state();
    if (!s.manual.load())
        return systemNow();
    QMutexLocker lock(&s.mutex);
    return s.manualNow;
}

bool vClock::isManual()
{
    return state().manual.load();
}

void vClock::setManual(bool manual)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    // The flags must be cleared while the list still names the timers.
    for (const Entry& e : qAsConst(s.entries))
        e.timer->_manual_active = false;
    s.entries.clear();
    s.manual.store(manual);
}

void vClock::advance(qint64 ms)
{
    ClockState& s = state();
    if (!s.manual.load() || ms < 0)
        return;
    qint64 target;
    {
        QMutexLocker lock(&s.mutex);
        target = s.manualNow + ms;
    }
    // Each round picks one timer under the lock and fires it after unlocking, because a handler
    // may start or stop timers and the mutex is not recursive. Timers started by a handler join
    // the same run if they fall due by target.
    for (;;) {
        vTimer* timer = nullptr;
        qulonglong generation = 0;
        {
            QMutexLocker lock(&s.mutex);
            int best = -1;
            for (int i = 0; i < s.entries.size(); ++i) {
                const Entry& e = s.entries.at(i);
                if (e.due > target)
                    continue;
                if (best < 0 || e.due < s.entries.at(best).due
                    || (e.due == s.entries.at(best).due && e.order < s.entries.at(best).order))
                    best = i;
            }
            if (best < 0) {
                s.manualNow = target;
                return;
            }
            Entry& e = s.entries[best];
            s.manualNow = qMax(s.manualNow, e.due);
            timer = e.timer;
            generation = e.generation;
            if (timer->_single_shot) {
                timer->_manual_active = false;
                s.entries.removeAt(best);
            } else {
                // A repeating timer of interval 0 still lets time move on.
                e.due += qMax(1, timer->_interval);
                // A fresh order puts it behind others due at the same moment. With interval 10
                // started at 0, advance(25) fires at 10 and 20 and leaves it due at 30.
                e.order = s.nextOrder++;
            }
        }
        if (timer->thread() == QThread::currentThread())
            timer->_fire(generation);
        else
            QMetaObject::invokeMethod(timer, "_fire", Qt::QueuedConnection, Q_ARG(qulonglong, generation));
    }
}

void vClock::schedule(vTimer* timer, int interval)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    // Restarting a timer replaces its entry; going backwards keeps the indexes valid while
    // removing.
    for (int i = s.entries.size() - 1; i >= 0; --i) {
        if (s.entries.at(i).timer == timer)
            s.entries.removeAt(i);
    }
    timer->_manual_active = true;
    s.entries.append(Entry{timer, s.manualNow + qMax(0, interval), s.nextOrder++, timer->_generation});
}

void vClock::unschedule(vTimer* timer)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    for (int i = s.entries.size() - 1; i >= 0; --i) {
        if (s.entries.at(i).timer == timer)
            s.entries.removeAt(i);
    }
    timer->_manual_active = false;
}
