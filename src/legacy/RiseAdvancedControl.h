#pragma once

#include <QWidget>

class QDoubleSpinBox;
class RiseControl;

// The rise scale with a number field beside it; relays the scale's signals.
class RiseAdvancedControl : public QWidget
{
    Q_OBJECT

public:
    explicit RiseAdvancedControl(QWidget* parent = nullptr);
    ~RiseAdvancedControl() override;

    void setRise(double r);
    void setMaxRise(double m);
    void setColor(const QColor& color);
    RiseControl* scale() const { return _rise_control; }

signals:
    void valueChanged(RiseControl*);
    void editingFinished(RiseControl*);
    void editingStarted(RiseControl*);

private slots:
    void _rise_control_value_changed(RiseControl* control);
    void on_riseEdit_editingFinished();

private:
    void _show_rise();

    QDoubleSpinBox* _rise_edit = nullptr;
    RiseControl* _rise_control = nullptr;
    // What the field showed when the scale last wrote it: a field left as it
    // was confirms nothing, whatever its two decimals cut off.
    double _shown = 0.0;
};
