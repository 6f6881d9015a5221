/*
 * Shows the mask settings of one form and writes edits to the forms that own the listed templates.
 * updateControls loads the controls from the owner of one template and records what they then
 * show. The control slots lead to valuesChanged, which compares the controls with that record and
 * with the forms, stores an undo step, writes the differences and asks for a render; _announce
 * then tells the other listeners. Loading must not pass for an edit, so the one signal that would
 * write during a load is blocked.
 */
#include "legacy/MaskPropertiesWidget.h"

#include "model/FontSubstitutions.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int UndoCode = 16;
// Both ends count: 100% down to 0% in steps of 10 makes 11 items, the last at index 10.
const int OpacityItems = 11;

// Null stands for three cases that are treated alike: no object, an object without an owner, and
// an owner that is not a strokes group.
StrokesGroupData* ownerForm(const TGraphicsBase& object)
{
    if (object.isNull() || object->owner().isNull())
        return nullptr;
    return dynamic_cast<StrokesGroupData*>(object->owner().data());
}

QIcon twoStateIcon(const char* off, const char* on)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(off), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QString::fromLatin1(on), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// Made without a parent; the caller's addLayout places it under the row, which then owns it.
QVBoxLayout* column(const char* name)
{
    auto* layout = new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setContentsMargins(0, -1, -1, -1);
    return layout;
}

QToolButton* switchButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMaximumSize(26, 26);
    button->setCheckable(true);
    button->setIcon(icon);
    return button;
}

} // namespace

