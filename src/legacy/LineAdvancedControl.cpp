/*
 * Edits the break limits, the inversion and the break style of stroke templates. updateControls
 * loads a template into the widgets and _remember records what they show; valuesChanged later
 * compares the widgets with that record and writes only the differences to all edited objects.
 * Because of this, each object keeps its own values for settings the user did not touch. A drag on
 * the LineControl only mirrors its numbers into the two edits, and the templates are written when
 * the drag ends.
 */
#include "legacy/LineAdvancedControl.h"

#include "legacy/LineControl.h"
#include "model/FontSubstitutions.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const int UndoCode = 10;

QSpinBox* makeLimitEdit(QWidget* parent, const char* name)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(30);
    edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setRange(0, 255);
    return edit;
}

} // namespace

LineAdvancedControl::LineAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LineAdvancedControl"));
    resize(276, 28);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMaximumSize(16777215, 28);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    _down_edit = makeLimitEdit(this, "downEdit");
    _down_edit->setValue(255);
    layout->addWidget(_down_edit);
    auto* scaleColumn = new QVBoxLayout;
    scaleColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    scaleColumn->setContentsMargins(0, -1, -1, -1);
    _line_control = new LineControl(this);
    _line_control->setObjectName(QStringLiteral("lineControl"));
    _line_control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _line_control->setMinimumSize(0, 26);
    scaleColumn->addWidget(_line_control);
    layout->addLayout(scaleColumn);
    _up_edit = makeLimitEdit(this, "upEdit");
    layout->addWidget(_up_edit);
    auto* boxColumn = new QVBoxLayout;
    boxColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    boxColumn->setContentsMargins(0, -1, -1, -1);
    _break_style_box = new QComboBox(this);
    _break_style_box->setObjectName(QStringLiteral("breakStyleBox"));
    _break_style_box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _break_style_box->setMaximumSize(65, 26);
    _break_style_box->setIconSize(QSize(26, 16));
    _break_style_box->setFrame(true);
    _break_style_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_hard_break.png")), QString());
    _break_style_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_loss_null.png")), QString());
    _break_style_box->addItem(QStringLiteral("---"));
    boxColumn->addWidget(_break_style_box);
    layout->addLayout(boxColumn);
    // Item 1 is the column with the LineControl, so it takes the spare width when the widget
    // grows.
    layout->setStretch(1, 100);
    // The combo box is filled before this call. Adding the first item changes the current index,
    // which would otherwise run valuesChanged from inside the constructor.
    QMetaObject::connectSlotsByName(this);

    _down_edit->setValue(int(_line_control->down()));
    _up_edit->setValue(int(_line_control->up()));
    connect(_line_control, &LineControl::valueChanged, this, &LineAdvancedControl::_line_control_value_changed);
    connect(_line_control, &LineControl::editingFinished, this,
            &LineAdvancedControl::_line_control_editing_finished);
    connect(_line_control, &LineControl::editingStarted, this,
            &LineAdvancedControl::_line_control_editing_started);
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this, &LineAdvancedControl::_changed_object);
    connect(vEnvironment::instance(), &vEnvironment::colorChanged, this, &LineAdvancedControl::_color_changed);
}

LineAdvancedControl::~LineAdvancedControl() = default;

// Anything but a stroke template leaves the widgets and the remembered values as they are.
void LineAdvancedControl::updateControls(const TGraphicsBase& object)
{
    if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    _line_control->setInverted(t->invert_cont);
    QColor band = QColor::fromRgba(t->color());
    // The template's colour may be translucent; the band is drawn opaque.
    band.setAlpha(255);
    _line_control->setColor(band);
    // The control counts from the opposite end of 0 to 255: an uplimit of 55 is shown as 200.
    // valuesChanged applies the same subtraction when it writes back.
    _line_control->setValues(255 - t->uplimit, 255 - t->downlimit);
    setLineBreakStyle(t->null_in_cut);
    // Must come last, since it reads the widgets; otherwise the values just loaded would look like
    // user edits.
    _remember();
}

void LineAdvancedControl::_remember()
{
    _last_up = getUpValue();
    _last_down = getDownValue();
    _last_inverted = _line_control->isInverted();
    _last_style = getLineBreakStyle();
}

