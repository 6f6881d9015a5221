#pragma once

#include "library/vPresetTemplate.h"
#include "library/vPresetsPackage.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QListWidgetItem;

namespace Ui {
class PresetsWidget;
}

// The presets of one package as a grid of preview icons. Packages are read
// once per path and shared by every widget of the process.
class PresetsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PresetsWidget(QWidget* parent = nullptr);
    ~PresetsWidget() override;

    // Shows the package stored at the path; false when it cannot be read.
    bool loadPackage(const QString& path);
    // One row of icons without wrapping or scroll bars, or wrapping rows.
    void setRowIcons(bool row);

    bool selectOnDoubleClick() const { return _select_on_double_click; }
    void setSelectOnDoubleClick(bool on) { _select_on_double_click = on; }
    const vPresetsPackage& package() const { return _package; }
    QString packagePath() const { return _package_path; }

signals:
    void presetSelected(vPresetTemplate preset);

public slots:
    void on_unselecteItems();

private slots:
    void _preset_changed(const TGraphicsBase& object);
    void _icon_size_changed(int size);
    void on_presetsList_itemClicked(QListWidgetItem* item);
    void on_presetsList_itemDoubleClicked(QListWidgetItem* item);

private:
    void _update_presets_list();
    void _add_preset_item(const vPresetTemplate& preset);
    void _choose(QListWidgetItem* item);

    Ui::PresetsWidget* ui;
    vPresetsPackage _package;
    QString _package_path;
    QMap<unsigned int, vPresetTemplate> _presets_by_id;
    bool _select_on_double_click = false;

    static QMap<QString, vPresetsPackage> _loaded_packages;
};
