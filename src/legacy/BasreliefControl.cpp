/*
 * Edits the rise, trembling, smoothing and on/off switch of the basrelief in a set of strokes
 * templates. updateControls loads one template into the controls and records its values in the
 * _last_ fields; valuesChanged later compares the controls with them and writes just the settings
 * that differ into the templates of objects(). For the two boxes a difference is not enough: a
 * _chosen flag must say that the user set the value. Typed text first waits under a _typed flag
 * until the event filter sees Return or a loss of focus and calls _commit_typed.
 */
#include "legacy/BasreliefControl.h"

#include "legacy/RiseAdvancedControl.h"
#include "legacy/RiseControl.h"
#include "model/FontSubstitutions.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int UndoCode = 15;

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && StrokesTemplateData::isTemplateType(object->objectType());
}

// Keeps six significant digits, so the text can differ from the stored number: 1.5 stays "1.5",
// but 0.1234567 becomes "0.123457".
QString numberText(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'g');
}

// Item 0 means no effect and item 1 carries the number in its text. _trembling, _smoothing and the
// index slots rely on this order.
QComboBox* makeBox(QWidget* parent, const char* name, const QString& tip, const char* noIcon,
                   const char* valueIcon, const QString& valueText)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItem(QIcon(QString::fromLatin1(noIcon)), BasreliefControl::tr("no"));
    box->addItem(QIcon(QString::fromLatin1(valueIcon)), valueText);
    box->setToolTip(tip);
    box->setEditable(false);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    box->setIconSize(QSize(16, 16));
    box->setFrame(true);
    box->setMaximumSize(60, 24);
    box->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    box->setStyleSheet(QString());
    return box;
}

} // namespace

BasreliefControl::BasreliefControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BasreliefControl"));
    resize(286, 26);
    setMaximumHeight(26);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* riseColumn = new QVBoxLayout;
    riseColumn->setObjectName(QStringLiteral("verticalLayout"));
    _rise_advanced_control = new RiseAdvancedControl(this);
    _rise_advanced_control->setObjectName(QStringLiteral("riseAdvancedControl"));
    _rise_advanced_control->setMinimumWidth(80);
    _rise_advanced_control->setMaximumHeight(26);
    riseColumn->addWidget(_rise_advanced_control);
    layout->addLayout(riseColumn);
    auto* tremblingColumn = new QVBoxLayout;
    tremblingColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    _trembling_box = makeBox(this, "tremblingBox", tr("Trembling"), ":/images/resources/straight.png",
                             ":/images/resources/trembling.png", QStringLiteral("1"));
    tremblingColumn->addWidget(_trembling_box);
    layout->addLayout(tremblingColumn);
    auto* smoothColumn = new QVBoxLayout;
    smoothColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    _smooth_box = makeBox(this, "smoothBox", tr("Smoothing"), ":/images/resources/curv_hard_thickness.png",
                          ":/images/resources/curv_smooth_thickness.png", QStringLiteral("5"));
    _smooth_box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    smoothColumn->addWidget(_smooth_box);
    layout->addLayout(smoothColumn);
    auto* switchColumn = new QVBoxLayout;
    switchColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    _basrelief_switcher = new QToolButton(this);
    _basrelief_switcher->setObjectName(QStringLiteral("basreliefSwitcher"));
    _basrelief_switcher->setMaximumSize(20, 20);
    _basrelief_switcher->setCheckable(true);
    QIcon power;
    power.addFile(QStringLiteral(":/images/resources/control_power.png"), QSize(), QIcon::Normal, QIcon::Off);
    power.addFile(QStringLiteral(":/images/resources/control_power_blue.png"), QSize(), QIcon::Normal, QIcon::On);
    _basrelief_switcher->setIcon(power);
    switchColumn->addWidget(_basrelief_switcher);
    layout->addLayout(switchColumn);
    layout->setStretch(0, 100);
    // Binds the on_..._ slots by object name, so the names given to the two boxes and the switch
    // above are part of the wiring.
    QMetaObject::connectSlotsByName(this);

    connect(_rise_advanced_control, &RiseAdvancedControl::editingStarted, this,
            &BasreliefControl::_rise_control_editing_started);
    connect(_rise_advanced_control, &RiseAdvancedControl::editingFinished, this,
            &BasreliefControl::_rise_control_editing_finished);
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this, &BasreliefControl::_changed_object);
    // Covers the boxes themselves; a line edit exists only while its box is editable, so
    // _make_editable adds the filter there.
    _trembling_box->installEventFilter(this);
    _smooth_box->installEventFilter(this);
}

BasreliefControl::~BasreliefControl() = default;

