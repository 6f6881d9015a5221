/*
 * Builds the widget tree of the preset dialog by hand: a framed picture on the left, the caption
 * field over three buttons on the right, and Ok and Cancel below. setupUi creates the widgets,
 * names them, sets the texts through retranslateUi and then connects the signals. The object names
 * matter as much as the pointers, because the dialog's on_..._... slots are found through them.
 */
#include "library/PresetPropertiesUi.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

void PresetProperties::setupUi(QDialog* form)
{
    // A name the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PresetProperties"));
    form->resize(386, 195);

    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    // Created without a parent; addLayout further down hands it to the outer layout, and through
    // that to the form.
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    iconLabel = new QLabel(form);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setFixedSize(100, 100);
    iconLabel->setFrameShape(QFrame::StyledPanel);
    // The picture is stretched to fill the fixed 100 x 100 label, so one that is not square looks
    // distorted here.
    iconLabel->setScaledContents(true);
    horizontalLayout_3->addWidget(iconLabel);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout->addWidget(label_2);
    captionEdit = new QLineEdit(form);
    captionEdit->setObjectName(QStringLiteral("captionEdit"));
    horizontalLayout->addWidget(captionEdit);
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    pastePixmap = new QPushButton(form);
    pastePixmap->setObjectName(QStringLiteral("pastePixmap"));
    horizontalLayout_2->addWidget(pastePixmap);
    copyButton = new QPushButton(form);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    horizontalLayout_2->addWidget(copyButton);
    loadPixmap = new QPushButton(form);
    loadPixmap->setObjectName(QStringLiteral("loadPixmap"));
    horizontalLayout_2->addWidget(loadPixmap);
    verticalLayout->addLayout(horizontalLayout_2);
    horizontalLayout_3->addLayout(verticalLayout);
    verticalLayout_2->addLayout(horizontalLayout_3);

    // Takes up the spare height, so enlarging the dialog leaves the controls together at the top
    // and the buttons at the bottom.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout_2->addWidget(buttonBox);

    // Needs the label and the buttons to exist, as it dereferences their pointers.
    retranslateUi(form);
    // Connected before the slots found by name, so accept() or reject() has already run when the
    // dialog's own buttonBox slots are called.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, form, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, form, &QDialog::reject);
    // Must come after the setObjectName calls: a slot such as on_loadPixmap_clicked is matched to
    // the child named loadPixmap.
    QMetaObject::connectSlotsByName(form);
}

void PresetProperties::retranslateUi(QDialog* form)
{
    const char* context = "PresetProperties";
    form->setWindowTitle(QCoreApplication::translate(context, "Preset properties"));
    label_2->setText(QCoreApplication::translate(context, "Caption:"));
    pastePixmap->setText(QCoreApplication::translate(context, "Paste"));
    copyButton->setText(QCoreApplication::translate(context, "Copy"));
    loadPixmap->setText(QCoreApplication::translate(context, "Load pixmap"));
}

} // namespace Ui
