/*
 * A plain holder of pointers to the Qt layouts and widgets of one form, with two methods that take
 * that form as their argument. The class declares no constructor or destructor, so creating an
 * object only sets its pointers to null and destroying it deletes none of the widgets. A member
 * has to be assigned before it is dereferenced.
 */
#pragma once

// Forward declarations are enough because only pointers are held here; a source that calls into
// one of these widgets has to include that widget's own header.
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;
// These two must be declared at global scope. Declared inside the namespace below, they would name
// new types in Ui instead of the global classes.
class YCenterSelector;
class YSelector;

namespace Ui {

// The context bar's widgets in one row: position, size, flips and
// alignment, node buttons, insert-row buttons, stroke options, z-mask
// options, the pen switch, the panel switches and the plug-in buttons.
class Bar_SingleNode
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widgetPosition = nullptr;
    // The number at the end of a layout's name does not follow the order of the groups: position
    // has 5 and size has 4.
    QHBoxLayout* horizontalLayout_5 = nullptr;
    YCenterSelector* selectorCenter = nullptr;
    QToolButton* buttonOffset = nullptr;
    QLabel* labelX = nullptr;
    QLineEdit* editX = nullptr;
    QLabel* labelY = nullptr;
    QLineEdit* editY = nullptr;
    QWidget* widgetSize = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* labelW = nullptr;
    QLineEdit* editW = nullptr;
    YSelector* unitsW = nullptr;
    QToolButton* buttonLink = nullptr;
    QLabel* labelH = nullptr;
    QLineEdit* editH = nullptr;
    YSelector* unitsH = nullptr;
    QWidget* widgetAlign = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QToolButton* buttonMirrorV = nullptr;
    QToolButton* buttonMirrorH = nullptr;
    QToolButton* buttonAlignLeft = nullptr;
    QToolButton* buttonAlignH = nullptr;
    QToolButton* buttonAlignRight = nullptr;
    QToolButton* buttonAlignTop = nullptr;
    QToolButton* buttonAlignV = nullptr;
    QToolButton* buttonAlignBottom = nullptr;
    QWidget* widgetNodes = nullptr;
    QHBoxLayout* horizontalLayout_9 = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* nodeSmooth = nullptr;
    QPushButton* nodeUnsmooth = nullptr;
    // No container widget is held for the insert-row buttons, only this layout. A QLayout has no
    // setVisible, so through these members the four buttons are shown or hidden one at a time.
    QHBoxLayout* horizontalLayout_11 = nullptr;
    QToolButton* insertRowAbove = nullptr;
    QToolButton* insertRowBelow = nullptr;
    QToolButton* insertRowLeft = nullptr;
    QToolButton* insertRowRight = nullptr;
    QWidget* widgetCrossStrokes = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QToolButton* buttonCrossStrokes = nullptr;
    QToolButton* buttonLocalStrokes = nullptr;
    QToolButton* buttonCrossedStrokes = nullptr;
    QWidget* widgetStrokedParams = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    YSelector* crossDir = nullptr;
    QLabel* label = nullptr;
    QLineEdit* editS = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* editB = nullptr;
    QLabel* label_3 = nullptr;
    QWidget* widgetLeft = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QToolButton* button3d = nullptr;
    QWidget* widget3d = nullptr;
    QHBoxLayout* horizontalLayout_8 = nullptr;
    YSelector* quality = nullptr;
    QSlider* zOrder = nullptr;
    QToolButton* maskByForm = nullptr;
    QToolButton* buttonPenContinue = nullptr;
    QHBoxLayout* horizontalLayout_10 = nullptr;
    QToolButton* panelLayers = nullptr;
    QToolButton* panelProperties = nullptr;
    QToolButton* panelHistory = nullptr;
    QToolButton* panelPreview = nullptr;
    QToolButton* guillochePlugin = nullptr;
    QToolButton* textPlugin = nullptr;
    QToolButton* formulaPlugin = nullptr;
    QToolButton* rosettePlugin = nullptr;

    // The form is not stored in the class, so each of the two calls has to be given it.
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
