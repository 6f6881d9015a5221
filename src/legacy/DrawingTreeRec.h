#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QVector>

#include <utility>

class QPainter;
class vDrawingTreeRecItem;

// One node of a quad-tree of rectangles whose nodes hold painter paths. A
// path goes to the smallest node that contains it; drawing visits only the
// nodes that meet the visible rectangle.
//
// Rectangles are closed sets compared by their coordinates, so a straight
// horizontal or vertical piece (zero height or width) is still contained in
// and meets the nodes around it. Only finite rectangles take part: a node over
// infinite or NaN bounds contains nothing, and splitting stops at a fixed
// depth whatever the size.
class DrawingTreeRec
{
public:
    // Nodes narrower than this are leaves.
    static constexpr double LeafWidth = 20.0;
    // Nodes this deep are leaves whatever their width.
    static constexpr int MaxDepth = 40;

    // Order of the child pointers.
    enum Quadrant { TopRight = 0, TopLeft = 1, BottomRight = 2, BottomLeft = 3 };

    // An empty node: null rectangle, not a leaf, no children, no paths.
    DrawingTreeRec();
    // A node over the rectangle; a leaf when it is narrower than LeafWidth.
    explicit DrawingTreeRec(const QRectF& rect);
    // Deletes the subtree, its paths and every tree item that draws this node.
    ~DrawingTreeRec();

    DrawingTreeRec(const DrawingTreeRec&) = delete;
    DrawingTreeRec& operator=(const DrawingTreeRec&) = delete;

    // The nodes from a root down to the node it chose last. Sorting a long
    // run of pieces chooses, again and again, a node next to the last one: a
    // choice made through the chain starts at the deepest of its nodes that
    // holds the rectangle instead of at the root, and answers the same.
    struct Chain
    {
        DrawingTreeRec* nodes[MaxDepth + 1] = {};
        int size = 0;
    };

    // The smallest node that contains `rect`, creating the child quadrants it
    // needs; null when this node does not contain it.
    DrawingTreeRec* selectTreeRec(const QRectF& rect);
    // The same choice made through `chain`, which this node started (an
    // empty chain is started here) and which is left ending at the answer.
    DrawingTreeRec* selectTreeRec(const QRectF& rect, Chain& chain);
    // Draws the paths of every node that meets `rect` with the painter's pen
    // and brush.
    void drawTree(QPainter* painter, const QRectF& rect) const;

    const QRectF& rect() const { return _rect; }
    bool isLeaf() const { return _leaf; }
    int depth() const { return _depth; }
    DrawingTreeRec* child(Quadrant quadrant) const { return _children[quadrant]; }
    const QVector<QPainterPath>& paths() const { return _paths; }
    void appendPath(const QPainterPath& path) { _paths.append(path); }
    void appendPath(QPainterPath&& path) { _paths.append(std::move(path)); }

    // Whether the node's rectangle holds `rect` (closed, finite, see above).
    bool contains(const QRectF& rect) const;
    // Whether the node's rectangle and `rect` share a point (closed, finite).
    bool meets(const QRectF& rect) const;

private:
    friend class vDrawingTreeRecItem;

    DrawingTreeRec(const QRectF& rect, int depth);
    DrawingTreeRec* _child_for(Quadrant quadrant);
    // Descends from this node, which holds the rectangle given by its edges,
    // to the smallest node that does; each node entered is added to `chain`
    // when there is one.
    DrawingTreeRec* _descend(double left, double right, double top, double bottom, Chain* chain);
    void _attach(vDrawingTreeRecItem* item);
    void _detach(vDrawingTreeRecItem* item);

    QRectF _rect;
    bool _leaf = false;
    int _depth = 0;
    DrawingTreeRec* _children[4] = {nullptr, nullptr, nullptr, nullptr};
    QVector<QPainterPath> _paths;
    // The items that draw this node; they go with it.
    QVector<vDrawingTreeRecItem*> _items;
};
