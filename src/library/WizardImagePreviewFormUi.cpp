/*
 * Sets up a bare widget with a title and a starting size of 400 by 300, keeping any object name it
 * already has.
 */
#include "library/WizardImagePreviewFormUi.h"

#include <QCoreApplication>
#include <QWidget>

void Ui::WizardImagePreviewForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("WizardImagePreviewForm"));
    form->resize(400, 300);
    retranslateUi(form);
}

void Ui::WizardImagePreviewForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("WizardImagePreviewForm", "Form"));
}
