// Questions the tools ask a free mesh about a scene point: what is hit, the
// nearest free or mask curve, the nearest grid edge, the preview's pixel, the
// unit-square point under it; and its rendered strokes taken out as plain
// curves in scene coordinates.

#include "rendering/TFreeMesh.h"

#include "model/ObjectInfo.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QImage>
#include <QLineF>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

const unsigned int FreeCurveTemplateType = 0x100110au;
// Below this the halving stops and the rectangle's centre is the answer.
const double SmallestUnitRect = 1e-4;

CurveData* curveOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<CurveData*>(object.vxGraphics::data());
}

// How far a flattened border may stray from the mapped one, in scene units,
// and how often a third of a side may be halved to get there.
const double BorderFlatness = 0.005;
const int BorderSplitDepth = 10;

template <typename Map>
void flattenUnitPiece(const Map& map, double u0, double v0, const QPointF& p0, double u1, double v1,
                      const QPointF& p1, int depth, QPolygonF& out)
{
    const double um = (u0 + u1) / 2;
    const double vm = (v0 + v1) / 2;
    const QPointF m = map(um, vm);
    const QPointF chord = p1 - p0;
    const double length = std::hypot(chord.x(), chord.y());
    const QPointF off = m - p0;
    const double deviation = length > 0 ? std::abs(chord.x() * off.y() - chord.y() * off.x()) / length
                                        : std::hypot(off.x(), off.y());
    if (depth < BorderSplitDepth && deviation > BorderFlatness) {
        flattenUnitPiece(map, u0, v0, p0, um, vm, m, depth + 1, out);
        flattenUnitPiece(map, um, vm, m, u1, v1, p1, depth + 1, out);
        return;
    }
    out << p1;
}

// The side from (u, v) to (u + du, v + dv), without its end point, appended
// to out; reversed, it runs from the end towards (u, v). The side is always
// flattened in the same direction, so two rectangles sharing it agree on
// every point of it.
template <typename Map>
void flattenUnitSide(const Map& map, double u, double v, double du, double dv, QPolygonF& out, bool reversed)
{
    QPolygonF side;
    QPointF previous = map(u, v);
    side << previous;
    for (int k = 1; k <= 3; ++k) {
        const double u0 = u + du * (k - 1) / 3;
        const double v0 = v + dv * (k - 1) / 3;
        const double u1 = k == 3 ? u + du : u + du * k / 3;
        const double v1 = k == 3 ? v + dv : v + dv * k / 3;
        const QPointF next = map(u1, v1);
        flattenUnitPiece(map, u0, v0, previous, u1, v1, next, 0, side);
        previous = next;
    }
    if (reversed) {
        for (int i = side.size() - 1; i > 0; --i)
            out << side.at(i);
    } else {
        for (int i = 0; i + 1 < side.size(); ++i)
            out << side.at(i);
    }
}

QPolygonF corners(const QRectF& r)
{
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

} // namespace

// ------------------------------------------------------------- object hit

bool FreeMeshData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    if (!formCurve()->getPath().contains(point))
        return false;
    info.result = 0;
    info.object = _self();
    info.transform = transform();

    if (!sourcePict().isNull() && (info.hitMode & ObjectInfo::HitByVectorMask)) {
        QList<TGraphicsBase> curves = vectorMask();
        if (maskByForm())
            curves += getFormMask();
        // United at a larger scale, where the path operations' tolerance
        // matters less.
        const QTransform up = QTransform::fromScale(100, 100);
        QPainterPath united;
        for (const TGraphicsBase& object : qAsConst(curves)) {
            if (CurveData* curve = curveOf(object))
                united = united.united(up.map(curve->getPath()));
        }
        return up.inverted().map(united).contains(point);
    }

    _update_bounds(*this);
    if (info.hitMode & ObjectInfo::HitByPreview)
        return !preview().isNull() && hitToPreview(point);

    QPolygonF border;
    for (int i = 0; i < 10; ++i)
        border << FormCalculator::getNewXY(0.1 * i, 0.0);
    for (int i = 0; i < 10; ++i)
        border << FormCalculator::getNewXY(1.0, 0.1 * i);
    for (int i = 0; i < 10; ++i)
        border << FormCalculator::getNewXY(1.0 - 0.1 * i, 1.0);
    for (int i = 0; i < 10; ++i)
        border << FormCalculator::getNewXY(0.0, 1.0 - 0.1 * i);
    bool editable = false;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        const StrokesTemplateData* t = _template_of(child);
        if (t && t->isVisible() && !t->isLocked()) {
            editable = true;
            break;
        }
    }
    return editable && border.containsPoint(point, Qt::WindingFill);
}

// ------------------------------------------------------------ nearest curves

