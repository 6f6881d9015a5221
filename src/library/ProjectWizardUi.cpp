/*
 * Builds the widgets of the new-project dialog and sets their translated texts. A stack of two
 * pages, one for the picture or blank page with its parameters and one for the presets, lies above
 * a bottom bar. setupUi makes everything, then calls retranslateUi, fits the edits to their texts
 * and connects the dialog's slots last. Object names are part of the contract: the slots and the
 * style sheet selectors both find widgets by them. The dialog owns the widgets through their
 * parents, and the members only point to them.
 */
#include "library/ProjectWizardUi.h"

#include "library/PresetsFrame.h"
#include "library/WizardImagePreviewForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// This class is no QObject, so the translation context is given by hand; it has to match the one
// the texts are filed under.
QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectWizard", text);
}

// Starts at the default width of 85.6, which the height edits overwrite after the call. The range
// is set first, because a QDoubleSpinBox begins with a maximum of 99.99 and clips larger values.
QDoubleSpinBox* sizeEdit(QWidget* parent, const char* name, bool wheelFocus)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(90);
    edit->setDecimals(2);
    edit->setRange(1.0, 9999.0);
    edit->setValue(85.6);
    if (wheelFocus)
        edit->setFocusPolicy(Qt::WheelFocus);
    return edit;
}

// Right-aligned labels share a minimum width, which helps the edits beside them line up on the
// picture and page forms. The labels of the presets page keep their natural width.
QLabel* makeLabel(QWidget* parent, const char* name, bool rightAligned)
{
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromLatin1(name));
    if (rightAligned) {
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setMinimumWidth(75);
    }
    return text;
}

// Decimals and range go in before the value, which is rounded to the first and clipped to the
// second.
QDoubleSpinBox* presetEdit(QWidget* parent, const char* name, double low, double high, double value, int decimals)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(90);
    edit->setDecimals(decimals);
    edit->setRange(low, high);
    edit->setValue(value);
    return edit;
}

// Checkable, but not exclusive by itself: the dialog's constructor joins the two kinds in a button
// group.
QPushButton* kindButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(32, 32));
    button->setCheckable(true);
    button->setFlat(true);
    // Enter in a size edit presses the dialog's default button: the kind
    // buttons must never be it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// To be called once, before anything else uses the members. Pages made without a parent get one
