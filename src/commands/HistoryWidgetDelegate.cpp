/*
 * Paints history rows as plain text, coloured by their place relative to the undo view's current
 * row.
 */
#include "commands/HistoryWidgetDelegate.h"

#include <QPainter>
#include <QUndoView>

HistoryWidgetDelegate::HistoryWidgetDelegate(QObject* parent) : QItemDelegate(parent) {}

HistoryWidgetDelegate::~HistoryWidgetDelegate() = default;

void HistoryWidgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    painter->save();
    // The parent has to be the undo view; with another parent the cast gives null and each row
    // stays grey.
    const auto* view = qobject_cast<const QUndoView*>(parent());
    QFont font = option.font;
    QColor color = Qt::gray;
    // With row 2 current, rows 0 to 2 are white and row 3 onwards is grey.
    if (view && index.row() <= view->currentIndex().row())
        color = Qt::white;
    font.setWeight((option.state & QStyle::State_Selected) ? QFont::Bold : QFont::Normal);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize HistoryWidgetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 4);
    return size;
}