// Styles 0 and 1 are also the combo indexes. Any other value, such as -1 for a template without a
// break style, shows "---" at index 2 and locks the box.
void LineAdvancedControl::setLineBreakStyle(int style)
{
    // Without the blocker, showing a template's style would fire currentIndexChanged and store an
    // undo step for it.
    const QSignalBlocker blocker(_break_style_box);
    if (style == 0 || style == 1) {
        _break_style_box->setEnabled(true);
        // The index moves to 0 or 1 before item 2 is removed, so the current item is not the one
        // taken away.
        _break_style_box->setCurrentIndex(style);
        if (_break_style_box->count() > 2)
            _break_style_box->removeItem(2);
    } else {
        if (_break_style_box->count() < 3)
            _break_style_box->addItem(QStringLiteral("---"));
        _break_style_box->setEnabled(false);
        _break_style_box->setCurrentIndex(2);
    }
}

void LineAdvancedControl::valuesChanged()
{
    const int up = getUpValue();
    const int down = getDownValue();
    const bool inverted = _line_control->isInverted();
    const int style = getLineBreakStyle();
    const bool limits = up != _last_up || down != _last_down;
    const bool inversion = inverted != _last_inverted;
    // Index 2 is the "---" entry and no style, so it is not written to a template.
    const bool breakStyle = style != _last_style && (style == 0 || style == 1);
    // Returning here keeps an edit that changed nothing from leaving an undo step.
    if (!limits && !inversion && !breakStyle)
        return;
    // The undo step is stored once for all objects and before the first is touched, so it can hold
    // their old state.
    storeUndo(tr("Edit break"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        // With up at 200 and down at 40 the template gets 55 and 215.
        if (limits)
            t->setBreakInterval(255 - up, 255 - down);
        if (inversion) {
            t->invert_cont = inverted;
            t->setNeedRender(RenderContinuity);
        }
        // A template without break style keeps having none.
        if (breakStyle && t->null_in_cut != -1) {
            t->null_in_cut = style;
            t->needContinuity = true;
            t->doChanged_s();
        }
    }
    // The written values become the new reference; without this, the next call would apply the
    // same differences again.
    _remember();
}

void LineAdvancedControl::setValues(int up, int down)
{
    _line_control->setValues(up, down);
}

int LineAdvancedControl::getUpValue() const
{
    return int(_line_control->up());
}

int LineAdvancedControl::getDownValue() const
{
    return int(_line_control->down());
}

int LineAdvancedControl::getLineBreakStyle() const
{
    return _break_style_box->currentIndex();
}

// setValue on a spin box does not emit editingFinished, so mirroring the numbers here does not
// store anything.
void LineAdvancedControl::_line_control_value_changed(LineControl* control)
{
    _down_edit->setValue(int(control->down()));
    _up_edit->setValue(int(control->up()));
}

void LineAdvancedControl::_line_control_editing_started(LineControl*)
{
    editingStarted();
}

// The templates are written before the end of editing is announced.
void LineAdvancedControl::_line_control_editing_finished(LineControl*)
{
    valuesChanged();
    editingFinished();
}

void LineAdvancedControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}

// Reloads from the first object only, which also renews the remembered values.
void LineAdvancedControl::_color_changed()
{
    if (!objects().isEmpty())
        updateControls(objects().first());
}

void LineAdvancedControl::on_downEdit_editingFinished()
{
    const int value = _down_edit->text().toInt();
    // editingFinished also fires when the edit merely loses focus, so an unchanged number must end
    // here.
    if (value == getDownValue())
        return;
    _line_control->setDownValue(value);
    valuesChanged();
    editingFinished();
}

void LineAdvancedControl::on_upEdit_editingFinished()
{
    const int value = _up_edit->text().toInt();
    if (value == getUpValue())
        return;
    _line_control->setUpValue(value);
    valuesChanged();
    editingFinished();
}

// The index is ignored because valuesChanged reads the box itself. Changes made by
// setLineBreakStyle are blocked and do not arrive here.
void LineAdvancedControl::on_breakStyleBox_currentIndexChanged(int)
{
    valuesChanged();
    editingFinished();
}
