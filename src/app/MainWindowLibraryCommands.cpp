// The window's commands that reach the preset package, the user galleries
// and the quick help: making a preset of the selected strokes group, new
// and opened galleries, copies of the selection added to a gallery, items
// dropped from a gallery, and the help dock and manual.

#include "app/MainWindow.h"

#include "app/MainWindowUi.h"
#include "app/PinMaskSetter.h"
#include "app/QuickHelpWidget.h"
#include "app/SourceImageCleaner.h"
#include "commands/commAddToModel.h"
#include "library/EditPresetsForm.h"
#include "library/NewStrokesGallery.h"
#include "library/vGallery.h"
#include "library/vPresetTemplate.h"
#include "model/StorageData.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

#ifndef QUILLION_MANUALS_URL
#define QUILLION_MANUALS_URL ""
#endif

namespace {

QSettings windowStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

bool isStrokesGroupKind(const TGraphicsBase& object)
{
    return !object.isNull() && (object->objectType() & 0x1004100u) == 0x1004100u;
}

} // namespace

void MainWindow::_connect_library_commands()
{
    connect(_view, &vGLWidget::objectsArrived, this, &MainWindow::_objects_arrived);
    connect(_quick_help_dock, &QDockWidget::visibilityChanged, _quick_help, &QuickHelpWidget::setQuickHelpVisible);
    _quick_help->setQuickHelpVisible(_quick_help_dock->isVisible());
    // A console export uses no presets and must never stop at a message.
    const QString presetsFile = windowStore().value(QStringLiteral("presets_file"), QString()).toString();
    if (!presetsFile.isEmpty() && !_controller->consoleExport())
        _read_presets(presetsFile);
}

// ------------------------------------------------------------ presets

void MainWindow::_read_presets(const QString& fileName)
{
    _presets = vPresetsPackage::createInstance();
    _unreadable_presets_file.clear();
    // A file not written yet is an empty package, not an error.
    if (!QFileInfo::exists(fileName))
        return;
    if (!_presets.readFile(fileName)) {
        _presets = vPresetsPackage::createInstance();
        // The empty package stands for presets it could not read: written
        // there, it would take the user's presets for good.
        _unreadable_presets_file = fileName;
        QMessageBox::warning(this, tr("Presets file"),
                             tr("Can't read the presets file %1; the presets start empty.").arg(fileName));
    }
}

bool MainWindow::_write_presets(const QString& fileName)
{
    StorageData storage;
    storage.writePictures = true;
    storage.writePreviews = true;
    storage.writeTemplateCurves = true;
    if (_presets->writeDataToFile(fileName, QStringLiteral("Presets"), &storage))
        return true;
    QMessageBox::warning(this, tr("Presets file"), tr("Can't save presets file: %1").arg(fileName));
    return false;
}

