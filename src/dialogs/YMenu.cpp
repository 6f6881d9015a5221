#include "dialogs/YMenu.h"

#include <QMouseEvent>

YMenu::YMenu(QWidget* parent) : QMenu(parent) {}

YMenu::~YMenu() = default;

void YMenu::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->pos()))
        _pressed_inside = true;
    QMenu::mousePressEvent(event);
}

void YMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->localPos().toPoint());
    QMenu::mouseReleaseEvent(event);
    if (!action || _pressed_inside || action->menu() || action->isSeparator() || !action->isEnabled())
        return;
    // The press that opened the menu happened outside it, so the menu's own
    // handling ignored this release: the drag ends the choice here. The
    // menu reports an action's trigger itself when the action is one of
    // its own; only a foreign one is reported by hand, so none twice.
    bool reported = false;
    const QMetaObject::Connection watch = connect(this, &QMenu::triggered, this, [&reported] { reported = true; });
    action->activate(QAction::Trigger);
    disconnect(watch);
    if (!reported)
        emit triggered(action);
    hide();
}
