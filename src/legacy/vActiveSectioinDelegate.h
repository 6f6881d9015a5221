#pragma once

#include <QAbstractItemDelegate>
#include <QPixmap>

// The active-section column of the layers form: a section row shows whether
// it is the view's active layer; other rows show only their highlight.
class vActiveSectioinDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit vActiveSectioinDelegate(QObject* parent = nullptr);
    ~vActiveSectioinDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _active;
    QPixmap _inactive;
};
