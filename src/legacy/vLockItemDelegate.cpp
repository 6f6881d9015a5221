/*
 * Draws a small cell that shows whether the row's object is locked, choosing between two pictures
 * loaded once in the constructor.
 */
#include "legacy/vLockItemDelegate.h"

#include "legacy/DelegatePainting.h"

vLockItemDelegate::vLockItemDelegate(QObject* parent)
    : QAbstractItemDelegate(parent), _locked(QStringLiteral(":/images/lock.png")), _open(QStringLiteral(":/images/lock_open.png"))
{
}

vLockItemDelegate::~vLockItemDelegate() = default;

void vLockItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The highlight comes before the null test, so a row without an object still gets it.
    delegatepainting::paintHighlight(painter, option);
    const vxGraphics object = delegatepainting::objectOf(index);
    if (object.isNull())
        return;
    delegatepainting::paintPicture(painter, option.rect, object->isLocked() ? _locked : _open);
}

QSize vLockItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(20, 20);
}
