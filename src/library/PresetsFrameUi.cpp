/*
 * Lays out the preset browser as a single tab widget that fills the form without margins. The tabs
 * themselves are added later by the frame.
 */
#include "library/PresetsFrameUi.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui::PresetsFrame::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PresetsFrame"));
    form->resize(402, 305);
    // Takes effect when the frame is shown as a window of its own: it then blocks the other
    // windows of the application. Embedded in a dialog it changes nothing.
    form->setWindowModality(Qt::ApplicationModal);
    form->setProperty("lineWidth", QVariant(0));

    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    presetsTab = new QTabWidget(form);
    presetsTab->setObjectName(QStringLiteral("presetsTab"));
    presetsTab->setTabPosition(QTabWidget::North);
    verticalLayout->addWidget(presetsTab);

    retranslateUi(form);
    presetsTab->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(form);
}

void Ui::PresetsFrame::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("PresetsFrame", "Frame"));
}
