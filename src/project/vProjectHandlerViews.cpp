// Small services of the controller for the main window: the Recent Files
// menu, the display modes of the source picture and the strokes, galleries,
// and the list of source pictures the view shows as backgrounds.

#include "project/vProjectHandler.h"

#include "library/vGalleriesManager.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSettings>

namespace {

// Serves main-window requests by reading or changing state held elsewhere: QSettings for recent
// files and galleries, vEnvironment for the visibility and opacity of the source picture, and the
// view's model for the strokes. The light, middle and top-of-all slots go through
// _set_source_mode, which remembers the last mode in _source_mode. The background list is rebuilt
// by walking the model with ImagesFinder and then announced by a hub signal. Where a method needs
// the model, a missing view counts as a null model and that step is skipped.
const int RecentPathWidth = 200;

// The distinct source pictures of the layer sections, in the order found,
// each section's own or the one it inherits.
class ImagesFinder : public vxObjectAcceptor
{
public:
    // Every path returns false, even after a picture is found: the result lies in picts, not in
    // the return value.
    bool acceptObject(vxGraphics& object) override
    {
        if (object.isNull())
            return false;
        // A plain layer is no section and has no picture of its own: the
        // sections inside it are met on the way down.
        if (!TObjects::isSection(object->objectType()))
            return false;
        const TPict picture = TLrSection(object).sourcePict(true);
        // Several sections can inherit one picture, so visits that yield A, A, B leave the list A,
        // B.
        if (!picture.isNull() && !picts.contains(picture))
            picts.append(picture);
        return false;
    }

    QList<TPict> picts;
};

} // namespace

// ------------------------------------------------------------ recent files

void vProjectHandler::buildRecentFilesMenu(QMenu* menu)
{
    if (!menu)
        return;
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    menu->clear();
    const int count = settings.beginReadArray(QStringLiteral("recent_files"));
    // The count is of stored entries, before repeats and vanished files are dropped below.
    menu->setEnabled(count != 0);
    const QFontMetrics metrics(menu->font());
    QSet<QString> met;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(QStringLiteral("project_name")).toString();
        if (met.contains(name))
            continue;
        // Recorded before the file is looked up, so a repeated path to a vanished file costs one
        // disk check.
        met.insert(name);
        const QFileInfo info(name);
        if (name.isEmpty() || !info.exists())
            continue;
        // Only the folder is shortened, to 200 pixels in the menu's own font; the file name stays
        // whole.
        const QString folder = metrics.elidedText(info.path(), Qt::ElideMiddle, RecentPathWidth);
        QAction* action = menu->addAction(QStringLiteral("%1/%2").arg(folder, info.fileName()));
        // The label may be shortened, so the full path travels as the action's data, where
        // _recent_menu_triggered reads it.
        action->setData(name);
    }
    // The same menu can be built again. Without this disconnect, three builds would make one click
    // open the project three times.
    disconnect(menu, SIGNAL(triggered(QAction*)), this, SLOT(_recent_menu_triggered(QAction*)));
    connect(menu, SIGNAL(triggered(QAction*)), this, SLOT(_recent_menu_triggered(QAction*)));
    settings.endArray();
}

void vProjectHandler::_recent_menu_triggered(QAction* action)
{
    if (!action)
        return;
    const QString path = action->data().toString();
    if (path.isEmpty())
        return;
    // False means that the user cancelled or the save did not go through, and the current project
    // then stays open.
    if (checkSaveChanges())
        readProject(path);
}

// ------------------------------------------------------------ display modes

void vProjectHandler::_set_source_mode(int mode, double opacity, bool showStrokesFirst)
{
    const TGraphicsBase model = _view ? _view->model() : TGraphicsBase();
    auto showModel = [&model] {
        if (model.isNull())
            return;
        model->setVisible(true);
        model->doChanged_s();
    };
    if (showStrokesFirst)
        showModel();
    // The opacity is written only on a change of mode; choosing the current mode again leaves it
    // as it is.
    if (_source_mode != mode) {
        if (!showStrokesFirst)
            showModel();
        _source_mode = mode;
        vEnvironment::setSourceOpacity(opacity);
    }
    // Outside the test above, so choosing the current mode again brings back a picture hidden by
    // showOffSource.
    vEnvironment::setSourceVisible(true);
}

void vProjectHandler::showOffSource()
{
    vEnvironment::setSourceVisible(!vEnvironment::_source_visible);
}

void vProjectHandler::showLightSource()
{
    _set_source_mode(1, 0.25, true);
}

void vProjectHandler::showMiddleSource()
{
    _set_source_mode(2, 0.5, true);
}

void vProjectHandler::showTopOfAllSource()
{
    _set_source_mode(4, 1.0, false);
}

void vProjectHandler::showStrokes(bool visible)
{
    const TGraphicsBase model = _view ? _view->model() : TGraphicsBase();
    if (!model.isNull()) {
        model->setVisible(visible);
        model->doChanged_s();
    }
    emit vEnvironment::instance()->updateWorkspace();
}

// ------------------------------------------------------------ galleries

bool vProjectHandler::newGallery(const QString& name, const QString& path, QMainWindow* window)
{
    bool written = false;
    const vGallery gallery = vGalleriesManager::newGallery(name, path, &written);
    if (!written) {
        prompts().warning(tr("New Gallery"), tr("Can't write the gallery file %1.").arg(path));
        return false;
    }
    vGalleriesManager::checkGalleryWindow(gallery, true, true, window);
    // Reached only after the file was written, so a failed gallery leaves the stored list
    // untouched.
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    vGalleriesManager::storeGalleries(settings);
    return true;
}

bool vProjectHandler::openGallery(const QString& path, QMainWindow* window)
{
    // Starts as a null gallery that is handed to readGallery together with the path.
    vGallery gallery{vxGraphics()};
    if (!vGalleriesManager::readGallery(path, gallery)) {
        qWarning() << "Error when open gallery";
        // The user chose the file and is owed the reason nothing opened.
        prompts().warning(tr("Open Gallery"), tr("Can't open the gallery %1.").arg(QFileInfo(path).fileName()));
        return false;
    }
    vGalleriesManager::checkGalleryWindow(gallery, true, true, window);
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    vGalleriesManager::storeGalleries(settings);
    return true;
}

// ------------------------------------------------------------ backgrounds

void vProjectHandler::_update_background_images()
{
    ImagesFinder finder;
    const TGraphicsBase model = _view ? _view->model() : TGraphicsBase();
    if (!model.isNull())
        model->iterate(&finder);
    // Replaced as a whole, so pictures gone from the model drop out. Without a model the list is
    // empty and is still announced.
    _background_picts = finder.picts;
    emit vEnvironment::instance()->sourcesPictListChanged(_background_picts);
}
