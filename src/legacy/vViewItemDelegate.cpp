/*
 * Paints one picture per row, chosen anew on each paint from the object's isVisible(), out of two
 * pixmaps loaded once in the constructor.
 */
#include "legacy/vViewItemDelegate.h"

#include "legacy/DelegatePainting.h"

vViewItemDelegate::vViewItemDelegate(QObject* parent)
    : QAbstractItemDelegate(parent), _shown(QStringLiteral(":/images/eye.png")), _hidden(QStringLiteral(":/images/eye_off.png"))
{
}

vViewItemDelegate::~vViewItemDelegate() = default;

void vViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Drawn first so that the picture lies over it; a row without an object keeps the highlight
    // alone.
    delegatepainting::paintHighlight(painter, option);
    const vxGraphics object = delegatepainting::objectOf(index);
    if (object.isNull())
        return;
    delegatepainting::paintPicture(painter, option.rect, object->isVisible() ? _shown : _hidden);
}

QSize vViewItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(20, 20);
}
