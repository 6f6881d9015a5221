#pragma once

#include <QList>
#include <QObject>

class QQuickView;
class QWidget;

// Context help that follows the mouse: watches the registered panel views and
// widgets for the item under the pointer. For now it only keeps the
// registrations and lets every event pass.
class HelpController : public QObject
{
    Q_OBJECT

public:
    HelpController();
    ~HelpController() override;

    // Registered views and widgets are not owned; they live as long as the
    // window that owns the controller.
    void appendView(QQuickView* view);
    void appendWidget(QWidget* widget);

    const QList<QQuickView*>& views() const { return _views; }
    const QList<QWidget*>& widgets() const { return _widgets; }

    // Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QQuickView*> _views;
    QList<QWidget*> _widgets;
};
