#pragma once

#include <QColor>
#include <QWidget>

#include "legacy/ScaleDrag.h"

class OneStyleBack;
class QFrame;
class QMouseEvent;

// A drawn scale of a length range: one handle on a bar 0 ... maximum sets the
// minimum length, the bar's end stands for the maximum. Filled in a colour or
// drawn as a dotted outline; a disabled scale ignores the mouse.
class DashControl : public QWidget
{
    Q_OBJECT

public:
    explicit DashControl(QWidget* parent = nullptr);
    ~DashControl() override;

    // Stores both as given; emits nothing.
    void setMinMax(double value, double maximum);
    void setColor(const QColor& color);
    void setTransparent(bool transparent);

    double value() const { return _value; }
    double maximum() const { return _maximum; }
    const QColor& color() const { return _color; }
    bool isTransparent() const { return _transparent; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(DashControl*);
    void editingStarted(DashControl*);
    void editingFinished(DashControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _mouse_event(QObject* watched, QMouseEvent* event);
    void _paint_scale();
    void _update_controls();

    QWidget* _scale_widget = nullptr;
    QFrame* _value_button = nullptr;
    OneStyleBack* _back_widget = nullptr;

    double _value = 0.0;
    double _maximum = 255.0;
    QColor _color;
    bool _transparent = false;
    ScaleDrag _drag;
};
