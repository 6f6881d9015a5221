#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class DashAdvancedControl;
class DashControl;
class QToolButton;
class ThresholdAdvancedControl;
class ThresholdControl;

// Editor of the dashes of the templates it holds: the dash threshold and its
// direction with an on/off switch on the top row, the dash and gap lengths on
// the bottom row. Made by the property grouping's widget path, one per
// distinct setting.
class DashedLineAdvancedControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit DashedLineAdvancedControl(QWidget* parent = nullptr);
    ~DashedLineAdvancedControl() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;

private slots:
    void _dash_control_editing_finished(DashControl* control);
    void _dash_control_editing_started(DashControl* control);
    void _threshold_control_editing_finished(ThresholdControl* control);
    void _threshold_control_editing_started(ThresholdControl* control);
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);
    void _color_changed();
    void on_switcher_clicked(bool checked);

private:
    struct Values
    {
        double blackMin = 0;
        double blackMax = 0;
        double whiteMin = 0;
        double whiteMax = 0;
        bool enabled = false;
        int threshold = 0;
        bool inverted = false;
    };
    Values _shown() const;
    void _show_controls();
    void _hide_controls();

    QWidget* _top_widget = nullptr;
    QWidget* _threshold_controls = nullptr;
    ThresholdAdvancedControl* _threshold_control = nullptr;
    QToolButton* _switcher = nullptr;
    QWidget* _dash_controls = nullptr;
    DashAdvancedControl* _dash_control = nullptr;
    DashAdvancedControl* _space_control = nullptr;

    // What the controls showed when last loaded or written: an edit writes
    // only what differs from it.
    Values _last;
};
