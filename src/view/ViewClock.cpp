/*
 * Keeps one shared clock that reads either a running elapsed timer or a number moved by hand.
 * Timers started in manual time enlist here, and advance fires them through fireManual, which sets
 * the next deadline or dismisses the timer. The list holds plain pointers, so a timer must be
 * dismissed before it is destroyed.
 */
#include "view/ViewClock.h"

#include "view/ViewTimer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QList>

namespace {

struct ClockState
{
    QElapsedTimer real;
    bool manual = false;
    qint64 manualNow = 0;
    QList<ViewTimer*> waiting;

    ClockState() { real.start(); }
};

ClockState& state()
{
    static ClockState clock;
    return clock;
}

} // namespace

qint64 ViewClock::now()
{
    ClockState& clock = state();
    return clock.manual ? clock.manualNow : clock.real.elapsed();
}

bool ViewClock::isManual()
{
    return state().manual;
}

void ViewClock::setManual(bool manual)
{
    ClockState& clock = state();
    if (manual == clock.manual)
        return;
    if (manual) {
        clock.manualNow = clock.real.elapsed();
        clock.manual = true;
        return;
    }
    clock.manual = false;
    const QList<ViewTimer*> waiting = clock.waiting;
    clock.waiting.clear();
    for (ViewTimer* timer : waiting)
        timer->_manual_active = false;
}

void ViewClock::advance(qint64 milliseconds)
{
    ClockState& clock = state();
    if (!clock.manual || milliseconds < 0)
        return;
    const qint64 target = clock.manualNow + milliseconds;
    // A timer that restarts itself with no interval would fire forever within
    // one instant; each timer fires at most this often per advance.
    int budget = 100000;
    // The list is searched anew after each shot, because a timeout handler may start or stop
    // timers.
    while (budget-- > 0) {
        ViewTimer* due = nullptr;
        for (ViewTimer* timer : clock.waiting) {
            // The strict comparison lets the timer enlisted first win between equal deadlines.
            if (timer->_deadline <= target && (!due || timer->_deadline < due->_deadline))
                due = timer;
        }
        if (!due)
            break;
        // Set before firing, so a handler that reads now() sees the deadline and not the target.
        clock.manualNow = std::max(clock.manualNow, due->_deadline);
        due->fireManual();
    }
    clock.manualNow = target;
}

void ViewClock::enlist(ViewTimer* timer)
{
    ClockState& clock = state();
    if (!clock.waiting.contains(timer))
        clock.waiting.append(timer);
}

void ViewClock::dismiss(ViewTimer* timer)
{
    state().waiting.removeAll(timer);
}
