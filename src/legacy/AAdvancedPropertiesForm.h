#pragma once

#include "model/TGraphicsBase.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSlider;
class QSpinBox;
class QStackedWidget;

// Follows the selection and shows one of three pages: nothing selected, the
// edge-crossing, crossed-strokes, wrinkle and strokes-mask switches of the
// first selected template, or the two wrinkle records of the wrinkle curve
// being edited on a free mesh with the mesh's form-mask switch. Writes
// straight into the objects with no undo step.
class AAdvancedPropertiesForm : public QWidget
{
    Q_OBJECT

public:
    enum Page { EmptyPage = 0, TemplatePage = 1, FormPage = 2 };

    explicit AAdvancedPropertiesForm(QWidget* parent = nullptr);
    ~AAdvancedPropertiesForm() override;

    int currentPage() const;
    const TGraphicsBase& currentObject() const { return _current_object; }
    const TGraphicsBase& currentWrinkleCurve() const { return _current_curve; }

private slots:
    void _selection_changed();
    void _curve_selected(const TGraphicsBase& curve);
    void _show_empty_page();
    void _show_template_page(const TGraphicsBase& object);
    void _show_form_page(const TGraphicsBase& object);
    void _accept_templates_changes();
    void _accept_form_changes();
    void _tmpl_check_box_changed(bool);
    void _tmpl_int_value_changed(int);
    void _tmpl_double_value_changed(double);
    void _update_template_controls(const TStrokesTemplate& strokesTemplate);
    void _update_form_controls(const TFreeMesh& mesh);
    void on_strokesMask_clicked(bool checked);
    void on_formMask_clicked(bool checked);

private:
    // The curve when it is one of the wrinkle curves of the free mesh that owns it.
    static bool isMeshWrinkle(const TGraphicsBase& curve);
    void _build_form();
    void _announce();

    TGraphicsBase _current_object;
    TGraphicsBase _current_curve;
    bool _updating = false;
    // What the numeric controls showed after the last fill: only a value the
    // user moved away from it is written, so a stored length of 40.5 % or a
    // direction no item names survives an edit of another setting.
    int _shown_direction = 0;
    int _shown_black = 0;
    int _shown_white = 0;
    double _shown_shift[2] = {0.0, 0.0};
    double _shown_smooth[2] = {0.0, 0.0};

    QStackedWidget* _stacked = nullptr;
    QCheckBox* _cross_edges_enbl = nullptr;
    QCheckBox* _is_local = nullptr;
    QCheckBox* _crossed_strokes_enbl = nullptr;
    QComboBox* _crossed_direction = nullptr;
    QSpinBox* _length_black = nullptr;
    QSpinBox* _length_white = nullptr;
    QCheckBox* _wrinkles_enbl = nullptr;
    QCheckBox* _strokes_mask = nullptr;
    QDoubleSpinBox* _wrinkle_shift[2] = {nullptr, nullptr};
    QDoubleSpinBox* _wrinkle_smooth[2] = {nullptr, nullptr};
    QSlider* _mode = nullptr;
    QComboBox* _quality = nullptr;
    QCheckBox* _enabled_3d = nullptr;
    QCheckBox* _form_mask = nullptr;
};
