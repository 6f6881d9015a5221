#pragma once

#include <QtGlobal>

class ViewTimer;

// Time as the view's timers and elapsed-time checks read it, in milliseconds.
// The program runs on the monotonic system clock. A test switches to manual
// time and advances it; every timer that falls due on the way fires then, in
// order of its deadline, so no test waits for real time to pass.
class ViewClock
{
public:
    static qint64 now();

    static bool isManual();
    // Entering manual time keeps the current reading; leaving it stops the
    // timers that were waiting on manual time.
    static void setManual(bool manual);
    // Moves manual time forward; nothing in real time.
    static void advance(qint64 milliseconds);

private:
    friend class ViewTimer;
    static void enlist(ViewTimer* timer);
    static void dismiss(ViewTimer* timer);
};
