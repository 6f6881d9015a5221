#pragma once

#include "library/vPresetTemplate.h"

#include <QDialog>
#include <QImage>
#include <QString>

namespace Ui {
class PresetProperties;
}

// The dialog "Preset properties": edits one preset's caption and preview
// picture in place (a picture loaded from a file, pasted from the clipboard,
// or copied to it). Cancel takes back a loaded or pasted picture.
class PresetProperties : public QDialog
{
    Q_OBJECT

public:
    explicit PresetProperties(const vPresetTemplate& preset, QWidget* parent = nullptr);
    ~PresetProperties() override;

    // Runs the dialog for the preset as its openers do: modal, with the
    // opener as parent; an accepted edit is announced with presetChanged, so
    // every browser showing the preset's package writes and refreshes it.
    static bool editPreset(const vPresetTemplate& preset, QWidget* parent);

private slots:
    void on_loadPixmap_clicked();
    void on_pastePixmap_clicked();
    void on_copyButton_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void _update_controls();
    void _refuse(const QString& text);

    Ui::PresetProperties* ui;
    vPresetTemplate _preset;
    QString _saved_caption;
    QImage _saved_image;
    // The preview object itself: a preset that had none gets none back.
    TGraphicsBase _saved_preview;
    bool _modified = false;
};
