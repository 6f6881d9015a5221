#pragma once

#include <QWidget>

class QLineEdit;
class ThresholdControl;

// The threshold scale with a three-digit field beside it; relays the scale's
// signals. Holds no document object.
class ThresholdAdvancedControl : public QWidget
{
    Q_OBJECT

public:
    explicit ThresholdAdvancedControl(QWidget* parent = nullptr);
    ~ThresholdAdvancedControl() override;

    void setThreshold(int threshold);
    void setInverted(bool inverted);
    // Shows at the scale's next repaint.
    void setColor(const QColor& color);
    int threshold() const;
    bool inverted() const;

signals:
    void valueChanged(ThresholdControl*);
    void editingFinished(ThresholdControl*);
    void editingStarted(ThresholdControl*);

private slots:
    void _threshold_control_value_changed(ThresholdControl* control);
    void on_thresholdEdit_editingFinished();

private:
    QLineEdit* _threshold_edit = nullptr;
    ThresholdControl* _threshold_control = nullptr;
};
