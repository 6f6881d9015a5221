#pragma once

class QGridLayout;
class QLabel;
class QSlider;
class QSpacerItem;
class QWidget;

namespace Ui {

// The form of the preset controls: three labelled sliders over a spacer.
class PresetControls
{
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* detalizationSlider = nullptr;
    QLabel* label_2 = nullptr;
    QSlider* brightnessSlider = nullptr;
    QLabel* label_3 = nullptr;
    QSlider* rotationSlider = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
