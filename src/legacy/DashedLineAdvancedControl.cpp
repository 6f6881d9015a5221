/*
 * Edits the dash settings of the held stroke templates: a threshold row with an on/off switch
 * above two length scales, one for black and one for white. updateControls loads one template into
 * the widgets and records the displayed values in _last. When a gesture ends, valuesChanged reads
 * the widgets again through _shown, compares them with _last and writes just the groups that
 * differ to the held templates. The switch also enables or disables the rows. A colorChanged
 * signal from vEnvironment reloads the form, and changedTemplate is passed on to changeObject.
 */
#include "legacy/DashedLineAdvancedControl.h"

#include "legacy/DashAdvancedControl.h"
#include "legacy/DashControl.h"
#include "legacy/ThresholdAdvancedControl.h"
#include "legacy/ThresholdControl.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int UndoCode = 13;

// Must pass before an object is wrapped in TStrokesTemplate and its data is used; null objects and
// other types are skipped.
bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && StrokesTemplateData::isTemplateType(object->objectType());
}

} // namespace

DashedLineAdvancedControl::DashedLineAdvancedControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DashedLineAdvancedControl"));
    resize(212, 54);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMaximumHeight(54);
    setBaseSize(0, 52);
    setWindowTitle(tr("Form"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    _top_widget = new QWidget(this);
    _top_widget->setObjectName(QStringLiteral("topWidget"));
    _top_widget->setMinimumHeight(26);
    _top_widget->setBaseSize(0, 26);
    auto* top = new QHBoxLayout(_top_widget);
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    _threshold_controls = new QWidget(_top_widget);
    _threshold_controls->setObjectName(QStringLiteral("thresholdControls"));
    auto* thresholdRow = new QHBoxLayout(_threshold_controls);
    thresholdRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    thresholdRow->setSpacing(2);
    thresholdRow->setContentsMargins(0, 0, 4, 0);
    _threshold_control = new ThresholdAdvancedControl(_threshold_controls);
    _threshold_control->setObjectName(QStringLiteral("thresholdControl"));
    _threshold_control->setMinimumHeight(26);
    thresholdRow->addWidget(_threshold_control);
    top->addWidget(_threshold_controls);
    // The switch is a child of the top row but not of _threshold_controls, so it stays usable when
    // _hide_controls disables that part.
    _switcher = new QToolButton(_top_widget);
    _switcher->setObjectName(QStringLiteral("switcher"));
    _switcher->setMaximumSize(20, 20);
    _switcher->setCheckable(true);
    QIcon power;
    power.addFile(QStringLiteral(":/images/resources/control_power.png"), QSize(), QIcon::Normal, QIcon::Off);
    power.addFile(QStringLiteral(":/images/resources/control_power_blue.png"), QSize(), QIcon::Normal, QIcon::On);
    _switcher->setIcon(power);
    top->addWidget(_switcher);
    layout->addWidget(_top_widget);

    _dash_controls = new QWidget(this);
    _dash_controls->setObjectName(QStringLiteral("dashControls"));
    _dash_controls->setMinimumSize(0, 0);
    _dash_controls->setBaseSize(0, 26);
    auto* bottom = new QHBoxLayout(_dash_controls);
    bottom->setObjectName(QStringLiteral("horizontalLayout_3"));
    bottom->setSpacing(2);
    bottom->setContentsMargins(0, 0, 0, 0);
    _dash_control = new DashAdvancedControl(_dash_controls);
    _dash_control->setObjectName(QStringLiteral("dashControl"));
    _dash_control->setMinimumHeight(26);
    bottom->addWidget(_dash_control);
    _space_control = new DashAdvancedControl(_dash_controls);
    _space_control->setObjectName(QStringLiteral("spaceControl"));
    _space_control->setMinimumHeight(26);
    bottom->addWidget(_space_control);
    layout->addWidget(_dash_controls);
    QMetaObject::connectSlotsByName(this);

    // Just the start and end of a gesture are connected. The valueChanged of each drag step is
    // left out, so the templates are written once, when the drag is finished.
    for (DashAdvancedControl* lengths : {_dash_control, _space_control}) {
        connect(lengths, &DashAdvancedControl::editingFinished, this,
                &DashedLineAdvancedControl::_dash_control_editing_finished);
        connect(lengths, &DashAdvancedControl::editingStarted, this,
                &DashedLineAdvancedControl::_dash_control_editing_started);
    }
    connect(_threshold_control, &ThresholdAdvancedControl::editingFinished, this,
            &DashedLineAdvancedControl::_threshold_control_editing_finished);
    connect(_threshold_control, &ThresholdAdvancedControl::editingStarted, this,
            &DashedLineAdvancedControl::_threshold_control_editing_started);
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this,
            &DashedLineAdvancedControl::_changed_object);
    connect(vEnvironment::instance(), &vEnvironment::colorChanged, this, &DashedLineAdvancedControl::_color_changed);
}

