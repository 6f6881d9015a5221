/*
 * Wraps one spin box so that its owner hears of changes by property id. The box's valueChanged and
 * editingFinished both lead to _update_value, which compares with _last_value and passes each new
 * number on once. Loading through setProperty blocks the box's signals and resets that reference,
 * so a reload stays silent.
 */
#include "legacy/DoubleSpinControl.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>

DoubleSpinControl::DoubleSpinControl(QWidget* parent) : QFrame(parent)
{
    _build_form();
}

DoubleSpinControl::DoubleSpinControl(uint prop_id, double value, double step, double minimum, double maximum,
                                     int decimals, const QString& units, QWidget* parent)
    : QFrame(parent)
{
    _build_form();
    setProperty(prop_id, value, step, minimum, maximum, decimals, units);
}

DoubleSpinControl::~DoubleSpinControl() = default;

void DoubleSpinControl::_build_form()
{
    setObjectName(QStringLiteral("DoubleSpinControl"));
    resize(128, 25);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(tr("Frame"));
    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setSpacing(0);
    _layout->setContentsMargins(0, 0, 0, 0);
    _spin_box = new QDoubleSpinBox(this);
    _spin_box->setObjectName(QStringLiteral("spinBox"));
    _spin_box->setMinimumWidth(90);
    _spin_box->setMaximumWidth(90);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    _spin_box->setFont(font);
    _spin_box->setWrapping(false);
    _spin_box->setDecimals(1);
    _spin_box->setSuffix(QStringLiteral("%"));
    _layout->addWidget(_spin_box);
    _layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Binds the on_spinBox_ slots by object name, so the child must already exist and be called
    // spinBox.
    QMetaObject::connectSlotsByName(this);
}

void DoubleSpinControl::setProperty(uint prop_id, double value, double step, double minimum, double maximum,
                                    int decimals, const QString& units)
{
    _prop_id = prop_id;
    _last_value = value;
    // Showing a value is no edit: the box's own adjustments (a clamp to the
    // range, a rounding to the decimals) report nothing.
    const QSignalBlocker block(_spin_box);
    // Decimals and range go in before the value, because the box rounds and clamps by the settings
    // then in force: 250 set under an earlier maximum of 100 would stay 100 even if the new
    // maximum is 500.
    _spin_box->setDecimals(decimals);
    _spin_box->setMinimum(minimum);
    _spin_box->setMaximum(maximum);
    _spin_box->setSingleStep(step);
    _spin_box->setValue(value);
    _spin_box->setSuffix(QStringLiteral(" ") + units);
    // A stored value outside the range shows clamped; it is written only once
    // the user changes the box.
    _last_value = _spin_box->value();
}

void DoubleSpinControl::on_spinBox_valueChanged(double)
{
    emit editingStarted(this);
    _update_value();
}

void DoubleSpinControl::on_spinBox_editingFinished()
{
    _update_value();
    emit editingFinished(_prop_id, this);
}

void DoubleSpinControl::_update_value()
{
    const double value = _spin_box->value();
    // Both numbers were read back from the box, already rounded, so exact comparison holds; the
    // call at the end of an edit usually stops here.
    if (value == _last_value)
        return;
    _last_value = value;
    emit valueChanged(_prop_id, value);
}
