/*
 * Gives the wizard's code one plain object through which to reach the widgets of its dialog. Every
 * pointer starts null, so nothing here can be used until setupUi has run on the dialog. The class
 * has no destructor and frees nothing; under Qt's rules a widget goes with its parent.
 */
#pragma once

// Forward declarations are enough while the class holds only pointers; code that calls into a
// widget needs that widget's own header.
class QCheckBox;
class QDialog;
class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpacerItem;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class PresetsFrame;
class WizardImagePreviewForm;

namespace Ui {

// The new-project wizard's form: a page stack (the picture or page choice,
// then the presets) above a bottom bar with Cancel and Ok.
class ProjectWizard
{
public:
    QFormLayout* formLayout = nullptr;
    QWidget* contentWidget = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;

    QWidget* welcomePage = nullptr;
    QHBoxLayout* welcomeLayout = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* imageAreaLayout = nullptr;
    WizardImagePreviewForm* imagePreview = nullptr;
    QVBoxLayout* previewLayout = nullptr;
    QLabel* dropImage = nullptr;
    QLabel* dropLabel = nullptr;
    QFrame* rightParametersFrame = nullptr;
    QVBoxLayout* parametersLayout = nullptr;
    QHBoxLayout* kindLayout = nullptr;
    QPushButton* buttonImageDoc = nullptr;
    QPushButton* buttonPageDoc = nullptr;
    // A stack of its own, separate from stackedWidget: turning a page in one leaves the other
    // where it is.
    QStackedWidget* typeDockPages = nullptr;
    QWidget* imageDocPage = nullptr;
    QFormLayout* imageDocLayout = nullptr;
    QLabel* labelWidth = nullptr;
    QDoubleSpinBox* imageWidth = nullptr;
    QLabel* labelHeight = nullptr;
    QDoubleSpinBox* imageHeight = nullptr;
    QLabel* labelResolution = nullptr;
    // Whole numbers only, unlike the fractional sizes above; WizardPictureFile::statedDpi likewise
    // returns an int.
    QSpinBox* imageDPI = nullptr;
    QCheckBox* resample = nullptr;
    QWidget* page_4 = nullptr;
    QFormLayout* pageDocLayout = nullptr;
    // All pages share this one class, so a second width label needs a name different from
    // labelWidth.
    QLabel* labelWidth_2 = nullptr;
    QDoubleSpinBox* paperWidth = nullptr;
    QLabel* labelHeight_2 = nullptr;
    QDoubleSpinBox* paperHeight = nullptr;

    QWidget* presetsPage = nullptr;
    QVBoxLayout* presetsPageLayout = nullptr;
    QHBoxLayout* presetsRowLayout = nullptr;
    ::PresetsFrame* presetsFrame = nullptr;
    QFrame* frame_3 = nullptr;
    QVBoxLayout* frame3Layout = nullptr;
    QLabel* label_4 = nullptr;
    QFormLayout* presetOptionsLayout = nullptr;
    QLabel* intervalLabel = nullptr;
    QDoubleSpinBox* intervalEdit = nullptr;
    QLabel* thicknessLabel = nullptr;
    QDoubleSpinBox* thicknessEdit = nullptr;
    QLabel* skewLabel = nullptr;
    QDoubleSpinBox* angleEdit = nullptr;
    QHBoxLayout* sliderLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* iconSizeSlider = nullptr;

    QWidget* bottomWidget = nullptr;
    QWidget* navigatorWidget = nullptr;
    QHBoxLayout* navigatorLayout = nullptr;
    QWidget* buttonFrame = nullptr;
    QHBoxLayout* buttonLayout = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* finishButton = nullptr;

    void setupUi(QDialog* dialog);
    // Apart from setupUi so that the texts can be set again, as after a language change, without
    // building the widgets anew.
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui
