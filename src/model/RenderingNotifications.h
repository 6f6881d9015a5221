#pragma once

#include <QMutex>
#include <QSet>

// The rendering notifications of a hub open at one time, one for each thread
// that renders: the canvas renders on the GUI thread while the batch export
// renders and exports on a worker of its own, and the one that ends must
// neither close the other's notification nor silence its progress.
class RenderingNotifications
{
public:
    // The notifications of the hub, made on first use; `forget` drops them
    // with the hub.
    static RenderingNotifications& of(const void* hub);
    static void forget(const void* hub);

    // Opens the calling thread's notification (one open already stays open)
    // and sets `anyOpen`, under the lock that orders every writer of it.
    void open(bool& anyOpen);
    // Closes the calling thread's notification, if it has one open, and sets
    // `anyOpen` to whether any is still open, under the same lock.
    void close(bool& anyOpen);
    // Whether the calling thread has a notification open.
    bool isOpenHere() const;
    // Whether any thread has one open: what a renderer that gives way to
    // every other asks.
    bool anyOpen() const;

private:
    mutable QMutex _lock;
    QSet<void*> _threads;
};
