/*
 * Builds the widgets of the preset package dialog, lays them out and wires them to it. From top to
 * bottom come the package title, the preview beside the caption and its buttons, then the list of
 * presets with the file name and the dialog buttons. The object names are part of the wiring: the
 * last step of setupUi finds the dialog's slots by them. Texts are kept apart in retranslateUi,
 * which needs all the widgets to exist.
 */
#include "library/EditPresetsFormUi.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

void EditPresetsForm::setupUi(QDialog* form)
{
    // A name given to the dialog beforehand is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("EditPresetsForm"));
    form->setWindowModality(Qt::WindowModal);
    form->resize(638, 380);

    // Built on the form, this becomes its main layout. The others start without a parent and get
    // one from addLayout, which also hands their widgets' geometry to the form.
    verticalLayout_3 = new QVBoxLayout(form);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));

    horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    int left = 0, top = 0, right = 0, bottom = 0;
    // setContentsMargins takes all four sides, so left and right are read first and put back; only
    // top and bottom become 12.
    horizontalLayout_5->getContentsMargins(&left, &top, &right, &bottom);
    horizontalLayout_5->setContentsMargins(left, 12, right, 12);
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_5->addWidget(label_2);
    presetsTitle = new QLineEdit(form);
    presetsTitle->setObjectName(QStringLiteral("presetsTitle"));
    horizontalLayout_5->addWidget(presetsTitle);
    verticalLayout_3->addLayout(horizontalLayout_5);

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    previewLabel = new QLabel(form);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setFixedSize(90, 90);
    // The picture is stretched to the fixed square without keeping its proportions: one of 180 by
    // 90 is squeezed to half its width.
    previewLabel->setScaledContents(true);
    horizontalLayout_3->addWidget(previewLabel);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(12, 12, 12, 12);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    presetCaption = new QLineEdit(form);
    presetCaption->setObjectName(QStringLiteral("presetCaption"));
    horizontalLayout->addWidget(presetCaption);
    verticalLayout->addLayout(horizontalLayout);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    applyButton = new QPushButton(form);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    horizontalLayout_2->addWidget(applyButton);
    loadPreviewButton = new QPushButton(form);
    loadPreviewButton->setObjectName(QStringLiteral("loadPreviewButton"));
    horizontalLayout_2->addWidget(loadPreviewButton);
    removeButton = new QPushButton(form);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    horizontalLayout_2->addWidget(removeButton);
    verticalLayout->addLayout(horizontalLayout_2);
    horizontalLayout_3->addLayout(verticalLayout);
    verticalLayout_3->addLayout(horizontalLayout_3);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    presetsList = new QListWidget(form);
    presetsList->setObjectName(QStringLiteral("presetsList"));
    presetsList->setFixedHeight(120);
    presetsList->setIconSize(QSize(80, 80));
    // Each cell leaves 20 pixels beyond the 80 pixel icon for the caption. The list is 120 high,
    // so one row of cells fits whole and further ones are reached by scrolling.
    presetsList->setGridSize(QSize(100, 100));
    presetsList->setViewMode(QListView::IconMode);
    verticalLayout_2->addWidget(presetsList);
    presetFileInfo = new QLabel(form);
    presetFileInfo->setObjectName(QStringLiteral("presetFileInfo"));
    verticalLayout_2->addWidget(presetFileInfo);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    openPresetsButton = new QPushButton(form);
    // Renaming this object would silently cut off on_openPresetsButton_clicked; the same holds for
    // the other widgets that have such slots.
    openPresetsButton->setObjectName(QStringLiteral("openPresetsButton"));
    horizontalLayout_4->addWidget(openPresetsButton);
    savePresetsButton = new QPushButton(form);
    savePresetsButton->setObjectName(QStringLiteral("savePresetsButton"));
    horizontalLayout_4->addWidget(savePresetsButton);
    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    horizontalLayout_4->addWidget(buttonBox);
    verticalLayout_2->addLayout(horizontalLayout_4);
    verticalLayout_3->addLayout(verticalLayout_2);
    // Takes the spare height when the dialog grows, so the rows above stay together at the top.
    verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    retranslateUi(form);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, form, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, form, &QDialog::reject);
    // Has to run last: it looks through the form's children for names matching slots such as
    // on_presetsList_currentRowChanged, so a widget created or named later would stay unconnected.
    QMetaObject::connectSlotsByName(form);
}

// Can be run again after a change of language. It leaves the title, caption and list contents
// alone but empties the file name label, which then has to be set again.
void EditPresetsForm::retranslateUi(QDialog* form)
{
    // The same context that tr() uses inside the dialog class, so both find their texts in one
    // place of the translation.
    const char* context = "EditPresetsForm";
    form->setWindowTitle(QCoreApplication::translate(context, "Template presets"));
    label_2->setText(QCoreApplication::translate(context, "Presets package title:"));
    label->setText(QCoreApplication::translate(context, "Caption:"));
    applyButton->setText(QCoreApplication::translate(context, "Apply"));
    loadPreviewButton->setText(QCoreApplication::translate(context, "Load preview"));
    removeButton->setText(QCoreApplication::translate(context, "Remove"));
    // Filled with the package's file once there is one.
    presetFileInfo->clear();
    openPresetsButton->setText(QCoreApplication::translate(context, "Open presets"));
    savePresetsButton->setText(QCoreApplication::translate(context, "Save presets"));
}

} // namespace Ui
