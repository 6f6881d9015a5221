#pragma once

#include <QListWidget>

// The entries of a gallery dock. An item dragged out of it carries the
// list's own item data, recorded as this program's for the drag's life, so
// that the canvas may read the stored objects it names.
class vGalleryList : public QListWidget
{
    Q_OBJECT

public:
    explicit vGalleryList(QWidget* parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
