/*
 * Builds the export options form, fills it from the stored settings and gives the choices back
 * through getters. Saving happens in those getters rather than on OK, so a caller that never reads
 * them after the dialog closes stores nothing. Changing the colour mode also moves the upper limit
 * of the resolution.
 */
#include "project/JpegDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

JpegDialog::JpegDialog(int max_dpi, QWidget* parent)
    : QDialog(parent)
    , _max_dpi(max_dpi)
    , _resolution(new QSpinBox(this))
    , _color(new QComboBox(this))
    , _antialiasing(new QCheckBox(this))
{
    setWindowTitle(QStringLiteral("Export options"));
    resize(389, 171);
    _resolution->setObjectName(QStringLiteral("resolution"));
    _resolution->setSuffix(QStringLiteral(" dpi"));
    _resolution->setMaximum(99000);
    _resolution->setSingleStep(100);
    _resolution->setValue(1200);
    _color->setObjectName(QStringLiteral("comboBox"));
    // The index is what gets stored and what colorFormat and the limit test, so the order of these
    // items matters.
    _color->addItems({QStringLiteral("RGBA"), QStringLiteral("Grayscale")});
    _color->setCurrentIndex(1);
    _antialiasing->setObjectName(QStringLiteral("antialiasing"));
    _antialiasing->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Resolution:"), _resolution);
    form->addRow(QStringLiteral("Color:"), _color);
    form->addRow(QStringLiteral("Antialiasing:"), _antialiasing);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connects the slot to the child named comboBox; the index set above doesn't trigger it, but
    // the stored one below can.
    QMetaObject::connectSlotsByName(this);

    QSettings settings(QStringLiteral("ui"), QStringLiteral("values"));
    _resolution->setValue(settings.value(QStringLiteral("resolution"), 1200).toInt());
    _color->setCurrentIndex(settings.value(QStringLiteral("format"), 1).toInt());
    // Stored as a switch ("true" in the file once the program has ended).
    _antialiasing->setChecked(settings.value(QStringLiteral("antialiasing"), true).toBool());
}

JpegDialog::~JpegDialog() = default;

// With a _max_dpi of 600 the limit is 600 for RGBA and 2400 for grayscale. The spin box lowers a
// larger value to the new limit, and switching back doesn't restore it.
void JpegDialog::on_comboBox_currentIndexChanged(int index)
{
    _resolution->setMaximum(index == 0 ? _max_dpi : 4 * _max_dpi);
}

int JpegDialog::resolution() const
{
    // The same two names as in the constructor, or the next dialog wouldn't find the values.
    QSettings settings(QStringLiteral("ui"), QStringLiteral("values"));
    settings.setValue(QStringLiteral("resolution"), _resolution->value());
    settings.setValue(QStringLiteral("format"), _color->currentIndex());
    return _resolution->value();
}

bool JpegDialog::antialiasing() const
{
    QSettings settings(QStringLiteral("ui"), QStringLiteral("values"));
    settings.setValue(QStringLiteral("antialiasing"), _antialiasing->isChecked());
    return _antialiasing->isChecked();
}

QImage::Format JpegDialog::colorFormat() const
{
    return _color->currentIndex() == 0 ? QImage::Format_ARGB32 : QImage::Format_Grayscale8;
}
