#pragma once

#include "library/vGallery.h"

#include <QAction>
#include <QDockWidget>
#include <QMap>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QUuid>

class QMainWindow;
class QSettings;

// The galleries open in the running application, each under its gallery id:
// the file it came from, the dock window that shows it and the menu action
// that toggles that dock.
class vGalleriesManager : public QObject
{
    Q_OBJECT

public:
    // Creates the manager once, owned by the parent.
    static void init(QObject* parent);
    static vGalleriesManager* instance() { return _instance; }

    // A new top gallery with the title, written at once to the path and
    // recorded; `written`, when given, says whether the file was written. A
    // gallery whose file could not be written is not recorded.
    static vGallery newGallery(const QString& title, const QString& path, bool* written = nullptr);
    // Reads the file into the handle and records it; false when the file is
    // no gallery. A file already open gives the gallery open from it; a
    // gallery whose id another open file carries takes a new id.
    static bool readGallery(const QString& path, vGallery& gallery);
    // Shows or hides the gallery's dock, made in the bottom dock area of the
    // window on first need.
    static void checkGalleryWindow(const vGallery& gallery, bool floating, bool visible, QMainWindow* window);
    // The list of open gallery files whose file still exists, with whether
    // each dock is shown, as the array "galleries".
    static void storeGalleries(QSettings& store);
    // Opens the galleries of a stored list again (docks not made).
    static void loadGalleries(QSettings& store);
    static void createGalleriesWindows(bool visible, QMainWindow* window);
    static void setVisibleGalleries(bool visible);
    // One entry per open gallery: a submenu for a gallery with folders,
    // a plain entry otherwise.
    static void createGalleriesMenu(QMenu* menu);
    // The submenu of a gallery: "Add here", then its folders.
    static QMenu* createMenuForGallery(const vGallery& gallery);

    static QDockWidget* galleryWindow(const QUuid& id) { return _galleries_widgets.value(id); }
    static QAction* galleryAction(const QUuid& id) { return _galleries_actions.value(id); }
    static const QMap<QUuid, vGallery>& loadedGalleries() { return _galleries_loaded; }
    static const QMap<QUuid, QString>& galleryFiles() { return _galleries_file_names; }
    // Forgets every gallery (the docks stay with their window).
    static void clear();

    QMenu* getGalleriesMenu(QWidget* parent);

private slots:
    void _show_gallery(QAction* action);
    void _dock_visibility_changed(bool visible);

private:
    explicit vGalleriesManager(QObject* parent) : QObject(parent) {}

    QPointer<QMenu> _menu;

    static vGalleriesManager* _instance;
    static QMap<QUuid, QString> _galleries_file_names;
    static QMap<QUuid, vGallery> _galleries_loaded;
    // Guarded: a dock goes with its window.
    static QMap<QUuid, QPointer<QDockWidget>> _galleries_widgets;
    static QMap<QUuid, QPointer<QAction>> _galleries_actions;
};
