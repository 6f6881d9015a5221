#pragma once

#include <QFrame>
#include <QMap>

class QAction;
class QColor;
class QActionGroup;
class QHBoxLayout;
class QToolButton;

namespace Ui {
class ToolbarForm;
}

// The window's top tool bar: one row of buttons, each standing for one of the
// window's actions, and under it the row of the selection's context buttons.
// A button triggers its action and follows the action's enabled and checked
// states.
class ToolbarForm : public QFrame
{
    Q_OBJECT

public:
    enum Actions {
        Selector = 0,
        Pencil = 1,
        MaskLasso = 2,
        MaskPainter = 3,
        MaskBucket = 4,
        Ruler = 5,
        Wizard = 6,
        EmptyForm = 7,
        Transform = 8,
        TransformImage = 9,
        ZoomIn = 10,
        ZoomOut = 11,
        ZoomToSelected = 12,
        ZoomToFit = 13,
        Render = 14,
        RenderAll = 15,
        AutoRender = 16,
        VectorMask = 17,
        SquareMask = 18,
        CircleMask = 19,
        ShapeMask = 20,
        Source = 21,
        Ziduviv = 22,
        Undo = 23,
        Redo = 24,
        Bounds = 25,
        Selection = 26,
        History = 27,
        Layers = 28,
        Properties = 29,
        Preview = 30,
        InsertRowLeft = 31,
        InsertRowRight = 32,
        InsertColumnAbove = 33,
        InsertColumnBelow = 34,
    };
    Q_ENUM(Actions)

    explicit ToolbarForm(QWidget* parent = nullptr);
    ~ToolbarForm() override;

    // Binds the button of the given slot to the action. The mask bucket and
    // the image transform have no button, and values outside the
    // enumeration bind nothing.
    void setAction(Actions which, QAction* action);

    // The tool area shows the current tool's parameter widget, which the bar
    // owns from then on; the one it held before is deleted.
    void setToolParamsWidget(QWidget* widget);
    void clearToolWidget();

    void setZoomToolbarVisible(bool visible);
    bool zoomToolBarIsVisible() const;
    void setTransformBarVisible(bool visible);
    bool transformBarIsVisible() const;

    // Shows the raster mask buttons exactly when the raster mask tools are
    // switched on in the settings.
    void updateControls();
    // The same with the raster-mask setting already read by the caller.
    void updateControls(bool rasterMaskTools);

    // The button of the slot, null for a slot without one.
    QToolButton* button(Actions which) const;

private slots:
    void _action_changed();
    void _color_picker_changed(const QColor& color);
    void on_horizontalSlider_actionTriggered(int action);

private:
    void _set_action(QAction* action, QToolButton* button, QActionGroup* group);

    Ui::ToolbarForm* ui;
    QWidget* _tool_params_widget = nullptr;
    QMap<QAction*, QAction*> _proxy_actions;
    QActionGroup* _tools_group = nullptr;
};
