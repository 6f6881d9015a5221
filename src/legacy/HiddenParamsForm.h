#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QToolBox;
class TGraphicsBase;
class vGLWidget;
struct ZevuroDiziziProjectData;

// The grid settings of a hidden-image layer: a record filler for the new
// project wizard, and, once given a view, the parameter panel of the hidden
// layer the view selects, written at every finished edit.
class HiddenParamsForm : public QWidget
{
    Q_OBJECT

public:
    explicit HiddenParamsForm(QWidget* parent = nullptr);
    ~HiddenParamsForm() override;

    // Follows the view from now on, starting from the environment's defaults.
    void init(vGLWidget* view);
    void fillData(ZevuroDiziziProjectData* data) const;

private slots:
    void _selection_changed();
    void on_intervalEdit_editingFinished();
    void on_angleEdit_editingFinished();
    void on_thicknessEdit_editingFinished();
    void on_convexEdit_editingFinished();
    void on_thicknessValidationEdit_editingFinished();
    void on_smoothnessEdit_editingFinished();
    void on_blurEdit_editingFinished();
    void on_smoothThicknessEdit_editingFinished();
    void on_extAngleEdit_editingFinished();
    void on_extThicknessEdit_editingFinished();
    void on_extTreshold_editingFinished();
    void on_extTremblingEdit_editingFinished();
    void on_extSwitchedOn_clicked(bool checked);

private:
    bool _get_selected_object(TGraphicsBase& out) const;
    void _update_values();
    void _set_enbl_ext_controls(bool enabled);

    QPointer<vGLWidget> _view;
    QToolBox* _tool_box;
    QDoubleSpinBox* _interval;
    QDoubleSpinBox* _angle;
    QDoubleSpinBox* _thickness;
    QSpinBox* _smooth_thickness;
    QDoubleSpinBox* _convex;
    QSpinBox* _smoothness;
    QSpinBox* _blur;
    QCheckBox* _ext_on;
    QDoubleSpinBox* _ext_angle;
    QDoubleSpinBox* _ext_thickness;
    QSpinBox* _ext_threshold;
    QDoubleSpinBox* _ext_trembling;
    QDoubleSpinBox* _validation_thickness;
};