MaskPropertiesWidget::MaskPropertiesWidget(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MaskPropertiesWidget"));
    resize(300, 30);
    setMaximumSize(300, 54);
    setWindowTitle(tr("Form"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->setSpacing(0);

    auto* pinColumn = column("verticalLayout");
    _pushpin_button = switchButton(this, "pushpinButton",
                                   twoStateIcon(":/images/resources/pin_black.png", ":/images/resources/pin_blue.png"));
    _pushpin_button->setText(QStringLiteral("..."));
    _pushpin_button->setToolTip(tr("Mask pinned to form"));
    pinColumn->addWidget(_pushpin_button);
    row->addLayout(pinColumn);

    _tolerance_edit = new QSpinBox(this);
    _tolerance_edit->setObjectName(QStringLiteral("toleranceEdit"));
    _tolerance_edit->setFixedWidth(30);
    _tolerance_edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    _tolerance_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _tolerance_edit->setRange(0, 25);
    row->addWidget(_tolerance_edit);

    auto* sliderColumn = column("verticalLayout_3");
    _tolerance_control = new QSlider(Qt::Horizontal, this);
    _tolerance_control->setObjectName(QStringLiteral("toleranceControl"));
    _tolerance_control->setRange(1, 25);
    _tolerance_control->setValue(5);
    _tolerance_control->setTickPosition(QSlider::NoTicks);
    _tolerance_control->setMaximumHeight(20);
    sliderColumn->addWidget(_tolerance_control);
    row->addLayout(sliderColumn);

    auto* opacityColumn = column("verticalLayout_4");
    _opacity_combo = new QComboBox(this);
    _opacity_combo->setObjectName(QStringLiteral("opacityCombo"));
    _opacity_combo->setMaximumWidth(60);
    QFont comboFont = FontSubstitutions::font(QStringLiteral("Arial"), 8);
    comboFont.setWeight(QFont::Normal);
    _opacity_combo->setFont(comboFont);
    // Item 3 reads 70%, for example. opacityOfItem and itemOfOpacity both rely on this order and
    // step.
    for (int i = 0; i < OpacityItems; ++i)
        _opacity_combo->addItem(tr("%1%").arg(100 - 10 * i));
    _opacity_combo->setToolTip(tr("Solid"));
    opacityColumn->addWidget(_opacity_combo);
    row->addLayout(opacityColumn);

    auto* transparentColumn = column("verticalLayout_5");
    _is_transparent_mask =
        switchButton(this, "isTransparentMask",
                     twoStateIcon(":/images/resources/layer_mask.png", ":/images/resources/layer_transparent.png"));
    _is_transparent_mask->setText(QStringLiteral("O"));
    _is_transparent_mask->setToolTip(tr("Transparency to the underlying layers"));
    transparentColumn->addWidget(_is_transparent_mask);
    row->addLayout(transparentColumn);

    auto* switchColumn = column("verticalLayout_6");
    _mask_switcher =
        switchButton(this, "maskSwitcher",
                     twoStateIcon(":/images/resources/control_power.png", ":/images/resources/control_power_blue.png"));
    switchColumn->addWidget(_mask_switcher);
    row->addLayout(switchColumn);

    outer->addLayout(row);
    // Connects the on_ slots by object name, so the children must exist and be named by now.
    // Coming after the setup, it also keeps setValue(5) and the first addItem, which both emit
    // change signals, away from the slots.
    QMetaObject::connectSlotsByName(this);
    _remember_shown();
}

MaskPropertiesWidget::~MaskPropertiesWidget() = default;

int MaskPropertiesWidget::opacityOfItem(int item)
{
    // The stored value grows as the percentage falls, and the integer division drops the fraction:
    // item 0 (100%) gives 0, item 3 (70%) gives 76, item 10 (0%) gives 255.
    return item * 255 / 10;
}

int MaskPropertiesWidget::itemOfOpacity(int opacity)
{
    // Rounding to the nearest item undoes the truncation in opacityOfItem: 76 gives 2.98 and so
    // item 3 again. A value between two items goes to the closer one, 80 to 3.14 and item 3. The
    // clamp keeps a value outside 0 to 255 on the list.
    const int item = int(std::lround(opacity * 10.0 / 255.0));
    return std::min(std::max(item, 0), OpacityItems - 1);
}

void MaskPropertiesWidget::updateControls(const TGraphicsBase& object)
{
    StrokesGroupData* form = ownerForm(object);
    // The default strokes belong to no form: there is no mask to show.
    _has_form = form != nullptr;
    setEnabled(_has_form);
    if (!form)
        return;
    // Of the controls set below, only the combo has a slot that writes on a change made by code;
    // unblocked, it would send a half-loaded panel to the forms. The buttons react to clicked,
    // which setChecked does not emit, and the slider's slot only updates its tooltip and the spin
    // box.
    const QSignalBlocker block(_opacity_combo);
    _tolerance_control->setValue(form->tolerance());
    _opacity_combo->setCurrentIndex(itemOfOpacity(form->transparency()));
    _mask_switcher->setChecked(form->isMaskEnabled());
    _is_transparent_mask->setChecked(form->isTransparentMask());
    // Must follow the slider, whose slot copies its own value into the spin box. A tolerance of 0
    // moves the slider to its minimum of 1 and the box with it; this line puts the box back to 0.
    _tolerance_edit->setValue(form->tolerance());
    _tolerance_control->setToolTip(QStringLiteral("%1px").arg(_tolerance_control->value()));
    _pushpin_button->setChecked(form->isMaskPinned());
    // Reads back the controls, not the form: for a tolerance of 40 the slider stops at 25 and 25
    // is recorded, so valuesChanged sees no move and leaves the 40 alone.
    _remember_shown();
    _validate_controls();
}

QList<StrokesGroupData*> MaskPropertiesWidget::_get_strokes_list() const
{
    QList<StrokesGroupData*> forms;
    QSet<const GraphicsData*> seen;
    // The templates of one form usually follow one another: most of them are
    // settled by the comparison with the last owner alone.
    const GraphicsData* last = nullptr;
    for (const TGraphicsBase& object : objects()) {
        if (object.isNull())
            continue;
        // The owner without a handle: no reference count moves per template.
        GraphicsBaseData* raw = object->ownerData();
        if (!raw || raw == last)
            continue;
        // With owners A, A, B, A the second A is settled by this pointer and the last one by the
        // set.
        last = raw;
        if (seen.contains(raw))
            continue;
        // Entered before the cast, so an owner of another type is not cast again when it comes
        // back.
        seen.insert(raw);
        if (auto* form = dynamic_cast<StrokesGroupData*>(raw))
            forms.append(form);
    }
    return forms;
}

void MaskPropertiesWidget::_validate_controls()
{
    // The switch itself is left enabled here, so that a mask turned off can be turned on again.
    // The opacity has one more condition: it is closed while the mask is transparent.
    const bool on = _mask_switcher->isChecked();
    _is_transparent_mask->setEnabled(on);
    _pushpin_button->setEnabled(on);
    _tolerance_control->setEnabled(on);
    _tolerance_edit->setEnabled(on);
    _opacity_combo->setEnabled(on && !_is_transparent_mask->isChecked());
}

void MaskPropertiesWidget::_remember_shown()
{
    _shown.on = _mask_switcher->isChecked();
    _shown.transparent = _is_transparent_mask->isChecked();
    _shown.pinned = _pushpin_button->isChecked();
    _shown.item = _opacity_combo->currentIndex();
    _shown.tolerance = _tolerance_control->value();
}

void MaskPropertiesWidget::valuesChanged()
{
    if (!_has_form)
        return;
    const int tolerance = _tolerance_control->value();
    const int item = _opacity_combo->currentIndex();
    const bool on = _mask_switcher->isChecked();
    const bool transparent = _is_transparent_mask->isChecked();
    const bool pinned = _pushpin_button->isChecked();
    // A combo without a current item gives -1, which must not be turned into an opacity.
    const bool writeOpacity = item != _shown.item && item >= 0;
    const bool writeTolerance = tolerance != _shown.tolerance;

    const QList<StrokesGroupData*> forms = _get_strokes_list();
    bool changes = false;
    // This pass only looks. Opacity and tolerance count as changed when their control moved away
    // from the record, the three buttons when some form differs from them. With no forms or no
    // difference, nothing is written and no undo step is stored.
    for (StrokesGroupData* form : forms) {
        changes = changes || writeOpacity || writeTolerance || form->isTransparentMask() != transparent ||
                  form->isMaskPinned() != pinned || form->isMaskEnabled() != on;
    }
    if (!changes) {
        _remember_shown();
        return;
    }

    // Has to come before the first setter, as the state to return to is the one before them.
    storeUndo(tr("Edit mask"), UndoCode);
    for (StrokesGroupData* form : forms) {
        // Compared form by form, since the forms may differ: one that already has the wanted flag
        // keeps its mask rectangle and is not marked for rendering on this account.
        if (form->isTransparentMask() != transparent) {
            form->setTransparentMask(transparent);
            form->setMaskChanged(true);
            form->clearMaskRect();
            form->setNeedRender(RenderContinuity);
        }
        if (writeOpacity) {
            form->setTransparency(opacityOfItem(item));
            form->setMaskChanged(true);
            form->setNeedRender(RenderContinuity);
        }
        if (writeTolerance) {
            form->setTolerance(tolerance);
            form->setMaskChanged(true);
            form->setNeedRender(RenderContinuity);
        }
        form->setMaskPinned(pinned);
        form->setMaskEnabled(on);
    }
    // The next edit is measured from what was just written, so the same opacity or tolerance is
    // not sent again.
    _remember_shown();
    emit vEnvironment::instance()->startRender();
}

void MaskPropertiesWidget::_announce()
{
    // Called after valuesChanged, so that listeners find the forms already written.
    emit vEnvironment::instance()->maskChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

void MaskPropertiesWidget::on_maskSwitcher_clicked(bool)
{
    // Raised ahead of valuesChanged, which may emit startRender before it returns.
    vEnvironment::instance()->_need_render = true;
    valuesChanged();
    _validate_controls();
    _announce();
}

void MaskPropertiesWidget::on_isTransparentMask_clicked(bool)
{
    vEnvironment::instance()->_need_render = true;
    valuesChanged();
    _validate_controls();
    _announce();
}

void MaskPropertiesWidget::on_opacityCombo_currentIndexChanged(int)
{
    vEnvironment::instance()->_need_render = true;
    valuesChanged();
    _announce();
}

void MaskPropertiesWidget::on_pushpinButton_clicked(bool)
{
    valuesChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

void MaskPropertiesWidget::on_toleranceControl_valueChanged(int value)
{
    // A drag comes through here at each step and only refreshes the tooltip and the spin box; the
    // forms are written on release.
    _tolerance_control->setToolTip(QStringLiteral("%1px").arg(value));
    _tolerance_edit->setValue(value);
}

void MaskPropertiesWidget::on_toleranceControl_sliderReleased()
{
    valuesChanged();
    _announce();
}

void MaskPropertiesWidget::on_toleranceEdit_editingFinished()
{
    vEnvironment::instance()->_need_render = true;
    // The slider's narrower range decides: a typed 0 becomes 1. The box is then set from the
    // slider explicitly, because a slider already at 1 emits no valueChanged that would correct
    // it.
    _tolerance_control->setValue(_tolerance_edit->text().toInt(nullptr, 10));
    _tolerance_edit->setValue(_tolerance_control->value());
    valuesChanged();
    _announce();
}
