#pragma once

#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"

#include <QDialog>
#include <QModelIndex>

namespace Ui {
class EditPresetsForm;
}

// The dialog "Template presets": edits one preset package in place (its
// title, each preset's caption and preview, which presets it holds), opens
// another package file into itself and saves the package it shows.
class EditPresetsForm : public QDialog
{
    Q_OBJECT

public:
    explicit EditPresetsForm(QWidget* parent = nullptr);
    ~EditPresetsForm() override;

    // Edits this package object itself, not a copy.
    void setPresetsPackage(const vPresetsPackage& package);
    const vPresetsPackage& presetsPackage() const { return _package; }
    // Shows the file the package is kept in.
    void setPresetsFileName(const QString& fileName);

    // The file dialogs' filter for preset packages.
    static QString presetsFileFilter();

private slots:
    void on_openPresetsButton_clicked();
    void on_savePresetsButton_clicked();
    void on_loadPreviewButton_clicked();
    void on_applyButton_clicked();
    void on_removeButton_clicked();
    void on_presetsTitle_editingFinished();
    void on_presetsList_clicked(const QModelIndex& index);
    void on_presetsList_currentRowChanged(int row);

private:
    void _update_presets_list();
    void _update_preset_info(const vPresetTemplate& preset);
    void _add_preset_item(const vPresetTemplate& preset);
    bool _open_presets(const QString& fileName);
    // The preset of the row, or null for a row the package does not hold.
    vPresetTemplate _preset_at(int row) const;
    void _enable_preset_buttons(bool enabled);

    Ui::EditPresetsForm* ui;
    vPresetsPackage _package;
};
