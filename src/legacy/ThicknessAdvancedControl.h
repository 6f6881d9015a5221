#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class QDoubleSpinBox;
class ThicknessControl;

// Editor of the line widths of the templates it holds: the lower and upper
// width on a two-handle wedge scale between two number fields, and whether
// lines grow on dark or on light. Made by the property grouping's widget
// path, one per distinct setting.
class ThicknessAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit ThicknessAdvancedControl(QWidget* parent = nullptr);
    ~ThicknessAdvancedControl() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;

    void setValues(double base, double thick);

    // The largest width the scale offers: the "thicknessMax" setting, or 2
    // where that is missing, not a number or not above 0.
    static double thicknessMaximum();

private slots:
    void _control_value_changed(ThicknessControl* control);
    void _control_editing_finished(ThicknessControl* control);
    void _control_editing_started(ThicknessControl* control);
    void _color_changed();
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);
    void _preferences_changed();
    void on_baseEdit_valueChanged(const QString& text);
    void on_thicknessEdit_valueChanged(const QString& text);
    void on_baseEdit_editingFinished();
    void on_thicknessEdit_editingFinished();

private:
    void _remember();

    QDoubleSpinBox* _base_edit = nullptr;
    ThicknessControl* _thickness_control = nullptr;
    QDoubleSpinBox* _thickness_edit = nullptr;

    double _last_base = -1;
    double _last_thick = -1;
    bool _last_inverted = false;
    bool _updating = false;
    // What the fields showed when the scale last wrote them: a field left
    // as it was confirms nothing, whatever its decimals cut off.
    double _shown_base = -1;
    double _shown_thick = -1;
};
