/*
 * Keeps a row of view controls in step with the shared vEnvironment hub, in both directions. User
 * input reaches small slots that pass it on to the hub, while hub signals for the active layer,
 * source visibility and unit come back and reset the widgets. The source button is the delicate
 * part: it depends on a stored section and on the view that was current when the section was
 * stored, and both are dropped once that view is gone or replaced. Connections are made after the
 * widgets have their first values, so building the form sends nothing to the hub.
 */
#include "legacy/ViewWidget.h"

#include "model/TLayer.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QSettings>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// A layer qualifies when all of these bits are set, whatever else is set: 0x1000186 passes,
// 0x1000180 does not.
const unsigned int SectionType = 0x1000182u;
const int Millimetres = 1;
// Must stay the index of the last entry added to the unit box, as both boundedUnit and the box's
// slot use it as their upper limit.
const int LastUnit = 2;

QToolButton* switchButton(QWidget* parent, const char* name, const QString& text, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setChecked(checked);
    button->setText(text);
    button->setToolTip(text);
    return button;
}

} // namespace

// The form has to exist before the hub is connected, since the hub's slots use its widgets without
// null checks. The initial states are then sent out by hand, because the buttons got theirs before
// they were wired. The three flags only hide buttons: a hidden button keeps its state, and that
// state has been announced like the others.
ViewWidget::ViewWidget(QWidget* parent, bool autoRender, bool showSelection, bool showBounds) : QWidget(parent)
{
    _build_form();
    _source_visible->setChecked(true);

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::activeLayerChanged, this, &ViewWidget::_active_layer_changed);
    connect(hub, &vEnvironment::sourceVisibleChanged, this, &ViewWidget::_validate_controls);
    connect(hub, &vEnvironment::measurementChanged, this, &ViewWidget::_measurement_changed);

    // A unit the store cannot stand for would leave the box on no item, and
    // the box would store that back as -1.
    const QVariant stored = QSettings(QStringLiteral("quillion_config")).value(QStringLiteral("measurement"));
    // The form leaves the box on index 2, so a stored 0 or 1 moves it and runs the unit slot,
    // while a stored 2 changes nothing and emits nothing.
    _measurement->setCurrentIndex(boundedUnit(stored.isValid() ? stored : QVariant(vEnvironment::currentMeasurement())));

    emit hub->showBounds(_show_bounds->isChecked());
    emit hub->showSelection(false);
    emit hub->setAutoRender(_auto_render->isChecked());

    _auto_render->setVisible(autoRender);
    _show_selection->setVisible(showSelection);
    _show_bounds->setVisible(showBounds);
}

ViewWidget::~ViewWidget() = default;

void ViewWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ViewWidget"));
    resize(491, 32);
    setMaximumSize(500, QWIDGETSIZE_MAX);
    setWindowTitle(tr("Form"));

    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setContentsMargins(2, 0, 2, 0);

    _source_visible = switchButton(this, "sourceVisible", tr("Show source image"), false);
    _source_visible->setIcon(QIcon(QStringLiteral(":/images/eye_led.png")));
    _layout->addWidget(_source_visible);

    _source_opacity = new QSlider(Qt::Horizontal, this);
    _source_opacity->setObjectName(QStringLiteral("sourceImageOpacity"));
    _source_opacity->setMinimumWidth(100);
    _source_opacity->setMaximumWidth(100);
    _source_opacity->setRange(0, 100);
    _source_opacity->setValue(50);
    _layout->addWidget(_source_opacity);

    _auto_render = switchButton(this, "autoRenderButton", tr("Auto render"), true);
    _layout->addWidget(_auto_render);
    _show_selection = switchButton(this, "showSelectionButton", tr("Show selection"), false);
    _layout->addWidget(_show_selection);
    _show_bounds = switchButton(this, "showBoundsButton", tr("Show bounds"), true);
    _layout->addWidget(_show_bounds);

    _measurement = new QComboBox(this);
    _measurement->setObjectName(QStringLiteral("measurementBox"));
    _measurement->setMaximumWidth(60);
    _measurement->addItems({tr("px"), tr("mm"), tr("inch")});
    _measurement->setCurrentIndex(LastUnit);
    _layout->addWidget(_measurement);
    _layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Wired after the box shows its first unit, so that this reaches no slot.
    connect(_source_visible, &QToolButton::clicked, this, qOverload<bool>(&ViewWidget::on_sourceVisible_clicked));
    // Fires while the user drags, not on setValue, so the starting value of 50 is not sent.
    connect(_source_opacity, &QSlider::sliderMoved, this, &ViewWidget::on_sourceImageOpacity_sliderMoved);
    connect(_auto_render, &QToolButton::toggled, this, &ViewWidget::on_autoRenderButton_toggled);
    connect(_show_bounds, &QToolButton::toggled, this, &ViewWidget::on_showBoundsButton_toggled);
    connect(_show_bounds, &QToolButton::clicked, this, &ViewWidget::on_showBoundsButton_clicked);
    // Connected to clicked, which setChecked does not fire, unlike the toggled signal used for
    // auto render and bounds. Code that changes this button must therefore emit to the hub itself,
    // as setShowSelection does.
    connect(_show_selection, &QToolButton::clicked, this,
            qOverload<bool>(&ViewWidget::on_showSelectionButton_clicked));
    connect(_measurement, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ViewWidget::on_measurementBox_currentIndexChanged);
}

