#pragma once

#include "tools/vAbstractTool.h"

#include <QPointer>
#include <QWidget>

class QToolButton;
class vGLWidget;

// The option row of the mask lasso: its painting mode and the mask
// inversion. It acts on the lasso while the lasso is the view's current tool.
class MaskLassoForm : public QWidget
{
    Q_OBJECT

public:
    explicit MaskLassoForm(QWidget* parent = nullptr);
    ~MaskLassoForm() override;

    void init(vGLWidget* view);

    const vAbstractTool& heldTool() const { return _tool; }

private slots:
    void _tool_selected(const vAbstractTool& tool);
    void _selection_changed(const vxGraphics& group, bool isGroup);
    void _mask_changed();
    void _view_destroyed();
    void on_solidMask_clicked(bool checked);
    void on_maskMode_clicked(bool checked);

private:
    QPointer<vGLWidget> _view;
    vAbstractTool _tool;

    QToolButton* _solid_mask = nullptr;
    QToolButton* _mask_mode = nullptr;
};
