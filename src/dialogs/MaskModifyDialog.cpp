/*
 * Shows a single number box whose caption depends on the mask operation, with OK and Cancel
 * beneath. The operation itself is not done here: the caller runs the dialog, checks that it was
 * accepted and then reads value().
 */
#include "dialogs/MaskModifyDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

MaskModifyDialog::MaskModifyDialog(MaskMode mode, QWidget* parent)
    : QDialog(parent), _label(new QLabel(this)), _edit(new QSpinBox(this))
{
    setWindowTitle(tr("Modify Mask"));
    resize(223, 99);
    _label->setObjectName(QStringLiteral("modifyLabel"));
    _label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The mode changes nothing but this caption. The range and the starting value are the same for
    // all modes.
    switch (mode) {
    case Contract: _label->setText(QStringLiteral("Contract by:")); break;
    case Expand: _label->setText(QStringLiteral("Expand by:")); break;
    case Border: _label->setText(QStringLiteral("Width:")); break;
    default: _label->setText(QStringLiteral("TextLabel")); break;
    }
    _edit->setObjectName(QStringLiteral("modifyEdit"));
    _edit->setMaximumWidth(70);
    // Zero is excluded, so an accepted dialog stands for a change of at least one pixel. The box
    // corrects values outside the range, which is why value() needs no check of its own.
    _edit->setRange(1, 99);
    _edit->setValue(1);
    _edit->setSuffix(QStringLiteral(" px"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(12, 0, 12, 0);
    // Equal expanding spacers on both sides keep the label and the box centred when the dialog is
    // widened. The button row below uses the same pair.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(_label);
    row->addWidget(_edit);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(buttons);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    layout->addLayout(buttonRow);
}

MaskModifyDialog::~MaskModifyDialog() = default;

int MaskModifyDialog::value() const
{
    // This returns the number after Cancel too, so the result of the dialog has to be checked
    // separately.
    return _edit->value();
}
