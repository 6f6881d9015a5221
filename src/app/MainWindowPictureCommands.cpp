// Raster pictures in the document: placing a picture file as the source
// picture of the active layer section, moving it with a frame, editing the
// pictures of a template, the picture behind the canvas, and removing the
// pictures of the selection. Every change to the document is one step of
// the history.

#include "app/ClearSourceImages.h"
#include "app/MainWindow.h"
#include "app/MainWindowUi.h"
#include "app/NeedRenderAll.h"
#include "commands/commChangePictures.h"
#include "dialogs/SourceImagesForm.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "templates/PictImageCodec.h"
#include "templates/TBigPict.h"
#include "tools/vAbstractTool.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

namespace {

// The first two are control types handed to the view's hasControl and clearControls. The third is
// the property under which _edit_source_image looks for a picture on the selected object.
constexpr unsigned int TransformControlType = 0x1001003u;
constexpr unsigned int CurveEditControlType = 0x1001004u;
constexpr unsigned int GroupSourcePicture = 0x11000100u;

// QSettings can be neither copied nor moved, so returning it by value relies on C++17 building it
// directly in the caller. Separate objects with these same two names share one store.
QSettings pictureStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

// The history text of an edit of a template picture.
QString pictureEditText(unsigned int id)
{
    // These ids must stay in step with the table in _connect_request_handlers. An id added there
    // but not here still works, but its step is named "Source Image" in the history.
    switch (id) {
    case 0x11000101u: return QStringLiteral("Interval");
    case 0x11000102u: return QStringLiteral("Basrelief");
    case 0x11000103u: return QStringLiteral("Thickness");
    case 0x11000104u: return QStringLiteral("Dashes");
    default: return QStringLiteral("Source Image");
    }
}

} // namespace

// Meant to run once: the connections are not unique, so a second call would make the handlers run
// twice for one signal.
void MainWindow::_connect_request_handlers()
{
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::changeColorRequest, this, &MainWindow::_change_color_request);
    connect(hub, &vEnvironment::changeColorsRequest, this, &MainWindow::_change_colors_request);
    connect(hub, &vEnvironment::contextMenuRequested, this, &MainWindow::_context_menu_requested);
    connect(hub, &vEnvironment::contextMeasurementsMenuRequested, this,
            &MainWindow::_context_measurements_menu_requested);
    connect(hub, &vEnvironment::sourcesPictListChanged, this, &MainWindow::_update_source_images_menu);
    connect(hub, &vEnvironment::changeSectionSourcePictRequest, this, &MainWindow::_change_section_src_pict_request);
    connect(ui->menuBackground, &QMenu::triggered, this, &MainWindow::_background_menu_triggered);
    const struct
    {
        QAction* action;
        unsigned int id;
    } pictureEdits[] = {{ui->actionContinuity, 0x11000101u},
                        {ui->actionBasrelief, 0x11000102u},
                        {ui->actionThickness, 0x11000103u},
                        {ui->actionDashes, 0x11000104u}};
    for (const auto& edit : pictureEdits) {
        // The lambda needs its own copy of the id, because the table is a local array that is gone
        // by the time an action is triggered.
        const unsigned int id = edit.id;
        connect(edit.action, &QAction::triggered, this, [this, id] { _edit_source_image(id); });
    }
}

// ------------------------------------------------------------ placing

