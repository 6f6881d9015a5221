#pragma once

#include <QObject>

// The bridge between the QML panels and the program. The panels report here
// when one of their fields starts and stops being edited, so that keys typed
// into it do not reach the canvas.
class vDataServer : public QObject
{
    Q_OBJECT

public:
    enum Action {
        EditingStarted = 10,
        EditingFinished = 11,
    };
    Q_ENUM(Action)

    explicit vDataServer(QObject* parent = nullptr);
    ~vDataServer() override;

    Q_INVOKABLE void doAction(int action);

signals:
    // Escape was pressed on the canvas (relayed from the view).
    void pressedEsc();
};
