#pragma once

#include <QColor>
#include "legacy/DrawnScale.h"

class OneStyleBack;
class QFrame;

// A drawn scale of a signed height within plus or minus a maximum, pictured
// as a step line in the template colour. The maximum is always above 0 and
// covers the height, so the scale always has a range to divide by.
class RiseControl : public DrawnScale
{
    Q_OBJECT

public:
    explicit RiseControl(QWidget* parent = nullptr);
    ~RiseControl() override;

    // Grows the range to |r| x 1.5, rounded, when r lies beyond it.
    void setRise(double r);
    // Refused while the current rise lies above m.
    void setMaxRise(double m);
    void setColor(const QColor& color);

    double rise() const { return _rise; }
    double maxRise() const { return _maximum; }
    const QColor& color() const { return _color; }

signals:
    void valueChanged(RiseControl*);
    void editingStarted(RiseControl*);
    void editingFinished(RiseControl*);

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
    void _bound_range();

    QWidget* _scale_widget = nullptr;
    QFrame* _rise_button = nullptr;
    OneStyleBack* _back_widget = nullptr;
    QWidget* _rise_widget = nullptr;

    double _rise = 1.0;
    double _maximum = 5.0;
    QColor _color;
};
