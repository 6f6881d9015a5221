#pragma once

// Windows that tests type into or click on are made active through the window
// system and waited for: the X server hands out the focus when it gets to the
// request, which on a loaded machine can be long after the window was shown.
// Setting Qt's active window directly does not do: the server's own focus
// events arrive later and move the focus back.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// How long a window may take to come before the test gives up on it. The
// waits below end as soon as the window is there; this bound only keeps a
// window that never comes from hanging the test.
constexpr int WindowDeadlineMs = 60000;

inline bool isExposed(const QWidget& widget)
{
    const QWindow* window = widget.window()->windowHandle();
    return window && window->isExposed();
}

// The widget's window is exposed and active, and the widget has the keyboard.
inline bool holdsFocus(const QWidget& widget)
{
    const QWidget* top = widget.window();
    const QWindow* window = top->windowHandle();
    return window && window->isExposed() && QGuiApplication::focusWindow() == window
        && QApplication::activeWindow() == top && QApplication::focusWidget() == &widget;
}

// Shows the widget's window and waits until the window system has exposed it.
inline bool showAndWait(QWidget& widget, int deadlineMs = WindowDeadlineMs)
{
    widget.window()->show();
    QElapsedTimer waited;
    waited.start();
    while (!isExposed(widget) && waited.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return isExposed(widget);
}

// Shows the widget's window and asks the window system to activate it until
// it is the active window. A request the server dropped (it was older than the
// last focus change it saw, which another program's window on a shared display
// can cause) is asked again; asking once can leave the window waiting forever.
// `also` is checked with it on every round, and may act (give the focus).
// Both waits share the deadline.
template<typename Also>
inline bool activateAndWait(QWidget& widget, Also also, int deadlineMs = WindowDeadlineMs)
{
    QWidget* top = widget.window();
    QElapsedTimer waited;
    waited.start();
    if (!showAndWait(widget, deadlineMs))
        return false;
    top->activateWindow();
    qint64 asked = waited.elapsed();
    // What QTest's own wait checks: the focus is in this window or one of its
    // own (a popup frame counts as active while it holds the focus).
    auto active = [top] { return top->windowHandle() && top->windowHandle()->isActive(); };
    while (waited.elapsed() < deadlineMs) {
        // The window system's focus is in this window while the widget layer
        // has no active window (seen on a server of its own, when this window
        // came after one that held the focus and was deleted): no focus event
        // comes to mend that, so the widget layer is told what holds.
        if (QGuiApplication::focusWindow() == top->windowHandle() && QApplication::activeWindow() != top
            && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(top);
        if (active() && also())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!active() && waited.elapsed() - asked > 1000) {
            asked = waited.elapsed();
            top->activateWindow();
        }
    }
    return active() && also();
}

inline bool activateAndWait(QWidget& widget)
{
    return activateAndWait(widget, [] { return true; });
}

// Shows the widget's window, has it activated, gives the widget the keyboard
// focus and waits until all of it holds.
inline bool focusAndWait(QWidget& widget, int deadlineMs = WindowDeadlineMs)
{
    QWidget* top = widget.window();
    widget.setFocus(Qt::OtherFocusReason);
    const bool held = activateAndWait(widget, [&widget, top] {
        if (QApplication::activeWindow() == top && QApplication::focusWidget() != &widget)
            widget.setFocus(Qt::OtherFocusReason);
        return QApplication::focusWidget() == &widget;
    }, deadlineMs);
    return held && holdsFocus(widget);
}

} // namespace testsupport
