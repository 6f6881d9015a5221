#include "app/HelpController.h"

#include "model/vEnvironment.h"
#include "view/ViewTimer.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QWidget>

HelpController::HelpController()
{
    _timer = new ViewTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(500);
    connect(_timer, &ViewTimer::timeout, this,
            [this] { emit vEnvironment::instance()->showQuickHelp(_current_tag, _current_rect); });
}

HelpController::~HelpController() = default;

void HelpController::appendView(QQuickView* view)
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

void HelpController::_find_item(QQuickItem* item, const QPointF& global, QString& tag)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        // Visibility is inherited: below a hidden item nothing can match.
        if (!child->isVisible())
            continue;
        if (!child->objectName().isEmpty() && child->contains(child->mapFromGlobal(global))) {
            tag = child->objectName();
            const QRectF box = child->boundingRect();
            _current_rect = QRect(child->mapToGlobal(box.topLeft()).toPoint(),
                                  child->mapToGlobal(box.bottomRight()).toPoint());
        }
        _find_item(child, global, tag);
    }
}

void HelpController::_find_widget(QWidget* widget, QString& tag)
{
    const QObjectList& children = widget->children();
    for (QObject* object : children) {
        if (!object->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(object);
        if (child->underMouse() && !child->objectName().isEmpty()) {
            tag = child->objectName();
            _current_rect = QRect(child->mapToGlobal(QPoint(0, 0)),
                                  child->mapToGlobal(QPoint(child->width() - 1, child->height() - 1)));
        }
        _find_widget(child, tag);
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
    if (event->type() != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    const QPoint global = static_cast<QMouseEvent*>(event)->screenPos().toPoint();
    for (QQuickView* view : qAsConst(_views)) {
        QQuickItem* root = view->rootObject();
        if (!root)
            continue;
        QString tag;
        _find_item(root, global, tag);
        if (_take(tag))
            return false;
    }
    for (QWidget* widget : qAsConst(_widgets)) {
        QString tag;
        _find_widget(widget, tag);
        if (_take(tag))
            return false;
    }
    return false;
}
