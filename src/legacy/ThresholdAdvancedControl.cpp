/*
 * Couples a number field to a threshold scale so that either can set the grey level. The scale
 * holds the only copy of the value: the getters read it there, and the field is rewritten from it.
 * Drags arrive through the scale's valueChanged, typed numbers through the field's
 * editingFinished, and the scale's signals are passed on to this widget's listeners.
 */
#include "legacy/ThresholdAdvancedControl.h"

#include "legacy/ThresholdControl.h"
#include "model/FontSubstitutions.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

ThresholdAdvancedControl::ThresholdAdvancedControl(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThresholdAdvancedControl"));
    resize(272, 26);
    setMinimumHeight(26);
    setMaximumHeight(26);
    setWindowTitle(tr("Form"));

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setObjectName(QStringLiteral("verticalLayout"));
    fieldColumn->setContentsMargins(0, -1, -1, -1);
    _threshold_edit = new QLineEdit(this);
    _threshold_edit->setObjectName(QStringLiteral("thresholdEdit"));
    // Three digits need the width the form's 25 would refuse them.
    _threshold_edit->setMinimumWidth(30);
    _threshold_edit->setMaximumWidth(30);
    _threshold_edit->setFont(FontSubstitutions::font(QStringLiteral("Arial"), 8));
    _threshold_edit->setAlignment(Qt::AlignCenter);
    // Each 0 permits a digit without requiring it, so shorter numbers and an empty field are
    // accepted as well.
    _threshold_edit->setInputMask(QStringLiteral("000"));
    _threshold_edit->setText(QStringLiteral("255"));
    fieldColumn->addWidget(_threshold_edit);
    layout->addLayout(fieldColumn);
    auto* scaleColumn = new QVBoxLayout;
    scaleColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    scaleColumn->setContentsMargins(0, -1, 2, -1);
    _threshold_control = new ThresholdControl(this);
    _threshold_control->setObjectName(QStringLiteral("thresholdControl"));
    _threshold_control->setMinimumHeight(26);
    scaleColumn->addWidget(_threshold_control);
    layout->addLayout(scaleColumn);
    // Item 1 is the scale's column: it takes the spare width while the field stays at 30.
    layout->setStretch(1, 100);
    // Binds on_thresholdEdit_editingFinished() by the object name "thresholdEdit". The field must
    // exist and bear that name before this call; renaming either side breaks the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);

    _threshold_edit->setText(QString::number(_threshold_control->threshold()));
    // Connected before the relay below: Qt calls slots in order of connection, so the field
    // already shows the new level when outside listeners hear of it.
    connect(_threshold_control, &ThresholdControl::valueChanged, this,
            &ThresholdAdvancedControl::_threshold_control_value_changed);
    connect(_threshold_control, &ThresholdControl::valueChanged, this, &ThresholdAdvancedControl::valueChanged);
    connect(_threshold_control, &ThresholdControl::editingFinished, this,
            &ThresholdAdvancedControl::editingFinished);
    connect(_threshold_control, &ThresholdControl::editingStarted, this,
            &ThresholdAdvancedControl::editingStarted);
}

ThresholdAdvancedControl::~ThresholdAdvancedControl() = default;

void ThresholdAdvancedControl::setThreshold(int threshold)
{
    _threshold_control->setThreshold(threshold);
    // Read back from the scale, which clamps: 300 is shown as 255.
    _threshold_edit->setText(QString::number(_threshold_control->threshold()));
}

void ThresholdAdvancedControl::setInverted(bool inverted)
{
    _threshold_control->setInverted(inverted);
}

void ThresholdAdvancedControl::setColor(const QColor& color)
{
    _threshold_control->_color = color;
}

int ThresholdAdvancedControl::threshold() const
{
    return _threshold_control->threshold();
}

bool ThresholdAdvancedControl::inverted() const
{
    return _threshold_control->isInverted();
}

void ThresholdAdvancedControl::_threshold_control_value_changed(ThresholdControl* control)
{
    _threshold_edit->setText(QStringLiteral("%1").arg(control->threshold()));
}

void ThresholdAdvancedControl::on_thresholdEdit_editingFinished()
{
    // The field takes three digits, a grey level only goes to 255.
    const int value = std::min(std::max(_threshold_edit->text().toInt(), 0), 255);
    // An empty field reads as 0 and 999 becomes 255; the text is rewritten to show the value in
    // force.
    _threshold_edit->setText(QString::number(value));
    // The field also reports when it merely loses focus, so an unchanged level must end here or it
    // would count as an edit.
    if (value == _threshold_control->threshold())
        return;
    _threshold_control->setThreshold(value);
    // Emitted on the scale itself, so that its direct listeners hear it and the relay carries it
    // to this widget's own. setThreshold() sends no signal.
    emit _threshold_control->editingFinished(_threshold_control);
}
