#pragma once

#include <QItemDelegate>

// Rows of the history list: the steps done (and the start entry) in white,
// the undone ones in grey, the selected row bold; no background of its own.
class HistoryWidgetDelegate : public QItemDelegate
{
public:
    explicit HistoryWidgetDelegate(QObject* parent = nullptr);
    ~HistoryWidgetDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
