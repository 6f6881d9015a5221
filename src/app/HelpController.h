#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QQuickItem;
class QQuickWidget;
class QWidget;
class QWindow;
class ViewTimer;

// Context help that follows the mouse: on every mouse move of the
// application it finds the named item under the pointer in the registered
// panel views and widgets; once that name (the help tag) has stayed the same
// for 500 ms it asks for its page through the hub.
class HelpController : public QObject
{
    Q_OBJECT

public:
    HelpController();
    ~HelpController() override;

    // Registered views and widgets are not owned; they live as long as the
    // window that owns the controller.
    void appendView(QQuickWidget* view);
    void appendWidget(QWidget* widget);

    const QList<QQuickWidget*>& views() const { return _views; }
    const QList<QWidget*>& widgets() const { return _widgets; }
    QString currentTag() const { return _current_tag; }
    QRect currentRect() const { return _current_rect; }
    bool isPending() const;

    // Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Depth first below the item; the last named, visible item that the
    // point of the view's scene hits wins.
    void _find_item(QQuickWidget* view, QQuickItem* item, const QPointF& scene, QString& tag);
    // The deepest named widget below `widget` at `local`, a point of the
    // window that received the move.
    void _find_widget(QWidget* widget, QWindow* window, const QPoint& local, QString& tag);
    // True when the tag changed and the wait for it began again.
    bool _take(const QString& tag);

    QList<QQuickWidget*> _views;
    QList<QWidget*> _widgets;
    QString _current_tag;
    QRect _current_rect;
    ViewTimer* _timer = nullptr;
};
