/*
 * Builds the widget tree of the two-page preset wizard in code and leaves its behaviour to the
 * dialog through Qt's name-based slot connection. setupUi creates the picture page, the preset
 * page and the bottom bar, keeps the widgets' pointers in the Ui class, then fills in the texts
 * through retranslateUi and connects the slots last. Object names are therefore part of the
 * contract: a slot such as on_nextButton_clicked finds its sender only by the name given here.
 * Qt's parent tree owns the widgets, so nothing is deleted here.
 */
#include "library/PresetFormWizardUi.h"

#include "library/PresetsFrame.h"
#include "library/ProjectParams.h"
#include "library/WizardImagePreviewForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Ui::PresetFormWizard is no QObject and has no tr of its own, so the texts are looked up with the
// dialog's class name as context. With another context, existing translations would no longer
// match.
QString tr(const char* text)
{
    return QCoreApplication::translate("PresetFormWizard", text);
}

// The decimals must be set before the range, because the spin box rounds its limits to the current
// precision: at the default two decimals a lower limit of 0.001 would become 0.00. The value comes
// last, since it is clamped to the range in force.
QDoubleSpinBox* strokeEdit(QWidget* parent, const char* name, int decimals, double low, double high, double value)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(90);
    edit->setDecimals(decimals);
    edit->setRange(low, high);
    edit->setValue(value);
    return edit;
}

QLabel* named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

void Ui::PresetFormWizard::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("PresetFormWizard"));
    dialog->resize(834, 655);
    dialog->setAutoFillBackground(true);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    stackedWidget = new QStackedWidget(dialog);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // ---- page 0: the picture or page
    welcomePage = new QWidget();
    welcomePage->setObjectName(QStringLiteral("welcomePage"));
    horizontalLayout_5 = new QHBoxLayout(welcomePage);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(6);
    horizontalLayout_5->setContentsMargins(6, 6, 6, 6);
    verticalLayout_6 = new QVBoxLayout();
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(0);
    verticalLayout_6->setContentsMargins(-1, 0, -1, 0);
    imagePreview = new ::WizardImagePreviewForm(welcomePage);
    imagePreview->setObjectName(QStringLiteral("imagePreview"));
    // The layout sits on the preview widget itself, so the drop text appears inside the picture
    // area rather than beside it.
    verticalLayout_9 = new QVBoxLayout(imagePreview);
    verticalLayout_9->setObjectName(QStringLiteral("verticalLayout_9"));
    verticalLayout_9->setSpacing(0);
    verticalLayout_9->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    // Equal expanding spacers on both sides keep the label centred as the preview widens.
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    dropLabel = named(new QLabel(imagePreview), "dropLabel");
    dropLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_3->addWidget(dropLabel);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_9->addLayout(horizontalLayout_3);
    verticalLayout_6->addWidget(imagePreview);
    horizontalLayout_5->addLayout(verticalLayout_6);

    frame = new QFrame(welcomePage);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(250);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    verticalLayout_2 = new QVBoxLayout(frame);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    label_2 = named(new QLabel(frame), "label_2");
    label_2->setWordWrap(true);
    verticalLayout_2->addWidget(label_2);
    projectParams = new ::ProjectParams(frame);
    projectParams->setObjectName(QStringLiteral("projectParams"));
    verticalLayout_2->addWidget(projectParams);
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_5->addWidget(frame);
    // The stack numbers pages in the order they are added, so this one is 0 and the presets page
    // 1. Adding also gives a parent to the page, which was created without one.
    stackedWidget->addWidget(welcomePage);

    // ---- page 1: the preset and the stroke parameters
    presetsPage = new QWidget();
    presetsPage->setObjectName(QStringLiteral("presetsPage"));
    verticalLayout_3 = new QVBoxLayout(presetsPage);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_8 = new QHBoxLayout();
    horizontalLayout_8->setObjectName(QStringLiteral("horizontalLayout_8"));
    horizontalLayout_8->setSpacing(6);
    horizontalLayout_8->setContentsMargins(6, 6, 6, 6);
    // Built here, initialised by the dialog.
    presetsFrame = new ::PresetsFrame(presetsPage);
    presetsFrame->setObjectName(QStringLiteral("presetsFrame"));
    // The QFrame type selector also reaches QFrame descendants, labels included, since QLabel
    // derives from QFrame.
    presetsFrame->setStyleSheet(QStringLiteral("QFrame\n{\n\tbackground-color: #74777f;\n}"));
    horizontalLayout_8->addWidget(presetsFrame);
    frame_3 = new QFrame(presetsPage);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    frame_3->setFixedWidth(250);
    frame_3->setFrameShape(QFrame::NoFrame);
    frame_3->setFrameShadow(QFrame::Raised);
    verticalLayout_4 = new QVBoxLayout(frame_3);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    label_4 = named(new QLabel(frame_3), "label_4");
    label_4->setWordWrap(true);
    verticalLayout_4->addWidget(label_4);
    widget_3 = new QWidget(frame_3);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    formLayout = new QFormLayout(widget_3);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    formLayout->setContentsMargins(0, 0, 0, 0);
    intervalLabel = named(new QLabel(widget_3), "intervalLabel");
    // The interval cannot reach zero: 0.001 mm is both the lower limit and the smallest step three
    // decimals can express. Thickness, below, may be 0.
    intervalEdit = strokeEdit(widget_3, "intervalEdit", 3, 0.001, 10.0, 1.0);
    formLayout->addRow(intervalLabel, intervalEdit);
    thicknessLabel = named(new QLabel(widget_3), "thicknessLabel");
    thicknessEdit = strokeEdit(widget_3, "thicknessEdit", 3, 0.0, 10.0, 1.0);
    formLayout->addRow(thicknessLabel, thicknessEdit);
    skewLabel = named(new QLabel(widget_3), "skewLabel");
    angleEdit = strokeEdit(widget_3, "angleEdit", 2, -180.0, 180.0, 0.0);
    // The arrows move by 10, so 18 steps lead from 0 to 180; finer angles, down to 0.01, can still
    // be typed.
    angleEdit->setSingleStep(10.0);
    formLayout->addRow(skewLabel, angleEdit);
    verticalLayout_4->addWidget(widget_3);
    verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_8->addWidget(frame_3);
    // Only this row has a stretch factor, so spare height goes to the presets and not to the
    // slider row.
    verticalLayout_3->addLayout(horizontalLayout_8, 10);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    iconSizeSlider = new QSlider(Qt::Horizontal, presetsPage);
    iconSizeSlider->setObjectName(QStringLiteral("iconSizeSlider"));
    // Range before value: a new slider ends at 99, so setting 100 first would be cut to 99.
    iconSizeSlider->setRange(25, 250);
    iconSizeSlider->setValue(100);
    horizontalLayout_4->addWidget(iconSizeSlider);
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_4);
    stackedWidget->addWidget(presetsPage);
    verticalLayout->addWidget(stackedWidget);

    // ---- the bottom bar
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(6, 6, 6, 6);
    closeLabel = named(new QLabel(dialog), "closeLabel");
    horizontalLayout_2->addWidget(closeLabel, 100);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(15);
    horizontalLayout->setContentsMargins(10, -1, -1, -1);
    backButton = new QPushButton(dialog);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setEnabled(false);
    horizontalLayout->addWidget(backButton);
    nextButton = new QPushButton(dialog);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    horizontalLayout->addWidget(nextButton);
    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    // An empty widget that sets Finish apart: with the 15 pixel spacing on either side, the gap
    // after Next is at least 15 + 10 + 15 = 40 pixels.
    widget->setMinimumWidth(10);
    horizontalLayout->addWidget(widget);
    finishButton = new QPushButton(dialog);
    finishButton->setObjectName(QStringLiteral("finishButton"));
    // Nothing in the form code enables Finish again; that is left to the dialog.
    finishButton->setEnabled(false);
    horizontalLayout->addWidget(finishButton);
    horizontalLayout_2->addLayout(horizontalLayout);
    verticalLayout->addLayout(horizontalLayout_2);
    // Enter finishes the edit of a field; it must not also turn the page
    // or close the wizard through a default button.
    for (QPushButton* button : {backButton, nextButton, finishButton})
        button->setAutoDefault(false);

    // Needs the labels, edits and buttons to exist, as it uses their pointers unchecked.
    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(0);
    // Must stay last: it searches the dialog's existing children by object name, so a widget
    // created or named later would get no slot. The initial values set above also reach no
    // valueChanged slot this way.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts only, so after setupUi it can run again, for example on a language change, without