void MainWindow::on_actionPlace_Image_triggered()
{
    QSettings store = pictureStore();
    const QString folder = store.value(QStringLiteral("source_image_path")).toString();
    QDir dir(folder);
    // The test of the stored string matters: a QDir built from an empty string means the current
    // directory, which exists, so the other tests would let it through instead of falling back to
    // the home folder.
    if (dir.path().isEmpty() || folder.isEmpty() || !dir.exists())
        dir = QDir(QDir::homePath());
    QFileDialog dialog(this, tr("Load image"), dir.absolutePath(),
                       tr("All Images (*.bmp;*.png;*.jpg;);;Image Files (*.bmp);; PNG Files (*.png);; Jpeg (*.jpg)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    store.setValue(QStringLiteral("source_image_path"), QFileInfo(path).absolutePath());
    _load_image(path);
}

// Works only when the active layer is a section; otherwise it returns without a message. The file
// is read before any command is made, so an unreadable or empty picture leaves the document and
// its history untouched.
void MainWindow::_load_image(const QString& path)
{
    TLayer layer;
    if (!_view->getActiveLayer(layer) || layer.isNull() || !TObjects::isSection(layer->objectType()))
        return;
    const TLrSection section(layer);
    QImage image;
    QString reason;
    if (!PictImageCodec::readFile(path, image, reason) || image.size().isEmpty()) {
        qWarning() << "Can't open " << path;
        QMessageBox::warning(this, tr("Place Image"),
                             tr("Cannot read the picture %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    double hResolution = 0.0;
    double vResolution = 0.0;
    const vDocument document = _view->document();
    if (!document.isNull()) {
        const TPict documentPicture = document.documentPict();
        if (!documentPicture.isNull()) {
            hResolution = documentPicture.hResolution();
            vResolution = documentPicture.vResolution();
        }
    }
    // The document picture's resolution comes first, so that both pictures share one scale. Each
    // axis falls back to the file's own density separately; the negated test also catches NaN. For
    // example, 144 dpi gives 144 / 72.0 = 2.0, and 96 dpi gives about 1.33, where an integer
    // division would give 1.
    if (!(hResolution > 0.0))
        hResolution = image.physicalDpiX() / 72.0;
    if (!(vResolution > 0.0))
        vResolution = image.physicalDpiY() / 72.0;

    const TBigPict picture(image, hResolution, vResolution, true);
    picture->setCaption(QFileInfo(path).fileName());
    picture.setOpacity(0.5);
    picture->setLocked(true);
    picture->doChanged_s();
    // The section's new picture and every strokes group of the section
    // dropping its own, so that all follow the new one: one step.
    auto* command = new commChangePictures(QStringLiteral("Place Image"));
    command->add(section, commChangePictures::SectionSource, picture);
    // The visitor is given the command, so the walk over the section has to come before execute
    // for its changes to belong to the same step.
    NeedRenderAll groups(command);
    section->iterate(&groups);
    _view->execute(command, true);

    _view->setActiveLayer(layer);
    _view->updateModel();
    _update_status_bar();
    _view->zoomToRect(picture->boundingRect());
    emit vEnvironment::instance()->sourcePictChanged();
    vEnvironment::setSourceVisible(true);
}

// ------------------------------------------------------------ moving the picture

void MainWindow::on_actionTransform_Image_triggered(bool checked)
{
    if (!checked) {
        // As with Transform: switched off, the picture's frame applies its
        // change and goes, and the objects held still are free again.
        if (_view->hasControl(TransformControlType))
            _finish_transform();
        else
            _controller->applyTransform();
        return;
    }
    // A second start must not get past this point. It would record the locks again while the
    // objects are held still, so each would be noted as locked and stay locked after the frame
    // goes.
    if (_view->hasControl(TransformControlType))
        return;
    TLrSection section;
    if (!_view->getCurrentSection(section) || section.isNull())
        return;
    const TGraphicsBase model = _view->model();
    // A section that is the model itself is not accepted, since the picture is about to be added
    // to the model as a separate top-level child.
    if (model.isNull() || section.data() == model.data())
        return;
    const TPict picture = section.sourcePict(false);
    if (picture.isNull())
        return;
    ui->actionTransform_Image->setChecked(true);

    // The tool in use is read before the selector is requested, since afterwards the view may
    // report another one. Zero stands for no tool.
    AbstractToolData* current = _view->tool().tool();
    const int toolType = current ? int(current->objectType()) : 0;
    on_actionSelectorTool_triggered();
    _tool_to_restore = toolType;
    _view->clearControls(CurveEditControlType);

    // The picture is framed as a top-level object for the time of the frame;
    // the objects of the model are locked meanwhile so that only the picture
    // moves. Both are undone when the frame goes.
    const TGraphicsGroup top(model);
    _locks_before_picture_transform.clear();
    for (const TGraphicsBase& child : top->children()) {
        if (child.isNull())
            continue;
        // The old state is noted before the lock is set. A child noted as true stays locked when
        // the frame goes, and one noted as false becomes free again. The picture is added after
        // this loop, so this pass neither records nor locks it.
        _locks_before_picture_transform.append({child, child->isLocked()});
        child->setLocked(true);
        child->doChanged_s();
    }
    top->add(picture);
    // A picture held here is the sign that a transform is under way; _end_picture_transform does
    // nothing without it.
    _transformed_picture = picture;

    const vTransformControl frame(_view);
    frame.fetchSelection(QList<TGraphicsBase>{picture});
    _view->appendControl(frame);
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    _view->setProperty("mouse_dlt", QPoint(0, 0));
}

// Undoes the temporary framing: takes the picture out of the model's top level, gives the children
// back their noted locks and unchecks the action. A call with no transform under way is harmless.
void MainWindow::_end_picture_transform()
{
    if (_transformed_picture.isNull())
        return;
    const TGraphicsBase picture = _transformed_picture;
    // Cleared before the rest, so that a nested or repeated call returns at once. The local handle
    // is used for the removal.
    _transformed_picture = TGraphicsBase();
    const TGraphicsGroup top(_view->model());
    if (!top.isNull() && top->contains(picture))
        top->remove(picture);
    for (const auto& lock : qAsConst(_locks_before_picture_transform)) {
        if (lock.first.isNull())
            continue;
        lock.first->setLocked(lock.second);
        lock.first->doChanged_s();
    }
    _locks_before_picture_transform.clear();
    // setChecked does not emit triggered, so this does not run on_actionTransform_Image_triggered
    // again.
    ui->actionTransform_Image->setChecked(false);
    _view->updateModel();
}

// ------------------------------------------------------------ template pictures

void MainWindow::_edit_source_image(unsigned int id)
{
    if (!_view->hasSelectedObject())
        return;
    const TGraphicsBase object = _view->selection(false)->childAt(0);
    if (object.isNull())
        return;
    vxGraphics groupPicture;
    // Serves both as a gate and as the fallback: an object without this property is not edited,
    // even if it has a picture under the id.
    if (!object->getPropertyObject(GroupSourcePicture, groupPicture))
        return;
    vxGraphics own;
    TPict picture;
    if (object->getPropertyObject(id, own))
        picture = TPict(own);
    if (picture.isNull() && TObjects::isStrokesTemplate(object->objectType()))
        picture = TPict(groupPicture);
    if (picture.isNull())
        return;
    SourceImagesForm form(this);
    form.setPict(picture, picture.processInfo());
    if (form.exec() != QDialog::Accepted)
        return;
    auto* command = new commChangePictures(pictureEditText(id));
    // The result is stored under the id even when the form started from the group picture, so this
    // entry gives the template its own picture and does not replace the group's.
    command->add(object, id, form.modified());
    // A command that was never handed to the view still belongs to this method, so it is deleted
    // here. Executing it would add a step that changes nothing.
    if (command->isEmpty()) {
        delete command;
        return;
    }
    _view->execute(command, true);
    emit vEnvironment::instance()->updateWorkspace();
}

// ------------------------------------------------------------ background

void MainWindow::_update_source_images_menu(const QList<TPict>& picts)
{
    if (_source_picts != picts)
        _source_picts = picts;
    QMenu* menu = ui->menuBackground;
    menu->clear();
    if (_source_picts.isEmpty()) {
        menu->setEnabled(false);
        return;
    }
    menu->setEnabled(true);
    QAction* automatic = menu->addAction(tr("Auto"));
    automatic->setCheckable(true);
    automatic->setChecked(true);
    automatic->setData(0);
    // Counts only the pictures without a caption. Captions "A", empty, a null picture and empty
    // again give "A", "Image 0", "null" and "Image 1".
    int unnamed = 0;
    for (int i = 0; i < _source_picts.size(); ++i) {
        const TPict& picture = _source_picts.at(i);
        QString text;
        if (picture.isNull())
            text = QStringLiteral("null");
        else if (picture->caption().isEmpty())
            text = tr("Image %1").arg(unnamed++);
        else
            text = picture->caption();
        QAction* entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(false);
        // Shifted by one because 0 is taken by Auto: the third picture carries 3 and is read back
        // from position 2.
        entry->setData(i + 1);
    }
}

void MainWindow::_background_menu_triggered(QAction* action)
{
    if (!action)
        return;
    QMenu* menu = ui->menuBackground;
    // The menu's own signals are held while the checks are moved, and its former blocking state is
    // put back afterwards.
    const bool blocked = menu->blockSignals(true);
    for (QAction* entry : menu->actions())
        entry->setChecked(false);
    // The entries are not in an exclusive group, so the choice is kept single by hand. Clicking
    // the entry already checked toggles it off, and this checks it again.
    action->setChecked(true);
    const int index = action->data().toInt();
    TPict picture;
    // Auto, with 0, and a number past the end of the list both leave the picture null, and that
    // null picture is what the view receives.
    if (index > 0 && index <= _source_picts.size())
        picture = _source_picts.at(index - 1);
    menu->blockSignals(blocked);
    _view->setBackgroundPict(picture);
    emit vEnvironment::instance()->updateWorkspace();
}

// ------------------------------------------------------------ saving and clearing

void MainWindow::on_actionSave_Image_triggered()
{
    _controller->saveSourceImage();
}

void MainWindow::on_actionClear_All_triggered()
{
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull())
        return;
    auto* command = new commChangePictures(QStringLiteral("Clear All Images"));
    ClearSourceImages clear(command);
    // The visitor fills the command while walking the selection, so whether there is anything to
    // clear is known only afterwards. An empty command is deleted, not executed.
    selection->iterate(&clear);
    if (command->isEmpty())
        delete command;
    else
        _view->execute(command, true);
    emit vEnvironment::instance()->updateWorkspace();
}

void MainWindow::_change_section_src_pict_request(bool* answer)
{
    const QMessageBox::StandardButton chosen =
        QMessageBox::question(this, tr("Workspace"), tr("Change current section source image ?"),
                              QMessageBox::Yes | QMessageBox::No);
    // The reply travels through the sender's pointer, so the slot must run before the emit
    // returns, as it does with a direct connection. Without a pointer the question is still asked
    // and the reply dropped.
    if (answer)
        *answer = chosen == QMessageBox::Yes;
}

bool MainWindow::_is_empty_project()
{
    // Both are required: a view with unsaved changes does not count as empty even when it has no
    // document.
    return !_view->hasChanges() && _view->document().isNull();
}
