/*
 * Gathers wanted states in a list with a hash beside it that finds an action's or widget's record
 * by address, so repeated requests merge into one record. The setters only record; apply compares
 * with the live state, makes the changes and empties the batch for reuse. The pointers are kept
 * raw, so the objects must live until apply.
 */
#include "app/ActionStateBatch.h"

#include <QAction>
#include <QWidget>

// The reference holds only until the next call, since an append may move the records.
ActionStateBatch::Wanted& ActionStateBatch::entry(QAction* action, QWidget* widget)
{
    const void* key = action ? static_cast<const void*>(action) : static_cast<const void*>(widget);
    auto found = _index.constFind(key);
    if (found != _index.constEnd())
        return _wanted[*found];
    // The size before the append is the new record's position.
    _index.insert(key, _wanted.size());
    Wanted wanted;
    wanted.action = action;
    wanted.widget = widget;
    _wanted.append(wanted);
    return _wanted.last();
}

void ActionStateBatch::setEnabled(QAction* action, bool enabled)
{
    if (action)
        entry(action, nullptr).enabled = enabled ? 1 : 0;
}

void ActionStateBatch::setChecked(QAction* action, bool checked)
{
    if (action)
        entry(action, nullptr).checked = checked ? 1 : 0;
}

void ActionStateBatch::setVisible(QAction* action, bool visible)
{
    if (action)
        entry(action, nullptr).visible = visible ? 1 : 0;
}

void ActionStateBatch::setEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        entry(nullptr, widget).enabled = enabled ? 1 : 0;
}

void ActionStateBatch::apply()
{
    for (const Wanted& wanted : qAsConst(_wanted)) {
        if (QAction* action = wanted.action) {
            // -1 means nobody asked for this state, so it is left alone.
            if (wanted.enabled >= 0 && action->isEnabled() != (wanted.enabled == 1))
                action->setEnabled(wanted.enabled == 1);
            if (wanted.checked >= 0 && action->isChecked() != (wanted.checked == 1))
                action->setChecked(wanted.checked == 1);
            if (wanted.visible >= 0 && action->isVisible() != (wanted.visible == 1))
                action->setVisible(wanted.visible == 1);
        } else if (QWidget* widget = wanted.widget) {
            // A widget's own flag: one disabled only through its parent
            // still counts as enabled here.
            const bool enabled = !widget->testAttribute(Qt::WA_ForceDisabled);
            if (wanted.enabled >= 0 && enabled != (wanted.enabled == 1))
                widget->setEnabled(wanted.enabled == 1);
        }
    }
    // Cleared together, because the hash holds positions in the list.
    _wanted.clear();
    _index.clear();
}