// when they are added to their stack.
void Ui::ProjectWizard::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProjectWizard"));
    dialog->resize(800, 622);
    dialog->setAutoFillBackground(true);

    // A single spanning row holds contentWidget, which fills the dialog without margins.
    formLayout = new QFormLayout(dialog);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);
    contentWidget = new QWidget(dialog);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    formLayout->setWidget(0, QFormLayout::SpanningRole, contentWidget);
    contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    stackedWidget = new QStackedWidget(contentWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The stretch gives the stack the height that the bottom bar leaves over.
    contentLayout->addWidget(stackedWidget, 1);

    // ---- page 0: the picture or the page
    welcomePage = new QWidget();
    welcomePage->setObjectName(QStringLiteral("welcomePage"));
    welcomeLayout = new QHBoxLayout(welcomePage);
    welcomeLayout->setSpacing(0);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);

    widget_2 = new QWidget(welcomePage);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMinimumWidth(100);
    // The selector names this one widget, so its children do not take over the colour. It must
    // follow any change of the object name.
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2 { background-color: #5b5d6b; }"));
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    imageAreaLayout = new QVBoxLayout(widget_2);
    imageAreaLayout->setContentsMargins(0, 0, 0, 0);
    imagePreview = new ::WizardImagePreviewForm(widget_2);
    imagePreview->setObjectName(QStringLiteral("imagePreview"));
    imageAreaLayout->addWidget(imagePreview);
    // This layout sits on the preview itself, so the drop hint lies over the picture area; the
    // stretches above and below keep it centred. The dialog hides the hint once there is something
    // to show.
    previewLayout = new QVBoxLayout(imagePreview);
    previewLayout->addStretch(1);
    dropImage = new QLabel(imagePreview);
    dropImage->setObjectName(QStringLiteral("dropImage"));
    dropImage->setPixmap(QPixmap(QStringLiteral(":/images/resources/DropImage.png")));
    dropImage->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(dropImage, 0, Qt::AlignHCenter);
    dropLabel = new QLabel(imagePreview);
    dropLabel->setObjectName(QStringLiteral("dropLabel"));
    dropLabel->setFixedWidth(240);
    dropLabel->setCursor(Qt::PointingHandCursor);
    dropLabel->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(dropLabel, 0, Qt::AlignHCenter);
    previewLayout->addStretch(1);
    welcomeLayout->addWidget(widget_2, 1);

    rightParametersFrame = new QFrame(welcomePage);
    rightParametersFrame->setObjectName(QStringLiteral("rightParametersFrame"));
    // The column stays between 200 and 250 pixels while the preview takes the rest. The dialog
    // reads its width to place the Ok and Cancel buttons beneath it.
    rightParametersFrame->setMinimumWidth(200);
    rightParametersFrame->setMaximumWidth(250);
    rightParametersFrame->setFrameShape(QFrame::NoFrame);
    parametersLayout = new QVBoxLayout(rightParametersFrame);
    parametersLayout->setContentsMargins(18, 12, 8, 0);
    kindLayout = new QHBoxLayout();
    buttonImageDoc = kindButton(rightParametersFrame, "buttonImageDoc", ":/qml/resources/qml/images/soda/image_doc.png");
    buttonPageDoc = kindButton(rightParametersFrame, "buttonPageDoc", ":/qml/resources/qml/images/soda/empty_doc.png");
    kindLayout->addWidget(buttonImageDoc);
    kindLayout->addWidget(buttonPageDoc);
    kindLayout->addStretch(1);
    parametersLayout->addLayout(kindLayout);

    // The order of the pages is fixed: on_buttonImageDoc_toggled opens index 0 for a picture and
    // index 1 for a blank page.
    typeDockPages = new QStackedWidget(rightParametersFrame);
    typeDockPages->setObjectName(QStringLiteral("typeDockPages"));
    imageDocPage = new QWidget();
    imageDocPage->setObjectName(QStringLiteral("imageDocPage"));
    imageDocLayout = new QFormLayout(imageDocPage);
    imageDocLayout->setVerticalSpacing(9);
    labelWidth = makeLabel(imageDocPage, "labelWidth", true);
    imageWidth = sizeEdit(imageDocPage, "imageWidth", true);
    imageDocLayout->addRow(labelWidth, imageWidth);
    labelHeight = makeLabel(imageDocPage, "labelHeight", true);
    imageHeight = sizeEdit(imageDocPage, "imageHeight", true);
    // The slots are not connected yet, so this does not pull the linked width along.
    imageHeight->setValue(53.98);
    imageDocLayout->addRow(labelHeight, imageHeight);
    labelResolution = makeLabel(imageDocPage, "labelResolution", true);
    imageDPI = new QSpinBox(imageDocPage);
    imageDPI->setObjectName(QStringLiteral("imageDPI"));
    imageDPI->setFixedWidth(90);
    imageDPI->setFocusPolicy(Qt::WheelFocus);
    // Set before the value, as a QSpinBox starts with a maximum of 99 and would clip 300. The
    // minimum of 72 also keeps the factor dpi / 72, by which sourcePict() divides, at 1 or more.
    imageDPI->setRange(72, 10000);
    imageDPI->setValue(300);
    imageDocLayout->addRow(labelResolution, imageDPI);
    resample = new QCheckBox(imageDocPage);
    resample->setObjectName(QStringLiteral("resample"));
    resample->setChecked(true);
    // The row has no label, which leaves the check box in the field column under the edits.
    imageDocLayout->addRow(static_cast<QWidget*>(nullptr), resample);
    typeDockPages->addWidget(imageDocPage);

    // The blank page has a size only, with no resolution row. Its edits have their own names
    // because the two forms exist side by side and each edit has its own slot.
    page_4 = new QWidget();
    page_4->setObjectName(QStringLiteral("page_4"));
    pageDocLayout = new QFormLayout(page_4);
    pageDocLayout->setVerticalSpacing(9);
    labelWidth_2 = makeLabel(page_4, "labelWidth_2", true);
    paperWidth = sizeEdit(page_4, "paperWidth", false);
    pageDocLayout->addRow(labelWidth_2, paperWidth);
    labelHeight_2 = makeLabel(page_4, "labelHeight_2", true);
    paperHeight = sizeEdit(page_4, "paperHeight", false);
    paperHeight->setValue(53.98);
    pageDocLayout->addRow(labelHeight_2, paperHeight);
    typeDockPages->addWidget(page_4);
    parametersLayout->addWidget(typeDockPages);
    parametersLayout->addStretch(1);
    welcomeLayout->addWidget(rightParametersFrame);
    stackedWidget->addWidget(welcomePage);

    // ---- page 1: the presets
    presetsPage = new QWidget();
    presetsPage->setObjectName(QStringLiteral("presetsPage"));
    presetsPageLayout = new QVBoxLayout(presetsPage);
    presetsPageLayout->setSpacing(0);
    presetsPageLayout->setContentsMargins(0, 0, 0, 0);
    presetsRowLayout = new QHBoxLayout();
    presetsRowLayout->setSpacing(0);
    // Built here, initialised by the dialog.
    presetsFrame = new ::PresetsFrame(presetsPage);
    presetsFrame->setObjectName(QStringLiteral("presetsFrame"));
    presetsFrame->setStyleSheet(QStringLiteral("PresetsFrame#presetsFrame { background-color: #5b5c6b; }"));
    // Asks Qt to paint the style sheet's background, which a custom widget class does not do by
    // itself.
    presetsFrame->setAttribute(Qt::WA_StyledBackground, true);
    presetsRowLayout->addWidget(presetsFrame, 1);
    frame_3 = new QFrame(presetsPage);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    frame_3->setFixedWidth(200);
    frame_3->setFrameShape(QFrame::NoFrame);
    frame3Layout = new QVBoxLayout(frame_3);
    // A margin of -1 leaves that side to the style's default.
    frame3Layout->setContentsMargins(18, -1, 8, -1);
    label_4 = new QLabel(frame_3);
    label_4->setObjectName(QStringLiteral("label_4"));
    QFont bold = label_4->font();
    bold.setWeight(75);
    label_4->setFont(bold);
    label_4->setWordWrap(true);
    frame3Layout->addWidget(label_4);
    presetOptionsLayout = new QFormLayout();
    presetOptionsLayout->setVerticalSpacing(16);
    presetOptionsLayout->setContentsMargins(-1, 20, -1, -1);
    intervalLabel = makeLabel(frame_3, "intervalLabel", false);
    // The interval stops at 0.001, the smallest step that three decimals can show, and so cannot
    // reach zero; the thickness can.
    intervalEdit = presetEdit(frame_3, "intervalEdit", 0.001, 10.0, 1.0, 3);
    presetOptionsLayout->addRow(intervalLabel, intervalEdit);
    thicknessLabel = makeLabel(frame_3, "thicknessLabel", false);
    thicknessEdit = presetEdit(frame_3, "thicknessEdit", 0.0, 10.0, 1.0, 3);
    presetOptionsLayout->addRow(thicknessLabel, thicknessEdit);
    skewLabel = makeLabel(frame_3, "skewLabel", false);
    // Half a turn either way. The arrows move in steps of 10 degrees, while typed values keep two
    // decimals.
    angleEdit = presetEdit(frame_3, "angleEdit", -180.0, 180.0, 0.0, 2);
    angleEdit->setSingleStep(10.0);
    presetOptionsLayout->addRow(skewLabel, angleEdit);
    frame3Layout->addLayout(presetOptionsLayout);
    frame3Layout->addStretch(1);
    presetsRowLayout->addWidget(frame_3);
    // A stretch of 10 to 1 leaves nearly all spare height to the presets, with the slider row
    // below.
    presetsPageLayout->addLayout(presetsRowLayout, 10);
    sliderLayout = new QHBoxLayout();
    label = new QLabel(presetsPage);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/images/resources/wizard_zoom@2x.png")));
    label->setContentsMargins(10, 0, 0, 0);
    sliderLayout->addWidget(label);
    iconSizeSlider = new QSlider(Qt::Horizontal, presetsPage);
    iconSizeSlider->setObjectName(QStringLiteral("iconSizeSlider"));
    // A slider starts with the range 0 to 99, so the value of 100 has to follow the range.
    iconSizeSlider->setRange(25, 250);
    iconSizeSlider->setValue(100);
    sliderLayout->addWidget(iconSizeSlider, 1);
    sliderLayout->addStretch(2);
    presetsPageLayout->addLayout(sliderLayout, 1);
    // Becomes index 1, the one on_navbtnPresets_clicked slides to; the welcome page added before
    // it is index 0.
    stackedWidget->addWidget(presetsPage);

    // ---- the bottom bar: its two groups are placed by the dialog
    bottomWidget = new QWidget(contentWidget);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    // The bar has no layout and so no height of its own to ask for; without this minimum the
    // content layout could squeeze it away.
    bottomWidget->setMinimumHeight(40);
    bottomWidget->setStyleSheet(QStringLiteral("QWidget#bottomWidget { background-color: #3a3d49; }"));
    bottomWidget->setAttribute(Qt::WA_StyledBackground, true);
    // The numbers are only a starting place: the dialog's _update_geometry centres this widget
    // along the stack.
    navigatorWidget = new QWidget(bottomWidget);
    navigatorWidget->setObjectName(QStringLiteral("navigatorWidget"));
    navigatorWidget->setGeometry(210, 0, 60, 41);
    navigatorLayout = new QHBoxLayout(navigatorWidget);
    buttonFrame = new QWidget(bottomWidget);
    buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    // Also a starting place. The dialog moves the frame and widens it to the button layout's size
    // hint, so long captions stay whole.
    buttonFrame->setGeometry(600, 0, 200, 40);
    buttonLayout = new QHBoxLayout(buttonFrame);
    buttonLayout->setContentsMargins(-1, 2, -1, 2);
    cancelButton = new QPushButton(buttonFrame);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Cancel takes neither the focus nor the role of default button, which leaves Enter to
    // finishButton.
    cancelButton->setFocusPolicy(Qt::NoFocus);
    cancelButton->setAutoDefault(false);
    buttonLayout->addWidget(cancelButton);
    buttonLayout->addStretch(1);
    finishButton = new QPushButton(buttonFrame);
    finishButton->setObjectName(QStringLiteral("finishButton"));
    buttonLayout->addWidget(finishButton);
    buttonLayout->addStretch(1);
    contentLayout->addWidget(bottomWidget);

    // Must run before the widths are measured, as the size hints include the suffixes.
    retranslateUi(dialog);
    // Each edit shows its widest value whole, with its unit.
    for (QAbstractSpinBox* edit : std::initializer_list<QAbstractSpinBox*>{
             imageWidth, imageHeight, imageDPI, paperWidth, paperHeight, intervalEdit, thicknessEdit, angleEdit})
        edit->setFixedWidth(std::max(edit->width(), edit->sizeHint().width()));
    stackedWidget->setCurrentIndex(0);
    // Opens the blank page's form for now; the dialog's constructor turns to the picture's form by
    // checking buttonImageDoc.
    typeDockPages->setCurrentIndex(1);
    // Left to the end, since it matches slots to children that already exist and have names. The
    // starting values and page changes above therefore do not reach the dialog's slots.
    QMetaObject::connectSlotsByName(dialog);
}

