/*
 * Holds the pointers to the wizard form's widgets and layouts, filled by setupUi. The dialog
 * inherits this class beside QDialog, so the pointers are used there like its own members. They
 * are null until setupUi has run, which must therefore come before retranslateUi or any other use.
 * They do not own what they point to: the dialog's parent tree deletes the widgets.
 */
#pragma once

class QDialog;
class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
// Declared outside Ui because these three are global classes; inside the namespace they would name
// different types.
class PresetsFrame;
class ProjectParams;
class WizardImagePreviewForm;

namespace Ui {

// The two-step preset form wizard: the picture or page with its parameters,
// then the preset and the stroke parameters, above a bar with the close
// link, Back, Next and Finish.
class PresetFormWizard
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    // Page 0 is welcomePage and page 1 presetsPage; the indexes follow the order of adding in
    // setupUi.
    QStackedWidget* stackedWidget = nullptr;

    QWidget* welcomePage = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    WizardImagePreviewForm* imagePreview = nullptr;
    QVBoxLayout* verticalLayout_9 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* dropLabel = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label_2 = nullptr;
    ::ProjectParams* projectParams = nullptr;

    QWidget* presetsPage = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout_8 = nullptr;
    ::PresetsFrame* presetsFrame = nullptr;
    QFrame* frame_3 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* widget_3 = nullptr;
    QFormLayout* formLayout = nullptr;
    QLabel* intervalLabel = nullptr;
    QDoubleSpinBox* intervalEdit = nullptr;
    QLabel* thicknessLabel = nullptr;
    QDoubleSpinBox* thicknessEdit = nullptr;
    QLabel* skewLabel = nullptr;
    QDoubleSpinBox* angleEdit = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QSlider* iconSizeSlider = nullptr;

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* closeLabel = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextButton = nullptr;
    QWidget* widget = nullptr;
    QPushButton* finishButton = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui
