/*
 * Turns the repainting of a scene area into checkUpdate calls on the form, while drawing nothing
 * itself.
 */
#include "library/PreviewUpdaterItem.h"

#include "library/WizardRenderedPreviewForm.h"

PreviewUpdaterItem::PreviewUpdaterItem(WizardRenderedPreviewForm* form, const QRectF& rect)
    : _form(form), _rect(rect)
{
}

PreviewUpdaterItem::~PreviewUpdaterItem() = default;

QRectF PreviewUpdaterItem::boundingRect() const
{
    return _rect;
}

void PreviewUpdaterItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (_form)
        _form->checkUpdate();
}

bool PreviewUpdaterItem::sceneEventFilter(QGraphicsItem*, QEvent*)
{
    // False lets the watched item receive the event as usual.
    return false;
}
