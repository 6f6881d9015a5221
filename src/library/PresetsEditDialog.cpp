/*
 * Puts a preset browser above Ok and Cancel and starts it in edit mode. Both buttons just close
 * the dialog with their result; picks are handled inside the browser.
 */
#include "library/PresetsEditDialog.h"

#include "library/PresetsFrame.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

PresetsEditDialog::PresetsEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PresetsEditDialog"));
    resize(400, 300);
    setWindowTitle(tr("Presets editor"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    presetsFrame = new PresetsFrame(this);
    presetsFrame->setObjectName(QStringLiteral("presetsFrame"));
    verticalLayout->addWidget(presetsFrame);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Switches the browser to double-click picking and loads the built-in packages, so the tabs
    // are filled before the dialog is first shown.
    presetsFrame->init(PresetsFrame::EditMode);
}

PresetsEditDialog::~PresetsEditDialog() = default;
