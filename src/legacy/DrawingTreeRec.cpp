#include "legacy/DrawingTreeRec.h"

#include "legacy/vDrawingTreeRecItem.h"

#include <QPainter>

#include <cmath>

namespace {

bool isFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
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
    // Iterative descent: each step moves to a child that contains the
    // rectangle, so the node reached is the smallest one that does. The
    // quadrant is read off the middle lines (left before right, top before
    // bottom, as the children are tried), and only a child that is entered
    // is made: sorting a large drawing makes no empty siblings.
    if (!contains(rect))
        return nullptr;
    const QRectF r = rect.normalized();
    DrawingTreeRec* node = this;
    while (!node->_leaf) {
        const double midX = node->_rect.x() + node->_rect.width() / 2.0;
        const double midY = node->_rect.y() + node->_rect.height() / 2.0;
        const bool left = r.right() <= midX, right = r.left() >= midX;
        const bool top = r.bottom() <= midY, bottom = r.top() >= midY;
        if (!(left || right) || !(top || bottom))
            break;
        const Quadrant quadrant = top ? (left ? TopLeft : TopRight) : (left ? BottomLeft : BottomRight);
        DrawingTreeRec* child = node->_child_for(quadrant);
        // A child's edges are sums of halves and may round off the middle
        // line by an ulp: it is entered only when it really holds the rectangle.
        if (!child->contains(r))
            break;
        node = child;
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
