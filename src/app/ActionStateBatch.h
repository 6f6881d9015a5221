#pragma once

#include <QHash>
#include <QVector>

class QAction;
class QWidget;

// Collects the enabled, checked and shown states that one recomputation of
// the window's entries arrives at, then changes only the entries whose state
// differs. Switching an entry off and on again would tell every menu, proxy
// and tool button that shows it twice, for each of about a hundred entries,
// on every change of the selection.
class ActionStateBatch
{
public:
    void setEnabled(QAction* action, bool enabled);
    void setChecked(QAction* action, bool checked);
    void setVisible(QAction* action, bool visible);
    // A menu or other widget: its own enabled flag, not one it inherits.
    void setEnabled(QWidget* widget, bool enabled);

    // Applies the last state asked of each entry, in the order the entries
    // were first named; an entry already in that state is not touched.
    void apply();

private:
    struct Wanted {
        QAction* action = nullptr;
        QWidget* widget = nullptr;
        signed char enabled = -1;
        signed char checked = -1;
        signed char visible = -1;
    };
    // The entry of an action or of a widget (the other one null).
    Wanted& entry(QAction* action, QWidget* widget);

    QVector<Wanted> _wanted;
    QHash<const void*, int> _index;
};
