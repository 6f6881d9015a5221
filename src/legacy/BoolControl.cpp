/*
 * Builds a frame with one check box and reports the user's clicks on it under a stored property
 * id. Loading a value goes through setChecked, which does not emit clicked, so only a click
 * reaches the signals.
 */
#include "legacy/BoolControl.h"

#include <QCheckBox>
#include <QHBoxLayout>

BoolControl::BoolControl(QWidget* parent) : QFrame(parent)
{
    _build_form();
}

BoolControl::BoolControl(uint prop_id, bool value, QWidget* parent) : QFrame(parent)
{
    _build_form();
    // Needs the box that _build_form creates.
    setProperty(prop_id, value);
}

BoolControl::~BoolControl() = default;

void BoolControl::_build_form()
{
    setObjectName(QStringLiteral("BoolControl"));
    resize(19, 20);
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(11);
    setFont(font);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setWindowTitle(tr("Frame"));
    _layout = new QHBoxLayout(this);
    _layout->setObjectName(QStringLiteral("horizontalLayout"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _check_box = new QCheckBox(this);
    _check_box->setObjectName(QStringLiteral("checkBox"));
    _check_box->setText(QString());
    _layout->addWidget(_check_box);
    // Finds on_checkBox_clicked by the object name checkBox, so the box must exist and be named
    // before this call.
    QMetaObject::connectSlotsByName(this);
}

void BoolControl::setProperty(uint prop_id, bool value)
{
    _prop_id = prop_id;
    _check_box->setChecked(value);
}

void BoolControl::on_checkBox_clicked(bool checked)
{
    emit editingStarted(this);
    emit valueChanged(_prop_id, checked);
    emit editingFinished(_prop_id, this);
}