bool FreeMeshData::hitToCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve,
                              TStrokesTemplate& strokesTemplate)
{
    const QTransform toTemplate = meshToTemplTx();
    const QTransform toMesh = toTemplate.inverted();
    const QPointF inTemplate = toTemplate.map(point);
    double best = distance;
    bool accepted = false;
    vCurve hitCurve(static_cast<CurveData*>(nullptr));
    TStrokesTemplate hitTemplate;
    QPointF hitPoint;
    double hitT = 0.0;

    const QList<TGraphicsBase>& templates = GraphicsGroupData::children();
    for (int i = templates.size() - 1; i >= 0; --i) {
        const TGraphicsBase& child = templates.at(i);
        const StrokesTemplateData* owner = _template_of(child);
        if (!owner || owner->isLocked() || !owner->isVisible())
            continue;
        if (owner->objectType() != FreeCurveTemplateType || owner->is_clone_strokes)
            continue;
        const TGraphicsGroup curves = _template_curves(child);
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& object : curves->children()) {
            CurveData* data = curveOf(object);
            if (!data)
                continue;
            const vCurveCalculator calc{vCurve(data)};
            double found = 0.0;
            QPointF at;
            // Distances in the unit square are not those of the scene once
            // the form is not square: each curve's nearest point is found
            // there, and the candidates are compared in the scene.
            double limit = std::numeric_limits<double>::max();
            if (!calc.getDistaceTo(inTemplate, limit, found, at))
                continue;
            const QPointF back = toMesh.map(at);
            const double d = QLineF(back, point).length();
            if (!(d < best))
                continue;
            hitCurve = vCurve(data);
            hitTemplate = TStrokesTemplate(child);
            hitPoint = back;
            hitT = found;
            best = d;
            accepted = true;
        }
    }

    const QList<TGraphicsBase>& maskCurves = vectorMask();
    for (const QList<TGraphicsBase>* list : {&maskCurves, &wrinkles()}) {
        for (const TGraphicsBase& object : *list) {
            CurveData* data = curveOf(object);
            if (!data || !data->isEditable())
                continue;
            const vCurveCalculator calc{vCurve(data)};
            double found = 0.0;
            QPointF at;
            // Mask curves and wrinkles live in the scene: they must be nearer
            // than the best candidate so far, whatever kind it was.
            double limit = best;
            if (!calc.getDistaceTo(point, limit, found, at))
                continue;
            hitCurve = vCurve(data);
            hitTemplate = TStrokesTemplate();
            hitPoint = at;
            hitT = found;
            best = limit;
            accepted = true;
            data->setOwner(_self());
        }
    }

    distance = best;
    if (accepted) {
        curve = hitCurve;
        strokesTemplate = hitTemplate;
        nearest = hitPoint;
        t = hitT;
    }
    return accepted;
}

bool FreeMeshData::hitToFormCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve)
{
    curve = vCurve(static_cast<CurveData*>(nullptr));
    bool found = false;
    for (const QList<vCurve>* list : {&rowEdges(), &columnEdges()}) {
        for (const vCurve& edge : *list) {
            if (edge.isNull())
                continue;
            double d = distance;
            double at = t;
            QPointF q = nearest;
            if (!vCurveCalculator(edge).getDistaceTo(point, d, at, q))
                continue;
            distance = d;
            t = at;
            nearest = q;
            curve = edge;
            found = true;
        }
    }
    return found;
}

bool FreeMeshData::hitToPreview(const QPointF& point)
{
    const auto* picture = dynamic_cast<const PictData*>(preview().data());
    if (!picture)
        return false;
    const QImage& image = picture->image();
    QTransform toImage;
    if (!QTransform::quadToQuad(corners(boundingRect()), corners(QRectF(image.rect())), toImage))
        return false;
    const QPointF mapped = toImage.map(point);
    if (!std::isfinite(mapped.x()) || !std::isfinite(mapped.y()) || std::abs(mapped.x()) > 1e9
        || std::abs(mapped.y()) > 1e9)
        return false;
    const int x = qRound(mapped.x());
    const int y = qRound(mapped.y());
    return image.valid(x, y) && image.pixel(x, y) != 0x00FFFFFFu;
}

// ------------------------------------------------------------ point mapping

QPainterPath FreeMeshData::_unit_rect_path(double a, double b, double w, double h)
{
    // The border is mapped through the grid, so it bends wherever the edges
    // do: twelve points alone cut the corners of a curved border and points
    // just inside it would answer "outside". Each third of a side is halved
    // until its middle lies within the flattening tolerance of its chord.
    const auto map = [this](double u, double v) { return FormCalculator::getNewXY(u, v); };
    QPolygonF polygon;
    polygon.reserve(24);
    flattenUnitSide(map, a, b, w, 0.0, polygon, false);          // top, left to right
    flattenUnitSide(map, a + w, b, 0.0, h, polygon, false);      // right, downwards
    flattenUnitSide(map, a, b + h, w, 0.0, polygon, true);       // bottom, right to left
    flattenUnitSide(map, a, b, 0.0, h, polygon, true);           // left, upwards
    polygon << polygon.first();
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// The depth is bounded: the width halves from 1 until it is below the
// smallest size, fifteen levels down.
bool FreeMeshData::_find_unit_point(const QPointF& point, double a, double b, double w, double h, QPointF& out)
{
    if (!_unit_rect_path(a, b, w, h).contains(point))
        return false;
    if (w < SmallestUnitRect) {
        out = QPointF(a + w / 2, b + h / 2);
        return true;
    }
    const double hw = w / 2;
    const double hh = h / 2;
    return _find_unit_point(point, a, b, hw, hh, out) || _find_unit_point(point, a + hw, b, hw, hh, out)
           || _find_unit_point(point, a + hw, b + hh, hw, hh, out) || _find_unit_point(point, a, b + hh, hw, hh, out);
}

QPointF FreeMeshData::mapMeshToTemplate(const QPointF& point)
{
    QPointF out;
    if (_find_unit_point(point, 0.0, 0.0, 1.0, 1.0, out))
        return out;
    return QPointF(OutsideCoordinate, OutsideCoordinate);
}

// ------------------------------------------------------------ ejection

QList<vCurve> FreeMeshData::ejectCurves(int mode)
{
    QList<vCurve> out;
    if (mode != TFreeMesh::EjectNodes && mode != TFreeMesh::EjectOutlines)
        return out;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (const StrokesTemplateData* strokesTemplate = _template_of(child))
            _eject_template(strokesTemplate, mode == TFreeMesh::EjectOutlines, out);
    }
    return out;
}

