/*
 * Keeps the open galleries in static tables keyed by gallery id: file path, gallery handle, dock
 * and menu action. newGallery and readGallery fill the first two, and checkGalleryWindow fills the
 * other two when a dock is first needed. Triggering an action shows or hides its dock through
 * _show_gallery, and a dock's own visibility changes come back to the check marks through
 * _dock_visibility_changed. Both paths need the instance, so init has to run before docks are
 * made. Between runs, storeGalleries saves the list of files and loadGalleries reads it back,
 * after which createGalleriesWindows makes the docks.
 */
#include "library/vGalleriesManager.h"

#include "library/vGalleryWidget.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSettings>

vGalleriesManager* vGalleriesManager::_instance = nullptr;
QMap<QUuid, QString> vGalleriesManager::_galleries_file_names;
QMap<QUuid, vGallery> vGalleriesManager::_galleries_loaded;
QMap<QUuid, QPointer<QDockWidget>> vGalleriesManager::_galleries_widgets;
QMap<QUuid, QPointer<QAction>> vGalleriesManager::_galleries_actions;

void vGalleriesManager::init(QObject* parent)
{
    if (_instance)
        return;
    _instance = new vGalleriesManager(parent);
    // The tables outlive no manager: a new one starts from nothing.
    connect(_instance, &QObject::destroyed, [] {
        // Cleared so that a later init can create a new manager instead of returning early.
        _instance = nullptr;
        clear();
    });
}

void vGalleriesManager::clear()
{
    _galleries_file_names.clear();
    _galleries_loaded.clear();
    _galleries_widgets.clear();
    _galleries_actions.clear();
}

vGallery vGalleriesManager::newGallery(const QString& title, const QString& path, bool* written)
{
    vGallery gallery(title, vGallery(vxGraphics()));
    StorageData storage;
    const bool saved = gallery.save(path, &storage);
    if (written)
        *written = saved;
    // No record stands for a gallery that has no file.
    if (!saved)
        return gallery;
    // galleryId makes an id only when there is none, so an id given while writing is also the key
    // used here.
    const QUuid id = gallery.galleryId();
    _galleries_file_names.insert(id, path);
    _galleries_loaded.insert(id, gallery);
    return gallery;
}

