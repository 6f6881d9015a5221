#pragma once

#include "library/vGallery.h"

#include <QPointer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QMessageBox;
class QSlider;
class QToolButton;
class ViewTimer;

// The content of a gallery's dock: the entries of one folder as icons (the
// way back up, the folders, the items with their previews). Double-clicks
// walk the folders and apply items; entries are renamed in place, added and
// removed; every change is written to the gallery's file a little after the
// last one.
class vGalleryWidget : public QWidget
{
    Q_OBJECT

public:
    enum EntryKind { BackEntry = 1, FolderEntry = 2, ItemEntry = 3, AddEntry = 4 };
    static constexpr int KindRole = Qt::UserRole + 11;
    static constexpr int IdRole = Qt::UserRole + 10;
    // Quiet time after the last change before the gallery is written.
    static constexpr int SaveDelayMs = 1300;

    explicit vGalleryWidget(QWidget* parent = nullptr);
    vGalleryWidget(const vGallery& gallery, QWidget* parent);
    // Writes a change still waiting, then ends the tree's links.
    ~vGalleryWidget() override;

    void init(const vGallery& gallery);
    QListWidget* itemsList() const { return _list; }
    void initStyle();

    const vGallery& gallery() const { return _gallery; }
    const vGallery& currentFolder() const { return _current; }
    bool hasPendingSave() const;
    // Writes a waiting change at once; false when it could not be written.
    bool flushPendingSave();

signals:
    void itemSelected(const TGraphicsBase& item);

public slots:
    void _update_controls();
    void _update_icons();
    void _update_widget_title();

private slots:
    void _item_clicked(QListWidgetItem* item);
    void _item_dbl_clicked(QListWidgetItem* item);
    void _slider_value_changed(int value);
    void _gallery_changed(const TGraphicsBase& gallery);
    void _save_gallery_request();
    void on_addFolder_clicked();
    void on_removeSelected_clicked();
    void on_listWidget_itemChanged(QListWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A dock closed by the user is only hidden: what waits is written then.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void applyItem(const TGraphicsBase& item);
    void startSaveTimer();
    bool writeGallery(bool tellUser);
    void scheduleRebuild();
    QIcon itemIcon(const TGraphicsBase& item, int size) const;

    QListWidget* _list = nullptr;
    QSlider* _size_slider = nullptr;
    QToolButton* _add_folder = nullptr;
    QToolButton* _remove_selected = nullptr;
    ViewTimer* _save_timer = nullptr;
    QPointer<QMessageBox> _failure_box;

    vGallery _gallery;
    vGallery _current;
    TGraphicsBase _selected;
    bool _rebuilding = false;
    bool _rebuild_queued = false;
    // A failed write is told once, until a write succeeds again.
    bool _failure_told = false;
    bool _initialised = false;
};
