#include "legacy/DrawingTreeRec.h"

#include "legacy/vDrawingTreeRecItem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// A rectangle's edges whatever the sign of its width and height.
struct Edges
{
    double left, right, top, bottom;
};

Edges edgesOf(const QRectF& r)
{
    return {std::min(r.x(), r.x() + r.width()), std::max(r.x(), r.x() + r.width()),
            std::min(r.y(), r.y() + r.height()), std::max(r.y(), r.y() + r.height())};
}

} // namespace

DrawingTreeRec::DrawingTreeRec() = default;

DrawingTreeRec::DrawingTreeRec(const QRectF& rect) : DrawingTreeRec(rect, 0) {}

DrawingTreeRec::DrawingTreeRec(const QRectF& rect, int depth) : _depth(depth)
{
    // A node over infinite or NaN bounds would halve forever without getting
    // narrower than a leaf; it keeps a null rectangle and contains nothing.
    if (isFinite(rect)) {
        _rect = rect;
        _leaf = rect.width() < LeafWidth || depth >= MaxDepth;
    } else {
        _leaf = true;
    }
}

DrawingTreeRec::~DrawingTreeRec()
{
    // Items first, while the subtree they would draw is still whole.
    const QVector<vDrawingTreeRecItem*> items = _items;
    _items.clear();
    for (vDrawingTreeRecItem* item : items) {
        item->_tree = nullptr;
        delete item;
    }
    for (DrawingTreeRec*& child : _children) {
        delete child;
        child = nullptr;
    }
}

bool DrawingTreeRec::contains(const QRectF& rect) const
{
    if (!isFinite(rect) || !isFinite(_rect) || _rect.isNull())
        return false;
    const QRectF r = rect.normalized();
    return r.left() >= _rect.left() && r.right() <= _rect.right() && r.top() >= _rect.top() &&
           r.bottom() <= _rect.bottom();
}

bool DrawingTreeRec::meets(const QRectF& rect) const
{
    if (!isFinite(rect) || !isFinite(_rect) || _rect.isNull())
        return false;
    const QRectF r = rect.normalized();
    return r.left() <= _rect.right() && r.right() >= _rect.left() && r.top() <= _rect.bottom() &&
           r.bottom() >= _rect.top();
}

DrawingTreeRec* DrawingTreeRec::_child_for(Quadrant quadrant)
{
    DrawingTreeRec*& child = _children[quadrant];
    if (!child) {
        const double w = _rect.width() / 2.0;
        const double h = _rect.height() / 2.0;
        const bool right = quadrant == TopRight || quadrant == BottomRight;
        const bool bottom = quadrant == BottomRight || quadrant == BottomLeft;
        child = new DrawingTreeRec(QRectF(_rect.x() + (right ? w : 0.0), _rect.y() + (bottom ? h : 0.0), w, h),
                                   _depth + 1);
    }
    return child;
}

DrawingTreeRec* DrawingTreeRec::selectTreeRec(const QRectF& rect)
{
    if (!contains(rect))
        return nullptr;
    // Checked finite above; the children of a finite node are finite too, so
    // below only the coordinates are compared.
    const Edges e = edgesOf(rect);
    return _descend(e.left, e.right, e.top, e.bottom, nullptr);
}

DrawingTreeRec* DrawingTreeRec::selectTreeRec(const QRectF& rect, Chain& chain)
{
    if (chain.size == 0 || chain.nodes[0] != this) {
        chain.nodes[0] = this;
        chain.size = 1;
    }
    if (!contains(rect))
        return nullptr;
    const Edges e = edgesOf(rect);
    // A rectangle of some width and height lies within at most one child of
    // any node, and the descent from the root reaches every node of the chain
    // that holds it: the descent may start at the deepest such node. A
    // rectangle without width or height may lie on a middle line, where the
    // descent prefers one side; it starts at the root.
    int start = 0;
    if (e.left < e.right && e.top < e.bottom) {
        for (int i = chain.size - 1; i > 0; --i) {
            const QRectF& n = chain.nodes[i]->_rect;
            if (e.left >= n.x() && e.right <= n.x() + n.width() && e.top >= n.y() && e.bottom <= n.y() + n.height()) {
                start = i;
                break;
            }
        }
    }
    chain.size = start + 1;
    return chain.nodes[start]->_descend(e.left, e.right, e.top, e.bottom, &chain);
}

DrawingTreeRec* DrawingTreeRec::_descend(double left, double right, double top, double bottom, Chain* chain)
{
    // Iterative descent: each step moves to a child that contains the
    // rectangle, so the node reached is the smallest one that does. The
    // quadrant is read off the middle lines (left before right, top before
    // bottom, as the children are tried), and only a child that is entered
    // is made: sorting a large drawing makes no empty siblings.
    DrawingTreeRec* node = this;
    while (!node->_leaf) {
        const QRectF& n = node->_rect;
        const double midX = n.x() + n.width() / 2.0;
        const double midY = n.y() + n.height() / 2.0;
        const bool toLeft = right <= midX, toRight = left >= midX;
        const bool toTop = bottom <= midY, toBottom = top >= midY;
        if (!(toLeft || toRight) || !(toTop || toBottom))
            break;
        const Quadrant quadrant = toTop ? (toLeft ? TopLeft : TopRight) : (toLeft ? BottomLeft : BottomRight);
        DrawingTreeRec* child = node->_child_for(quadrant);
        // A child's edges are sums of halves and may round off the middle
        // line by an ulp: it is entered only when it really holds the rectangle.
        const QRectF& c = child->_rect;
        if (c.isNull() || !(left >= c.x() && right <= c.x() + c.width() && top >= c.y() && bottom <= c.y() + c.height()))
            break;
        node = child;
        if (chain && chain->size <= MaxDepth)
            chain->nodes[chain->size++] = node;
    }
    return node;
}

void DrawingTreeRec::drawTree(QPainter* painter, const QRectF& rect) const
{
    const DrawingTreeRec* node = this;
    while (node && node->meets(rect)) {
        for (const QPainterPath& path : node->_paths)
            painter->drawPath(path);
        for (Quadrant quadrant : {TopRight, TopLeft, BottomRight}) {
            if (const DrawingTreeRec* child = node->_children[quadrant])
                child->drawTree(painter, rect);
        }
        node = node->_children[BottomLeft];
    }
}

void DrawingTreeRec::_attach(vDrawingTreeRecItem* item)
{
    if (!_items.contains(item))
        _items.append(item);
}

void DrawingTreeRec::_detach(vDrawingTreeRecItem* item)
{
    _items.removeAll(item);
}
