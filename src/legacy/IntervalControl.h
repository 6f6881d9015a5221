#pragma once

#include <QWidget>

class QFrame;
class QMouseEvent;

// A drawn slider of the line interval, 0 to its maximum in steps of 0.1 mm:
// a narrow handle on a sunken bar whose height grows with the value.
class IntervalControl : public QWidget
{
    Q_OBJECT

public:
    explicit IntervalControl(QWidget* parent = nullptr);
    ~IntervalControl() override;

    // Held within 0 ... the maximum and rounded to one decimal.
    void setIntervalValue(double value);
    // A value beyond the new maximum comes down to it; emits nothing.
    void setMaxValue(double maximum);
    double intervalValue() const { return _value; }
    double maxValue() const { return _maximum; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(IntervalControl*);
    void editingStarted(IntervalControl*);
    void editingFinished(IntervalControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _update_controls();
    bool _mouse_event(QMouseEvent* event);

    QFrame* _slider_button = nullptr;
    QFrame* _scale_widget = nullptr;
    double _value = 1.0;
    double _maximum = 10.0;
    bool _pressed = false;
    bool _dragging = false;
    double _press_x = 0.0;
    double _press_y = 0.0;
    int _position = 0;
};