namespace {

// The canonical path resolves symbolic links and "..", so two spellings of one file compare equal.
// It is empty for a file that does not exist, and then the absolute path has to do.
QString samePlace(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

bool vGalleriesManager::readGallery(const QString& path, vGallery& gallery)
{
    // A file open already is the gallery its dock shows and saves: a second
    // copy would take what "Add to Gallery" adds where nothing saves it.
    const QString place = samePlace(path);
    for (auto it = _galleries_file_names.cbegin(); it != _galleries_file_names.cend(); ++it) {
        if (samePlace(it.value()) == place && _galleries_loaded.contains(it.key())) {
            gallery = _galleries_loaded.value(it.key());
            return true;
        }
    }
    // Read through a second handle, so the caller's gallery is replaced only after the file has
    // been read and recorded.
    vGallery read = gallery;
    if (!read.read(path))
        return false;
    // Another file carries the same gallery (a copy made outside): both are
    // kept, this one under an id of its own, written with its next save.
    if (_galleries_loaded.contains(read.galleryId()))
        read->_gallery_id = QUuid::createUuid();
    const QUuid id = read.galleryId();
    _galleries_file_names.insert(id, path);
    _galleries_loaded.insert(id, read);
    gallery = read;
    return true;
}

namespace {

// A floating gallery opens over the window that asked for it and wholly
// inside the screen's usable area, at a size that fits there: a floating
// dock otherwise keeps a place of its own, which can lie partly off the
// screen.
void placeOnScreen(QDockWidget* dock, QMainWindow* window)
{
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the frame a window manager adds around it.
    const QMargins frame(8, 32, 8, 8);
    const QRect room = area.marginsRemoved(frame);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    const QSize wanted = dock->sizeHint().expandedTo(QSize(280, 240));
    // Bounded after the minimum size is applied, so on a small screen fitting wins over 280 by
    // 240. This also keeps the upper limits in the qBound calls below from falling under the lower
    // ones.
    const QSize size = wanted.boundedTo(room.size());
    // The dock is centred on the part of the window that can be seen, or on the whole room when
    // there is no window or none of it is inside.
    QRect seen = window ? window->frameGeometry().intersected(room) : QRect();
    if (seen.isEmpty())
        seen = room;
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(seen.center());
    // QRect::right() is left + width - 1, hence the + 1. With a usable area 1920 wide starting at
    // 0, the room runs from 8 to 1911; a dock 280 wide can start at 1632 at most, and its last
    // column is then 1911.
    placed.moveLeft(qBound(room.left(), placed.left(), room.right() - size.width() + 1));
    placed.moveTop(qBound(room.top(), placed.top(), room.bottom() - size.height() + 1));
    dock->setGeometry(placed);
}

} // namespace

// When the gallery has a dock already, only its visibility changes and `floating` has no effect.
// The table holds guarded pointers, so a dock deleted with its window reads as null here and a new
// one is made.
void vGalleriesManager::checkGalleryWindow(const vGallery& gallery, bool floating, bool visible, QMainWindow* window)
{
    if (gallery.isNull())
        return;
    const QUuid id = gallery.galleryId();
    if (QDockWidget* dock = _galleries_widgets.value(id)) {
        dock->setVisible(visible);
        return;
    }
    auto* dock = new QDockWidget(gallery.title(), window);
    dock->setObjectName(gallery.title());
    if (_instance)
        connect(dock, SIGNAL(visibilityChanged(bool)), _instance, SLOT(_dock_visibility_changed(bool)));
    _galleries_widgets.insert(id, dock);
    auto* content = new vGalleryWidget(gallery, dock);
    // Done after the object name was taken, so that name stays the bare title while the caption
    // and the menu action carry the prefix.
    dock->setWindowTitle(QStringLiteral("Gallery - ") + dock->windowTitle());
    dock->setWidget(content);
    if (window)
        window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The geometry is set only once the dock floats, because a docked one gets its geometry from
    // the main window's layout.
    dock->setFloating(floating);
    if (floating)
        placeOnScreen(dock, window);
    dock->setVisible(visible);
    auto* action = new QAction(dock->windowTitle(), window);
    action->setCheckable(true);
    // Taken from the dock and not from `visible`: a dock in a window that is not shown yet is not
    // visible either. The visibilityChanged signal brings the mark up to date later.
    action->setChecked(dock->isVisible());
    // The action carries only a key; _show_gallery uses it to find the gallery among the stored
    // objects.
    action->setData(vEnvironment::storeObject(gallery));
    _galleries_actions.insert(id, action);
    if (_instance)
        _instance->getGalleriesMenu(window)->addAction(action);
}

void vGalleriesManager::storeGalleries(QSettings& store)
{
    store.beginWriteArray(QStringLiteral("galleries"));
    int index = 0;
    for (auto it = _galleries_file_names.cbegin(); it != _galleries_file_names.cend(); ++it) {
        const QDockWidget* dock = _galleries_widgets.value(it.key());
        const bool visible = dock && dock->isVisible();
        if (!QFileInfo::exists(it.value()))
            continue;
        // The index moves on only for files that are written, so the array has no gaps: with the
        // second of three files gone, the others get 0 and 1.
        store.setArrayIndex(index++);
        store.setValue(QStringLiteral("gallery_file_name"), it.value());
        store.setValue(QStringLiteral("visible"), visible);
    }
    store.endArray();
}

void vGalleriesManager::loadGalleries(QSettings& store)
{
    // Emptied first, or readGallery would take a listed file for one already open. A file that
    // cannot be read is passed over and the loop goes on with the next.
    _galleries_loaded.clear();
    _galleries_file_names.clear();
    const int count = store.beginReadArray(QStringLiteral("galleries"));
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        vGallery gallery;
        readGallery(store.value(QStringLiteral("gallery_file_name")).toString(), gallery);
    }
    store.endArray();
}

void vGalleriesManager::createGalleriesWindows(bool visible, QMainWindow* window)
{
    for (const vGallery& gallery : qAsConst(_galleries_loaded))
        checkGalleryWindow(gallery, false, visible, window);
}

void vGalleriesManager::createGalleriesMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (const vGallery& gallery : qAsConst(_galleries_loaded)) {
        if (gallery.isNull())
            continue;
        if (!gallery.galleries().isEmpty()) {
            QMenu* sub = createMenuForGallery(gallery);
            // addMenu does not take ownership, so the submenu is given a parent here. The window
            // flags are passed along because setParent without them would reset them and the menu
            // would no longer be a popup.
            sub->setParent(menu, sub->windowFlags());
            menu->addMenu(sub);
        } else {
            menu->addAction(gallery.title())->setData(vEnvironment::storeObject(gallery));
        }
    }
}

