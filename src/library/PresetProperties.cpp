/*
 * Lets the user edit one preset's caption and preview picture in a modal dialog that works on the
 * preset directly. Loading or pasting a picture changes the preset at once, while a caption that
 * is only typed waits for acceptance. The constructor therefore records the caption and preview,
 * and a rejected dialog writes them back if a picture was taken. editPreset runs the dialog and
 * announces an accepted change; with a null preset the button handlers do nothing.
 */
#include "library/PresetProperties.h"

#include "library/PresetPictureFile.h"
#include "library/PresetPreviewImage.h"
#include "library/PresetPropertiesUi.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

PresetProperties::PresetProperties(const vPresetTemplate& preset, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PresetProperties)
    , _preset(preset)
{
    ui->setupUi(this);
    _update_controls();
    _saved_caption = _preset.isNull() ? QStringLiteral("null") : _preset->caption();
    _saved_image = ui->iconLabel->pixmap(Qt::ReturnByValue).toImage();
    if (!_preset.isNull())
        _saved_preview = _preset->preview();
}

PresetProperties::~PresetProperties()
{
    delete ui;
}

bool PresetProperties::editPreset(const vPresetTemplate& preset, QWidget* parent)
{
    auto* dialog = new PresetProperties(preset, parent);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Acceptance alone decides, so this is sent even when nothing was changed; a cancelled dialog
    // sends nothing.
    if (accepted)
        emit vEnvironment::instance()->presetChanged(preset);
    dialog->deleteLater();
    return accepted;
}

void PresetProperties::_update_controls()
{
    // Passing false keeps this from rendering: a preset without a kept preview shows the
    // placeholder icon.
    ui->iconLabel->setPixmap(QPixmap::fromImage(PresetPreviewImage::of(_preset, false)));
    ui->captionEdit->setText(_preset.isNull() ? QStringLiteral("null") : _preset->caption());
}

void PresetProperties::_refuse(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Preset properties"), text, QMessageBox::Close, this);
    box.exec();
}

void PresetProperties::on_loadPixmap_clicked()
{
    if (_preset.isNull())
        return;
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("Bitmap (*.bmp)")});
    const QString folder = QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_settings"))
                               .value(QStringLiteral("images_path"))
                               .toString();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QImage image;
    QString reason;
    // A file that gives no usable picture leaves the preview as it was.
    if (!PresetPictureFile::read(path, image, reason)) {
        _refuse(tr("Cannot use the picture %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    _preset.setPreviewPreset(image);
    // The typed caption is stored first because _update_controls refills the edit from the preset
    // and would otherwise discard it.
    _preset->setCaption(ui->captionEdit->text());
    _preset->doChanged_s();
    _modified = true;
    _update_controls();
}

void PresetProperties::on_pastePixmap_clicked()
{
    if (_preset.isNull())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    // Clipboard pixels do not pass through PresetPictureFile, so the size limit is checked here.
    if (!PictImageCodec::sizeAllowed(image.size())) {
        _refuse(tr("The picture on the clipboard is %1 by %2 pixels, larger than this program can use.")
                    .arg(image.width())
                    .arg(image.height()));
        return;
    }
    _preset.setPreviewPreset(image);
    _modified = true;
    _update_controls();
}

void PresetProperties::on_copyButton_clicked()
{
    if (_preset.isNull())
        return;
    // Taken from the preset and not from the label, which may be showing the placeholder.
    QApplication::clipboard()->setImage(PresetPreviewImage::ofPicture(_preset->previewPict()));
}

void PresetProperties::on_buttonBox_accepted()
{
    if (_preset.isNull())
        return;
    _preset->setCaption(ui->captionEdit->text());
    _preset->doChanged_s();
}

void PresetProperties::on_buttonBox_rejected()
{
    // _modified is set only by a loaded or pasted picture. If only the caption was typed, the
    // preset has not been touched yet and there is nothing to restore.
    if (!_modified || _preset.isNull())
        return;
    _preset->setPreview(_saved_preview);
    _preset->setCaption(_saved_caption);
    _preset->doChanged_s();
}
