/*
 * Keeps three sliders in step with one strokes group. A selection change reported by the hub
 * either disables the sliders or makes the first selected child the new target, whose values the
 * sliders then take. Releasing a slider writes back to that target and asks for a render. init()
 * has to supply the view first, since without it a selection change only disables the sliders.
 */
#include "library/PresetControls.h"

#include "library/PresetControlsUi.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QSettings>
#include <QSlider>

#include <cmath>
#include <memory>

namespace {

constexpr unsigned int StrokesGroupMask = 0x1004100u;

// The caller owns the returned store. Holding it in a unique_ptr, as the callers do, also gets
// pending values written when it goes out of scope.
QSettings* openStore()
{
    return new QSettings(QStringLiteral("project_config"), QString());
}

// A value truncated toward zero and held in the slider's range. A product a
// hair below a whole number (2.3 * 10) counts as that number.
int sliderValue(const QSlider* slider, double value)
{
    if (std::isnan(value))
        return slider->minimum();
    const double nudged = value + (value >= 0 ? 1e-9 : -1e-9);
    // The range is applied while the value is still a double, so a huge or infinite one ends at a
    // slider limit instead of overflowing int.
    const double held = std::min<double>(std::max<double>(std::trunc(nudged), slider->minimum()), slider->maximum());
    return int(held);
}

} // namespace

PresetControls::PresetControls(QWidget* parent) : QWidget(parent), ui(new Ui::PresetControls)
{
    ui->setupUi(this);
    // A connection by text is matched at run time: a changed parameter list on either side breaks
    // it without a compile error.
    connect(vEnvironment::instance(), SIGNAL(selectionChangedDetails(vxGraphics, bool)), this,
            SLOT(_selection_changed(vxGraphics, bool)));
    const std::unique_ptr<QSettings> store(openStore());
    ui->detalizationSlider->setValue(store->value(QStringLiteral("interval_mul"), QStringLiteral("1")).toInt());
    ui->brightnessSlider->setValue(store->value(QStringLiteral("thickness_mul"), QStringLiteral("1")).toInt());
    ui->rotationSlider->setValue(store->value(QStringLiteral("rotation_mul"), QStringLiteral("0")).toInt());
}

PresetControls::~PresetControls()
{
    delete ui;
}

void PresetControls::init(vGLWidget* workspace)
{
    view = workspace;
    _disable_parameters();
}

void PresetControls::_disable_parameters()
{
    ui->detalizationSlider->setEnabled(false);
    ui->brightnessSlider->setEnabled(false);
    ui->rotationSlider->setEnabled(false);
}

double PresetControls::_get_thickness_mul() const
{
    return 1.0 + ui->brightnessSlider->value() / 100.0;
}

void PresetControls::_selection_changed(const vxGraphics&, bool)
{
    if (!view || !view->hasSelectedObject()) {
        _disable_parameters();
        return;
    }
    const QList<TGraphicsBase> selected = view->selection(false)->children();
    const TGraphicsBase first = selected.isEmpty() ? TGraphicsBase() : selected.first();
    // All bits of the mask must be present; a type that shares only some of them is not taken for
    // a strokes group.
    if (first.isNull() || (first->objectType() & StrokesGroupMask) != StrokesGroupMask) {
        _disable_parameters();
        return;
    }
    _update_parameters(TStrokesGroup(vxGraphics(first)));
}

void PresetControls::_update_parameters(const TStrokesGroup& shown)
{
    group = shown;
    if (group.isNull())
        return;
    // d is at least 10, the slider's minimum, so the division below is defined. An interval of 2.0
    // with a thickness of 3.0 gives d = 20 and a brightness of (30 / 20 - 1) * 100 = 50.
    const int d = sliderValue(ui->detalizationSlider, group->intervalMul() * 10.0);
    ui->detalizationSlider->setValue(d);
    // The inverses of what a release writes, so that a release without a
    // move leaves the group as it is.
    ui->brightnessSlider->setValue(
        sliderValue(ui->brightnessSlider, (group->thicknessMul() * 10.0 / d - 1.0) * 100.0));
    ui->rotationSlider->setValue(sliderValue(ui->rotationSlider, -group->rotationMul()));

    ui->detalizationSlider->setEnabled(true);
    ui->brightnessSlider->setEnabled(true);
    ui->rotationSlider->setEnabled(true);

    const std::unique_ptr<QSettings> store(openStore());
    store->setValue(QStringLiteral("interval_mul"), ui->detalizationSlider->value());
    store->setValue(QStringLiteral("thickness_mul"), ui->brightnessSlider->value());
    store->setValue(QStringLiteral("rotation_mul"), ui->rotationSlider->value());
}

void PresetControls::on_detalizationSlider_sliderReleased()
{
    if (group.isNull())
        return;
    const double d = ui->detalizationSlider->value();
    group->setDetalization(d / 10.0);
    // The thickness contains d, so it is written again although brightness did not move: at
    // brightness 50, going from d = 20 to 30 takes it from 3.0 to 4.5.
    group->setIntensity(_get_thickness_mul() * d / 10.0);
    _changed();
}

void PresetControls::on_brightnessSlider_sliderReleased()
{
    if (group.isNull())
        return;
    group->setIntensity(_get_thickness_mul() * ui->detalizationSlider->value() / 10.0);
    _changed();
}

void PresetControls::on_rotationSlider_sliderReleased()
{
    if (group.isNull())
        return;
    group->setExtRotation(-double(ui->rotationSlider->value()));
    _changed();
}

void PresetControls::_changed()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->startRender();
    emit hub->setHasChanges();
}
