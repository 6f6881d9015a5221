#include "app/HelpController.h"

#include "model/vEnvironment.h"
#include "view/ViewTimer.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWidget>
#include <QWindow>

HelpController::HelpController()
{
    _timer = new ViewTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(500);
    connect(_timer, &ViewTimer::timeout, this,
            [this] { emit vEnvironment::instance()->showQuickHelp(_current_tag, _current_rect); });
}

HelpController::~HelpController() = default;

void HelpController::appendView(QQuickWidget* view)
{
    _views.append(view);
}

void HelpController::appendWidget(QWidget* widget)
{
    _widgets.append(widget);
}

bool HelpController::isPending() const
{
    return _timer->isActive();
}

void HelpController::_find_item(QQuickWidget* view, QQuickItem* item, const QPointF& scene, QString& tag)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        // Visibility is inherited: below a hidden item nothing can match.
        if (!child->isVisible())
            continue;
        if (!child->objectName().isEmpty() && child->contains(child->mapFromScene(scene))) {
            tag = child->objectName();
            const QRectF box = child->mapRectToScene(child->boundingRect());
            _current_rect =
                QRect(view->mapToGlobal(box.topLeft().toPoint()), view->mapToGlobal(box.bottomRight().toPoint()));
        }
        _find_item(view, child, scene, tag);
    }
}

void HelpController::_find_widget(QWidget* widget, QWindow* window, const QPoint& local, QString& tag)
{
    // The move reached a window of its own; a widget of another window (a
    // dock floating over the top bar, a popup) is not under the pointer.
    QWidget* native = widget;
    while (native && !native->windowHandle())
        native = native->parentWidget();
    if (!native || native->windowHandle() != window || !widget->isVisible())
        return;
    // The deepest widget at the point, as the move will be delivered to it:
    // asked of the event's own position rather than of the widgets' under-
    // mouse flags, which are set only after the filter has seen the move.
    QWidget* hit = native->childAt(local);
    QWidget* named = nullptr;
    for (QWidget* at = hit; at; at = at->parentWidget()) {
        if (at == widget) {
            if (named) {
                tag = named->objectName();
                _current_rect = QRect(named->mapToGlobal(QPoint(0, 0)),
                                      named->mapToGlobal(QPoint(named->width() - 1, named->height() - 1)));
            }
            return;
        }
        if (!named && !at->objectName().isEmpty())
            named = at;
        if (at == native)
            return;
    }
}

bool HelpController::_take(const QString& tag)
{
    if (tag.isEmpty() || tag == _current_tag)
        return false;
    _timer->stop();
    _current_tag = tag;
    _timer->start();
    return true;
}

bool HelpController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the move the window system delivers to a window is looked at: the
    // copies Qt then hands on to a tracking widget or an item are the same
    // move.
    if (event->type() != QEvent::MouseMove || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto* window = static_cast<QWindow*>(watched);
    const auto* move = static_cast<QMouseEvent*>(event);
    const QPoint global = move->screenPos().toPoint();
    for (QQuickWidget* view : qAsConst(_views)) {
        QQuickItem* root = view->rootObject();
        // A panel is under the pointer only in the window that got the move.
        if (!root || !view->isVisible() || view->window()->windowHandle() != window)
            continue;
        const QPoint scene = view->mapFromGlobal(global);
        if (!view->rect().contains(scene))
            continue;
        QString tag;
        _find_item(view, root, scene, tag);
        if (_take(tag))
            return false;
    }
    const QPoint local = move->windowPos().toPoint();
    for (QWidget* widget : qAsConst(_widgets)) {
        QString tag;
        _find_widget(widget, window, local, tag);
        if (_take(tag))
            return false;
    }
    return false;
}
