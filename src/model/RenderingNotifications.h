#pragma once

#include <QMutex>
#include <QSet>

#include <atomic>

// The rendering notifications open at one time, one for each thread that
// renders: the canvas renders on the GUI thread while the batch export
// renders and exports on a worker of its own, and the one that ends must
// neither close the other's notification nor silence its progress.
class RenderingNotifications
{
public:
    // Opens the calling thread's notification; one open already stays open.
    void open();
    // Closes the calling thread's notification, if it has one open.
    void close();
    // Whether the calling thread has a notification open.
    bool isOpenHere() const;
    // Whether any thread has one open: what a renderer that gives way to
    // every other asks.
    bool anyOpen() const { return _open.load() > 0; }
    operator bool() const { return anyOpen(); }

private:
    mutable QMutex _lock;
    QSet<void*> _threads;
    std::atomic<int> _open{0};
};
