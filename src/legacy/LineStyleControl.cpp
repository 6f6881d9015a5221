/*
 * Edits width curvature, terminals, cups and smoothing of the held templates through four combo
 * boxes. updateControls fills the boxes from one template and keeps the same numbers in _shown. A
 * new choice goes through _choice_changed, and a typed number through eventFilter and _confirm;
 * both end in valuesChanged, which collects the boxes, compares them with _shown and writes only
 * the fields that differ. Typed text counts only after _confirm has stored it as the text of the
 * box's second item, since _collect reads items and not the edit field.
 */
#include "legacy/LineStyleControl.h"

#include "model/FontSubstitutions.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int UndoCode = 14;

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && StrokesTemplateData::isTemplateType(object->objectType());
}

QComboBox* makeBox(QWidget* parent, const char* name, const QString& tip)
{
    auto* box = new QComboBox(parent);
    // The name is more than a label: connectSlotsByName finds the on_ slot of the box by it.
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    box->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    box->setStyleSheet(QString());
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    box->setIconSize(QSize(16, 16));
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFrame(true);
    return box;
}

QString terminalsText(double count)
{
    // The shortest form that reads back as the same double. _collect parses this text and compares
    // the result exactly, so a rounded form would look like an edit.
    return QString::number(count, 'g', QLocale::FloatingPointShortest);
}

// A count of terminal nodes: any number from 0 up, as the template keeps it.
bool readTerminals(const QString& text, double& value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // The conversion accepts words such as inf and nan, hence the test for a finite number. On
    // refusal value stays untouched, and _collect relies on that to keep the shown number.
    if (!ok || !std::isfinite(v) || v < 0)
        return false;
    value = v;
    return true;
}

// A smoothing window: a whole number from 0 up.
bool readSmoothing(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // Text such as 2.5, or a number too large for an int, fails the conversion and leaves value as
    // it was.
    if (!ok || v < 0)
        return false;
    value = v;
    return true;
}

} // namespace

LineStyleControl::LineStyleControl(QWidget* parent) : QWidget(parent), PropertiesBasics(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LineStyleControl"));
    resize(290, 28);
    setMaximumHeight(28);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    layout->addWidget(frame);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* columns = new QHBoxLayout(frame);
    columns->setObjectName(QStringLiteral("horizontalLayout_2"));
    columns->setSpacing(2);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* curvatureColumn = new QVBoxLayout();
    curvatureColumn->setObjectName(QStringLiteral("verticalLayout"));
    auto* terminalsColumn = new QVBoxLayout();
    terminalsColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* cupColumn = new QHBoxLayout();
    cupColumn->setObjectName(QStringLiteral("horizontalLayout_3"));
    cupColumn->setSpacing(0);
    auto* smoothColumn = new QVBoxLayout();
    smoothColumn->setObjectName(QStringLiteral("verticalLayout_3"));

    _curvature_box = makeBox(frame, "curvatureBox", tr("Curvature of thickness"));
    // Only this box takes the form's own point size; the others keep the 8 points from makeBox.
    QFont family = _curvature_box->font();
    family.setPointSizeF(font().pointSizeF());
    _curvature_box->setFont(family);
    _curvature_box->setMaximumSize(70, 26);
    // The item order is part of the data: the index chosen here is stored as width_mode, so the
    // pictures must not be reordered.
    for (const char* picture : {":/images/resources/curv_norm.png", ":/images/resources/curv_sqr.png",
                                ":/images/resources/curv_sqrt.png"})
        _curvature_box->addItem(QIcon(QString::fromLatin1(picture)), QString());

    _terminals_box = makeBox(frame, "terminalsBox", tr("Line terminals"));
    _terminals_box->setMaximumSize(70, 26);
    _terminals_box->addItem(QIcon(QStringLiteral(":/images/resources/line_no_terms.png")), tr("no"));
    // The second item carries the number itself. This 1 is only the starting text, which a loaded
    // or confirmed count replaces; the smoothing box treats its 5 the same way.
    _terminals_box->addItem(QIcon(QStringLiteral(":/images/resources/line_terms.png")), tr("1"));

    _cup_box = makeBox(frame, "curveCup", tr("Line cups"));
    _cup_box->setMaximumWidth(70);
    // The index is what the templates store for both ends: 0 for quad, 1 for round.
    _cup_box->addItem(QIcon(QStringLiteral(":/images/resources/style_quad_cup_black.png")), tr("quad"));
    _cup_box->addItem(QIcon(QStringLiteral(":/images/resources/style_round_cup_black.png")), tr("round"));
    _cup_box->setCurrentIndex(0);

    _smooth_box = makeBox(frame, "smoothThicknessBox", tr("Smoothing"));
    _smooth_box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _smooth_box->setMaximumSize(70, 26);
    _smooth_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_hard_thickness.png")), tr("no"));
    _smooth_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_smooth_thickness.png")), tr("5"));

    curvatureColumn->addWidget(_curvature_box);
    terminalsColumn->addWidget(_terminals_box);
    cupColumn->addWidget(_cup_box);
    smoothColumn->addWidget(_smooth_box);
    columns->addLayout(curvatureColumn);
    columns->addLayout(terminalsColumn);
    columns->addLayout(cupColumn);
    columns->addLayout(smoothColumn);

    _terminals_box->installEventFilter(this);
    _smooth_box->installEventFilter(this);
    // Called after the boxes are filled, since adding the first item changes the current index and
    // would otherwise run the slots during construction.
    QMetaObject::connectSlotsByName(this);
    connect(vEnvironment::instance(), &vEnvironment::changedTemplate, this, &LineStyleControl::_changed_object);
}