// Calls itself for folders that have folders of their own. A gallery holding B, which is empty,
// and C, which holds D, gives "Add here", B and a submenu C with "Add here" and D. The returned
// menu has no parent, so the caller must take it over.
QMenu* vGalleriesManager::createMenuForGallery(const vGallery& gallery)
{
    auto* menu = new QMenu(gallery.title());
    if (gallery.galleries().isEmpty())
        return menu;
    menu->addAction(tr("Add here"))->setData(vEnvironment::storeObject(gallery));
    for (const TGraphicsBase& object : gallery.galleries()) {
        const vGallery folder(object);
        if (!folder.galleries().isEmpty()) {
            QMenu* sub = createMenuForGallery(folder);
            // Owned by the menu it sits in, so it goes with it.
            sub->setParent(menu, sub->windowFlags());
            menu->addMenu(sub);
        } else {
            menu->addAction(folder.title())->setData(vEnvironment::storeObject(folder));
        }
    }
    return menu;
}

void vGalleriesManager::setVisibleGalleries(bool visible)
{
    for (const QPointer<QDockWidget>& dock : qAsConst(_galleries_widgets)) {
        if (dock)
            dock->setVisible(visible);
    }
}

QMenu* vGalleriesManager::getGalleriesMenu(QWidget* parent)
{
    // The parent counts only when the menu is made. If the menu is deleted with that parent, the
    // guarded pointer becomes null and the next call makes a new one.
    if (!_menu) {
        _menu = new QMenu(tr("Galleries"), parent);
        connect(_menu, SIGNAL(triggered(QAction*)), this, SLOT(_show_gallery(QAction*)));
    }
    return _menu;
}

void vGalleriesManager::_show_gallery(QAction* action)
{
    if (!action)
        return;
    const unsigned int key = action->data().toUInt();
    const TGraphicsPersistent stored = vEnvironment::_stored_objects.value(key);
    if (!vGallery::isGallery(stored))
        return;
    const QUuid id = vGallery(stored).galleryId();
    if (!_galleries_loaded.contains(id))
        return;
    // A checkable action has already switched its state when the menu's triggered signal arrives,
    // so isChecked gives the state wanted for the dock.
    if (QDockWidget* dock = _galleries_widgets.value(id))
        dock->setVisible(action->isChecked());
}

void vGalleriesManager::_dock_visibility_changed(bool)
{
    // The signal does not say which dock changed, so the marks are all set again from the docks
    // themselves. setChecked does not emit triggered, so this does not run back into
    // _show_gallery.
    for (auto it = _galleries_widgets.cbegin(); it != _galleries_widgets.cend(); ++it) {
        if (QAction* action = _galleries_actions.value(it.key()))
            action->setChecked(it.value() && it.value()->isVisible());
    }
}
