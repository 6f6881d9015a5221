/*
 * Paints a list cell with an active or inactive picture for layers of the section type, and only
 * the highlight for other rows.
 */
#include "legacy/vActiveSectioinDelegate.h"

#include "legacy/DelegatePainting.h"
#include "model/TLayer.h"

vActiveSectioinDelegate::vActiveSectioinDelegate(QObject* parent)
    : QAbstractItemDelegate(parent), _active(QStringLiteral(":/images/active_section.png")),
      _inactive(QStringLiteral(":/images/no_active_section.png"))
{
}

vActiveSectioinDelegate::~vActiveSectioinDelegate() = default;

void vActiveSectioinDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    delegatepainting::paintHighlight(painter, option);
    // Checked after the highlight is painted, so a row without an object can still show as
    // selected.
    const vxGraphics object = delegatepainting::objectOf(index);
    if (object.isNull())
        return;
    // All the mask's bits must be present before the object is treated as a layer below.
    if ((object->objectType() & 0x1000182u) != 0x1000182u)
        return;
    // The view marks the one layer it works in as active.
    delegatepainting::paintPicture(painter, option.rect, TLayer(object).isActive() ? _active : _inactive);
}

QSize vActiveSectioinDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(20, 20);
}
