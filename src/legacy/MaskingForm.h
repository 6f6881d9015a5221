#pragma once

#include "tools/vAbstractTool.h"

#include <QPointer>
#include <QWidget>

class QSlider;
class QToolButton;
class vGLWidget;

// The option row of the mask brush: the brush radius, the painting mode and
// the mask inversion. It acts on the brush while the brush is the view's
// current tool; the brush keeps what it is given in the tool settings.
// Showing the brush's values never writes them back: a radius the slider
// cannot show exactly stays the brush's own.
class MaskingForm : public QWidget
{
    Q_OBJECT

public:
    explicit MaskingForm(QWidget* parent = nullptr);
    ~MaskingForm() override;

    void init(vGLWidget* view);

    // The brush held while it is the view's current tool; empty otherwise.
    const vAbstractTool& heldTool() const { return _tool; }

private slots:
    void _tool_selected(const vAbstractTool& tool);
    void _selection_changed(const vxGraphics& group, bool isGroup);
    void _mask_changed();
    void _mask_tool_radius_changed(int radius);
    void _view_destroyed();
    void on_radiusSlider_valueChanged(int value);
    void on_solidMask_clicked(bool checked);
    void on_maskMode_clicked(bool checked);

private:
    // Shows the radius on the slider, within its range, without passing it on.
    void _show_radius(double radius);

    QPointer<vGLWidget> _view;
    vAbstractTool _tool;
    // The slider's value is one the user set, not one shown for the brush.
    bool _user_radius = false;
    bool _showing = false;

    QWidget* _mask_options = nullptr;
    QToolButton* _solid_mask = nullptr;
    QToolButton* _mask_mode = nullptr;
    QSlider* _radius_slider = nullptr;
};
