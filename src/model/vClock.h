#pragma once

#include <QtGlobal>

class vTimer;

// The time every delay of the program runs on. Normally it is the system's
// monotonic clock and timers are Qt's own. Tests switch it to manual time:
// then time stands still until `advance` moves it, and the timers that fall
// due on the way fire in order, so a test drives delays without waiting.
class vClock
{
public:
    // Milliseconds since an arbitrary start, monotonic.
    static qint64 now();

    static bool isManual();
    // Entering or leaving manual time forgets every timer started under the
    // other mode's rules; timers started afterwards follow the new mode.
    static void setManual(bool manual);

    // Manual time only: moves time forward by `ms`, firing every timer due on
    // the way at its own moment (earliest first; equal moments in the order
    // they were started). A timer that lives on another thread gets its
    // timeout queued to that thread.
    static void advance(qint64 ms);

private:
    friend class vTimer;
    static void schedule(vTimer* timer, int interval);
    static void unschedule(vTimer* timer);
};

// Sets manual time for the scope's lifetime.
class vManualClockScope
{
public:
    vManualClockScope() { vClock::setManual(true); }
    ~vManualClockScope() { vClock::setManual(false); }
    vManualClockScope(const vManualClockScope&) = delete;
    vManualClockScope& operator=(const vManualClockScope&) = delete;
};
