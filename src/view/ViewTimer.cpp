/*
 * Runs each start on one of two mechanisms, the QTimer or a deadline kept with ViewClock, chosen
 * by the clock's mode at that moment. Both end in the same timeout signal.
 */
#include "view/ViewTimer.h"

#include "view/ViewClock.h"

#include <algorithm>

ViewTimer::ViewTimer(QObject* parent) : QObject(parent)
{
    connect(&_timer, &QTimer::timeout, this, &ViewTimer::timeout);
}

ViewTimer::~ViewTimer()
{
    ViewClock::dismiss(this);
}

void ViewTimer::setInterval(int milliseconds)
{
    _interval = std::max(0, milliseconds);
    _timer.setInterval(_interval);
}

void ViewTimer::setSingleShot(bool singleShot)
{
    _single_shot = singleShot;
    _timer.setSingleShot(singleShot);
}

bool ViewTimer::isActive() const
{
    return _manual_active || _timer.isActive();
}

void ViewTimer::start()
{
    // Clears both mechanisms, so a restart after the clock changed mode can't leave the old one
    // running.
    stop();
    if (ViewClock::isManual()) {
        _deadline = ViewClock::now() + _interval;
        _manual_active = true;
        ViewClock::enlist(this);
    } else {
        _timer.start(_interval);
    }
}

void ViewTimer::stop()
{
    _timer.stop();
    if (_manual_active) {
        _manual_active = false;
        ViewClock::dismiss(this);
    }
}

void ViewTimer::fireManual()
{
    // The state is settled before the signal goes out, so a handler may call start() or stop() and
    // have it last.
    if (_single_shot) {
        _manual_active = false;
        ViewClock::dismiss(this);
    } else {
        // At least one millisecond apart, so that time moves between shots.
        _deadline += std::max(1, _interval);
    }
    emit timeout();
}
