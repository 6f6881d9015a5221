/*
 * Edits the line widths of stroke templates through a scale and two number fields that mirror each
 * other. updateControls loads a template into the scale, whose change reports fill the fields;
 * typing in a field moves the scale in turn, and _updating stops the two from echoing. Templates
 * are written in valuesChanged, reached when a scale gesture or a field edit ends. It compares the
 * scale with the baseline kept by _remember and writes just the differences, so every load has to
 * end by renewing that baseline.
 */
#include "legacy/ThicknessAdvancedControl.h"

#include "legacy/ThicknessControl.h"
#include "model/FontSubstitutions.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <cmath>

namespace {

const int UndoCode = 11;
// Keys under which both widths are published to the environment, on loading a template as well as
// after an edit.
const unsigned int ThickId = 0x2020000u;
const unsigned int BaseId = 0x13020013u;

// A width box is as wide as it is fixed to; only its height is the style's.
// The spin box's own hints measure the texts of its range for a width the
// fixed width then overrides, and a page of editors asks every box for both
// hints as it lays them out.
class WidthEdit : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QSize sizeHint() const override { return hintFor(lineEdit()->sizeHint().height()); }
    QSize minimumSizeHint() const override { return hintFor(lineEdit()->minimumSizeHint().height()); }

private:
    // setFixedWidth makes minimumWidth the fixed width, so the style is asked with a content width
    // of 0 and only its height is used.
    QSize hintFor(int textHeight) const
    {
        // Style and font must be applied before the option is read, or the height would come from
        // unpolished metrics.
        ensurePolished();
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const QSize size = style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(0, textHeight), this);
        return QSize(minimumWidth(), size.height()).expandedTo(QApplication::globalStrut());
    }
};

QDoubleSpinBox* makeWidthEdit(QWidget* parent, const char* name, double maximum)
{
    auto* edit = new WidthEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(30);
    edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Decimals come before the range because the spin box rounds its limits to them: under the
    // default of two, a maximum of 1.125 would lose its last digit.
    edit->setDecimals(3);
    edit->setSingleStep(0.1);
    edit->setRange(0, maximum);
    return edit;
}

// The null test has to come first, as objectType() is read through the handle. Callers rely on
// this check before they take the template's data.
bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && StrokesTemplateData::isTemplateType(object->objectType());
}

} // namespace

double ThicknessAdvancedControl::thicknessMaximum()
{
    QSettings settings(QStringLiteral("quillion_config"));
    bool ok = false;
    // The text "inf" converts successfully, hence the finite test: "3.5" gives 3.5, while "inf",
    // "abc" and "-1" all give 2.
    const double value = settings.value(QStringLiteral("thicknessMax"), QStringLiteral("2")).toDouble(&ok);
    // A scale needs a range above nothing.
    return ok && std::isfinite(value) && value > 0 ? value : 2.0;
}

ThicknessAdvancedControl::ThicknessAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThicknessAdvancedControl"));
    resize(306, 26);
    setMinimumHeight(26);
    setMaximumHeight(26);
    setStyleSheet(QString());
    setWindowTitle(tr("Form"));

    // Read once, so that the scale and both fields share one upper limit.
    const double maximum = thicknessMaximum();
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    _base_edit = makeWidthEdit(this, "baseEdit", maximum);
    layout->addWidget(_base_edit);
    _thickness_control = new ThicknessControl(this);
    _thickness_control->setObjectName(QStringLiteral("thicknessControl"));
    layout->addWidget(_thickness_control);
    _thickness_edit = makeWidthEdit(this, "thicknessEdit", maximum);
    layout->addWidget(_thickness_edit);
    // Connects the on_baseEdit_ and on_thicknessEdit_ slots by object name, so both fields must
    // already exist under exactly those names; renaming one side drops its connection.
    QMetaObject::connectSlotsByName(this);

    connect(_thickness_control, &ThicknessControl::valueChanged, this,
            &ThicknessAdvancedControl::_control_value_changed);
    connect(_thickness_control, &ThicknessControl::editingFinished, this,
            &ThicknessAdvancedControl::_control_editing_finished);
    connect(_thickness_control, &ThicknessControl::editingStarted, this,
            &ThicknessAdvancedControl::_control_editing_started);
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::colorChanged, this, &ThicknessAdvancedControl::_color_changed);
    connect(hub, &vEnvironment::changedTemplate, this, &ThicknessAdvancedControl::_changed_object);
    connect(hub, &vEnvironment::preferencesChanged, this, &ThicknessAdvancedControl::_preferences_changed);
    _thickness_control->setMinValue(0);
    _thickness_control->setMaxValue(maximum);
}

ThicknessAdvancedControl::~ThicknessAdvancedControl() = default;

