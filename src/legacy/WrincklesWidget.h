#pragma once

#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class vGLWidget;

// Follows the wrinkle curve the user picks on the canvas: while a wrinkle
// curve of a free mesh is picked it shows a square curve view and enables the
// side, on/off, tail and bend settings. The settings change nothing yet: the
// panel writes nothing to the document.
class WrincklesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WrincklesWidget(QWidget* parent = nullptr);
    ~WrincklesWidget() override;

    void init();

    const vCurve& pickedCurve() const { return _picked_curve; }
    const TFreeMesh& mesh() const { return _mesh; }
    vGLWidget* curveView() const { return _gl_widget; }

public slots:
    void _curve_selected(const TGraphicsBase& object);
    void _selection_changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_sideBox_currentIndexChanged(int index);
    void on_switchOn_clicked(bool checked);
    void on_tailSlider_sliderMoved(int value);
    void on_bendSlider_sliderMoved(int value);
    void _curve_changed(const TGraphicsBase& curve);

private:
    void _apply_visibility();

    vCurve _preview_curve;
    vCurve _picked_curve;
    TFreeMesh _mesh;

    QComboBox* _side_box = nullptr;
    QCheckBox* _switch_on = nullptr;
    vGLWidget* _gl_widget = nullptr;
    QSlider* _tail_slider = nullptr;
    QSlider* _bend_slider = nullptr;
    QLabel* _tail_label = nullptr;
    QLabel* _bend_label = nullptr;
};
