#pragma once

#include "library/vPresetTemplate.h"

#include <QDialog>
#include <QString>

class QLineEdit;

// Edits one preset's caption. A stand-in that grows into the full dialog
// (preview picture from a file or the clipboard) later.
class PresetProperties : public QDialog
{
    Q_OBJECT

public:
    explicit PresetProperties(const vPresetTemplate& preset, QWidget* parent = nullptr);
    ~PresetProperties() override;

    // Runs the dialog; when accepted, the caption is set and the change
    // announced, so the browsers showing the preset's package write and
    // refresh it.
    static bool editPreset(const vPresetTemplate& preset, QWidget* parent);

    void accept() override;

private:
    vPresetTemplate _preset;
    QString _saved_caption;
    QLineEdit* _caption_edit = nullptr;
};
