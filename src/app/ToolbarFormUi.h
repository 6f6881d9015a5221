/*
 * Keeps plain pointers to the widgets, layouts and spacers so that the code behind the bar can
 * reach them once setupUi has filled them in. The object owns none of them: Qt's parent and layout
 * ownership frees them with the form, so this class needs no destructor and its pointers must not
 * be used after the form is gone.
 */
#pragma once

class PreviewCurrentStrokesForm;
class QFrame;
class QHBoxLayout;
class QSlider;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TransformBar;

namespace Ui {

// The top tool bar's form: one row of tool buttons, the tool area, the
// preview of the default strokes and the view switches, and under the row
// the selection's context bar.
class ToolbarForm
{
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_5 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QToolButton* toolButton = nullptr;
    QToolButton* penButton = nullptr;
    QToolButton* vectorMaskButton = nullptr;
    QToolButton* lassoMaskButton = nullptr;
    QToolButton* paintMaskButton = nullptr;
    QToolButton* emptyRectButton = nullptr;
    QToolButton* squareButton = nullptr;
    QToolButton* circleButton = nullptr;
    QToolButton* shapeButton = nullptr;
    QToolButton* addFormButton = nullptr;
    // Empty after setupUi, with horizontalLayout_2 as its layout.
    QWidget* toolWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QToolButton* rulerButton = nullptr;
    // An empty gap at least 10 pixels wide, like widget_3.
    QWidget* widget = nullptr;
    QToolButton* transformButtom = nullptr;
    QToolButton* transformCurveButton = nullptr;
    QWidget* widget_3 = nullptr;
    QToolButton* wizardButton = nullptr;
    QToolButton* zoomIn = nullptr;
    QToolButton* zoomOut = nullptr;
    QToolButton* zoomSelected = nullptr;
    QToolButton* zoomToOne = nullptr;
    // Not a widget: it belongs to the row's layout and cannot be hidden or disabled.
    QSpacerItem* horizontalSpacer = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QToolButton* autoGo = nullptr;
    QToolButton* go = nullptr;
    QToolButton* goAll = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* undo = nullptr;
    QToolButton* redo = nullptr;
    QSpacerItem* horizontalSpacer_3 = nullptr;
    QSlider* horizontalSlider = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    PreviewCurrentStrokesForm* widget_4 = nullptr;
    QSpacerItem* horizontalSpacer_4 = nullptr;
    QToolButton* viewSelection = nullptr;
    QToolButton* viewBounds = nullptr;
    QSpacerItem* horizontalSpacer_5 = nullptr;
    QToolButton* viewStrokes = nullptr;
    QToolButton* viewSource = nullptr;
    TransformBar* transformBar = nullptr;

    // Must run before any member is used, on a form that has no layout yet.
    void setupUi(QFrame* form);
    // Changes texts only, so it may be called again.
    void retranslateUi(QFrame* form);
};

} // namespace Ui
