#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class LineControl;
class QComboBox;
class QSpinBox;

// Editor of the line breaks of the templates it holds: the grey band in which
// lines are drawn on a two-handle scale with its two number fields, and the
// way a line ends at a break. Made by the property grouping's widget path,
// one per distinct setting.
class LineAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit LineAdvancedControl(QWidget* parent = nullptr);
    ~LineAdvancedControl() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;

    void setLineBreakStyle(int style);
    void setValues(int up, int down);
    int getUpValue() const;
    int getDownValue() const;
    int getLineBreakStyle() const;

private slots:
    void _line_control_value_changed(LineControl* control);
    void _line_control_editing_started(LineControl* control);
    void _line_control_editing_finished(LineControl* control);
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);
    void _color_changed();
    void on_downEdit_editingFinished();
    void on_upEdit_editingFinished();
    void on_breakStyleBox_currentIndexChanged(int index);

private:
    void _remember();

    QSpinBox* _down_edit = nullptr;
    LineControl* _line_control = nullptr;
    QSpinBox* _up_edit = nullptr;
    QComboBox* _break_style_box = nullptr;

    // What the scale showed when it was last loaded or written: an edit
    // writes only what differs from it.
    int _last_up = -1;
    int _last_down = -1;
    bool _last_inverted = false;
    int _last_style = -2;
};
