/*
 * Builds the whole form in the constructor: a caption in a nested layout with nothing but empty
 * space under it. No signal or project data is involved.
 */
#include "legacy/ProjectProps.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

ProjectProps::ProjectProps(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ProjectProps"));
    resize(207, 135);
    setMinimumSize(200, 0);
    setWindowTitle(tr("Project properties"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    _label = new QLabel(tr("Project properties"), this);
    _label->setObjectName(QStringLiteral("label"));
    inner->addWidget(_label);
    // Takes up the spare height, so the caption stays at the top when the panel grows.
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(inner);

    QMetaObject::connectSlotsByName(this);
}

ProjectProps::~ProjectProps() = default;
