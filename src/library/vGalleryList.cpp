/*
 * Starts a drag of the selected entries through InProgramDrag::exec, leaving out those not flagged
 * as draggable and doing nothing when none remain.
 */
#include "library/vGalleryList.h"

#include "view/InProgramDrag.h"

#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>

vGalleryList::vGalleryList(QWidget* parent) : QListWidget(parent) {}

void vGalleryList::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList indexes;
    for (const QModelIndex& index : selectedIndexes())
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            indexes.append(index);
    if (indexes.isEmpty())
        return;
    QMimeData* data = model()->mimeData(indexes);
    // A model returns null when it has no data to offer for the entries, and then there is nothing
    // to drag.
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture = indexes.first().data(Qt::DecorationRole).value<QIcon>().pixmap(iconSize());
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        // Puts the pointer at the middle of the picture.
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    }
    InProgramDrag::exec(drag, supportedActions, defaultDropAction());
}
