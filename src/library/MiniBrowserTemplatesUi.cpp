/*
 * Builds a frame whose single layout is filled by a scroll area around an initially empty contents
 * widget. setupUi() must run once before the pointers are used; the form owns what it creates, so
 * nothing is deleted here.
 */
#include "library/MiniBrowserTemplatesUi.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QWidget>

void Ui::MiniBrowserTemplates::setupUi(QFrame* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("MiniBrowserTemplates"));
    form->resize(608, 84);
    form->setFrameShape(QFrame::StyledPanel);
    form->setFrameShadow(QFrame::Raised);

    horizontalLayout = new QHBoxLayout(form);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(2, 2, 2, 2);

    scrollArea = new QScrollArea(form);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 600, 76);
    // The contents widget is made without a parent because setWidget() hands it to the scroll
    // area, which then deletes it.
    scrollArea->setWidget(scrollAreaWidgetContents);
    horizontalLayout->addWidget(scrollArea);

    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::MiniBrowserTemplates::retranslateUi(QFrame* form)
{
    form->setWindowTitle(QCoreApplication::translate("MiniBrowserTemplates", "Frame"));
}
