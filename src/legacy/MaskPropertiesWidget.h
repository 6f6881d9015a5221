#pragma once

#include "legacy/PropertiesBasics.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QSlider;
class QSpinBox;
class QToolButton;
class StrokesGroupData;

// Editor of the raster-mask settings of the forms that own the templates it
// holds: on or off, transparency to the layers underneath, opacity in tenths,
// tolerance in pixels and whether the mask is pinned to the form. Made by the
// property grouping's widget path, one per set of forms whose settings agree.
class MaskPropertiesWidget : public QWidget, public PropertiesBasics
{
    Q_OBJECT

public:
    explicit MaskPropertiesWidget(QWidget* parent = nullptr);
    ~MaskPropertiesWidget() override;

    void updateControls(const TGraphicsBase& object) override;
    void valuesChanged() override;

    // Each distinct owning form of the listed templates once.
    QList<StrokesGroupData*> _get_strokes_list() const;
    void _validate_controls();

    // The stored opacity of the combo's item i (0 = "100%" ... 10 = "0%"),
    // and the item nearest to a stored opacity.
    static int opacityOfItem(int item);
    static int itemOfOpacity(int opacity);

private slots:
    void on_maskSwitcher_clicked(bool checked);
    void on_isTransparentMask_clicked(bool checked);
    void on_opacityCombo_currentIndexChanged(int index);
    void on_pushpinButton_clicked(bool checked);
    void on_toleranceControl_valueChanged(int value);
    void on_toleranceControl_sliderReleased();
    void on_toleranceEdit_editingFinished();

private:
    // What the controls showed after the last load or write: a write sends
    // only the settings whose control moved away from it, so a value the
    // controls cannot show (a tolerance of 40, an opacity of 80) survives an
    // edit of another setting.
    struct Shown
    {
        bool on = false;
        bool transparent = false;
        bool pinned = false;
        int item = 0;
        int tolerance = 0;
    };

    void _announce();
    void _remember_shown();

    QToolButton* _pushpin_button = nullptr;
    QSpinBox* _tolerance_edit = nullptr;
    QSlider* _tolerance_control = nullptr;
    QComboBox* _opacity_combo = nullptr;
    QToolButton* _is_transparent_mask = nullptr;
    QToolButton* _mask_switcher = nullptr;
    Shown _shown;
    // No owning form to show: the editor stays disabled and writes nothing.
    bool _has_form = false;
};
