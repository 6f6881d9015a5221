#include "library/PresetProperties.h"

#include "model/vEnvironment.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PresetProperties::PresetProperties(const vPresetTemplate& preset, QWidget* parent)
    : QDialog(parent), _preset(preset)
{
    setObjectName(QStringLiteral("PresetProperties"));
    setWindowTitle(tr("Preset properties"));
    _saved_caption = preset.isNull() ? QStringLiteral("null") : preset->caption();

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Caption:"), this);
    label->setObjectName(QStringLiteral("label_2"));
    _caption_edit = new QLineEdit(_saved_caption, this);
    _caption_edit->setObjectName(QStringLiteral("captionEdit"));
    row->addWidget(label);
    row->addWidget(_caption_edit);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PresetProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PresetProperties::reject);
}

PresetProperties::~PresetProperties() = default;

bool PresetProperties::editPreset(const vPresetTemplate& preset, QWidget* parent)
{
    PresetProperties dialog(preset, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PresetProperties::accept()
{
    if (!_preset.isNull()) {
        _preset->setCaption(_caption_edit->text());
        _preset->doChanged_s();
        emit vEnvironment::instance()->presetChanged(_preset);
    }
    QDialog::accept();
}
