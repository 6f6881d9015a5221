#pragma once

#include <QColor>
#include "legacy/DrawnScale.h"

class OneStyleBack;
class QFrame;

// A drawn scale of a length range: one handle on a bar 0 ... maximum sets the
// minimum length, the bar's end stands for the maximum. Filled in a colour or
// drawn as a dotted outline; a disabled scale ignores the mouse.
class DashControl : public DrawnScale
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

signals:
    void valueChanged(DashControl*);
    void editingStarted(DashControl*);
    void editingFinished(DashControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _is_handle(QObject* watched) const override;
    bool _drag_step(QObject* handle, double offset) override;
    void _paint() override;
    void _emit_editing_started() override;
    void _emit_value_changed() override;
    void _emit_editing_finished() override;
    void _update_controls();

    QWidget* _scale_widget = nullptr;
    QFrame* _value_button = nullptr;
    OneStyleBack* _back_widget = nullptr;

    double _value = 0.0;
    double _maximum = 255.0;
    QColor _color;
    bool _transparent = false;
};
