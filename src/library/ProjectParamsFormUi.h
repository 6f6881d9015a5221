#pragma once

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace Ui {

// The project parameters page: the picture or page choice, the size in
// millimetres, the resolution and the resample switch.
class ProjectParamsForm
{
public:
    QFormLayout* formLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* buttonImageDoc = nullptr;
    QPushButton* buttonPageDoc = nullptr;
    QLabel* labelWidth = nullptr;
    QDoubleSpinBox* widthEdit = nullptr;
    QLabel* labelHeight = nullptr;
    QDoubleSpinBox* heightEdit = nullptr;
    QLabel* labelResolution = nullptr;
    QSpinBox* resolutionDPI = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* resample = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
