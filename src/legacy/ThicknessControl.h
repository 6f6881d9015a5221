#pragma once

#include <QColor>
#include "legacy/DrawnScale.h"

class OneStyleBack;
class QFrame;

// A drawn scale of two line widths: a lower ("base") and an upper ("thick")
// handle bound to each other, a grey strip whose click flips whether lines
// grow on dark or on light, and a wedge in the line colour that pictures a
// line growing from the one width to the other. Keeps
// minimum <= base <= thick <= maximum once the maximum is set.
class ThicknessControl : public DrawnScale
{
    Q_OBJECT

public:
    explicit ThicknessControl(QWidget* parent = nullptr);
    ~ThicknessControl() override;

    void setBaseValue(double value);
    void setThickValue(double value);
    void setValues(double base, double thick);
    void setMaxValue(double maximum);
    void setMinValue(double minimum);
    // Stored only: the strip follows at the next layout pass.
    void setInverted(bool inverted);
    // While set, the upper handle is hidden and follows the lower one.
    void setSingleValue(bool single);

    double baseValue() const { return _base; }
    double thickValue() const { return _thick; }
    double minValue() const { return _minimum; }
    double maxValue() const { return _maximum; }
    bool isInverted() const { return _inverted; }
    bool isSingleValue() const { return _single_value; }

    // The wedge colour; it shows at the next repaint.
    QColor color;

    // The maximum a scale without one takes from its first upper value v:
    // the even whole number at or above v, at least 2.
    static double derivedMaximum(double v);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(ThicknessControl*);
    void editingStarted(ThicknessControl*);
    void editingFinished(ThicknessControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _is_handle(QObject* watched) const override;
    bool _drag_step(QObject* handle, double offset) override;
    void _paint() override;
    void _flip() override;
    bool _double_click(QObject* handle) override;
    void _emit_editing_started() override;
    void _emit_value_changed() override;
    void _emit_editing_finished() override;
    void _update_controls();
    void _derive_maximum(double v);
    double _clamped(double v) const;
    void _bound_base_to_thick();
    void _changed();

    QWidget* _scale_widget = nullptr;
    QFrame* _base_button = nullptr;
    QFrame* _thick_button = nullptr;
    OneStyleBack* _back_widget = nullptr;
    QWidget* _thick_widget = nullptr;

    double _base = 0.0;
    double _thick = 1.0;
    double _minimum = 0.0;
    double _maximum = -1.0;
    double _range = 0.0;
    bool _inverted = false;
    bool _single_value = false;
    int _thick_position = 0;
    int _base_position = 0;
};
