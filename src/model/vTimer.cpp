/*
 * Runs a timer on a child QTimer, created at the first real-time start, or on the manual schedule
 * of vClock. The choice is made at each start(), after stop() has cleared both. Either way,
 * listeners hear only timeout().
 */
#include "model/vTimer.h"

#include "model/vClock.h"

#include <QTimer>

vTimer::vTimer(QObject* parent) : QObject(parent) {}

vTimer::~vTimer()
{
    vClock::unschedule(this);
}

void vTimer::setInterval(int ms)
{
    _interval = qMax(0, ms);
    if (_timer)
        _timer->setInterval(_interval);
}

void vTimer::setSingleShot(bool singleShot)
{
    _single_shot = singleShot;
    if (_timer)
        _timer->setSingleShot(singleShot);
}

bool vTimer::isActive() const
{
    return _manual_active.load() || (_timer && _timer->isActive());
}

void vTimer::start(int ms)
{
    setInterval(ms);
    start();
}

void vTimer::start()
{
    stop();
    ++_generation;
    if (vClock::isManual()) {
        vClock::schedule(this, _interval);
        return;
    }
    if (!_timer) {
        _timer = new QTimer(this);
        connect(_timer, &QTimer::timeout, this, &vTimer::timeout);
    }
    _timer->setSingleShot(_single_shot);
    _timer->start(_interval);
}

void vTimer::stop()
{
    // A _fire() still queued carries the old number, fails the comparison there and is dropped.
    ++_generation;
    vClock::unschedule(this);
    if (_timer)
        _timer->stop();
}

void vTimer::_fire(qulonglong generation)
{
    if (generation != _generation)
        return;
    emit timeout();
}
