#pragma once

#include "legacy/PropertiesBasics.h"

#include <QWidget>

class QComboBox;
class QToolButton;
class RiseAdvancedControl;
class RiseControl;

// Editor of the bas-relief of the templates it holds: the switch, the signed
// rise on a drawn scale with its field, the trembling and the smoothing.
// Made by the property grouping's widget path, one per distinct setting.
class BasreliefControl : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit BasreliefControl(QWidget* parent = nullptr);
    ~BasreliefControl() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void _changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject);
    void _rise_control_editing_started(RiseControl* control);
    void _rise_control_editing_finished(RiseControl* control);
    void on_basreliefSwitcher_clicked(bool checked);
    void on_tremblingBox_currentIndexChanged(int index);
    void on_tremblingBox_editTextChanged(const QString& text);
    void on_smoothBox_currentIndexChanged(int index);
    void on_smoothBox_editTextChanged(const QString& text);

private:
    void _set_enabled(bool enabled);
    void _make_editable(QComboBox* box, bool editable);
    // Writes a number typed into a box, as one edit.
    bool _commit_typed(QComboBox* box);
    double _trembling() const;
    int _smoothing() const;

    RiseAdvancedControl* _rise_advanced_control = nullptr;
    QComboBox* _trembling_box = nullptr;
    QComboBox* _smooth_box = nullptr;
    QToolButton* _basrelief_switcher = nullptr;

    // The values as last loaded or written; an edit writes only the fields
    // its gesture changed, so the rise keeps its precision unless moved and
    // the trembling unless chosen or typed.
    double _last_rise = 0.0;
    bool _last_enabled = false;
    double _last_random = 0.0;
    int _last_smooth = 0;
    bool _random_chosen = false;
    bool _smooth_chosen = false;
    // A number typed into a box and not yet confirmed.
    bool _random_typed = false;
    bool _smooth_typed = false;
};