void FreeMeshData::_eject_template(const StrokesTemplateData* strokesTemplate, bool outlines, QList<vCurve>& out)
{
    const int count = strokesTemplate->itemsCount();
    for (int i = 0; i < count; ++i) {
        QTransform unused;
        CurveData* item = curveOf(strokesTemplate->itemAt(i, unused));
        if (!item)
            continue;
        if (outlines)
            _eject_curve_outline(vCurve(item), out);
        else
            _eject_curve_nodes(vCurve(item), out);
    }
}

void FreeMeshData::_eject_curve_nodes(const vCurve& item, QList<vCurve>& out)
{
    QVector<vNode> nodes;
    nodes.reserve(item->nodesCount());
    for (const vNode& node : item->nodes())
        nodes.append(vNode(FormCalculator::getNewXY(node.position.x(), node.position.y()), node.state));
    // A closed stroke keeps its closing piece.
    vCurve curve(nodes, item->isClosed(), item->penColor(), item->brushColor());
    curve->updateCurve();
    if (curve->nodesCount() < 2)
        return;
    out.append(curve);
}

void FreeMeshData::_eject_curve_outline(const vCurve& item, QList<vCurve>& out)
{
    CurveData* function = item->hasThicknessFunc() ? curveOf(item->thicknessFunc()) : nullptr;
    if (!function) {
        _eject_curve_nodes(item, out);
        return;
    }
    if (function->segmentsCount() <= 0)
        function->updateCurve();
    vCurveCalculator widths{vCurve(function)};
    const double pieces = widths.count();
    const QVector<vNode>& nodes = item->nodes();
    const int n = nodes.size();
    if (n == 0)
        return;
    QPointF previous = n > 1 ? 2.0 * nodes.at(0).position - nodes.at(1).position : nodes.at(0).position;
    QVector<vNode> sideA;
    QVector<vNode> sideB;
    for (int i = 0; i < n; ++i) {
        const vNode& node = nodes.at(i);
        const QPointF d = previous - node.position;
        previous = node.position;
        const double length = std::hypot(d.x(), d.y());
        if (length == 0.0)
            continue;
        const double r = widths.getFuncXY(i * pieces / n).y() / 2.0;
        const QPointF normal(-d.y() / length, d.x() / length);
        const QPointF a = node.position + r * normal;
        const QPointF b = node.position - r * normal;
        sideA.append(vNode(FormCalculator::getNewXY(a.x(), a.y()), node.state));
        sideB.prepend(vNode(FormCalculator::getNewXY(b.x(), b.y()), node.state));
    }
    if (sideA.size() <= 1 || sideB.size() <= 1)
        return;
    sideA.first().state = vNode::Corner;
    sideA.last().state = vNode::Corner;
    sideB.first().state = vNode::Corner;
    sideB.last().state = vNode::Corner;
    vCurve outline(sideA + sideB, true, item->penColor(), item->brushColor());
    outline->updateCurve();
    out.append(outline);
}

// ------------------------------------------------------------------ handle

bool TFreeMesh::hitToCurve(const QPointF& point, double& distance, double& t, QPointF& nearest, vCurve& curve,
                           TStrokesTemplate& strokesTemplate) const
{
    return data() && data()->hitToCurve(point, distance, t, nearest, curve, strokesTemplate);
}

bool TFreeMesh::hitToFormCurve(const QPointF& point, double& distance, double& t, QPointF& nearest,
                               vCurve& curve) const
{
    return data() && data()->hitToFormCurve(point, distance, t, nearest, curve);
}

bool TFreeMesh::hitToPreview(const QPointF& point) const
{
    return data() && data()->hitToPreview(point);
}

QPointF TFreeMesh::mapMeshToTemplate(const QPointF& point) const
{
    if (!data())
        return QPointF(FreeMeshData::OutsideCoordinate, FreeMeshData::OutsideCoordinate);
    return data()->mapMeshToTemplate(point);
}

QList<vCurve> TFreeMesh::ejectCurves(EjectMode mode) const
{
    return data() ? data()->ejectCurves(int(mode)) : QList<vCurve>();
}
