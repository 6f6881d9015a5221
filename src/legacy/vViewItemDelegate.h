#pragma once

#include <QAbstractItemDelegate>
#include <QPixmap>

// The visibility column of the layers form: an open eye for a shown object,
// a struck one for a hidden object.
class vViewItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit vViewItemDelegate(QObject* parent = nullptr);
    ~vViewItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _shown;
    QPixmap _hidden;
};
