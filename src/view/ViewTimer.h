#pragma once

#include <QObject>
#include <QTimer>

// A timer on the view's clock: a QTimer while the clock runs in real time,
// a deadline that `ViewClock::advance` honours while it runs manually.
class ViewTimer : public QObject
{
    Q_OBJECT

public:
    explicit ViewTimer(QObject* parent = nullptr);
    ~ViewTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return _interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return _single_shot; }
    bool isActive() const;

public slots:
    // (Re)starts the timer: the next timeout falls one interval from now.
    void start();
    void stop();

signals:
    void timeout();

private:
    friend class ViewClock;
    void fireManual();

    QTimer _timer;
    int _interval = 0;
    bool _single_shot = false;
    bool _manual_active = false;
    qint64 _deadline = 0;
};
