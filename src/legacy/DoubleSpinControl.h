#pragma once

#include <QFrame>
#include <QString>

class QDoubleSpinBox;
class QHBoxLayout;

// One numeric row of the template-parameter panel: a spin box of one property,
// which reports each change of its value once and the end of an edit.
class DoubleSpinControl : public QFrame
{
    Q_OBJECT

public:
    explicit DoubleSpinControl(QWidget* parent = nullptr);
    DoubleSpinControl(uint prop_id, double value, double step, double minimum, double maximum, int decimals,
                      const QString& units, QWidget* parent = nullptr);
    ~DoubleSpinControl() override;

    // Shows `value` of property `prop_id` without reporting it as a change.
    void setProperty(uint prop_id, double value, double step, double minimum, double maximum, int decimals,
                     const QString& units);

    uint propertyId() const { return _prop_id; }
    QDoubleSpinBox* spinBox() const { return _spin_box; }

signals:
    void editingStarted(QWidget* widget);
    void editingFinished(uint prop_id, QWidget* widget);
    void valueChanged(uint prop_id, double value);

private slots:
    void on_spinBox_valueChanged(double value);
    void on_spinBox_editingFinished();

private:
    void _build_form();
    void _update_value();

    QHBoxLayout* _layout = nullptr;
    QDoubleSpinBox* _spin_box = nullptr;
    uint _prop_id = 0;
    double _last_value = 0.0;
};
