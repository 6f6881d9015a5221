/*
 * Edits a preset package through a list whose row numbers are the package's child indexes.
 * Choosing a row loads the preview and caption fields, and Apply or Load preview writes those
 * fields back into the preset. A change to a preset or to their number is followed by a refill of
 * the list, which leaves no row current and the preset buttons disabled. Opening and saving go
 * through one shared file dialog helper, and the label with the file name changes only after the
 * file was read or written.
 */
#include "library/EditPresetsForm.h"

#include "library/EditPresetsFormUi.h"
#include "library/PresetPictureFile.h"
#include "library/PresetPreviewImage.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

namespace {

// QSettings cannot be copied; the returned temporary is built directly in the caller. Its
// destructor writes pending changes, so a setValue on the result is stored when that statement
// ends.
QSettings editorStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_settings"));
}

// Runs a file dialog the way both package buttons do; empty when cancelled.
QString choosePresetsFile(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(mode);
    // AnyFile admits a name that does not exist yet, which saving to a new file needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(EditPresetsForm::presetsFileFilter());
    const QString folder = editorStore().value(QStringLiteral("presets_path")).toString();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

EditPresetsForm::EditPresetsForm(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EditPresetsForm)
{
    // The widgets must exist before the next call, which reads the focus and the three buttons.
    ui->setupUi(this);
    _enable_preset_buttons(false);
}

EditPresetsForm::~EditPresetsForm()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with the
    // QDialog base afterwards.
    delete ui;
}

void EditPresetsForm::_enable_preset_buttons(bool enabled)
{
    // A disabled button hands the keyboard on along the tab chain; reaching
    // the list, the focus would make its first row current again, just after
    // Apply or Remove left none.
    const QWidget* focused = focusWidget();
    // The focus has to move while the button is still enabled. The caption field takes it if it
    // can, otherwise the title field, which this form does not disable.
    if (!enabled && (focused == ui->applyButton || focused == ui->removeButton || focused == ui->loadPreviewButton)) {
        QWidget* next = ui->presetCaption->isEnabled() ? static_cast<QWidget*>(ui->presetCaption) : ui->presetsTitle;
        next->setFocus(Qt::OtherFocusReason);
    }
    for (QPushButton* button : {ui->applyButton, ui->removeButton, ui->loadPreviewButton})
        button->setEnabled(enabled);
}

// Callers pass the list's current row unchecked: -1 for no row, or any index while there is no
// package, comes back as a null preset.
vPresetTemplate EditPresetsForm::_preset_at(int row) const
{
    if (_package.isNull() || row < 0 || row >= _package->getChildsCount())
        return vPresetTemplate();
    return vPresetTemplate(_package->childAt(row));
}

QString EditPresetsForm::presetsFileFilter()
{
    return tr("Quillion templates presets (*.prstx)");
}

void EditPresetsForm::setPresetsFileName(const QString& fileName)
{
    // Native separators are for display only; the path kept in the settings stays as the file
    // dialog gave it.
    ui->presetFileInfo->setText(QDir::toNativeSeparators(fileName));
}

void EditPresetsForm::setPresetsPackage(const vPresetsPackage& package)
{
    _package = package;
    ui->presetsTitle->setText(_package.isNull() ? QStringLiteral("null") : _package->caption());
    _update_presets_list();
    // With presets present the last one is opened for editing: of three, row 2. An empty package
    // leaves no row current.
    if (!_package.isNull() && _package->getChildsCount() > 0) {
        const int last = _package->getChildsCount() - 1;
        // Called directly because the row slot skips a null preset, while this call clears and
        // disables the fields for it.
        _update_preset_info(_preset_at(last));
        ui->presetsList->setCurrentRow(last);
    }
}

void EditPresetsForm::_update_presets_list()
{
    {
        // A list with the keyboard focus makes its first new row current
        // while it is refilled; that passing row must not replace what the
        // preview and caption fields show.
        const QSignalBlocker quiet(ui->presetsList);
        ui->presetsList->clear();
        if (!_package.isNull()) {
            const QList<TGraphicsBase> presets = _package->children();
            // Each child gets an item, null ones included; leaving one out would shift the later
            // rows against _preset_at.
            for (const TGraphicsBase& preset : presets)
                _add_preset_item(vPresetTemplate(preset));
        }
        ui->presetsList->setCurrentRow(-1);
    }
    // The blocked list did not report the loss of its current row, so the buttons are switched off
    // here.
    _enable_preset_buttons(false);
}

void EditPresetsForm::_add_preset_item(const vPresetTemplate& preset)
{
    const QString caption = preset.isNull() ? QStringLiteral("null") : preset->caption();
    ui->presetsList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(PresetPreviewImage::of(preset, true))), caption));
}

void EditPresetsForm::_update_preset_info(const vPresetTemplate& preset)
{
    ui->previewLabel->setPixmap(QPixmap::fromImage(PresetPreviewImage::of(preset, false)));
    if (preset.isNull()) {
        ui->presetCaption->clear();
        ui->presetCaption->setEnabled(false);
        return;
    }
    // The text typed here stays in the field only, until Apply or Load preview stores it.
    ui->presetCaption->setText(preset->caption());
    ui->presetCaption->setEnabled(true);
}

