/*
 * Shows one folder of a gallery tree as a list of icons and turns clicks, renames and key presses
 * into changes of that tree. An entry carries only a kind and an id, and the handlers look the
 * object up again through the id. _gallery is the root that gets written, _current the folder on
 * show, _selected the object that removal acts on. A change goes into the tree first; then the
 * list is rebuilt from it and the save timer started, whose timeout writes the gallery from its
 * root.
 */
#include "library/vGalleryWidget.h"

#include "commands/commChangeTemplates.h"
#include "library/NewGalleryFolderWidget.h"
#include "library/TemplatesChanger.h"
#include "library/vGalleryList.h"
#include "model/RenderParameters.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// As a local static the icon is built at the first call, not at program start before Qt has an
// application object. All gallery widgets share it, and init() fills it.
QIcon& folderIcon()
{
    static QIcon icon;
    return icon;
}

QIcon& backIcon()
{
    static QIcon icon;
    return icon;
}

QIcon& addIcon()
{
    static QIcon icon;
    return icon;
}

QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

const QString ItemSizeKey = QStringLiteral("gallery_item_size");
const int MinItemSize = 25;
const int MaxItemSize = 255;

// Finds the object behind an entry through the id that _update_icons put there. An entry without a
// readable id gives a null handle, so callers must expect one.
TGraphicsBase storedObject(const QListWidgetItem* entry)
{
    bool ok = false;
    const unsigned int id = entry->data(vGalleryWidget::IdRole).toUInt(&ok);
    if (!ok)
        return TGraphicsBase();
    return TGraphicsBase(vEnvironment::_stored_objects.value(id));
}

// The entry's kind, or 0 when it carries none.
int entryKind(const QListWidgetItem* entry)
{
    if (!entry)
        return 0;
    bool ok = false;
    const int kind = entry->data(vGalleryWidget::KindRole).toInt(&ok);
    return ok ? kind : 0;
}

QImage previewImage(const TGraphicsBase& item)
{
    TGraphicsBase picture;
    RenderParameters params;
    params.buildPreviews = true;
    if (!item.isNull() && item->getPreviewPict(picture, &params)) {
        if (auto* data = dynamic_cast<PictData*>(picture.data()))
            return data->image();
    }
    return vEnvironment::emptyIcon().image();
}

} // namespace

// The widget stays empty and deaf to clicks on entries until init() is called. _current copies
// _gallery, so _gallery has to stay declared before it in the class.
vGalleryWidget::vGalleryWidget(QWidget* parent)
    : QWidget(parent)
    , _gallery()
    , _current(_gallery)
{
    buildForm();
}

vGalleryWidget::vGalleryWidget(const vGallery& gallery, QWidget* parent)
    : QWidget(parent)
    , _gallery()
    , _current(_gallery)
{
    buildForm();
    init(gallery);
}

vGalleryWidget::~vGalleryWidget()
{
    // A change made in the last moments before the dock or the program
    // closes is still the user's work.
    if (hasPendingSave())
        writeGallery(false);
    // Has to come after the write above, which still needs the whole tree.
    if (!_gallery.isNull())
        _gallery->clearAll();
}

