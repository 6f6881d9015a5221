/*
 * Pairs a number field with a RiseControl scale. The scale holds the value and the field mirrors
 * it: _show_rise copies from scale to field, and on_riseEdit_editingFinished carries a typed
 * number back. The scale's signals are passed on as this widget's own, so users need not connect
 * to the scale.
 */
#include "legacy/RiseAdvancedControl.h"

#include "legacy/RiseControl.h"
#include "model/FontSubstitutions.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

RiseAdvancedControl::RiseAdvancedControl(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RiseAdvancedControl"));
    resize(221, 23);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMaximumHeight(23);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    _rise_edit = new QDoubleSpinBox(this);
    _rise_edit->setObjectName(QStringLiteral("riseEdit"));
    _rise_edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    // Wide enough for a signed value with its two decimals.
    _rise_edit->setFixedWidth(std::max(30, _rise_edit->fontMetrics().horizontalAdvance(QStringLiteral("-10.00")) + 8));
    _rise_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _rise_edit->setRange(-10, 10);
    layout->addWidget(_rise_edit);
    auto* scaleColumn = new QVBoxLayout;
    scaleColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    scaleColumn->setContentsMargins(0, -1, -1, -1);
    _rise_control = new RiseControl(this);
    _rise_control->setObjectName(QStringLiteral("riseControl"));
    _rise_control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _rise_control->setMaximumHeight(20);
    scaleColumn->addWidget(_rise_control);
    layout->addLayout(scaleColumn);
    layout->setStretch(1, 100);
    QMetaObject::connectSlotsByName(this);

    _show_rise();
    // Connected before the forwarding below, so the field already shows the new value when outside
    // listeners hear of it.
    connect(_rise_control, &RiseControl::valueChanged, this, &RiseAdvancedControl::_rise_control_value_changed);
    connect(_rise_control, &RiseControl::valueChanged, this, &RiseAdvancedControl::valueChanged);
    connect(_rise_control, &RiseControl::editingFinished, this, &RiseAdvancedControl::editingFinished);
    connect(_rise_control, &RiseControl::editingStarted, this, &RiseAdvancedControl::editingStarted);
}

RiseAdvancedControl::~RiseAdvancedControl() = default;

void RiseAdvancedControl::_show_rise()
{
    // The field offers the scale's whole range.
    const double m = _rise_control->maxRise();
    _rise_edit->setRange(-m, m);
    // The range has to be set first, because a spin box clamps: with a limit raised from 10 to 20,
    // a rise of 15 would otherwise show as 10.
    _rise_edit->setValue(_rise_control->rise());
    // Read back from the field, since the spin box rounds to its two decimals: a rise of 1.234 is
    // remembered as 1.23.
    _shown = _rise_edit->value();
}

void RiseAdvancedControl::setRise(double r)
{
    _rise_control->setRise(r);
    _show_rise();
}

void RiseAdvancedControl::setMaxRise(double m)
{
    _rise_control->setMaxRise(m);
}

void RiseAdvancedControl::setColor(const QColor& color)
{
    _rise_control->setColor(color);
}

void RiseAdvancedControl::_rise_control_value_changed(RiseControl*)
{
    _show_rise();
}

void RiseAdvancedControl::on_riseEdit_editingFinished()
{
    const double value = _rise_edit->value();
    // The field also finishes editing when it merely loses focus. If it shows 1.23 for a rise of
    // 1.234, the first test stops the rounded number from replacing the exact one.
    if (value == _shown || value == _rise_control->rise())
        return;
    _rise_control->setRise(value);
    // Reads the value back, so the field shows what the scale holds after the call.
    _show_rise();
    // Emitted on the scale, so its own listeners hear it too; the connection made in the
    // constructor passes it on from this widget.
    emit _rise_control->editingFinished(_rise_control);
}