void EditPresetsForm::on_presetsList_currentRowChanged(int row)
{
    // A row past the package's presets, or of a null entry, has no preset
    // to act on.
    const vPresetTemplate preset = _preset_at(row);
    _enable_preset_buttons(!preset.isNull());
    // Without a preset the fields keep what they show, so a passing row of -1 does not wipe them.
    if (!preset.isNull())
        _update_preset_info(preset);
}

void EditPresetsForm::on_presetsList_clicked(const QModelIndex& index)
{
    // A click on the row that is already current does not change the row, so it is passed on here;
    // it reloads the fields and drops a caption typed but not applied.
    on_presetsList_currentRowChanged(index.row());
}

void EditPresetsForm::on_applyButton_clicked()
{
    const vPresetTemplate preset = _preset_at(ui->presetsList->currentRow());
    if (preset.isNull())
        return;
    // Scaled contents affect only how the label paints, so the pixmap read back has its full size,
    // not the label's 90 by 90.
    preset.setPreviewPreset(ui->previewLabel->pixmap(Qt::ReturnByValue).toImage());
    preset->setCaption(ui->presetCaption->text());
    preset->doChanged_s();
    _update_presets_list();
}

void EditPresetsForm::on_loadPreviewButton_clicked()
{
    // Remembered now because the refill below leaves no current row.
    const int row = ui->presetsList->currentRow();
    const vPresetTemplate preset = _preset_at(row);
    if (preset.isNull())
        return;
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg)"),
                           QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("Scalable Vector Graphics (*.svg)")});
    const QString folder = editorStore().value(QStringLiteral("images_path")).toString();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QImage image;
    QString reason;
    // A file that gives no usable picture leaves the preset as it was.
    if (!PresetPictureFile::read(path, image, reason)) {
        QMessageBox box(QMessageBox::Warning, tr("Load preview"),
                        tr("Cannot use the picture %1: %2").arg(QDir::toNativeSeparators(path), reason),
                        QMessageBox::Close, this);
        box.exec();
        return;
    }
    preset.setPreviewPreset(image);
    // Selecting the row again reloads the caption field from the preset, so text typed there would
    // be lost if it were not stored first.
    preset->setCaption(ui->presetCaption->text());
    preset->doChanged_s();
    _update_presets_list();
    // The list reports this change, which enables the buttons again and shows the new picture.
    ui->presetsList->setCurrentRow(row);
}

void EditPresetsForm::on_removeButton_clicked()
{
    const int row = ui->presetsList->currentRow();
    if (_preset_at(row).isNull())
        return;
    _package->removeAt(row);
    // The presets after the removed one move up: with row 1 of three gone, the former row 2 is row
    // 1, so the list is rebuilt to match.
    _update_presets_list();
}

void EditPresetsForm::on_presetsTitle_editingFinished()
{
    // The "null" shown as the title of a missing package is a placeholder and is not written
    // anywhere.
    if (_package.isNull())
        return;
    _package->setCaption(ui->presetsTitle->text());
    _package->doChanged_s();
}

void EditPresetsForm::on_openPresetsButton_clicked()
{
    const QString fileName = choosePresetsFile(QFileDialog::AcceptOpen);
    // The file is remembered only once it was read whole; a failed or cancelled open keeps the
    // earlier setting.
    if (!fileName.isEmpty() && _open_presets(fileName))
        editorStore().setValue(QStringLiteral("presets_file"), fileName);
}

bool EditPresetsForm::_open_presets(const QString& fileName)
{
    // Read aside and swapped in only once whole: a file that fails leaves
    // the package shown, and every row of the list, as they were.
    vPresetsPackage opened;
    if (!opened.readFile(fileName)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Presets file"), QStringLiteral("Error when reading..."),
                        QMessageBox::Close, this);
        box.exec();
        return false;
    }
    // Only this form's handle changes. A caller holding the package it passed in has to ask
    // presetsPackage() for the one now edited.
    _package = opened;
    _enable_preset_buttons(false);
    setPresetsFileName(fileName);
    ui->presetsTitle->setText(_package->caption());
    _update_presets_list();
    // No row is current after the refill, so the fields of the former package's preset are cleared
    // and the caption is disabled.
    _update_preset_info(vPresetTemplate());
    return true;
}

void EditPresetsForm::on_savePresetsButton_clicked()
{
    const QString fileName = choosePresetsFile(QFileDialog::AcceptSave);
    if (fileName.isEmpty())
        return;
    // The options live on the stack and are handed over by address for this one call.
    StorageData storage;
    storage.writePictures = true;
    storage.writePreviews = true;
    storage.writeTemplateCurves = true;
    // A package that cannot be written is said so, not shown as saved.
    if (!_package->writeDataToFile(fileName, QStringLiteral("Presets"), &storage)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Presets file"),
                        tr("Can't save presets file: %1").arg(fileName), QMessageBox::Close, this);
        box.exec();
        return;
    }
    setPresetsFileName(fileName);
}
