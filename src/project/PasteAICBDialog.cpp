/*
 * Builds a small dialog with two radio buttons above OK and Cancel, and reports which one is
 * picked. The constructor creates every widget through setupUi, so asTemplate can be read from
 * then on. That answer reflects the buttons alone: a caller has to look at the dialog's result to
 * tell OK from Cancel.
 */
#include "project/PasteAICBDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

void Ui::PasteAICBDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("PasteAICBDialog"));
    dialog->setWindowTitle(QStringLiteral("Paste Curves"));
    dialog->resize(250, 159);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    groupBox = new QGroupBox(QStringLiteral("Paste curves to"), dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    QFont boxFont = groupBox->font();
    boxFont.setPointSize(15);
    groupBox->setFont(boxFont);
    groupLayout = new QVBoxLayout(groupBox);
    groupLayout->setObjectName(QStringLiteral("groupLayout"));

    // Copied after boxFont got its size, so the buttons keep the group's font family but go down
    // from 15 to 11 points.
    QFont buttonFont = boxFont;
    buttonFont.setPointSize(11);
    buttonTemplate = new QRadioButton(QStringLiteral("Template"), groupBox);
    buttonTemplate->setObjectName(QStringLiteral("buttonTemplate"));
    buttonTemplate->setFont(buttonFont);
    // Radio buttons with the same parent exclude each other by default, so Template is the answer
    // until Mask is picked.
    buttonTemplate->setChecked(true);
    buttonMask = new QRadioButton(QStringLiteral("Mask"), groupBox);
    buttonMask->setObjectName(QStringLiteral("buttonMask"));
    buttonMask->setFont(buttonFont);
    groupLayout->addWidget(buttonTemplate);
    groupLayout->addWidget(buttonMask);
    verticalLayout->addWidget(groupBox);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

PasteAICBDialog::PasteAICBDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}

PasteAICBDialog::~PasteAICBDialog() = default;

bool PasteAICBDialog::asTemplate() const
{
    return buttonTemplate->isChecked();
}
