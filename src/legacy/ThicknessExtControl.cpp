/*
 * Builds a fixed form of two picture boxes, both made by one helper; no signal is connected and no
 * choice is read back.
 */
#include "legacy/ThicknessExtControl.h"

#include <QComboBox>

namespace {

QComboBox* makeBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    // This is a copy, so the new size takes effect only once it is set back on the box.
    QFont font = box->font();
    font.setPointSize(10);
    box->setFont(font);
    box->setIconSize(QSize(25, 25));
    return box;
}

} // namespace

ThicknessExtControl::ThicknessExtControl(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThicknessExtControl"));
    resize(266, 56);
    setWindowTitle(tr("Form"));
    // No layout manages the boxes, so they keep their places when the form is resized: the first
    // spans x 10 to 130, the second 140 to 260, within a width of 266.
    _combo_box = makeBox(this, "comboBox", QRect(10, 10, 121, 31));
    _combo_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_loss_null.png")), tr("Soft break"));
    _combo_box->addItem(QIcon(QStringLiteral(":/images/resources/curv_hard_break.png")), tr("Hard break"));
    _combo_box_2 = makeBox(this, "comboBox_2", QRect(140, 10, 121, 31));
    _combo_box_2->addItem(QIcon(QStringLiteral(":/images/resources/curv_norm.png")), tr("Normal"));
    _combo_box_2->addItem(QIcon(QStringLiteral(":/images/resources/curv_sqr.png")), tr("Sqr"));
    _combo_box_2->addItem(QIcon(QStringLiteral(":/images/resources/curv_sqrt.png")), tr("Sqr"));
}

ThicknessExtControl::~ThicknessExtControl() = default;
