/*
 * Joins a DashControl scale with two text fields for its minimum and maximum. The scale owns both
 * numbers: a drag or setMinMax flows from it into the fields through _show_values, and a finished
 * field flows back through _confirm. The scale's signals are relayed outward, so an owner connects
 * to this widget alone and hears the end of a drag and a typed length through the same signal.
 */
#include "legacy/DashAdvancedControl.h"

#include "legacy/DashControl.h"
#include "model/FontSubstitutions.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The text a field shows for a length: the shortest general form.
QString lengthText(double v)
{
    // Six significant digits, so 12.3456789 shows as 12.3457.
    return QStringLiteral("%1").arg(v, 0, 'g');
}

// The length a field holds: the scale's own value while the field still
// shows it (its text has only six digits of it), else the number typed;
// an unreadable text reads as 0.
double fieldValue(const QLineEdit* edit, double shown)
{
    // Comparing texts detects an untouched field: with 12.3456789 shown as 12.3457, confirming the
    // other field keeps the full value instead of the rounded one.
    if (edit->text() == lengthText(shown))
        return shown;
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    return ok ? v : 0.0;
}

QLineEdit* makeLengthEdit(QWidget* parent, const char* name, const QString& tip)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(25);
    edit->setMaximumWidth(30);
    edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    edit->setAlignment(Qt::AlignCenter);
    // Any length the scale can hold, in plain or exponent form: a mask of
    // one whole digit could neither show nor take 12.5.
    auto* validator = new QDoubleValidator(0.0, 1e9, 6, edit);
    validator->setNotation(QDoubleValidator::ScientificNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setToolTip(tip);
    return edit;
}

} // namespace

DashAdvancedControl::DashAdvancedControl(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DashAdvancedControl"));
    resize(244, 26);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMaximumHeight(26);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* minColumn = new QVBoxLayout;
    minColumn->setObjectName(QStringLiteral("verticalLayout"));
    _min_edit = makeLengthEdit(this, "minEdit", tr("Minimum length"));
    minColumn->addWidget(_min_edit);
    layout->addLayout(minColumn);
    auto* scaleColumn = new QVBoxLayout;
    scaleColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    _dash_control = new DashControl(this);
    _dash_control->setObjectName(QStringLiteral("dashControl"));
    scaleColumn->addWidget(_dash_control);
    layout->addLayout(scaleColumn);
    auto* maxColumn = new QVBoxLayout;
    maxColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    _max_edit = makeLengthEdit(this, "maxEdit", tr("Maximum lenght"));
    maxColumn->addWidget(_max_edit);
    layout->addLayout(maxColumn);
    layout->setStretch(1, 100);
    // Ties the editingFinished signals of minEdit and maxEdit to their slots by object name;
    // renaming either field cuts it off.
    QMetaObject::connectSlotsByName(this);

    _show_values();
    // Connected ahead of the relay below: slots run in connection order, so the fields already
    // show the new length when outside listeners hear valueChanged.
    connect(_dash_control, &DashControl::valueChanged, this, &DashAdvancedControl::_dash_control_value_changed);
    connect(_dash_control, &DashControl::valueChanged, this, &DashAdvancedControl::valueChanged);
    connect(_dash_control, &DashControl::editingFinished, this, &DashAdvancedControl::editingFinished);
    connect(_dash_control, &DashControl::editingStarted, this, &DashAdvancedControl::editingStarted);
}

DashAdvancedControl::~DashAdvancedControl() = default;

void DashAdvancedControl::setMinMax(double value, double maximum)
{
    // The scale's setMinMax emits nothing, so the fields have to be refreshed here.
    _dash_control->setMinMax(value, maximum);
    _show_values();
}

void DashAdvancedControl::setColor(const QColor& color)
{
    _dash_control->setColor(color);
}

void DashAdvancedControl::setTransparent(bool transparent)
{
    _dash_control->setTransparent(transparent);
}

void DashAdvancedControl::_show_values()
{
    _min_edit->setText(lengthText(_dash_control->value()));
    _max_edit->setText(lengthText(_dash_control->maximum()));
}

void DashAdvancedControl::_dash_control_value_changed(DashControl*)
{
    _show_values();
}

void DashAdvancedControl::_confirm()
{
    const double value = fieldValue(_min_edit, _dash_control->value());
    const double maximum = fieldValue(_max_edit, _dash_control->maximum());
    // A minimum of 5 with a maximum of 3 is not handed on; the scale keeps its last pair.
    if (value > maximum)
        return;
    // Pressing Return in an unchanged field also leads here and must not count as an edit.
    if (value == _dash_control->value() && maximum == _dash_control->maximum())
        return;
    _dash_control->setMinMax(value, maximum);
    // The setter is silent, so the scale's signal is raised here; the relay made in the
    // constructor passes it on as this widget's own.
    emit _dash_control->editingFinished(_dash_control);
}

void DashAdvancedControl::on_minEdit_editingFinished()
{
    _confirm();
}

void DashAdvancedControl::on_maxEdit_editingFinished()
{
    _confirm();
}
