/*
 * Edits the interval and middle properties of the held templates through a text field, a slider
 * and a two-item list. updateControls loads a template and records what the controls then show;
 * valuesChanged compares the controls with that record and writes only the differences to the held
 * templates. The slider is the single source of the interval: the text field follows its
 * valueChanged and hands typed numbers back to it. Moving the slider writes nothing until its
 * editing finishes, so a whole drag makes one undo step.
 */
#include "legacy/LinePropertiesControl.h"

#include "legacy/IntervalControl.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

const unsigned int IntervalProperty = 0x11000001u;
const unsigned int MiddleProperty = 0x11000003u;
const int UndoCode = 11;
const int OddItem = 1;

// Gives null for a null object, for a type that is no template and for a failed cast, so callers
// must test the result.
StrokesTemplateData* templateOf(const TGraphicsBase& object)
{
    if (object.isNull() || !StrokesTemplateData::isTemplateType(object->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(object.data());
}

} // namespace

LinePropertiesControl::LinePropertiesControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LinePropertiesControl"));
    resize(312, 28);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    _interval_edit = new QLineEdit(this);
    _interval_edit->setObjectName(QStringLiteral("intervalEdit"));
    _interval_edit->setMaximumWidth(25);
    QFont small = _interval_edit->font();
    small.setPointSize(8);
    _interval_edit->setFont(small);
    // A one-digit mask could not show the slider's end: 10 would read as
    // "1.0" and leaving the field would write 1.
    auto* validator = new QDoubleValidator(0.0, 10.0, 2, _interval_edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the validator expect a decimal point, as the conversion in
    // on_intervalEdit_editingFinished does.
    validator->setLocale(QLocale::c());
    _interval_edit->setValidator(validator);
    layout->addWidget(_interval_edit);
    _interval_control = new IntervalControl(this);
    _interval_control->setObjectName(QStringLiteral("intervalControl"));
    layout->addWidget(_interval_control);
    _position_control = new QComboBox(this);
    _position_control->setObjectName(QStringLiteral("positionControl"));
    _position_control->setMaximumWidth(60);
    _position_control->setBaseSize(50, 0);
    QFont normal = _position_control->font();
    normal.setPointSize(10);
    _position_control->setFont(normal);
    _position_control->addItem(tr("Even"));
    _position_control->addItem(tr("Odd"));
    layout->addWidget(_position_control);
    layout->setStretch(1, 100);

    connect(_interval_control, &IntervalControl::valueChanged, this, &LinePropertiesControl::_control_value_changed);
    connect(_interval_control, &IntervalControl::editingFinished, this,
            &LinePropertiesControl::_control_editing_finished);
    connect(_interval_control, &IntervalControl::editingStarted, this,
            &LinePropertiesControl::_control_editing_started);
    // After a kind change the list must edit the template that replaced the old one.
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this, &LinePropertiesControl::_changed_object);
    // Connects the on_ slots by the object names set above, so renaming a child cuts its slot off.
    // It runs after the items are added because the first addItem already changes the current
    // index and would start an edit in a half-built form.
    QMetaObject::connectSlotsByName(this);
    // The slider's initial value was set before the connection, so the text and the record are
    // taken from it by hand.
    _interval_edit->setText(QStringLiteral("%1").arg(_interval_control->intervalValue(), 0, 'g'));
    _shown_interval = _interval_control->intervalValue();
}

LinePropertiesControl::~LinePropertiesControl() = default;

void LinePropertiesControl::setIntervalValue(double value)
{
    _interval_control->setIntervalValue(value);
}

// Only two values can come from the list: 50 for Odd and 0 for anything else, no selection
// included.
double LinePropertiesControl::_middle() const
{
    return _position_control->currentIndex() == OddItem ? 50.0 : 0.0;
}

void LinePropertiesControl::updateControls(const TGraphicsBase& object)
{
    StrokesTemplateData* t = templateOf(object);
    const double interval = t ? t->getPropertyDouble(IntervalProperty, 1.0) : 0.0;
    const double middle = t ? t->getPropertyDouble(MiddleProperty, 0.0) : 0.0;
    _interval_control->setIntervalValue(interval);
    {
        // The blocker keeps this load from running the list's slot as an edit. Any middle but 0
        // shows as Odd: a template holding 30 is recorded as 50, so a later interval edit leaves
        // its 30 alone.
        const QSignalBlocker block(_position_control);
        _position_control->setCurrentIndex(middle != 0.0 ? OddItem : 0);
    }
    _shown_interval = _interval_control->intervalValue();
    _shown_middle = _middle();
    // The environment gets the numbers read from the template, not the ones the controls could
    // show.
    vEnvironment::setPropertyDouble(IntervalProperty, interval);
    vEnvironment::setPropertyDouble(MiddleProperty, middle);
}

void LinePropertiesControl::valuesChanged()
{
    const double interval = _interval_control->intervalValue();
    const double middle = _middle();
    const bool writeInterval = interval != _shown_interval;
    const bool writeMiddle = middle != _shown_middle;
    if (!writeInterval && !writeMiddle)
        return;
    // Stored before the first write, so that the undo step can still find the old values.
    storeUndo(tr("Edit interval"), UndoCode);
    // Templates get at least 0.1, but the record below keeps the unraised number because it is
    // compared with the slider. With the slider at 0 the templates get 0.1 and _shown_interval
    // becomes 0, so the next call sees no change.
    const double written = std::max(interval, MinimumInterval);
    for (const TGraphicsBase& object : objects()) {
        StrokesTemplateData* t = templateOf(object);
        if (!t)
            continue;
        if (writeInterval)
            t->setPropertyDouble(IntervalProperty, written);
        if (writeMiddle)
            t->setPropertyDouble(MiddleProperty, middle);
    }
    _shown_interval = interval;
    _shown_middle = middle;
    if (writeInterval)
        vEnvironment::setPropertyDouble(IntervalProperty, written);
    if (writeMiddle)
        vEnvironment::setPropertyDouble(MiddleProperty, middle);
}

void LinePropertiesControl::_control_value_changed(IntervalControl* control)
{
    _interval_edit->setText(QStringLiteral("%1").arg(control->intervalValue(), 0, 'g'));
}

void LinePropertiesControl::_control_editing_finished(IntervalControl*)
{
    valuesChanged();
    editingFinished();
}

void LinePropertiesControl::_control_editing_started(IntervalControl*)
{
    editingStarted();
}

void LinePropertiesControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}

void LinePropertiesControl::on_intervalEdit_editingFinished()
{
    bool ok = false;
    double value = _interval_edit->text().trimmed().toDouble(&ok);
    // Text that is no number counts as 0, which valuesChanged raises to the minimum when it
    // writes.
    if (!ok)
        value = 0.0;
    // Leaving the field without a new number ends here, with no write and no undo step.
    if (value == _interval_control->intervalValue())
        return;
    _interval_control->setIntervalValue(value);
    valuesChanged();
    editingFinished();
}

void LinePropertiesControl::on_positionControl_currentIndexChanged(int)
{
    valuesChanged();
    editingFinished();
}