LineStyleControl::~LineStyleControl()
{
    // The boxes lose the focus as they go; that is no confirmation.
    _terminals_box->removeEventFilter(this);
    _smooth_box->removeEventFilter(this);
}

// An object that is no template leaves the boxes and _shown as they were.
void LineStyleControl::updateControls(const TGraphicsBase& object)
{
    if (!isTemplate(object))
        return;
    StrokesTemplateData* t = TStrokesTemplate(object).data();
    // Filling the boxes must not count as editing: an unblocked index change would reach
    // valuesChanged while _shown is only partly loaded.
    const QSignalBlocker curvature(_curvature_box);
    const QSignalBlocker terminals(_terminals_box);
    const QSignalBlocker cup(_cup_box);
    const QSignalBlocker smooth(_smooth_box);

    _curvature_box->setCurrentIndex(t->width_mode);
    _shown.curvature = t->width_mode;
    // A template that always has round cups is shown and recorded as round whatever its own field
    // says, so editing another box does not overwrite that field. Only the front cup is read; a
    // differing back cup stays until the user changes the cup box.
    _shown.cap = t->alwaysRoundCups() ? 1 : t->curve_cup_front;
    _cup_box->setCurrentIndex(_shown.cap);

    _shown.terminals = t->null_tails_count;
    if (t->null_tails_count != 0) {
        _terminals_box->setCurrentIndex(1);
        _terminals_box->setItemText(1, terminalsText(t->null_tails_count));
        // _choice_changed does not run while signals are blocked, so the field for typing is
        // opened here. The item text is set first, so that the field starts with the loaded
        // number.
        _set_editable(_terminals_box, true);
    } else {
        _terminals_box->setCurrentIndex(0);
    }

    _shown.smoothing = t->smooth_width;
    if (t->smooth_width != 0) {
        _smooth_box->setCurrentIndex(1);
        _smooth_box->setItemText(1, QString::number(t->smooth_width));
        _set_editable(_smooth_box, true);
    } else {
        _smooth_box->setCurrentIndex(0);
    }
}

// Starts from _shown, so a box that gives no usable answer counts as unchanged. A width_mode of 5,
// for example, has no item and leaves the index at -1; the collected curvature is then still 5 and
// is not written.
LineStyleControl::Values LineStyleControl::_collect() const
{
    Values values = _shown;
    if (_curvature_box->currentIndex() >= 0)
        values.curvature = _curvature_box->currentIndex();
    if (_cup_box->currentIndex() >= 0)
        values.cap = _cup_box->currentIndex();
    // The second items hold numbers this form wrote there itself.
    if (_terminals_box->currentIndex() == 0)
        values.terminals = 0;
    else if (_terminals_box->currentIndex() == 1)
        readTerminals(_terminals_box->itemText(1), values.terminals);
    if (_smooth_box->currentIndex() == 0)
        values.smoothing = 0;
    else if (_smooth_box->currentIndex() == 1)
        readSmoothing(_smooth_box->itemText(1), values.smoothing);
    return values;
}

