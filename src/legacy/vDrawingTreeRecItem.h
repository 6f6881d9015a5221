#pragma once

#include <QGraphicsItem>

class DrawingTreeRec;

// Draws an existing quad-tree with a black brush, limited to the middle of
// the widget (a band of 100 pixels on every side is left out). The item does
// not own the tree; it must be made with new, and the tree deletes it when the
// tree goes, so the item never draws a tree that is gone.
class vDrawingTreeRecItem : public QGraphicsItem
{
public:
    // Width of the band along the widget's sides that is not drawn.
    static constexpr int Inset = 100;

    explicit vDrawingTreeRecItem(DrawingTreeRec* tree, QGraphicsItem* parent = nullptr);
    ~vDrawingTreeRecItem() override;

    // The root node's rectangle; null once the tree has no root.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    DrawingTreeRec* tree() const { return _tree; }

private:
    friend class DrawingTreeRec;

    DrawingTreeRec* _tree = nullptr;
};