// Leaving the editable state destroys the line edit, so each return to it brings a new one that
// needs its completer removed and the filter installed again. When the state already fits, the
// early return keeps the present line edit and its text.
void BasreliefControl::_make_editable(QComboBox* box, bool editable)
{
    if (box->isEditable() == editable)
        return;
    const QSignalBlocker blocker(box);
    box->setEditable(editable);
    if (editable) {
        // Inline completion would turn a typed 1 into an item's 1.5.
        box->setCompleter(nullptr);
        box->lineEdit()->installEventFilter(this);
    }
}

void BasreliefControl::updateControls(const TGraphicsBase& object)
{
    if (!isTemplate(object))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    {
        // Without the blockers, filling the boxes would run their index slots, which set the
        // _chosen flags and call valuesChanged as if the user had made an edit.
        const QSignalBlocker trembling(_trembling_box);
        const QSignalBlocker smoothing(_smooth_box);
        _rise_advanced_control->setMaxRise(t->bsrf_rise);
        _rise_advanced_control->setRise(t->bsrf_rise);
        _rise_advanced_control->setColor(QColor::fromRgba(t->color()));
        {
            const QSignalBlocker blocker(_basrelief_switcher);
            _basrelief_switcher->setChecked(t->enbl_basrelief);
        }
        if (t->bsrf_random != 0) {
            _trembling_box->setCurrentIndex(1);
            // The text is set before the box becomes editable, because a new line edit starts out
            // with the current item's text.
            _trembling_box->setItemText(1, numberText(t->bsrf_random));
            _make_editable(_trembling_box, true);
        } else {
            _trembling_box->setCurrentIndex(0);
            _make_editable(_trembling_box, false);
        }
        if (t->bsrf_smoothness != 0) {
            _smooth_box->setCurrentIndex(1);
            _smooth_box->setItemText(1, QStringLiteral("%1").arg(t->bsrf_smoothness));
            _make_editable(_smooth_box, true);
        } else {
            _smooth_box->setCurrentIndex(0);
            _make_editable(_smooth_box, false);
        }
    }
    _set_enabled(t->enbl_basrelief);
    // The exact stored values are kept here, not the rounded ones on display, and flags left from
    // an earlier object are dropped so that they cannot write into this one.
    _last_rise = t->bsrf_rise;
    _last_enabled = t->enbl_basrelief;
    _last_random = t->bsrf_random;
    _last_smooth = t->bsrf_smoothness;
    _random_chosen = _smooth_chosen = false;
    _random_typed = _smooth_typed = false;
}

// The switch itself is left out, otherwise a basrelief turned off could not be turned on again
// here.
void BasreliefControl::_set_enabled(bool enabled)
{
    _rise_advanced_control->setEnabled(enabled);
    _trembling_box->setEnabled(enabled);
    _smooth_box->setEnabled(enabled);
}

// Reads the item's text rather than the line edit, so a half-typed number does not count until
// _commit_typed has copied it into the item. "no" and unreadable text both give 0.
double BasreliefControl::_trembling() const
{
    if (_trembling_box->currentIndex() != 1)
        return 0.0;
    bool ok = false;
    const double v = _trembling_box->itemText(1).toDouble(&ok);
    return ok ? v : 0.0;
}

int BasreliefControl::_smoothing() const
{
    if (_smooth_box->currentIndex() != 1)
        return 0;
    bool ok = false;
    const int v = _smooth_box->itemText(1).toInt(&ok, 10);
    return ok ? v : 0;
}

// Writes a setting only if it changed, so templates that differ in the other settings keep their
// own values. The _chosen flags guard against rounding: with 0.1234567 stored and "0.123457"
// shown, a change of rise alone would otherwise find the trembling different and overwrite it.
void BasreliefControl::valuesChanged()
{
    const double rise = _rise_advanced_control->scale()->rise();
    const bool enabled = _basrelief_switcher->isChecked();
    const int smooth = _smoothing();
    const double random = _trembling();
    const bool riseChanged = rise != _last_rise;
    const bool enabledChanged = enabled != _last_enabled;
    const bool smoothChanged = _smooth_chosen && smooth != _last_smooth;
    const bool randomChanged = _random_chosen && random != _last_random;
    // The flags count for one call; left set, they would let a later, unrelated edit write the
    // box's value.
    _random_chosen = _smooth_chosen = false;
    if (!riseChanged && !enabledChanged && !smoothChanged && !randomChanged)
        return;
    // Called before the loop, while the templates still hold their old values.
    storeUndo(tr("Edit basrelief"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (!isTemplate(object))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        if (riseChanged)
            t->bsrf_rise = rise;
        if (smoothChanged)
            t->bsrf_smoothness = smooth;
        if (randomChanged)
            t->bsrf_random = random;
        if (enabledChanged)
            t->enbl_basrelief = enabled;
        t->needBasrelief = true;
        t->doChanged_s();
    }
    // The new values become the baseline, so calling again with the same controls stores no second
    // undo.
    if (riseChanged)
        _last_rise = rise;
    if (enabledChanged)
        _last_enabled = enabled;
    if (smoothChanged)
        _last_smooth = smooth;
    if (randomChanged)
        _last_random = random;
}

void BasreliefControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}

