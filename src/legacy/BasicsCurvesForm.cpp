/*
 * Places the curves gallery beside a vertical OK and Cancel box in a resizable dialog. The buttons
 * do no more than end the dialog as accepted or rejected; the curves are set and the chosen one is
 * read through curvesWidget().
 */
#include "legacy/BasicsCurvesForm.h"

#include "legacy/BasicCurvesWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>

BasicsCurvesForm::BasicsCurvesForm(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BasicsCurvesForm"));
    resize(527, 428);
    setWindowTitle(QCoreApplication::translate("BasicsCurvesForm", "Form"));
    setSizeGripEnabled(true);
    // Keeps the dialog modal even when it is opened with show() instead of exec().
    setModal(true);

    auto* horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    _curves = new BasicCurvesWidget(this);
    horizontalLayout->addWidget(_curves);
    horizontalLayout_2->addLayout(horizontalLayout);

    auto* horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(-1, 0, -1, -1);
    _buttons = new QDialogButtonBox(this);
    _buttons->setObjectName(QStringLiteral("buttonBox"));
    _buttons->setOrientation(Qt::Vertical);
    _buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    horizontalLayout_3->addWidget(_buttons);
    horizontalLayout_2->addLayout(horizontalLayout_3);

    connect(_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A double click in the gallery sends its curve out at once, independently of these buttons,
    // so Cancel does not take it back.
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

BasicsCurvesForm::~BasicsCurvesForm() = default;