void vGalleryWidget::buildForm()
{
    setObjectName(QStringLiteral("vGalleryWidget"));
    resize(492, 396);
    setWindowTitle(QStringLiteral("Ziduviv Gallery"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    _list = new vGalleryList(this);
    _list->setObjectName(QStringLiteral("listWidget"));
    _list->setStyleSheet(QStringLiteral("QWidget { background-color: #ff5b5e6b; }"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setFrameShadow(QFrame::Plain);
    _list->setLineWidth(0);
    _list->setEditTriggers(QAbstractItemView::SelectedClicked);
    _list->setDragEnabled(true);
    _list->setDefaultDropAction(Qt::CopyAction);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setViewMode(QListView::IconMode);
    // Icon mode makes the list a drop target that moves entries about; the
    // order is the gallery's, so entries only leave by drag.
    _list->setDragDropMode(QAbstractItemView::DragOnly);
    _list->installEventFilter(this);
    verticalLayout->addWidget(_list);

    auto* bar = new QHBoxLayout();
    bar->setObjectName(QStringLiteral("horizontalLayout_3"));
    bar->setSpacing(6);
    bar->setContentsMargins(2, 0, 2, 0);
    _size_slider = new QSlider(Qt::Horizontal, this);
    _size_slider->setObjectName(QStringLiteral("itemSizeSlider"));
    _size_slider->setRange(MinItemSize, MaxItemSize);
    _size_slider->setValue(80);
    _size_slider->setMaximumWidth(100);
    bar->addWidget(_size_slider);
    bar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _add_folder = new QToolButton(this);
    _add_folder->setObjectName(QStringLiteral("addFolder"));
    _add_folder->setToolTip(QStringLiteral("Add Folder"));
    _add_folder->setText(QStringLiteral("+"));
    bar->addWidget(_add_folder);
    _remove_selected = new QToolButton(this);
    _remove_selected->setObjectName(QStringLiteral("removeSelected"));
    _remove_selected->setToolTip(QStringLiteral("Remove"));
    _remove_selected->setText(QStringLiteral("-"));
    _remove_selected->setEnabled(false);
    bar->addWidget(_remove_selected);
    bar->setStretch(2, 12);
    bar->setStretch(3, 12);
    verticalLayout->addLayout(bar);

    _save_timer = new ViewTimer(this);
    _save_timer->setInterval(SaveDelayMs);
    // Pairs slots with widgets by object name: addFolder, removeSelected and listWidget must exist
    // by now and match the names inside the on_ slots. Renaming one cuts its slot off without a
    // compile error.
    QMetaObject::connectSlotsByName(this);
}

void vGalleryWidget::init(const vGallery& gallery)
{
    _gallery = gallery;
    _current = gallery;
    _selected = TGraphicsBase();
    // init() may run again with another gallery; connecting a second time would run each handler
    // twice per signal.
    if (!_initialised) {
        _initialised = true;
        connect(_list, &QListWidget::itemClicked, this, &vGalleryWidget::_item_clicked);
        connect(_list, &QListWidget::itemDoubleClicked, this, &vGalleryWidget::_item_dbl_clicked);
        connect(_size_slider, &QSlider::valueChanged, this, &vGalleryWidget::_slider_value_changed);
        connect(vEnvironment::instance(), &vEnvironment::galleryChanged, this, &vGalleryWidget::_gallery_changed);
        connect(_save_timer, &ViewTimer::timeout, this, &vGalleryWidget::_save_gallery_request);
    }
    _save_timer->setInterval(SaveDelayMs);
    folderIcon() = QIcon(QStringLiteral(":/images/open_folder.png"));
    backIcon() = QIcon(QStringLiteral(":/images/up_grey.png"));
    addIcon() = QIcon(QStringLiteral(":/images/add_item.png"));
    // The slider is already connected, so a changed value also runs _slider_value_changed. QSlider
    // pulls a stored size outside its range to the nearest end; text that is no number reads as 0
    // and ends at the minimum.
    _size_slider->setValue(projectStore().value(ItemSizeKey, QStringLiteral("50")).toInt());
    _update_icons();
}

void vGalleryWidget::initStyle()
{
    setStyleSheet(QString());
    _list->setStyleSheet(QString());
}

bool vGalleryWidget::hasPendingSave() const
{
    return _save_timer && _save_timer->isActive();
}

bool vGalleryWidget::flushPendingSave()
{
    if (!hasPendingSave())
        return true;
    _save_timer->stop();
    return writeGallery(true);
}

void vGalleryWidget::_update_controls()
{
    _remove_selected->setEnabled(!_selected.isNull());
}

// Draws the preview centred, in its own proportions, on a white rounded tile. At size 80 the inset
// is 2 and the margin 10, leaving a box of 60: a preview of 200 by 100 is scaled by 0.3 to 60 by
// 30 and drawn at (10, 25).
QIcon vGalleryWidget::itemIcon(const TGraphicsBase& item, int size) const
{
    const QImage preview = previewImage(item);
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Frame and picture insets in proportion to the icon, so that a small
    // icon keeps a picture and a large one a frame.
    const double inset = std::max(1.0, size / 40.0);
    const double radius = size * 0.12;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), radius, radius);
    const int margin = std::max(2, size / 8);
    const int box = std::max(1, size - 2 * margin);
    if (!preview.isNull() && preview.width() > 0 && preview.height() > 0) {
        const double scale = std::min(double(box) / preview.width(), double(box) / preview.height());
        // Rounding can bring a very flat preview to nothing: 1000 by 2 in a box of 60 gives a
        // height of 0.12, which is raised to 1.
        const int w = std::max(1, std::min(box, int(std::lround(preview.width() * scale))));
        const int h = std::max(1, std::min(box, int(std::lround(preview.height() * scale))));
        const QImage scaled = preview.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPointF(margin + (box - w) / 2.0, margin + (box - h) / 2.0), scaled);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(canvas));
}

// Deletes the entries and builds them anew, so pointers to old entries are dead afterwards. A
// handler that runs on behalf of an entry must go through scheduleRebuild() instead.
void vGalleryWidget::_update_icons()
{
    // Cleared before the early return, or no later request could be queued.
    _rebuild_queued = false;
    if (_rebuilding)
        return;
    // While this is set, on_listWidget_itemChanged and the slider's handler do not take changes
    // for the user's.
    _rebuilding = true;
    _list->clear();
    const int size = _size_slider->value();

    const vGallery owner = _current.ownerGallery();
    if (!owner.isNull()) {
        auto* back = new QListWidgetItem(backIcon(), owner.title());
        back->setData(KindRole, int(BackEntry));
        back->setData(IdRole, vEnvironment::storeObject(owner));
        // The flags decide what the user may do: the way back can only be selected, a folder also
        // renamed, an item also renamed and dragged out.
        back->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        _list->addItem(back);
    }
    for (const TGraphicsBase& object : _current.galleries()) {
        const vGallery folder(object);
        auto* entry = new QListWidgetItem(folderIcon(), folder.title());
        entry->setData(KindRole, int(FolderEntry));
        entry->setData(IdRole, vEnvironment::storeObject(folder));
        entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        _list->addItem(entry);
    }
    for (const TGraphicsBase& object : _current.items()) {
        if (object.isNull())
            continue;
        auto* entry = new QListWidgetItem(itemIcon(object, size), object->caption());
        entry->setData(KindRole, int(ItemEntry));
        entry->setData(IdRole, vEnvironment::storeObject(object));
        entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        _list->addItem(entry);
    }
    _list->setIconSize(QSize(size, size));
    _rebuilding = false;
    _update_widget_title();
    _update_controls();
}

void vGalleryWidget::scheduleRebuild()
{
    // The list is rebuilt after the signal that asked for it has returned:
    // the entry that sent it must not be deleted under its own feet.
    if (_rebuild_queued)
        return;
    _rebuild_queued = true;
    // The method is looked up by name at run time, so _update_icons must stay a slot that needs no
    // arguments.
    QMetaObject::invokeMethod(this, "_update_icons", Qt::QueuedConnection);
}

// Walks up the owners and puts each title in front, so folder C inside B inside A reads "A -> B ->
// C". The guard ends the walk should the owners ever form a ring.
void vGalleryWidget::_update_widget_title()
{
    QString title = _current.title();
    int guard = 0;
    for (vGallery up = _current.ownerGallery(); !up.isNull() && guard < 100000; up = up.ownerGallery(), ++guard)
        title = up.title() + QStringLiteral(" -> ") + title;
    if (QWidget* dock = parentWidget())
        dock->setWindowTitle(title);
}

void vGalleryWidget::_item_clicked(QListWidgetItem* item)
{
    const int kind = entryKind(item);
    if (kind == 0)
        return;
    const TGraphicsBase object = storedObject(item);
    if (kind == FolderEntry) {
        _selected = object;
    } else if (kind == ItemEntry) {
        _selected = object;
        if (!object.isNull())
            emit itemSelected(object);
    } else {
        _selected = TGraphicsBase();
    }
    _update_controls();
}

void vGalleryWidget::_item_dbl_clicked(QListWidgetItem* item)
{
    const int kind = entryKind(item);
    if (kind == 0)
        return;
    const TGraphicsBase object = storedObject(item);
    _selected = TGraphicsBase();
    switch (kind) {
    case BackEntry:
        if (!_current.ownerGallery().isNull())
            _current = _current.ownerGallery();
        scheduleRebuild();
        break;
    case FolderEntry:
        if (vGallery::isGallery(object)) {
            _current = vGallery(object);
            scheduleRebuild();
        }
        break;
    case ItemEntry:
        applyItem(object);
        break;
    default:
        break;
    }
    _update_controls();
}

// With a selection on the canvas, copies of the item's children go to the selected groups through
// one command; otherwise a copy becomes the default strokes. A selection without usable groups
// changes nothing and does not fall through to the defaults.
void vGalleryWidget::applyItem(const TGraphicsBase& item)
{
    // The type must have all the bits of the mask, not just some. A preset's type 0x1000112, for
    // example, leaves 0x1000100 and is turned away.
    if (item.isNull() || (item->objectType() & 0x1004100u) != 0x1004100u)
        return;
    vGLWidget* view = vEnvironment::glWidget();
    if (view && view->fetchSelection()) {
        TGraphicsGroup selection = view->selection(false);
        if (selection.isNull())
            return;
        TemplatesChanger changer;
        selection->iterate(&changer);
        if (changer.groups.isEmpty())
            return;
        const TGraphicsBase copy(item.clone());
        if (copy.isNull())
            return;
        QList<TGraphicsBase> templates;
        for (int i = 0; i < copy->getChildsCount(); ++i)
            templates.append(copy->childAt(i));
        view->execute(new commChangeTemplates(QStringLiteral("change templates"), changer.groups, templates, view),
                      true);
        view->updateModel();
        view->update();
        emit vEnvironment::instance()->startRender();
        return;
    }
    // The default strokes are edited where they are used; the gallery keeps
    // its own item.
    const TGraphicsPersistent copy(item.clone());
    if (!copy.isNull())
        vEnvironment::setDefaultStrokes(copy);
}

void vGalleryWidget::_slider_value_changed(int value)
{
    _list->setIconSize(QSize(value, value));
    projectStore().setValue(ItemSizeKey, value);
    // The item pictures are drawn at the size they are shown.
    if (!_rebuilding && !_current.items().isEmpty())
        scheduleRebuild();
}

// The signal comes from the shared environment, so changes of other galleries arrive here too. The
// test compares the objects behind the handles, and only this widget's root passes.
void vGalleryWidget::_gallery_changed(const TGraphicsBase& gallery)
{
    if (gallery.isNull() || gallery.data() != _gallery.data())
        return;
    _update_icons();
    startSaveTimer();
}

// Starting again during the wait puts the write off: changes at 0 and 1000 ms lead to one write at
// 2300 ms.
void vGalleryWidget::startSaveTimer()
{
    _save_timer->start();
}

void vGalleryWidget::_save_gallery_request()
{
    _save_timer->stop();
    writeGallery(true);
}

// Writes from the root, whatever folder is on show. A failure with tellUser false leaves
// _failure_told alone, so a later failure can still be reported.
bool vGalleryWidget::writeGallery(bool tellUser)
{
    if (_gallery.save()) {
        _failure_told = false;
        return true;
    }
    if (tellUser && !_failure_told) {
        _failure_told = true;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Gallery"),
                                    tr("Can't write the gallery file %1.").arg(_gallery.fileName()),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("gallerySaveFailure"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        _failure_box = box;
        // Unlike exec(), open() returns at once, so no nested event loop runs inside the timer's
        // handler. The box deletes itself when closed, and the QPointer then becomes null.
        box->open();
    }
    return false;
}

void vGalleryWidget::on_addFolder_clicked()
{
    NewGalleryFolderWidget dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const vGallery folder(dialog.folderName(), _current);
    _current.addGallery(folder);
    _update_icons();
    startSaveTimer();
}

// Reached from the button and from the Delete key, so it checks for a selection itself. Only a
// folder is asked about first, with No as the default answer.
void vGalleryWidget::on_removeSelected_clicked()
{
    if (_selected.isNull())
        return;
    if (vGallery::isGallery(_selected)) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(this, QStringLiteral("Confirmation"), QStringLiteral("Remove Folder ?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        _current.removeGallery(vGallery(_selected));
    } else {
        _current.removeItem(_selected);
    }
    _update_icons();
    startSaveTimer();
}

// The list sends this for other changes of an entry too, not just a finished rename. Comparing the
// text with the stored name keeps those from starting a write.
void vGalleryWidget::on_listWidget_itemChanged(QListWidgetItem* item)
{
    if (_rebuilding)
        return;
    const int kind = entryKind(item);
    if (kind != FolderEntry && kind != ItemEntry)
        return;
    const TGraphicsBase object = storedObject(item);
    if (object.isNull())
        return;
    const QString text = item->text();
    if (kind == FolderEntry) {
        if (!vGallery::isGallery(object) || vGallery(object).title() == text)
            return;
        vGallery(object).setTitle(text);
    } else {
        if (object->caption() == text)
            return;
        object->setCaption(text);
    }
    object->doChanged_s();
    scheduleRebuild();
    startSaveTimer();
}

// Limits the slider to icons that fit the list's height with room for the text. With a line
// spacing of 16, 28 pixels are kept back: a height of 200 allows 172, 400 is capped at 255, and 40
// would leave 12 and is raised to 25. A value above the new maximum is pulled down, which runs
// _slider_value_changed.
void vGalleryWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int line = QFontMetrics(_size_slider->font()).lineSpacing();
    const int room = _list->height() - int(1.8 * line);
    // However small the dock, the icons keep the size the slider allows at least.
    _size_slider->setMaximum(std::max(MinItemSize, std::min(MaxItemSize, room)));
    const QSize size = _list->iconSize();
    // Setting the size it already has would do nothing, so the size is changed and put back to
    // make the list lay out its entries again.
    _list->setIconSize(size + QSize(1, 1));
    _list->setIconSize(size);
}

void vGalleryWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (hasPendingSave()) {
        _save_timer->stop();
        writeGallery(false);
    }
}

void vGalleryWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        on_removeSelected_clicked();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

bool vGalleryWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Sees the list's keys before the list does. Returning true ends the event here; passed on, it
    // could reach the parent's keyReleaseEvent and remove twice. The cast is valid only after the
    // type test before it.
    if (watched == _list && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        on_removeSelected_clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
