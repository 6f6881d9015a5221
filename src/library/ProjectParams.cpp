/*
 * Edits the size and resolution of a new or existing document, as an image or as a page. For
 * images the fields depend on each other: a side can follow the other in proportion, and with
 * resample on, size and resolution move in opposite directions. These results are computed from
 * baseSize and baseResolution, not from the previous field values. The updating flag stops the
 * valueChanged slots from setting each other off. Changed values go out through parametersChanged,
 * while typing for pages and when editing ends for both kinds.
 */
#include "library/ProjectParams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A size change that would need a lower resolution than this leaves the resolution field as it is.
const int LowestResampledDpi = 72;

} // namespace

ProjectParams::ProjectParams(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    auto* kinds = new QButtonGroup(this);
    // Exclusive, so one button tells the kind: when the image button is off, the document is a
    // page.
    kinds->setExclusive(true);
    kinds->addButton(buttonImageDoc);
    kinds->addButton(buttonPageDoc);
    connect(buttonImageDoc, &QPushButton::toggled, this, &ProjectParams::_image_toggled);
    buttonImageDoc->setChecked(true);
    // Edits made before the owner hands over a base resample from what the
    // fields show, never from an unset value.
    baseResolution = resolutionDPI->value();
    baseSize = QSizeF(widthEdit->value(), heightEdit->value());
}

bool ProjectParams::_is_image() const
{
    return buttonImageDoc->isChecked();
}

void ProjectParams::fillData(ZevuroDiziziProjectData* data) const
{
    if (!data)
        return;
    data->size = QSizeF(widthEdit->value(), heightEdit->value());
    data->dpi = resolutionDPI->value();
    data->pageDocument = !_is_image();
}

void ProjectParams::setData(const QSizeF& sizeMM, int dpi, bool proportionalEdit)
{
    // The proportion flag and the base go first, because setting the fields can run the
    // valueChanged slots, which compute from them.
    proportional = proportionalEdit;
    baseSize = sizeMM;
    baseResolution = dpi;
    widthEdit->setValue(sizeMM.width());
    heightEdit->setValue(sizeMM.height());
    resolutionDPI->setValue(dpi);
}

void ProjectParams::setProportional(bool on)
{
    proportional = on;
}

void ProjectParams::setResampleEnbl(bool on)
{
    // Changes the box without a click, so on_resample_clicked does not run and the base stays as
    // it was.
    resample->setChecked(on);
}

void ProjectParams::setResolutionEnbl(bool on)
{
    labelResolution->setEnabled(on);
    resolutionDPI->setEnabled(on);
    resample->setEnabled(on);
}

void ProjectParams::setEnabledImageProps(bool on)
{
    labelWidth->setEnabled(on);
    widthEdit->setEnabled(on);
    labelHeight->setEnabled(on);
    heightEdit->setEnabled(on);
    // The resolution controls stay disabled for a page, even when the rest is enabled.
    setResolutionEnbl(on && _is_image());
}

void ProjectParams::_emit_parameters()
{
    // This signal goes out before lastParams is refreshed; the one with an argument carries the
    // new values.
    emit parametersChanged();
    fillData(&lastParams);
    emit parametersChanged(lastParams);
}

void ProjectParams::_image_toggled(bool checked)
{
    resample->setEnabled(checked);
    resolutionDPI->setEnabled(checked);
    labelResolution->setEnabled(checked);
    emit parametersChanged();
}

void ProjectParams::on_resample_clicked(bool checked)
{
    if (!checked)
        return;
    // Ticking the box makes the present fields the new base; unticking it keeps the old one.
    baseResolution = resolutionDPI->value();
    baseSize = QSizeF(widthEdit->value(), heightEdit->value());
}

bool ProjectParams::_proportional_side(double side, bool fromWidth, double& other) const
{
    // A base under a millimetre (a tiny picture's whole millimetres) has no
    // proportion to keep.
    if (!(baseSize.width() > 0.0) || !(baseSize.height() > 0.0))
        return false;
    // With a base of 200 x 100, a width of 50 gives a height of 50 * 100 / 200 = 25.
    other = fromWidth ? side * baseSize.height() / baseSize.width() : side * baseSize.width() / baseSize.height();
    return true;
}

void ProjectParams::_update_resampled()
{
    if (updating)
        return;
    updating = true;
    if (resample->isChecked() && _is_image() && baseResolution > 0.0) {
        // From a base of 100 dpi and 100 mm, 200 dpi gives a ratio of 2 and a side of 50 mm, so
        // the pixel count stays the same. Starting from the base keeps rounding from adding up
        // over repeated changes.
        const double ratio = resolutionDPI->value() / baseResolution;
        widthEdit->setValue(baseSize.width() / ratio);
        heightEdit->setValue(baseSize.height() / ratio);
    }
    updating = false;
}

void ProjectParams::on_resolutionDPI_valueChanged(int)
{
    _update_resampled();
}

void ProjectParams::on_resolutionDPI_valueChanged(const QString&)
{
    // Running twice for one change does no harm, since the result depends on the base and not on
    // the fields it sets.
    _update_resampled();
}

void ProjectParams::on_widthEdit_valueChanged(double value)
{
    if (updating)
        return;
    // Held while the other fields are set below, so their slots return at once.
    updating = true;
    if (_is_image()) {
        double height = 0.0;
        if (value > 0.0 && proportional && _proportional_side(widthEdit->value(), true, height))
            heightEdit->setValue(height);
        if (resample->isChecked() && value > 0.0) {
            // The pixel count stays that of the base: 300 dpi at 100 mm becomes 150 dpi at 200 mm.
            // At 500 mm it would be 60, below the limit, so the field is left alone.
            const double resampled = baseResolution * baseSize.width() / value;
            if (resampled >= LowestResampledDpi)
                resolutionDPI->setValue(int(resampled));
        }
    } else {
        // A page has no dependent fields, so the new value is announced at once.
        _emit_parameters();
    }
    updating = false;
}

void ProjectParams::on_heightEdit_valueChanged(double value)
{
    if (updating)
        return;
    updating = true;
    if (_is_image()) {
        double width = 0.0;
        if (value > 0.0 && proportional && _proportional_side(heightEdit->value(), false, width))
            widthEdit->setValue(width);
        if (resample->isChecked() && value > 0.0) {
            // The same rule as for the width, measured on the height. With proportional sides both
            // lead to the same resolution.
            const double resampled = baseResolution * baseSize.height() / value;
            if (resampled >= LowestResampledDpi)
                resolutionDPI->setValue(int(resampled));
        }
    } else {
        _emit_parameters();
    }
    updating = false;
}

void ProjectParams::on_widthEdit_editingFinished()
{
    double height = 0.0;
    // A page keeps its other side; the parameters are announced either way.
    if (proportional && _is_image() && _proportional_side(widthEdit->value(), true, height))
        heightEdit->setValue(height);
    _emit_parameters();
}

void ProjectParams::on_heightEdit_editingFinished()
{
    double width = 0.0;
    if (proportional && _is_image() && _proportional_side(heightEdit->value(), false, width))
        widthEdit->setValue(width);
    _emit_parameters();
}

void ProjectParams::on_resolutionDPI_editingFinished()
{
    // Brings the size in line with the final resolution before it is announced.
    _update_resampled();
    _emit_parameters();
}