// Goes through text so that numbers and strings from the settings are read alike: " 2 " gives 2,
// while "3", "1.5" and an invalid variant all give 1.
int ViewWidget::boundedUnit(const QVariant& stored)
{
    bool ok = false;
    const int unit = stored.toString().trimmed().toInt(&ok);
    return ok && unit >= 0 && unit <= LastUnit ? unit : Millimetres;
}

void ViewWidget::setShowSource(bool visible)
{
    _show_source(visible);
}

void ViewWidget::setShowSelection(bool on)
{
    _show_selection->setChecked(on);
    emit vEnvironment::instance()->showSelection(on);
}

void ViewWidget::setVisibleBoundsButton(bool visible)
{
    _show_bounds->setVisible(visible);
}

// The guarded pointer turns null when the view is destroyed, and the comparison also fails when
// another view has become current. Either way the stored section must no longer be used.
bool ViewWidget::_section_alive() const
{
    // The hub forgets a view as it goes, before the view's document is torn down.
    return !_section.isNull() && _view && vEnvironment::glWidget() == _view.data();
}

// Section and view are cleared together, so that a null section is the one sign that nothing is
// held.
void ViewWidget::_drop_section()
{
    _section = TLrSection(vxGraphics());
    _view = nullptr;
}

void ViewWidget::_active_layer_changed(const TLayer& layer)
{
    // The null test comes first because the type is read through the layer.
    if (layer.isNull() || (layer->objectType() & SectionType) != SectionType) {
        _source_visible->setEnabled(false);
        _source_opacity->setEnabled(false);
        _drop_section();
        return;
    }
    _section = TLrSection(layer);
    // Remembered along with the section so that _section_alive can later tell whether the same
    // view is still current.
    _view = vEnvironment::glWidget();
    _source_visible->setEnabled(true);
    _source_opacity->setEnabled(_source_visible->isChecked());
}

// Runs when the hub reports a change of source visibility. Setting the button here fires no
// clicked signal, so the change is not sent back to the hub.
void ViewWidget::_validate_controls()
{
    const bool visible = vEnvironment::_source_visible;
    _source_visible->setChecked(visible);
    _source_opacity->setEnabled(visible);
    // A stale section is dropped before the next line asks it for its picture, and the null test
    // there then stops the call.
    if (!_section_alive())
        _drop_section();
    _source_visible->setEnabled(!_section.isNull() && !_section.sourcePict(true).isNull());
}

// Shared by clicks and setShowSource. A click has already flipped the button by the time this
// runs, so refusing the request means setting the button back.
void ViewWidget::_show_source(bool visible)
{
    // A section kept from a view that is gone has no picture left to show.
    if (!_section.isNull() && !_section_alive()) {
        _drop_section();
        _source_visible->setEnabled(false);
    }
    // Without a view the flag would be set for nobody: the button goes back
    // to what the environment says.
    if (!vEnvironment::glWidget()) {
        _source_visible->setChecked(vEnvironment::_source_visible);
        _source_visible->setEnabled(false);
        return;
    }
    vEnvironment::setSourceVisible(visible);
    _source_visible->setChecked(visible);
    _source_opacity->setEnabled(visible);
}

// The hub's answer to a choice made in this box finds it already on that index, so no further
// change is signalled and the exchange ends.
void ViewWidget::_measurement_changed(int unit)
{
    _measurement->setCurrentIndex(boundedUnit(unit));
}

void ViewWidget::on_sourceVisible_clicked(bool checked)
{
    _show_source(checked);
}

void ViewWidget::on_sourceImageOpacity_sliderMoved(int position)
{
    // The slider runs from 0 to 100 and the hub gets a fraction: 25 becomes 0.25. Dividing by an
    // integer 100 would give 0 for all positions below the top.
    vEnvironment::setSourceOpacity(position / 100.0);
}

void ViewWidget::on_autoRenderButton_toggled(bool on)
{
    emit vEnvironment::instance()->setAutoRender(on);
}

void ViewWidget::on_showBoundsButton_toggled(bool on)
{
    emit vEnvironment::instance()->showBounds(on);
}

void ViewWidget::on_showSelectionButton_clicked(bool on)
{
    emit vEnvironment::instance()->showSelection(on);
}

void ViewWidget::on_measurementBox_currentIndexChanged(int index)
{
    // A combo box reports -1 when it has no current item, and that must not go out as a unit.
    if (index < 0 || index > LastUnit)
        return;
    vEnvironment::requestMeasurentChange(index);
}

void ViewWidget::on_zoomToFit_clicked()
{
    emit vEnvironment::instance()->zoomToFit();
}

void ViewWidget::on_zoomOut_clicked()
{
    emit vEnvironment::instance()->zoomOut();
}

void ViewWidget::on_zoomIn_clicked()
{
    emit vEnvironment::instance()->zoomIn();
}

void ViewWidget::on_zoomToSelected_clicked()
{
    emit vEnvironment::instance()->zoomToSelected();
}

void ViewWidget::on_showSelectionButton_clicked() {}

void ViewWidget::on_sourceVisible_clicked() {}

// A click that flips the button also fires toggled, whose slot sends the new state; anything sent
// from here would go out twice.
void ViewWidget::on_showBoundsButton_clicked(bool) {}
