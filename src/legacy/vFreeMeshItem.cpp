#include "legacy/vFreeMeshItem.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "legacy/DrawingTreeRec.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>

vFreeMeshItem::vFreeMeshItem(const TFreeMesh& mesh) : _mesh(mesh)
{
    _update();
}

vFreeMeshItem::~vFreeMeshItem() = default;

QRectF vFreeMeshItem::boundingRect() const
{
    const vCurve outline = _mesh.formCurve();
    CurveData* data = outline.data();
    return data ? data->boundingRect() : QRectF();
}

void vFreeMeshItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    if (!_tree)
        return;
    const QPaintDevice* device = widget ? static_cast<const QPaintDevice*>(widget) : painter->device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return;
    bool invertible = false;
    const QTransform inverse = painter->transform().inverted(&invertible);
    if (!invertible)
        return;
    // Mapped in floating point: rounding the visible area to whole units
    // would cut off the strokes along its edges when zoomed in far.
    // A run may reach past its node by up to the overhang; growing the
    // visible area by it draws such runs when only their reach is in view.
    const QRectF visible = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
    _tree->drawTree(painter, visible.adjusted(-_overhang, -_overhang, _overhang, _overhang));
}

void vFreeMeshItem::_update()
{
    prepareGeometryChange();
    _curves = _mesh.ejectCurves(TFreeMesh::EjectOutlines);
    _tree = std::make_unique<DrawingTreeRec>(boundingRect());
    _overhang = 0.0;
    sectionCurvesToTree(_tree.get());
    update();
}

void vFreeMeshItem::sectionCurvesToTree(DrawingTreeRec* root)
{
    for (const vCurve& curve : _curves)
        sectionCurvesToTree(root, curve);
}

void vFreeMeshItem::sectionCurvesToTree(DrawingTreeRec* root, const vCurve& curve)
{
    const CurveData* data = curve.data();
    if (!root || !data)
        return;
    QPainterPath path;
    DrawingTreeRec* node = nullptr;
    // The current node's edges, and whether there is one: a degenerate node
    // rectangle still bounds its runs.
    double nodeLeft = 0.0, nodeRight = 0.0, nodeTop = 0.0, nodeBottom = 0.0;
    bool haveCurrent = false;
    double overhang = _overhang;
    int index = 0;
    vSegment piece;
    while (data->getSegment(index, piece)) {
        // A straight piece is bounded by its ends (as vSegment::boundingRect
        // finds, without the call); a curved one may bulge past them.
        QRectF bounds;
        if (piece.isLinear()) {
            const QPointF p0 = piece.d;
            const QPointF p1 = piece.endPoint();
            const double l = std::min(p0.x(), p1.x()), t = std::min(p0.y(), p1.y());
            bounds = QRectF(l, t, std::max(p0.x(), p1.x()) - l, std::max(p0.y(), p1.y()) - t);
        } else {
            bounds = piece.boundingRect();
        }
        const double left = bounds.left(), right = bounds.right(), top = bounds.top(), bottom = bounds.bottom();
        const bool meets =
            haveCurrent && left <= nodeRight && right >= nodeLeft && top <= nodeBottom && bottom >= nodeTop;
        if (!meets) {
            if (node && path.elementCount() > 1)
                node->appendPath(path);
            path = QPainterPath();
            node = root->selectTreeRec(bounds);
            haveCurrent = node != nullptr;
            if (!node)
                continue;
            const QRectF& current = node->rect();
            nodeLeft = current.left();
            nodeRight = current.right();
            nodeTop = current.top();
            nodeBottom = current.bottom();
            path.moveTo(piece.d);
        } else if (!node) {
            continue;
        }
        overhang = std::max({overhang, nodeLeft - left, right - nodeRight, nodeTop - top, bottom - nodeBottom});
        if (piece.type == vSegment::Straight)
            path.lineTo(piece.endPoint());
        else
            path.cubicTo(piece.bezier1(), piece.bezier2(), piece.endPoint());
    }
    if (node && path.elementCount() > 1)
        node->appendPath(path);
    _overhang = overhang;
}
