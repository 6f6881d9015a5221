/*
 * Builds a titled panel whose layout holds one scroll area with an empty contents widget.
 */
#include "legacy/ThincknessPropertiesWidget.h"

#include <QScrollArea>
#include <QVBoxLayout>

// The group is copied in here and not replaced later, so group() keeps answering with the one
// given at construction.
ThincknessPropertiesWidget::ThincknessPropertiesWidget(const TGraphicsGroup& group, QWidget* parent)
    : QWidget(parent), _group(group)
{
    _build_form();
}

ThincknessPropertiesWidget::~ThincknessPropertiesWidget() = default;

void ThincknessPropertiesWidget::_build_form()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThincknessPropertiesWidget"));
    resize(382, 347);
    setWindowTitle(tr("Form"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("scrollArea"));
    _scroll->setWidgetResizable(true);
    // Made without a parent because setWidget() takes ownership. As the area is resizable, the
    // geometry set below is only a starting size.
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(QRect(0, 0, 356, 321));
    _scroll->setWidget(contents);
    layout->addWidget(_scroll);
}

void ThincknessPropertiesWidget::_selection_group_changed(const TGraphicsGroup&) {}

void ThincknessPropertiesWidget::_clear_templates() {}
