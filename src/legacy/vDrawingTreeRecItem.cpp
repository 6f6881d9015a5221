/*
 * Paints a quad-tree through a graphics item, limited to the part that shows in the middle of the
 * paint device. Item and tree know each other through _attach and _detach, and a null _tree leaves
 * nothing to bound or draw.
 */
#include "legacy/vDrawingTreeRecItem.h"

#include "legacy/DrawingTreeRec.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

vDrawingTreeRecItem::vDrawingTreeRecItem(DrawingTreeRec* tree, QGraphicsItem* parent)
    : QGraphicsItem(parent), _tree(tree)
{
    if (_tree)
        _tree->_attach(this);
}

vDrawingTreeRecItem::~vDrawingTreeRecItem()
{
    if (_tree)
        _tree->_detach(this);
}

QRectF vDrawingTreeRecItem::boundingRect() const
{
    return _tree ? _tree->rect() : QRectF();
}

void vDrawingTreeRecItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    if (!_tree)
        return;
    const QPaintDevice* device = widget ? static_cast<const QPaintDevice*>(widget) : painter->device();
    if (!device)
        return;
    // The pixels from Inset to size - Inset - 1 on each axis.
    const double width = device->width() - 2 * Inset;
    const double height = device->height() - 2 * Inset;
    // A device of 500 by 300 leaves 300 by 100 starting at (100, 100); a side of 200 or less
    // leaves nothing.
    if (width <= 0 || height <= 0)
        return;
    bool invertible = false;
    const QTransform inverse = painter->transform().inverted(&invertible);
    if (!invertible)
        return;
    painter->setBrush(QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern));
    _tree->drawTree(painter, inverse.mapRect(QRectF(Inset, Inset, width, height)));
}
