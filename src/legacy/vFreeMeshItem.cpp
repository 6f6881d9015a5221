#include "legacy/vFreeMeshItem.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "legacy/DrawingTreeRec.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    // A run of straight pieces (all of a linear template's strokes) is
    // gathered as points and handed to the path in one go: a path grown line
    // by line checks and reallocates at every piece, and a large mesh makes
    // tens of thousands of short runs. The points are those the lines would
    // leave: a point equal to the last one, or not finite, adds no line. The
    // first curved piece of a run turns it into a path built piece by piece.
    QPolygonF& points = _run_points;
    points.clear();
    QPainterPath path;
    bool straightRun = true;
    DrawingTreeRec* node = nullptr;
    DrawingTreeRec::Chain chain;
    const auto finishRun = [&]() {
        if (!node)
            return;
        if (straightRun) {
            if (points.size() > 1) {
                QPainterPath run;
                run.addPolygon(points);
                node->appendPath(std::move(run));
            }
        } else if (path.elementCount() > 1) {
            node->appendPath(std::move(path));
        }
    };
    // The current node's edges, and whether there is one: a degenerate node
    // rectangle still bounds its runs.
    double nodeLeft = 0.0, nodeRight = 0.0, nodeTop = 0.0, nodeBottom = 0.0;
    bool haveCurrent = false;
    double overhang = _overhang;
    int index = 0;
    vSegment piece;
    while (data->getSegment(index, piece)) {
        const bool straight = piece.type == vSegment::Straight;
        // A straight piece is bounded by its ends (as vSegment::boundingRect
        // finds, without the call); a curved one may bulge past them.
        const QPointF p0 = piece.d;
        const QPointF p1 = piece.endPoint();
        double left, right, top, bottom;
        if (piece.isLinear()) {
            left = std::min(p0.x(), p1.x());
            right = std::max(p0.x(), p1.x());
            top = std::min(p0.y(), p1.y());
            bottom = std::max(p0.y(), p1.y());
        } else {
            const QRectF bounds = piece.boundingRect();
            left = bounds.left();
            right = bounds.right();
            top = bounds.top();
            bottom = bounds.bottom();
        }
        const bool meets =
            haveCurrent && left <= nodeRight && right >= nodeLeft && top <= nodeBottom && bottom >= nodeTop;
        if (!meets) {
            finishRun();
            points.clear();
            path = QPainterPath();
            straightRun = true;
            node = root->selectTreeRec(QRectF(left, top, right - left, bottom - top), chain);
            haveCurrent = node != nullptr;
            if (!node)
                continue;
            const QRectF& current = node->rect();
            nodeLeft = current.left();
            nodeRight = current.right();
            nodeTop = current.top();
            nodeBottom = current.bottom();
            // The node contains the piece, so its start is finite.
            points.append(p0);
        } else if (!node) {
            continue;
        }
        overhang = std::max({overhang, nodeLeft - left, right - nodeRight, nodeTop - top, bottom - nodeBottom});
        if (straight && straightRun) {
            if (std::isfinite(p1.x()) && std::isfinite(p1.y()) && p1 != points.constLast())
                points.append(p1);
            continue;
        }
        if (straightRun) {
            straightRun = false;
            path.reserve(points.size() + 3);
            path.moveTo(points.constFirst());
            for (int i = 1; i < points.size(); ++i)
                path.lineTo(points.at(i));
        }
        if (straight)
            path.lineTo(p1);
        else
            path.cubicTo(piece.bezier1(), piece.bezier2(), p1);
    }
    finishRun();
    points.clear();
    _overhang = overhang;
}
