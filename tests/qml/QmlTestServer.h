#pragma once

// Stands in for the panel bridge in the controls' QML test cases: it records
// the actions a control sends, so a case can see that every EditingStarted
// is followed by an EditingFinished.

#include <QObject>
#include <QVariantList>

class QmlTestServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList actions READ actions NOTIFY actionsChanged)
    Q_PROPERTY(bool showSelection MEMBER _show_selection)

public:
    using QObject::QObject;

    QVariantList actions() const { return _actions; }

    Q_INVOKABLE void doAction(int action) { _actions.append(action); emit actionsChanged(); }
    Q_INVOKABLE void doAction(int action, bool) { doAction(action); }
    Q_INVOKABLE bool isShowParametersSelection() const { return _show_selection; }
    Q_INVOKABLE void clear() { _actions.clear(); emit actionsChanged(); }

signals:
    void actionsChanged();
    void parameterChanged(int paramId);

private:
    QVariantList _actions;
    bool _show_selection = false;
};
