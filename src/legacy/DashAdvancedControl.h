#pragma once

#include <QWidget>

class DashControl;
class QLineEdit;

// A length scale between a field of its minimum and a field of its maximum;
// relays the scale's signals.
class DashAdvancedControl : public QWidget
{
    Q_OBJECT

public:
    explicit DashAdvancedControl(QWidget* parent = nullptr);
    ~DashAdvancedControl() override;

    void setMinMax(double value, double maximum);
    void setColor(const QColor& color);
    void setTransparent(bool transparent);
    DashControl* scale() const { return _dash_control; }

signals:
    void valueChanged(DashControl*);
    void editingFinished(DashControl*);
    void editingStarted(DashControl*);

private slots:
    void _dash_control_value_changed(DashControl* control);
    void on_minEdit_editingFinished();
    void on_maxEdit_editingFinished();

private:
    void _show_values();
    void _confirm();

    QLineEdit* _min_edit = nullptr;
    DashControl* _dash_control = nullptr;
    QLineEdit* _max_edit = nullptr;
};
