#pragma once

#include "legacy/vProjectTreeModel.h"
#include "legacy/vTreeItem.h"

#include <QPainter>
#include <QStyleOptionViewItem>

// What the flag columns of the layers form share: the selection highlight,
// the object behind a row, and where a column's picture goes.
namespace delegatepainting {

inline void paintHighlight(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Selected))
        return;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled)
                                           ? ((option.state & QStyle::State_Active) ? QPalette::Active
                                                                                    : QPalette::Inactive)
                                           : QPalette::Disabled;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(option.palette.color(group, QPalette::Highlight), Qt::SolidPattern));
    painter->drawRect(option.rect);
    painter->restore();
}

// The object of the row, or a null handle.
inline vxGraphics objectOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const vProjectTreeModel*>(index.model());
    vTreeItem* item = model ? model->itemOf(index) : nullptr;
    return item ? item->object() : vxGraphics();
}

inline void paintPicture(QPainter* painter, const QRect& rect, const QPixmap& picture)
{
    const int y = rect.height() / 2 - picture.height() / 2 + rect.top() + 2;
    painter->drawPixmap(rect.left(), y, picture);
}

} // namespace delegatepainting