// Touches texts and suffixes only and can run again for another language. Longer suffixes do not
// widen the edits then, as the fitting is done in setupUi.
void Ui::ProjectWizard::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Wizard"));
    dropLabel->setText(tr("Drop image \n or click to open"));
    buttonImageDoc->setToolTip(tr("Image"));
    buttonPageDoc->setToolTip(tr("Page"));
    labelWidth->setText(tr("Width:"));
    labelHeight->setText(tr("Height:"));
    labelResolution->setText(tr("Resolution:"));
    resample->setText(tr("Resample"));
    labelWidth_2->setText(tr("Width:"));
    labelHeight_2->setText(tr("Height:"));
    for (QDoubleSpinBox* edit : {imageWidth, imageHeight, paperWidth, paperHeight})
        edit->setSuffix(tr(" mm"));
    imageDPI->setSuffix(tr(" dpi"));
    label_4->setText(tr("Preset Options"));
    intervalLabel->setText(tr("Interval:"));
    thicknessLabel->setText(tr("Thickness:"));
    skewLabel->setText(tr("Skew:"));
    intervalEdit->setSuffix(tr("mm"));
    thicknessEdit->setSuffix(tr("mm"));
    // The degree sign is the same in every language, so it does not go through the translation.
    angleEdit->setSuffix(QString::fromUtf8("\u00b0"));
    cancelButton->setText(tr("Cancel"));
    finishButton->setText(tr("Ok"));
}
