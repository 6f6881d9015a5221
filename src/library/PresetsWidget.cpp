/*
 * Lists the presets of one package as icons and reports the one picked. loadPackage takes the
 * package from a cache shared by the process or reads it, then rebuilds the list; each item
 * carries an id that leads back to its preset. When the environment announces a changed preset,
 * the widgets whose package contains it rebuild their lists, and one of them first writes the
 * package to its file.
 */
#include "library/PresetsWidget.h"

#include "library/PresetPreviewImage.h"
#include "library/PresetsWidgetUi.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

#include <QIcon>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPixmap>

// Keyed by the path exactly as passed in: two spellings of one file give two separate packages.
QMap<QString, vPresetsPackage> PresetsWidget::_loaded_packages;

namespace {

// Every live widget, in creation order: one of those showing a package
// writes it after a change, the others only rebuild their lists.
QList<PresetsWidget*>& liveWidgets()
{
    // Built on first use, so it exists whenever a widget's constructor needs it.
    static QList<PresetsWidget*> widgets;
    return widgets;
}

// Qt resources are read-only, so a package under such a path cannot be written back.
bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive);
}

} // namespace

PresetsWidget::PresetsWidget(QWidget* parent) : QWidget(parent), ui(new Ui::PresetsWidget)
{
    ui->setupUi(this);
    liveWidgets().append(this);
    // Without an environment the widget still shows presets but does not follow changes.
    if (vEnvironment* hub = vEnvironment::instance()) {
        connect(hub, &vEnvironment::presetChanged, this, &PresetsWidget::_preset_changed);
        connect(hub, &vEnvironment::iconSizeChanged, this, &PresetsWidget::_icon_size_changed);
    }
}

PresetsWidget::~PresetsWidget()
{
    // Must leave the list here, or _preset_changed would go through a dangling pointer when it
    // looks for the writer.
    liveWidgets().removeAll(this);
    delete ui;
}

bool PresetsWidget::loadPackage(const QString& path)
{
    _package_path = path;
    const auto cached = _loaded_packages.constFind(path);
    if (cached != _loaded_packages.constEnd()) {
        _package = cached.value();
    } else {
        vPresetsPackage package = vPresetsPackage::createInstance();
        if (!package.readFile(path)) {
            QMessageBox box(QMessageBox::Warning, tr("Presets file"),
                            tr("Can't open presets file: %1").arg(path), QMessageBox::Close, this);
            box.exec();
            // Nothing is cached on failure, so a later call for this path tries the file again.
            return false;
        }
        _package = package;
        // Stored only after a successful read; later widgets for this path get this same package
        // and see its edits.
        _loaded_packages.insert(path, package);
    }
    setWindowTitle(_package->caption());
    _update_presets_list();
    return true;
}

// With row set, icons beyond the visible width are reached without scroll bars.
void PresetsWidget::setRowIcons(bool row)
{
    ui->presetsList->setWrapping(!row);
    const Qt::ScrollBarPolicy policy = row ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    ui->presetsList->setHorizontalScrollBarPolicy(policy);
    ui->presetsList->setVerticalScrollBarPolicy(policy);
}

void PresetsWidget::on_unselecteItems()
{
    ui->presetsList->setCurrentRow(-1);
}

void PresetsWidget::_update_presets_list()
{
    ui->presetsList->clear();
    if (_package.isNull())
        return;
    const QList<TGraphicsBase> presets = _package->children();
    for (const TGraphicsBase& preset : presets)
        _add_preset_item(vPresetTemplate(preset));
}

void PresetsWidget::_add_preset_item(const vPresetTemplate& preset)
{
    // The icon shares the preview's pixels rather than holding a converted
    // copy of every preview: only the icons painted are ever scaled to the
    // icon size, and scaling converts them on its way.
    const QPixmap pixmap = QPixmap::fromImage(PresetPreviewImage::of(preset, true), Qt::NoFormatConversion);
    const QString caption = preset.isNull() ? QStringLiteral("null") : preset->caption();
    auto* item = new QListWidgetItem(QIcon(pixmap), caption);
    // The item holds just this number; _choose uses it to look the preset up in _presets_by_id.
    const unsigned int id = vEnvironment::storeObject(preset);
    item->setData(Qt::UserRole + 1, QVariant(id));
    _presets_by_id.insert(id, preset);
    ui->presetsList->addItem(item);
}

void PresetsWidget::_choose(QListWidgetItem* item)
{
    if (!item)
        return;
    const unsigned int id = item->data(Qt::UserRole + 1).toUInt();
    // An id that is not in the map yields a default-constructed preset.
    emit presetSelected(_presets_by_id.value(id));
}

// Single and double click both arrive here, and the flag lets exactly one of the two handlers
// emit, so a double click does not pick a preset twice.
void PresetsWidget::on_presetsList_itemClicked(QListWidgetItem* item)
{
    if (!_select_on_double_click)
        _choose(item);
}

void PresetsWidget::on_presetsList_itemDoubleClicked(QListWidgetItem* item)
{
    if (_select_on_double_click)
        _choose(item);
}

void PresetsWidget::_preset_changed(const TGraphicsBase& object)
{
    // The announcement reaches the widgets of all packages; those that do not hold the object stop
    // here.
    if (_package.isNull() || object.isNull() || !_package->contains(object))
        return;
    // The first widget showing this package writes it; the package is one
    // object, so the others would only write the same bytes again.
    PresetsWidget* writer = nullptr;
    // Each widget showing the package runs this same search and finds the same first entry, so a
    // change is written once, however many widgets show it.
    for (PresetsWidget* widget : liveWidgets()) {
        if (widget->_package.data() == _package.data() && widget->_package_path == _package_path) {
            writer = widget;
            break;
        }
    }
    // Edits to a package from the resources stay in the shared package in memory and last as long
    // as the process.
    if (writer == this && !isResourcePath(_package_path)) {
        StorageData storage;
        storage.writePictures = true;
        storage.writePreviews = true;
        storage.writeTemplateCurves = true;
        storage.compressCurves = false;
        if (!_package->writeDataToFile(_package_path, QStringLiteral("Presets"), &storage)) {
            QMessageBox box(QMessageBox::Warning, tr("Presets file"),
                            tr("Can't save presets file: %1").arg(_package_path), QMessageBox::Close,
                            this);
            box.exec();
        }
    }
    // Also done after a failed write: the edit remains in memory, and the list shows it.
    // Rebuilding refreshes both captions and icons.
    _update_presets_list();
}

void PresetsWidget::_icon_size_changed(int size)
{
    // The extra 30 pixels hold the caption under the icon: a size of 90 gives cells of 90 x 120.
    ui->presetsList->setGridSize(QSize(size, size + 30));
    ui->presetsList->setIconSize(QSize(size, size));
}