// Templates in the list may differ in the settings that were not touched, so each field has its
// own flag. Changing only the smoothing from 0 to 5 leaves every template's curvature, cups and
// terminals alone.
void LineStyleControl::valuesChanged()
{
    const Values now = _collect();
    const bool curvature = now.curvature != _shown.curvature;
    const bool cap = now.cap != _shown.cap;
    const bool terminals = now.terminals != _shown.terminals;
    const bool smoothing = now.smoothing != _shown.smoothing;
    if (!curvature && !cap && !terminals && !smoothing)
        return;
    // Updated before anything is written or reported, so a nested call finds no difference and
    // returns.
    _shown = now;
    // Must come before the loop, while the templates still hold their old values.
    storeUndo(tr("Edit style"), UndoCode);
    for (const TGraphicsBase& object : objects()) {
        if (!isTemplate(object))
            continue;
        StrokesTemplateData* t = TStrokesTemplate(object).data();
        if (curvature)
            t->width_mode = now.curvature;
        if (cap) {
            t->curve_cup_front = now.cap;
            t->curve_cup_back = now.cap;
        }
        if (terminals)
            t->null_tails_count = now.terminals;
        if (smoothing)
            t->smooth_width = now.smoothing;
        // The width follows from the continuity step on; the sources stay.
        t->needContinuity = true;
        t->needThickness = true;
        t->doChanged_s();
    }
    editingFinished();
}

// Does nothing when the state already fits, which spares a text being typed. Each switch to
// editable makes Qt create a new edit field with a completer of its own, so the settings below are
// applied again every time.
void LineStyleControl::_set_editable(QComboBox* box, bool editable)
{
    if (box->isEditable() == editable)
        return;
    box->setEditable(editable);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        // Completing "3" to "35" from the item would write what nobody typed.
        box->setCompleter(nullptr);
    }
}

// Choosing the second item writes the number it already holds at once. Picking it in a fresh
// smoothing box writes 5; typing 8 and confirming then writes 8 as a second undo step. An index
// below 0 means no selection and is ignored.
void LineStyleControl::_choice_changed(QComboBox* box, int index)
{
    if (index < 0)
        return;
    if (box == _terminals_box || box == _smooth_box)
        _set_editable(box, index > 0);
    valuesChanged();
}

void LineStyleControl::on_curvatureBox_currentIndexChanged(int index)
{
    _choice_changed(_curvature_box, index);
}

void LineStyleControl::on_terminalsBox_currentIndexChanged(int index)
{
    _choice_changed(_terminals_box, index);
}

void LineStyleControl::on_curveCup_currentIndexChanged(int index)
{
    _choice_changed(_cup_box, index);
}

void LineStyleControl::on_smoothThicknessBox_currentIndexChanged(int index)
{
    _choice_changed(_smooth_box, index);
}

// Acts only while the second item is current and open for typing, so it may be called again after
// the box has gone back to its first item.
void LineStyleControl::_confirm(QComboBox* box)
{
    if (!box->isEditable() || box->currentIndex() != 1)
        return;
    const QString typed = box->currentText();
    QString text;
    bool none = false;
    if (box == _terminals_box) {
        double value = 0;
        if (readTerminals(typed, value)) {
            // The number is written back in its standard form, so 2.50 becomes 2.5 and a smoothing
            // of 07 becomes 7.
            text = terminalsText(value);
            none = value == 0;
        }
    } else {
        int value = 0;
        if (readSmoothing(typed, value)) {
            text = QString::number(value);
            none = value == 0;
        }
    }
    if (text.isEmpty()) {
        // Not a number: the box shows what the templates hold again.
        box->setEditText(box->itemText(1));
        return;
    }
    if (none) {
        // Nought is the first item's setting.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(0);
        _set_editable(box, false);
    } else {
        // The item text has to change before valuesChanged runs, because _collect reads the number
        // from there.
        box->setItemText(1, text);
        box->setEditText(text);
    }
    valuesChanged();
}

// Both ways of confirming can follow one another: Return calls _confirm, and clearFocus then
// brings a FocusOut that calls it again. The second call finds the number already in _shown, or
// the box no longer editable, and writes nothing.
bool LineStyleControl::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = watched == _terminals_box ? _terminals_box : watched == _smooth_box ? _smooth_box : nullptr;
    if (!box)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _confirm(box);
            box->clearFocus();
            // The key release is used up here, whereas a FocusOut goes on to the box, which needs
            // it for its own handling.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the box's own list is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            _confirm(box);
    }
    return QWidget::eventFilter(watched, event);
}

// Passes on the old and new template when one replaces another, so that later edits go to the one
// now in use.
void LineStyleControl::_changed_object(const TGraphicsBase& oldObject, const TGraphicsBase& newObject)
{
    changeObject(oldObject, newObject);
}
