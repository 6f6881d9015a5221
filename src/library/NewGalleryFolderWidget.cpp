/*
 * Builds a small modal form in code and lets the caller read the typed text afterwards. The
 * buttons only set the dialog result; the text itself is not checked.
 */
#include "library/NewGalleryFolderWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

NewGalleryFolderWidget::NewGalleryFolderWidget(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewGalleryFolderWidget"));
    resize(400, 135);
    setWindowTitle(QCoreApplication::translate("NewGalleryFolderWidget", "Folder Name"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Made without a parent: addLayout() below places it inside the dialog's own layout, which
    // then owns it.
    auto* formLayout = new QFormLayout();
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* label = new QLabel(QCoreApplication::translate("NewGalleryFolderWidget", "Foler Name:"), this);
    label->setObjectName(QStringLiteral("label"));
    _folder_name = new QLineEdit(this);
    _folder_name->setObjectName(QStringLiteral("folderName"));
    formLayout->setWidget(1, QFormLayout::LabelRole, label);
    formLayout->setWidget(1, QFormLayout::FieldRole, _folder_name);
    verticalLayout->addLayout(formLayout);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // OK closes the dialog even when the field is empty.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

NewGalleryFolderWidget::~NewGalleryFolderWidget() = default;

QString NewGalleryFolderWidget::folderName() const
{
    // Returns the raw text, untrimmed and possibly empty. It is the same after Cancel, so the
    // caller has to look at the dialog result first.
    return _folder_name->text();
}
