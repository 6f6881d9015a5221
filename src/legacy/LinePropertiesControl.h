#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class IntervalControl;
class QComboBox;
class QLineEdit;

// Editor of the spacing of a template's lines: the interval (a text field
// and the interval slider) and whether the lines sit on the even positions
// or halfway between them. Built by the panel that wants it and filled with
// appendObject or setObject; one undo step per committed edit.
class LinePropertiesControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit LinePropertiesControl(QWidget* parent = nullptr);
    ~LinePropertiesControl() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;
    void setIntervalValue(double value);

    // The smallest interval written to the templates: the kinds refuse 0.
    static constexpr double MinimumInterval = 0.1;

private slots:
    void _control_value_changed(IntervalControl* control);
    void _control_editing_finished(IntervalControl* control);
    void _control_editing_started(IntervalControl* control);
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);
    void on_intervalEdit_editingFinished();
    void on_positionControl_currentIndexChanged(int index);

private:
    double _middle() const;

    QLineEdit* _interval_edit = nullptr;
    IntervalControl* _interval_control = nullptr;
    QComboBox* _position_control = nullptr;
    // What the controls showed after the last load or write: a write sends
    // only what moved away from it, so an interval beyond the slider's end
    // survives a change of the position.
    double _shown_interval = 1.0;
    double _shown_middle = 0.0;
};
