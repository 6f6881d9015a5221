#include "app/HelpController.h"

HelpController::HelpController() = default;

HelpController::~HelpController() = default;

void HelpController::appendView(QQuickView* view)
{
    _views.append(view);
}

void HelpController::appendWidget(QWidget* widget)
{
    _widgets.append(widget);
}

bool HelpController::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
