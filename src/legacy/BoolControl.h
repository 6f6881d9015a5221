/*
 * Declares a check box bound to a numeric property id; a click is reported as editingStarted,
 * valueChanged and editingFinished, in that order, and storing the value is left to the listeners.
 */
#pragma once

#include <QFrame>

class QCheckBox;
class QHBoxLayout;

// One check-box row of the template-parameter panel.
class BoolControl : public QFrame
{
    Q_OBJECT

public:
    explicit BoolControl(QWidget* parent = nullptr);
    BoolControl(uint prop_id, bool value, QWidget* parent = nullptr);
    ~BoolControl() override;

    // Shows `value` of property `prop_id` without reporting it.
    void setProperty(uint prop_id, bool value);

    uint propertyId() const { return _prop_id; }
    QCheckBox* checkBox() const { return _check_box; }

signals:
    void editingStarted(QWidget* widget);
    void editingFinished(uint prop_id, QWidget* widget);
    void valueChanged(uint prop_id, bool value);

private slots:
    void on_checkBox_clicked(bool checked);

private:
    void _build_form();

    QHBoxLayout* _layout = nullptr;
    QCheckBox* _check_box = nullptr;
    // Stays 0 until setProperty gives an id.
    uint _prop_id = 0;
};
