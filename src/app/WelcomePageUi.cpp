/*
 * Builds the page as a vertical layout of spacer, content row and spacer, then sets the texts and
 * connects the slots by name. The spacers expand above and below, so the content stays in the
 * middle.
 */
#include "app/WelcomePageUi.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui::WelcomePage::setupUi(QFrame* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("WelcomePage"));
    page->resize(528, 471);
    // The rule reaches the children too, which is why label sets its own transparent background
    // further down.
    page->setStyleSheet(QStringLiteral("QWidget{\n\tbackground-color: #444751;\n\tborder: none;\n}"));
    page->setFrameShape(QFrame::StyledPanel);
    page->setFrameShadow(QFrame::Raised);
    page->setLineWidth(0);

    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Only the top margin is fixed; the others follow the style.
    horizontalLayout_2->setContentsMargins(-1, 0, -1, -1);
    widget = new QWidget(page);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(QSize(210, 200));
    widget->setMaximumSize(QSize(240, 170));
    verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(6, 0, 6, 6);

    label_2 = new QLabel(widget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setMinimumSize(QSize(240, 0));
    // Equal minimum and maximum fix the width at 240; QWIDGETSIZE_MAX leaves the height without a
    // limit.
    label_2->setMaximumSize(QSize(240, QWIDGETSIZE_MAX));
    label_2->setCursor(QCursor(Qt::PointingHandCursor));
    label_2->setPixmap(QPixmap(QStringLiteral(":/images/resources/DropImage.png")));
    label_2->setAlignment(Qt::AlignCenter);
    verticalLayout_2->addWidget(label_2);

    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumSize(QSize(240, 0));
    label->setCursor(QCursor(Qt::PointingHandCursor));
    label->setStyleSheet(QStringLiteral("QWidget{\n\tbackground-color: transparent;\n\tborder: node;\t\n"
                                        "\tfont-family: \"Proxima Nova\";\n\tfont-size: 14px;\n\tcolor: lightgray;\n}"));
    label->setAlignment(Qt::AlignCenter);
    verticalLayout_2->addWidget(label);

    horizontalLayout_2->addWidget(widget);
    verticalLayout->addLayout(horizontalLayout_2);

    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer_2);
    // Index 1 is the content row, counted in the order of adding: the spacers are 0 and 2. A
    // stretch of 100 against 0 gives the row first claim on spare height.
    verticalLayout->setStretch(1, 100);

    retranslateUi(page);

    // Finds label and label_2 by object name and connects linkActivated to the page's
    // on_label_linkActivated and on_label_2_linkActivated. Renaming a label would drop its
    // connection, and both must exist before this call.
    QMetaObject::connectSlotsByName(page);
}

// Needs the labels made by setupUi; can be called again to switch language.
void Ui::WelcomePage::retranslateUi(QFrame* page)
{
    page->setWindowTitle(QCoreApplication::translate("WelcomePage", "Frame"));
    label_2->setText(QString());
    label->setText(QCoreApplication::translate("WelcomePage", "Drop image or click"));
}
