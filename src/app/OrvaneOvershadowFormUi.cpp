#include "app/OrvaneOvershadowFormUi.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

void Ui::OrvaneOvershadowForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("OrvaneOvershadowForm"));
    form->resize(400, 300);
    form->setStyleSheet(QStringLiteral("QWidget{background-color: #444653;}"));
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::OrvaneOvershadowForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("OrvaneOvershadowForm", "Form"));
}
