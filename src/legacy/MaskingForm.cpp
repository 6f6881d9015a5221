/*
 * Links a panel of mask brush options to the brush of one view. The radius travels both ways:
 * slider moves go to the brush, and radii from the brush or the hub come back through
 * _show_radius. Two flags keep the directions apart: _showing marks a slider move made by the
 * code, and _user_radius remembers that the value came from the user, which decides in
 * _tool_selected whether slider or brush wins. Until init has been given a view, tool and radius
 * signals are ignored.
 */
#include "legacy/MaskingForm.h"

#include "model/vEnvironment.h"
#include "tools/MaskMode.h"
#include "tools/vMaskTool.h"
#include "view/vGLWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The brush of the view, when the handle holds it.
MaskToolData* brushOf(const vAbstractTool& tool, const vGLWidget* view)
{
    // The null tests come first because the type is read through the handle. A brush that belongs
    // to another view is treated as no brush.
    if (tool.isNull() || !view || tool->objectType() != AbstractToolData::MaskBrushTool)
        return nullptr;
    auto* brush = dynamic_cast<MaskToolData*>(tool.tool());
    return brush && brush->view() == view ? brush : nullptr;
}

QIcon modeIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/resources/mask_painter.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/images/resources/mask_cleaner.png"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon invertIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/resources/stock_filters_invert.png"), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

MaskingForm::MaskingForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MaskingForm"));
    resize(219, 27);
    setMaximumSize(300, 27);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    _mask_options = new QWidget(this);
    _mask_options->setObjectName(QStringLiteral("maskOptions"));
    auto* row = new QHBoxLayout(_mask_options);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setContentsMargins(0, 0, 0, 0);

    _solid_mask = new QToolButton(_mask_options);
    _solid_mask->setObjectName(QStringLiteral("solidMask"));
    _solid_mask->setCheckable(true);
    _solid_mask->setText(tr("inv"));
    _solid_mask->setToolTip(tr("Inverse mask"));
    _solid_mask->setIcon(invertIcon());
    row->addWidget(_solid_mask);

    _mask_mode = new QToolButton(_mask_options);
    _mask_mode->setObjectName(QStringLiteral("maskMode"));
    _mask_mode->setCheckable(true);
    _mask_mode->setText(QStringLiteral("..."));
    _mask_mode->setIcon(modeIcon());
    row->addWidget(_mask_mode);

    _radius_slider = new QSlider(Qt::Horizontal, _mask_options);
    _radius_slider->setObjectName(QStringLiteral("radiusSlider"));
    _radius_slider->setRange(1, 100);
    _radius_slider->setTickPosition(QSlider::TicksBelow);
    _radius_slider->setTickInterval(10);
    _radius_slider->setToolTip(tr("Toleranse bounds"));
    row->addWidget(_radius_slider);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(_mask_options);

    // Must come after setRange, which lifts the slider from 0 to 1 and emits valueChanged:
    // connected earlier, the slot would take that for a radius set by the user.
    QMetaObject::connectSlotsByName(this);

    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::toolSelected, this, &MaskingForm::_tool_selected);
    connect(hub, &vEnvironment::selectionChangedDetails, this, &MaskingForm::_selection_changed);
    connect(hub, &vEnvironment::maskChanged, this, &MaskingForm::_mask_changed);
    connect(hub, &vEnvironment::maskToolRadiusChanged, this, &MaskingForm::_mask_tool_radius_changed);
}

MaskingForm::~MaskingForm() = default;

void MaskingForm::init(vGLWidget* view)
{
    // Otherwise the old view's destruction would later clear the new view and its tool.
    if (_view)
        disconnect(_view.data(), &QObject::destroyed, this, &MaskingForm::_view_destroyed);
    _view = view;
    _tool = vAbstractTool();
    if (!view)
        return;
    connect(view, &QObject::destroyed, this, &MaskingForm::_view_destroyed);
    const vAbstractTool current = view->tool();
    MaskToolData* brush = brushOf(current, view);
    if (!brush)
        return;
    _tool = current;
    _show_radius(brush->brushSize());
    _mask_mode->setChecked(brush->mode() == MaskAdd);
}

void MaskingForm::_view_destroyed()
{
    // A brush outlives its view only through handles; it must not be asked
    // to refresh a view that is gone.
    _tool = vAbstractTool();
    _view = nullptr;
}

void MaskingForm::_show_radius(double radius)
{
    // Cleared even when the radius below cannot be shown: from here on the slider's value no
    // longer counts as the user's choice.
    _user_radius = false;
    // A NaN would get through the clamp and make the conversion to int undefined, so a radius that
    // is not finite leaves the slider where it is.
    if (!std::isfinite(radius))
        return;
    // Whole steps within the slider's range: 12.7 shows as 12, 0.4 as 1 and 250 as 100.
    const double shown = std::min(std::max(std::trunc(radius), double(_radius_slider->minimum())),
                                  double(_radius_slider->maximum()));
    // setValue runs on_radiusSlider_valueChanged before it returns. The flag makes that slot
    // ignore the call, so a brush of 12.7 is not cut down to the 12 on show.
    _showing = true;
    _radius_slider->setValue(int(shown));
    _showing = false;
}

void MaskingForm::_tool_selected(const vAbstractTool& tool)
{
    if (!_view)
        return;
    // Tools of other views leave this view's tool as it was.
    if (tool.tool() && tool.tool()->view() != _view.data())
        return;
    MaskToolData* brush = brushOf(tool, _view.data());
    // Without a brush there is no radius to edit, so the slider goes away. _user_radius is left as
    // it is: with the flag up and the slider at 40, the next brush picked gets 40.
    if (!brush) {
        _radius_slider->hide();
        _tool = vAbstractTool();
        return;
    }
    _radius_slider->show();
    _tool = tool;
    // A radius the user set on the panel wins; one it only shows for an
    // earlier brush does not overwrite the brush's own.
    if (_user_radius)
        brush->setRadius(_radius_slider->value());
    else
        _show_radius(brush->brushSize());
}

void MaskingForm::_mask_tool_radius_changed(int radius)
{
    if (!_view)
        return;
    // Going through _show_radius lets the slider follow without sending the value back to the
    // brush.
    _show_radius(radius);
}

void MaskingForm::on_radiusSlider_valueChanged(int value)
{
    if (_showing)
        return;
    // Set before a brush is looked for, so a move made while none is held still counts when the
    // next one is picked.
    _user_radius = true;
    if (MaskToolData* brush = brushOf(_tool, _view.data()))
        brush->setRadius(value);
}

void MaskingForm::on_solidMask_clicked(bool)
{
    // The button's state is not passed on: each click asks for an inversion, whether it checks or
    // unchecks the button.
    emit vEnvironment::instance()->inverseMaskRequest();
}

void MaskingForm::on_maskMode_clicked(bool checked)
{
    if (MaskToolData* brush = brushOf(_tool, _view.data()))
        brush->setToolMode(checked ? MaskAdd : MaskCut);
}

void MaskingForm::_selection_changed(const vxGraphics&, bool) {}

void MaskingForm::_mask_changed() {}
