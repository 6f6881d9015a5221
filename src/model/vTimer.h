#pragma once

#include <QObject>

#include <atomic>

class QTimer;

// A timer with QTimer's interface that runs on `vClock`: Qt's timer under
// real time, the clock's schedule under manual time.
class vTimer : public QObject
{
    Q_OBJECT

public:
    explicit vTimer(QObject* parent = nullptr);
    ~vTimer() override;

    void setInterval(int ms);
    int interval() const { return _interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return _single_shot; }
    bool isActive() const;

public slots:
    void start();
    void start(int ms);
    void stop();

signals:
    void timeout();

private slots:
    // Manual time: the clock found this timer due. A fire meant for an
    // earlier start (queued from another thread) is dropped.
    void _fire(qulonglong generation);

private:
    friend class vClock;

    QTimer* _timer = nullptr;
    int _interval = 0;
    bool _single_shot = false;
    std::atomic<bool> _manual_active{false};
    qulonglong _generation = 0;
};
