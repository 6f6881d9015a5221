#include "library/PresetsWidgetUi.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QListView>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui::PresetsWidget::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PresetsWidget"));
    form->resize(629, 112);
    form->setAutoFillBackground(false);

    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    presetsList = new QListWidget(form);
    presetsList->setObjectName(QStringLiteral("presetsList"));
    QFont font;
    font.setPointSize(10);
    presetsList->setFont(font);
    presetsList->setAutoFillBackground(true);
    presetsList->setStyleSheet(QString());
    presetsList->setFrameShape(QFrame::NoFrame);
    presetsList->setLineWidth(0);
    presetsList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    presetsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    presetsList->setDragDropMode(QAbstractItemView::DragDrop);
    presetsList->setIconSize(QSize(90, 90));
    // A caption wider than its grid cell ends in an ellipsis: unelided, the
    // centred text was cut at both ends ("asrelief Dashe"). Wrapping would
    // need a second line the cell's 30 pixels under the icon do not hold.
    presetsList->setTextElideMode(Qt::ElideRight);
    presetsList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    presetsList->setFlow(QListView::LeftToRight);
    presetsList->setProperty("isWrapping", QVariant(true));
    presetsList->setResizeMode(QListView::Adjust);
    presetsList->setLayoutMode(QListView::SinglePass);
    // No grid: an empty size, not a 0 x 0 one, which would fold every item to nothing.
    presetsList->setGridSize(QSize());
    presetsList->setViewMode(QListView::IconMode);
    presetsList->setWordWrap(false);
    verticalLayout->addWidget(presetsList);

    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::PresetsWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("PresetsWidget", "Form"));
}