void ThicknessAdvancedControl::updateControls(const TGraphicsBase& object)
{
    if (!isTemplate(object))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    // With no picture to follow, one width is all there is. A template
    // outside a strokes group, or a group without picture, keeps two.
    bool single = false;
    const TGraphicsBase owner = t->owner();
    if (!owner.isNull() && TObjects::isStrokesGroup(owner->objectType())) {
        const TPict picture = TStrokesGroup(owner)->sourcePict();
        single = !picture.isNull() && picture.isWhite();
    }
    _thickness_control->setSingleValue(single);
    _thickness_edit->setVisible(!single);
    _thickness_control->setInverted(t->invert_wdth);
    _thickness_control->color = QColor::fromRgba(t->color());
    setValues(t->base_width, t->multiplier);
    // The baseline is read back from the scale, not from the template. With a maximum of 2, a base
    // width of 2.7 shown as 2 is remembered as 2, so editing the other width leaves 2.7 in place.
    _remember();
}

void ThicknessAdvancedControl::_remember()
{
    _last_base = _thickness_control->baseValue();
    _last_thick = _thickness_control->thickValue();
    _last_inverted = _thickness_control->isInverted();
}

void ThicknessAdvancedControl::valuesChanged()
{
    const double base = _thickness_control->baseValue();
    const double thick = _thickness_control->thickValue();
    const bool inverted = _thickness_control->isInverted();
    // Only what the gesture changed is written: a width the scale shows cut
    // to its range stays as the template holds it.
    const bool baseChanged = base != _last_base;
    const bool thickChanged = thick != _last_thick;
    const bool invertedChanged = inverted != _last_inverted;
    if (!baseChanged && !thickChanged && !invertedChanged)
        return;
    // Moving the baseline now makes a repeated call with the same values return above, without a
    // second undo step.
    _remember();
    // Must precede the loop, since the undo step has to hold the widths from before the edit.
    storeUndo(tr("Edit thickess"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (!isTemplate(object))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        if (baseChanged)
            t->base_width = base;
        if (thickChanged)
            t->multiplier = thick;
        if (invertedChanged)
            t->invert_wdth = inverted;
        // Raised before doChanged_s, so the flag is already set when the change is announced.
        t->needThickness = true;
        t->doChanged_s();
    }
    vEnvironment::setPropertyDouble(ThickId, thick);
    vEnvironment::setPropertyDouble(BaseId, base);
    editingFinished();
}

void ThicknessAdvancedControl::setValues(double base, double thick)
{
    _thickness_control->setValues(base, thick);
    // Publishes the widths as passed in, whereas valuesChanged publishes what the scale reads.
    vEnvironment::setPropertyDouble(ThickId, thick);
    vEnvironment::setPropertyDouble(BaseId, base);
}

void ThicknessAdvancedControl::_control_value_changed(ThicknessControl* control)
{
    if (_updating)
        return;
    // Setting a field fires its valueChanged slot, which would otherwise send the value rounded to
    // three decimals back to the scale.
    _updating = true;
    _base_edit->setValue(control->baseValue());
    _thickness_edit->setValue(control->thickValue());
    // Taken from the field after rounding: a scale value of 1.23456 shows as 1.235, and comparing
    // with 1.23456 would mistake leaving the field for an edit.
    _shown_base = _base_edit->value();
    _shown_thick = _thickness_edit->value();
    _updating = false;
}

void ThicknessAdvancedControl::_control_editing_finished(ThicknessControl*)
{
    valuesChanged();
}

void ThicknessAdvancedControl::_control_editing_started(ThicknessControl*)
{
    editingStarted();
}

void ThicknessAdvancedControl::_color_changed()
{
    // Reloads everything from the first held template, which renews the baseline too.
    if (!objects().isEmpty())
        updateControls(objects().first());
}

void ThicknessAdvancedControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}

void ThicknessAdvancedControl::_preferences_changed()
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view)
        return;
    _thickness_control->setSingleValue(view->document().isSigleWorkspace());
}

void ThicknessAdvancedControl::on_baseEdit_valueChanged(const QString& text)
{
    if (_updating)
        return;
    bool ok = false;
    // The field's text follows the locale, so a decimal comma must be understood. While 0.05 is
    // being typed, the leading 0 is skipped and the scale moves once the value is above 0.
    const double value = QLocale().toDouble(text, &ok);
    if (!ok || !(value > 0))
        return;
    // Keeps the scale's report from rewriting the text under the cursor; _shown_base also stays
    // old, which lets the end of the edit see a difference.
    _updating = true;
    _thickness_control->setBaseValue(value);
    _updating = false;
}

void ThicknessAdvancedControl::on_thicknessEdit_valueChanged(const QString& text)
{
    if (_updating)
        return;
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    if (!ok || !(value > 0))
        return;
    _updating = true;
    _thickness_control->setThickValue(value);
    _updating = false;
}

void ThicknessAdvancedControl::on_baseEdit_editingFinished()
{
    // Also fires when focus leaves an untouched field, which must not write anything.
    if (_base_edit->value() == _shown_base)
        return;
    _thickness_control->setBaseValue(_base_edit->value());
    valuesChanged();
}

void ThicknessAdvancedControl::on_thicknessEdit_editingFinished()
{
    // If 1.5 was shown and 1.8 is typed, the scale takes 1.8 and valuesChanged writes the
    // multiplier, leaving an unchanged base width alone.
    if (_thickness_edit->value() == _shown_thick)
        return;
    _thickness_control->setThickValue(_thickness_edit->value());
    valuesChanged();
}
