#include "dialogs/MaskModifyDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

MaskModifyDialog::MaskModifyDialog(MaskMode mode, QWidget* parent)
    : QDialog(parent), _label(new QLabel(this)), _edit(new QSpinBox(this))
{
    setWindowTitle(tr("Modify Mask"));
    resize(223, 99);
    _label->setObjectName(QStringLiteral("modifyLabel"));
    _label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    switch (mode) {
    case Contract: _label->setText(QStringLiteral("Contract by:")); break;
    case Expand: _label->setText(QStringLiteral("Expand by:")); break;
    case Border: _label->setText(QStringLiteral("Width:")); break;
    default: _label->setText(QStringLiteral("TextLabel")); break;
    }
    _edit->setObjectName(QStringLiteral("modifyEdit"));
    _edit->setMaximumWidth(70);
    _edit->setRange(1, 99);
    _edit->setValue(1);
    _edit->setSuffix(QStringLiteral(" px"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    row->addWidget(_label);
    row->addWidget(_edit);
    row->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(buttons);
    buttonRow->addStretch();
    layout->addLayout(row);
    layout->addLayout(buttonRow);
}

MaskModifyDialog::~MaskModifyDialog() = default;

int MaskModifyDialog::value() const
{
    return _edit->value();
}
