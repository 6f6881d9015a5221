#pragma once

#include "rendering/TStrokesGroup.h"

#include <QWidget>

class vGLWidget;

namespace Ui {
class PresetControls;
}

// Three sliders that adjust the strokes group selected alone in the view:
// detalization d stands for the interval multiplier d / 10, brightness b for
// the thickness multiplier (1 + b / 100) * d / 10, rotation r for the group
// rotation -r. Only a release acts; the values last shown are remembered.
class PresetControls : public QWidget
{
    Q_OBJECT

public:
    explicit PresetControls(QWidget* parent = nullptr);
    ~PresetControls() override;

    // The view whose selection the sliders follow; they start disabled.
    void init(vGLWidget* view);

private slots:
    void _selection_changed(const vxGraphics& object, bool group);
    void on_detalizationSlider_sliderReleased();
    void on_brightnessSlider_sliderReleased();
    void on_rotationSlider_sliderReleased();

private:
    void _disable_parameters();
    double _get_thickness_mul() const;
    void _update_parameters(const TStrokesGroup& group);
    // The group was changed without an undo step: render it and mark the document.
    void _changed();

    Ui::PresetControls* ui;
    vGLWidget* view = nullptr;
    TStrokesGroup group{vxGraphics()};
};