// touching entered values or the current page.
void Ui::PresetFormWizard::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Wizard"));
    // The href is what linkActivated passes to on_dropLabel_linkActivated, here "open"; a
    // translation without the anchor would leave nothing to click.
    dropLabel->setText(tr("Drop image or click <a href=\"open\">here</a>"));
    label_2->setText(tr("<html><head/><body><p><span style=\" font-size:18pt; font-weight:600;\">Step 1</span></p>"
                        "<p>Select the raster image that will be used for vectorization</p></body></html>"));
    label_4->setText(tr("<html><head/><body><p><span style=\" font-size:18pt; font-weight:600;\">Step 2</span></p>"
                        "<p>Select preset and parameters</p></body></html>"));
    intervalLabel->setText(tr("Interval:"));
    intervalEdit->setSuffix(tr("mm"));
    thicknessLabel->setText(tr("Thickness:"));
    thicknessEdit->setSuffix(tr("mm"));
    skewLabel->setText(tr("Skew:"));
    // fromUtf8 because the literal holds the two-byte UTF-8 form of the degree sign, which
    // fromLatin1 would turn into two characters.
    angleEdit->setSuffix(QString::fromUtf8("\u00b0"));
    closeLabel->setText(tr("<a href=\"close\">close</a>"));
    backButton->setText(tr("< Back"));
    nextButton->setText(tr("Next >"));
    finishButton->setText(tr("Finish"));
}