void BasreliefControl::_rise_control_editing_started(RiseControl*)
{
    editingStarted();
}

void BasreliefControl::_rise_control_editing_finished(RiseControl*)
{
    // The rise is written before the edit is closed, so the write still belongs to it.
    valuesChanged();
    editingFinished();
}

void BasreliefControl::on_basreliefSwitcher_clicked(bool checked)
{
    _set_enabled(checked);
    valuesChanged();
    editingFinished();
}

// Picking the value item writes its number at once but leaves the edit open, since the user may go
// on to type another; "no" leaves nothing to type and closes it. Text typed earlier but not yet
// committed is forgotten.
void BasreliefControl::on_tremblingBox_currentIndexChanged(int index)
{
    _make_editable(_trembling_box, index > 0);
    _random_chosen = true;
    _random_typed = false;
    valuesChanged();
    if (index == 0)
        editingFinished();
}

void BasreliefControl::on_smoothBox_currentIndexChanged(int index)
{
    _make_editable(_smooth_box, index > 0);
    _smooth_chosen = true;
    _smooth_typed = false;
    valuesChanged();
    if (index == 0)
        editingFinished();
}

void BasreliefControl::on_tremblingBox_editTextChanged(const QString& text)
{
    // Written at Return or when the box loses the focus: a number typed
    // digit by digit is one edit.
    bool ok = false;
    text.toDouble(&ok);
    // Choosing the value item also puts its text into the line edit and leads here; the comparison
    // keeps that from counting as typing.
    if (ok && text != _trembling_box->itemText(1))
        _random_typed = true;
}

// Works like the trembling slot but takes whole numbers only: "1.5" does not parse and raises no
// flag.
void BasreliefControl::on_smoothBox_editTextChanged(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    if (ok && text != _smooth_box->itemText(1))
        _smooth_typed = true;
}

// Moves a typed number into the value item and has valuesChanged write it. Returns true when a
// readable number was passed on, even if it equals the last one, and the caller then closes the
// edit.
bool BasreliefControl::_commit_typed(QComboBox* box)
{
    bool& typed = box == _trembling_box ? _random_typed : _smooth_typed;
    if (!typed || !box->isEditable())
        return false;
    // Cleared before anything else: on Return, clearFocus causes a focus loss that leads back
    // here, and the second call must find nothing to commit.
    typed = false;
    const QString text = box->lineEdit()->text();
    bool ok = false;
    if (box == _trembling_box) {
        const double v = text.toDouble(&ok);
        // The flag may stem from an earlier readable text: after typing 12 and then emptying the
        // field it is still set, and the item keeps its old number.
        if (!ok)
            return false;
        // Setting the item also rewrites the line edit, "2.50" turning into "2.5" for example, and
        // this must not be reported as new typing.
        const QSignalBlocker blocker(box);
        box->setItemText(1, numberText(v));
        _random_chosen = true;
    } else {
        const int v = text.toInt(&ok, 10);
        if (!ok)
            return false;
        const QSignalBlocker blocker(box);
        box->setItemText(1, QStringLiteral("%1").arg(v));
        _smooth_chosen = true;
    }
    valuesChanged();
    return true;
}

// Handles events of the two boxes and of their line edits alike by first mapping the watched
// object to its box; other objects go to the base class.
bool BasreliefControl::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* box = nullptr;
    if (watched == _trembling_box || (_trembling_box->lineEdit() && watched == _trembling_box->lineEdit()))
        box = _trembling_box;
    else if (watched == _smooth_box || (_smooth_box->lineEdit() && watched == _smooth_box->lineEdit()))
        box = _smooth_box;
    if (!box)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _commit_typed(box);
            box->clearFocus();
            // Called even when nothing was typed, because picking the value item left the edit
            // open.
            editingFinished();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == box) {
        // Here the edit is closed only after a real commit, so merely passing the focus through a
        // box does nothing.
        if (_commit_typed(box))
            editingFinished();
    }
    return QWidget::eventFilter(watched, event);
}
