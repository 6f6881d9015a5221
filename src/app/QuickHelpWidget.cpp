#include "app/QuickHelpWidget.h"

QuickHelpWidget::QuickHelpWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QuickHelpWidget"));
}

QuickHelpWidget::~QuickHelpWidget() = default;
