/*
 * Checks vTimer on both kinds of time that vClock offers. Under a vManualClockScope time moves
 * only through vClock::advance(), which fires the timers that fall due on the way, while now()
 * shows each timer's own moment. Without a scope, a timer is fired by the Qt event loop. The
 * manual clock also has to serve timers that live on another thread.
 */
#include "model/vClock.h"
#include "model/vTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

struct Fired
{
    QString name;
    // The clock's absolute reading; the test subtracts its start before comparing.
    qint64 at;
};

} // namespace

TEST(Clock, ManualTimeFiresDueTimersInOrderAtTheirOwnMoment)
{
    vManualClockScope manual;
    QVector<Fired> fired;
    vTimer once;
    once.setSingleShot(true);
    once.setInterval(100);
    vTimer repeating;
    repeating.setInterval(40);
    vTimer late;
    late.setSingleShot(true);
    // The same moment as once, to test the order of a tie.
    late.setInterval(100);
    QObject::connect(&once, &vTimer::timeout, [&] { fired.append({QStringLiteral("once"), vClock::now()}); });
    QObject::connect(&repeating, &vTimer::timeout, [&] { fired.append({QStringLiteral("repeat"), vClock::now()}); });
    QObject::connect(&late, &vTimer::timeout, [&] { fired.append({QStringLiteral("late"), vClock::now()}); });

    const qint64 start = vClock::now();
    once.start();
    repeating.start();
    late.start();
    EXPECT_TRUE(once.isActive());
    vClock::advance(99);
    // The repeating timer fired at 40 and 80; the two others are due at 100.
    ASSERT_EQ(fired.size(), 2);
    // This reaches 130, passing 100 and 120; the next repeat would come at 160.
    vClock::advance(31);
    // Equal moments fire in the order the timers were started.
    const QVector<QPair<QString, qint64>> expected{
        {"repeat", 40}, {"repeat", 80}, {"once", 100}, {"late", 100}, {"repeat", 120}};
    ASSERT_EQ(fired.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired.at(i).name, expected.at(i).first) << i;
        EXPECT_EQ(fired.at(i).at - start, expected.at(i).second) << i;
    }
    EXPECT_FALSE(once.isActive());
    EXPECT_TRUE(repeating.isActive());
    EXPECT_EQ(vClock::now() - start, 130);
}

TEST(Clock, RestartingAndStoppingMoveOrCancelTheMoment)
{
    vManualClockScope manual;
    int fired = 0;
    vTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(100);
    QObject::connect(&timer, &vTimer::timeout, [&] { ++fired; });
    timer.start();
    vClock::advance(60);
    timer.start(); // now due at 160
    // Now at 120, past the first due moment of 100, which the restart has cancelled.
    vClock::advance(60);
    EXPECT_EQ(fired, 0);
    vClock::advance(40);
    EXPECT_EQ(fired, 1);
    timer.start();
    timer.stop();
    vClock::advance(1000);
    EXPECT_EQ(fired, 1);

    // A timer deleted while due never fires.
    auto* doomed = new vTimer;
    doomed->setSingleShot(true);
    doomed->start(10);
    QObject::connect(doomed, &vTimer::timeout, [&] { ++fired; });
    delete doomed;
    vClock::advance(100);
    EXPECT_EQ(fired, 1);

    // A timeout that restarts its own timer fires again one interval later.
    vTimer chained;
    chained.setSingleShot(true);
    QVector<qint64> moments;
    const qint64 start = vClock::now();
    QObject::connect(&chained, &vTimer::timeout, [&] {
        moments.append(vClock::now() - start);
        if (moments.size() < 3)
            chained.start(25);
    });
    chained.start(25);
    // One advance runs the whole chain: a timer restarted inside its own timeout is still served
    // by the same call if its new moment lies within it.
    vClock::advance(200);
    EXPECT_EQ(moments, QVector<qint64>({25, 50, 75}));
}

TEST(Clock, ATimerOnAnotherThreadGetsItsTimeoutOnThatThread)
{
    vManualClockScope manual;
    QThread thread;
    thread.start();
    auto* timer = new vTimer;
    timer->setSingleShot(true);
    timer->setInterval(50);
    timer->moveToThread(&thread);
    QAtomicPointer<QThread> firedOn(nullptr);
    // A direct connection runs the lambda on the thread that emits the signal, so firedOn records
    // where the timeout was really sent.
    QObject::connect(timer, &vTimer::timeout, timer, [&] { firedOn.storeRelease(QThread::currentThread()); },
                     Qt::DirectConnection);
    // Blocks until start() has run on the worker thread. With a plain queued call, time could move
    // on before the timer had started.
    QMetaObject::invokeMethod(timer, "start", Qt::BlockingQueuedConnection);
    vClock::advance(50);
    QElapsedTimer wait;
    wait.start();
    // The timeout may arrive after advance() has returned, so the test waits for it, ten seconds
    // at most.
    while (!firedOn.loadAcquire() && wait.elapsed() < 10000)
        QThread::yieldCurrentThread();
    EXPECT_EQ(firedOn.loadAcquire(), &thread);
    QMetaObject::invokeMethod(timer, "deleteLater");
    thread.quit();
    thread.wait();
}

TEST(Clock, RealTimeUsesQtTimers)
{
    // Fails at once if a manual scope is still in force, as the zero timer would then wait for an
    // advance().
    ASSERT_FALSE(vClock::isManual());
    vTimer timer;
    timer.setSingleShot(true);
    bool fired = false;
    QObject::connect(&timer, &vTimer::timeout, [&] { fired = true; });
    timer.start(0);
    EXPECT_TRUE(timer.isActive());
    QElapsedTimer wait;
    wait.start();
    while (!fired && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(fired);
}