QString MainWindow::_check_availble_preset_file()
{
    QSettings store = windowStore();
    const QString stored = store.value(QStringLiteral("presets_file"), QString()).toString();
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        return stored;

    QFileDialog dialog(this, tr("Choose the File Your Presets Are Kept In"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(EditPresetsForm::presetsFileFilter());
    const QString folder = store.value(QStringLiteral("presets_path"), QString()).toString();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    store.setValue(QStringLiteral("presets_file"), chosen);
    if (!chosen.isEmpty())
        _read_presets(chosen);
    return chosen;
}

void MainWindow::on_actionCreate_preset_triggered()
{
    const QString fileName = _check_availble_preset_file();
    if (fileName.isEmpty())
        return;
    if (!_unreadable_presets_file.isEmpty() && QFileInfo(fileName) == QFileInfo(_unreadable_presets_file)) {
        QMessageBox::warning(this, tr("Presets file"),
                             tr("The presets file %1 could not be read, so no preset is written to it.")
                                 .arg(fileName));
        return;
    }

    // The preset itself, not a position: the editor may reorder or remove
    // presets before it is cancelled.
    vPresetTemplate added;
    const TGraphicsGroup selection = _view->selection(false);
    if (selection->getChildsCount() == 1 && isStrokesGroupKind(selection->childAt(0))) {
        added = vPresetTemplate(TStrokesGroup(selection->childAt(0)));
        const QMimeData* clipboard = QApplication::clipboard()->mimeData();
        if (clipboard && clipboard->hasImage())
            added.setPreviewPreset(qvariant_cast<QImage>(clipboard->imageData()));
        added->setCaption(QStringLiteral("NEW"));
        added->doChanged_s();
        _presets->add(added);
    }

    auto* editor = new EditPresetsForm(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowFlags(editor->windowFlags() | Qt::Dialog);
    editor->setWindowModality(Qt::WindowModal);
    editor->setPresetsPackage(_presets);
    editor->setPresetsFileName(fileName);
    const bool accepted = editor->exec() == QDialog::Accepted;

    if (accepted || added.isNull()) {
        _write_presets(fileName);
        return;
    }
    const int index = _presets->children().indexOf(added);
    if (index >= 0)
        _presets->removeAt(index);
}

// ------------------------------------------------------------ galleries

void MainWindow::on_actionNew_Gallery_triggered()
{
    QString path;
    QString name;
    {
        NewStrokesGallery dialog(this);
        if (dialog.exec() != 1)
            return;
        path = dialog.galleryPathFileName();
        name = dialog.name();
    }
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(nullptr, tr("Gallery %1 already exsists").arg(path), tr("Do you want overwrite it ?"),
                                  QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    _controller->newGallery(name, path, this);
}

void MainWindow::on_actionOpen_Gallery_triggered()
{
    // Where New Gallery writes, not wherever the program was started from.
    QFileDialog dialog(this, tr("Open gallery"), NewStrokesGallery::galleriesLocation(), tr("Gallery (*.glrx)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    _controller->openGallery(dialog.selectedFiles().first(), this);
}

void MainWindow::_add_to_gallery_action_triggered(QAction* action)
{
    if (!action)
        return;
    const TGraphicsBase stored(vEnvironment::_stored_objects.value(action->data().toUInt()));
    // An entry may outlive its gallery, or name something else by now.
    if (stored.isNull() || !dynamic_cast<StrokesGalleryData*>(stored.data())) {
        qWarning() << "Add to Gallery: the gallery of the entry is gone";
        return;
    }
    const vGallery gallery(stored);
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull())
        return;

    const vDocument document = _view->document();
    const double resolution = document.isNull() ? 1.0 : document.resolution();
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    const TPict picture(blank, resolution, resolution);

    bool added = false;
    const QList<TGraphicsBase> objects = selection->children();
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        TGraphicsBase copy = duplicate(object);
        // A copy that could not be read back stands for nothing.
        if (copy.isNull()) {
            qWarning() << "Add to Gallery: a copy of the selection could not be read back";
            continue;
        }
        // Where the user sees the object: its box in its owner's frame.
        const QRectF bounds = object->transform().mapRect(object->boundingRect());
        PinMaskSetter setter(picture, QPointF(-bounds.x(), -bounds.y()));
        copy->iterate(&setter);
        gallery.addItem(copy);
        added = true;
    }
    if (!added)
        return;
    // Every gallery window answers for the top gallery it shows.
    emit vEnvironment::instance()->galleryChanged(gallery.rootGallery());
}

void MainWindow::_objects_arrived(const QList<TGraphicsBase>& objects)
{
    TLayer layer;
    if (!_view->getActiveLayer(layer))
        return;
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        SourceImageCleaner cleaner;
        object->iterate(&cleaner);
        _view->execute(new commAddToModel(QStringLiteral("add item"), layer, object, _view), true);
    }
    _view->setSelection(objects, true);
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    // The arrived forms are the selection, which the render builds where
    // they landed, over this document's picture.
    if (!objects.isEmpty())
        emit vEnvironment::instance()->startRender();
}

// ------------------------------------------------------------ help

void MainWindow::on_actionQuick_Help_triggered(bool checked)
{
    _quick_help_dock->setVisible(checked);
    // The dock's own signal may come later; the page must not wait for it.
    _quick_help->setQuickHelpVisible(_quick_help_dock->isVisible());
    emit vEnvironment::instance()->refreshQuickHelp();
}

QUrl MainWindow::manualsUrl()
{
    return QUrl(QStringLiteral(QUILLION_MANUALS_URL));
}

void MainWindow::on_actionManuals_triggered()
{
    const QUrl address = manualsUrl();
    if (QDesktopServices::openUrl(address))
        return;
    // Without a browser the click would show nothing at all: the user is
    // told so, with the address to open elsewhere.
    // The address stands whole on a line of its own: broken after "https://"
    // it could be neither read nor copied as one.
    const QString whole = QStringLiteral("<span style=\"white-space:nowrap\">%1</span>")
                              .arg(address.toDisplayString().toHtmlEscaped());
    QMessageBox box(QMessageBox::Information, tr("Manuals"),
                    tr("No web browser could be started. The manuals are at<br>%1").arg(whole), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}
