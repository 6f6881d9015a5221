#pragma once

#include <QAbstractItemDelegate>
#include <QPixmap>

// The lock column of the layers form: a closed lock for a locked object, an
// open one otherwise.
class vLockItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit vLockItemDelegate(QObject* parent = nullptr);
    ~vLockItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _locked;
    QPixmap _open;
};
