/*
 * Makes the X server send a property notice for a widget's top-level window, then runs the event
 * loop until a native event filter has seen it. The filter only watches; Qt's own handling of the
 * notice takes in the new time.
 */
#include "support/ServerTime.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace testsupport {

namespace {

class PropertyNoticeWatch : public QAbstractNativeEventFilter
{
public:
    explicit PropertyNoticeWatch(WId window) : _window(static_cast<xcb_window_t>(window)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent by a client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == _window)
            seen = true;
        // False lets Qt go on to handle the event.
        return false;
    }

    bool seen = false;

private:
    xcb_window_t _window;
};

} // namespace

bool refreshServerTime(QWidget* widget)
{
    if (!widget || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QWidget* top = widget->window();
    // Without a native window there is no id to watch.
    if (!top->windowHandle())
        return false;
    PropertyNoticeWatch watch(top->windowHandle()->winId());
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    const QString title = top->windowTitle();
    // The added space makes the title differ, and the second call restores it.
    top->setWindowTitle(title + QStringLiteral(" "));
    top->setWindowTitle(title);
    QElapsedTimer clock;
    clock.start();
    while (!watch.seen && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The notice is handled right after the filter has seen it; the loop
    // above has returned from that handling by now.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    return watch.seen;
}

} // namespace testsupport
