/*
 * Offers two exclusive radio buttons and stores the picked one as a number when the dialog is
 * accepted. Cancel goes to reject, which leaves _choice untouched, so a dialog cancelled on its
 * first showing still answers NoChoice.
 */
#include "legacy/DropImage.h"

#include <QDialogButtonBox>
#include <QRadioButton>

DropImage::DropImage(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DropImage"));
    resize(371, 152);
    setWindowTitle(tr("Dialog"));
    _button_box = new QDialogButtonBox(this);
    _button_box->setObjectName(QStringLiteral("buttonBox"));
    _button_box->setGeometry(20, 110, 341, 32);
    _button_box->setOrientation(Qt::Horizontal);
    _button_box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    _create_new_workspace = new QRadioButton(tr("Create new workspace"), this);
    _create_new_workspace->setObjectName(QStringLiteral("createNewWorkspace"));
    _create_new_workspace->setGeometry(90, 30, 181, 20);
    // One button starts checked, and buttons of one parent exclude each other, so accepting finds
    // a choice without any click.
    _create_new_workspace->setChecked(true);
    _change_current_image = new QRadioButton(tr("Change current section"), this);
    _change_current_image->setObjectName(QStringLiteral("changeCurrentImage"));
    _change_current_image->setGeometry(90, 60, 201, 20);
    connect(_button_box, &QDialogButtonBox::accepted, this, &DropImage::accept);
    connect(_button_box, &QDialogButtonBox::rejected, this, &DropImage::reject);
}

DropImage::~DropImage() = default;

void DropImage::accept()
{
    // Stored before QDialog::accept, which closes the dialog and signals its end, so whoever
    // reacts to that already reads the new choice.
    if (_create_new_workspace->isChecked())
        _choice = CreateNewWorkspace;
    else if (_change_current_image->isChecked())
        _choice = ChangeCurrentSection;
    QDialog::accept();
}