DashedLineAdvancedControl::~DashedLineAdvancedControl() = default;

void DashedLineAdvancedControl::updateControls(const TGraphicsBase& object)
{
    if (!isTemplate(object))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    _dash_control->setMinMax(t->black_min_constlen, t->black_max_len);
    _space_control->setMinMax(t->white_min_const_len, t->white_max_len);
    const QColor colour = QColor::fromRgba(t->color());
    _dash_control->setColor(colour);
    // White lengths are drawn as a dotted outline, which makes no use of the colour.
    _space_control->setTransparent(true);
    {
        const QSignalBlocker blocker(_switcher);
        _switcher->setChecked(t->enbl_dotted);
    }
    if (t->enbl_dotted)
        _show_controls();
    else
        _hide_controls();
    _threshold_control->setThreshold(t->white_down_limit);
    _threshold_control->setInverted(t->invert_dotted);
    _threshold_control->setColor(colour);
    // Read back from the widgets after all of them are set, so a value that a widget holds
    // differently from the template is not mistaken for an edit later.
    _last = _shown();
}

// Disabled rows still hold their numbers, so the lengths can be read while the switch is off.
DashedLineAdvancedControl::Values DashedLineAdvancedControl::_shown() const
{
    Values v;
    v.blackMin = _dash_control->scale()->value();
    v.blackMax = _dash_control->scale()->maximum();
    v.whiteMin = _space_control->scale()->value();
    v.whiteMax = _space_control->scale()->maximum();
    v.enabled = _switcher->isChecked();
    v.threshold = _threshold_control->threshold();
    v.inverted = _threshold_control->inverted();
    return v;
}

// Works by group, with a minimum and its maximum written together. Moving the black minimum from 2
// to 3 under a maximum of 10 sets only the black flag, so each held template gets 10 and 3 while
// its white lengths, switch and threshold keep their own values.
void DashedLineAdvancedControl::valuesChanged()
{
    const Values v = _shown();
    const bool black = v.blackMin != _last.blackMin || v.blackMax != _last.blackMax;
    const bool white = v.whiteMin != _last.whiteMin || v.whiteMax != _last.whiteMax;
    const bool enabled = v.enabled != _last.enabled;
    const bool threshold = v.threshold != _last.threshold;
    const bool inverted = v.inverted != _last.inverted;
    if (!black && !white && !enabled && !threshold && !inverted)
        return;
    // Comes before the loop, so the templates are still unchanged when the step is stored, and one
    // step serves them all.
    storeUndo(tr("Edit dash"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (!isTemplate(object))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        if (black) {
            t->black_max_len = v.blackMax;
            t->black_min_constlen = v.blackMin;
        }
        if (white) {
            t->white_max_len = v.whiteMax;
            t->white_min_const_len = v.whiteMin;
        }
        if (enabled && t->enbl_dotted != v.enabled)
            t->enbl_dotted = v.enabled;
        if (threshold)
            t->white_down_limit = v.threshold;
        if (inverted)
            t->invert_dotted = v.inverted;
        // Raised before doChanged_s, so whatever that call sets off already finds the flag.
        t->needContinuity = true;
        t->doChanged_s();
    }
    // The next gesture is compared with what was just written; without this the same edit would be
    // stored again.
    _last = v;
}

// Also reached from a length typed into a field, since the scale's editingFinished is relayed for
// that too. The templates are written before the edit is closed.
void DashedLineAdvancedControl::_dash_control_editing_finished(DashControl*)
{
    valuesChanged();
    editingFinished();
}

void DashedLineAdvancedControl::_dash_control_editing_started(DashControl*)
{
    editingStarted();
}

void DashedLineAdvancedControl::_threshold_control_editing_finished(ThresholdControl*)
{
    valuesChanged();
    editingFinished();
}

void DashedLineAdvancedControl::_threshold_control_editing_started(ThresholdControl*)
{
    editingStarted();
}

void DashedLineAdvancedControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}

// Brings the scales to the new colour by reloading the first held template; the others do not
// influence what is shown. The check matters because first() needs a non-empty list.
void DashedLineAdvancedControl::_color_changed()
{
    if (!objects().isEmpty())
        updateControls(objects().first());
}

// Runs for a click, not for the setChecked in updateControls. The button has already toggled by
// then, so _shown reads the new state.
void DashedLineAdvancedControl::on_switcher_clicked(bool checked)
{
    if (checked)
        _show_controls();
    else
        _hide_controls();
    valuesChanged();
    editingFinished();
}

void DashedLineAdvancedControl::_show_controls()
{
    _threshold_controls->setEnabled(true);
    _dash_controls->setEnabled(true);
}

// Nothing disappears: both containers are disabled and their children with them, which DashControl
// shows by painting its bar at half opacity.
void DashedLineAdvancedControl::_hide_controls()
{
    _threshold_controls->setEnabled(false);
    _dash_controls->setEnabled(false);
}
