#include "app/PanelKeyRouter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWidget>
#include <QWindow>

namespace {

QWindow* topLevelOf(QWindow* window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

} // namespace

PanelKeyRouter::PanelKeyRouter(QObject* parent)
    : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PanelKeyRouter::_focus_window_changed);
}

PanelKeyRouter::~PanelKeyRouter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void PanelKeyRouter::appendPanel(QWindow* panel)
{
    if (!panel)
        return;
    _panels.append(panel);
    panel->installEventFilter(this);
}

bool PanelKeyRouter::_inside_aimed(QObject* object) const
{
    if (!_aimed || !object)
        return false;
    if (object == _aimed)
        return true;
    const auto* item = qobject_cast<QQuickItem*>(object);
    return item && item->window() == _aimed;
}

void PanelKeyRouter::_aim_at(QWindow* panel)
{
    if (_aimed == panel)
        return;
    _finish(false);
    _aimed = panel;
    // Installed again, it comes first among the application's filters: the
    // keys must be held before the canvas's own filter hands them to a tool.
    qApp->installEventFilter(this);
}

void PanelKeyRouter::_finish(bool deliver)
{
    QPointer<QWindow> panel = _aimed;
    _aimed.clear();
    _arrived = false;
    qApp->removeEventFilter(this);
    std::vector<std::unique_ptr<QKeyEvent>> held;
    held.swap(_held);
    if (!deliver)
        return;
    for (const std::unique_ptr<QKeyEvent>& key : held) {
        // A key may close the panel's dock or open a dialog.
        if (!panel || QGuiApplication::focusWindow() != panel)
            return;
        QCoreApplication::sendEvent(panel, key.get());
    }
}

void PanelKeyRouter::_focus_window_changed(QWindow* window)
{
    if (!_aimed)
        return;
    if (window == _aimed) {
        // After every other listener of the change: the window container
        // clears the widget focus when its panel gets the keyboard, and a key
        // handed on now (Return ending an edit) gives the focus to the canvas.
        // Keys the panel gets meanwhile wait behind the held ones.
        _arrived = true;
        const QPointer<QWindow> panel = window;
        QMetaObject::invokeMethod(
            this,
            [this, panel] {
                if (_arrived && panel && _aimed == panel)
                    _finish(true);
            },
            Qt::QueuedConnection);
        return;
    }
    // The main window taking the keyboard back is the program's own earlier
    // request (a finished edit gives it to the canvas), still on its way when
    // the click came; another window is where the person went.
    if (window && topLevelOf(window) != topLevelOf(_aimed))
        _finish(false);
}

bool PanelKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* panel = qobject_cast<QWindow*>(watched);
        if (panel && _panels.contains(panel)) {
            if (panel != QGuiApplication::focusWindow() && !QApplication::activePopupWidget())
                _aim_at(panel);
            return false;
        }
        if (_aimed && !_inside_aimed(watched)
            && (watched->isWindowType() || watched->isWidgetType() || qobject_cast<QQuickItem*>(watched)))
            _finish(false);
        return false;
    }
    case QEvent::Show: {
        // A dialog or menu the click opened takes the person's keys from
        // here on, even one that closes before the window system hands it
        // the keyboard.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (_aimed && widget && widget->isWindow()
            && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Popup || widget->isModal()))
            _finish(false);
        return false;
    }
    case QEvent::ShortcutOverride:
        if (_aimed && QApplication::activePopupWidget()) {
            // A menu opened since the click (the panel's own context menu)
            // takes the keys: it is where the person looks now.
            _finish(false);
            return false;
        }
        if (!_aimed || (_inside_aimed(watched) && !_arrived))
            return false;
        // No shortcut of the window fires for a key that is the panel's.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (_aimed && QApplication::activePopupWidget()) {
            _finish(false);
            return false;
        }
        if (!_aimed || (_inside_aimed(watched) && !_arrived))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        _held.push_back(std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                                    key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                                    key->isAutoRepeat(), key->count()));
        return true;
    }
    default:
        return false;
    }
}
