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
    // The current node's rectangle, and whether there is one: a degenerate
    // node rectangle still bounds its runs.
    QRectF current;
    bool haveCurrent = false;
    auto meets = [&](const QRectF& bounds) {
        return haveCurrent && bounds.left() <= current.right() && bounds.right() >= current.left() &&
               bounds.top() <= current.bottom() && bounds.bottom() >= current.top();
    };
    int index = 0;
    vSegment piece;
    while (data->getSegment(index, piece)) {
        const QRectF bounds = piece.boundingRect();
        if (!meets(bounds)) {
            if (node && path.elementCount() > 1)
                node->appendPath(path);
            path = QPainterPath();
            node = root->selectTreeRec(bounds);
            haveCurrent = node != nullptr;
            if (!node)
                continue;
            current = node->rect();
            path.moveTo(piece.d);
        } else if (!node) {
            continue;
        }
        _overhang = std::max({_overhang, current.left() - bounds.left(), bounds.right() - current.right(),
                              current.top() - bounds.top(), bounds.bottom() - current.bottom()});
        if (piece.type == vSegment::Straight)
            path.lineTo(piece.endPoint());
        else
            path.cubicTo(piece.bezier1(), piece.bezier2(), piece.endPoint());
    }
    if (node && path.elementCount() > 1)
        node->appendPath(path);
}
