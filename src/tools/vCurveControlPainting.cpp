// Painting of the curve-edit control and the hit tests that find the node,
// the add marker and the line under the pointer.

#include "tools/vCurveControl.h"

#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

const QColor Red(0xff, 0, 0);
// Side of the square around a node or add marker that catches the pointer, in view pixels. The hit
// tests halve it and divide by the zoom: at zoom 2 the half side is 16 / 2 / 2 = 4 scene units, so
// the target keeps its size on screen.
const double NodeSquare = 16.0;
// In device pixels; getHitCurveT converts it to curve units before comparing distances.
const double CurveTolerance = 3.0;
const int AddMarkerHalf = 7;

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width in pixels whatever transform the painter carries.
    p.setCosmetic(true);
    return p;
}

// Callers divide by the result, so a missing view and a zero, negative, infinite or NaN scale all
// give 1.
double zoomOf(const vGLWidget* view)
{
    const double z = view ? view->scale() : 1.0;
    return z > 0 && std::isfinite(z) ? z : 1.0;
}

// The Bezier control points of a piece bound it: a cheap box to pass over
// pieces far from the pointer.
bool nearPiece(const vSegment& s, const QPointF& p, double reach)
{
    // The piece is stored as a·t³ + b·t² + c·t + d, and these lines convert it to Bezier form,
    // with s.d as the first control point. On one axis, c = 3 and the rest 0 give 0, 1, 2, 3.
    const QPointF p1 = s.d + s.c / 3.0;
    const QPointF p2 = s.d + (2.0 * s.c + s.b) / 3.0;
    const QPointF p3 = s.a + s.b + s.c + s.d;
    // The box grows by reach on every side, so a pointer just outside the curve but within reach
    // still gets the exact distance test.
    const double left = std::min(std::min(s.d.x(), p1.x()), std::min(p2.x(), p3.x())) - reach;
    const double right = std::max(std::max(s.d.x(), p1.x()), std::max(p2.x(), p3.x())) + reach;
    if (p.x() < left || p.x() > right)
        return false;
    const double top = std::min(std::min(s.d.y(), p1.y()), std::min(p2.y(), p3.y())) - reach;
    const double bottom = std::max(std::max(s.d.y(), p1.y()), std::max(p2.y(), p3.y())) + reach;
    return p.y() >= top && p.y() <= bottom;
}

} // namespace

// ------------------------------------------------------------------ hit tests

bool CurveControlData::_hit_node(const QPointF& scene)
{
    // Cleared before any early return, so a miss leaves no old index for the painting code to
    // highlight.
    _hovered_node_ix = -1;
    if (_curve.isNull())
        return false;
    const double z = zoomOf(view());
    const double half = NodeSquare / 2 / z;
    // Starts beyond the farthest corner of the square (about 11.3 / z against 16 / z), so the
    // square test alone decides whether a first candidate counts.
    double best = NodeSquare / z;
    const QVector<vNode>& nodes = _curve->nodes();
    const int n = nodes.size();
    const vNode* data = nodes.constData();
    const auto consider = [&](int i, const QPointF& p) {
        const double dx = scene.x() - p.x();
        const double dy = scene.y() - p.y();
        if (std::abs(dx) > half || std::abs(dy) > half)
            return;
        const double d = std::sqrt(dx * dx + dy * dy);
        // With equal distances the later node wins, so of two nodes at the same place the one with
        // the higher index is found.
        if (d <= best) {
            best = d;
            _hovered_node_ix = i;
        }
    };
    // With a form, getNewXY places the node and _curve_tx is left out; otherwise the node goes
    // through _curve_tx first.
    if (FormCalculator* form = _node_form()) {
        const QTransform toScene = _scene_tx();
        for (int i = 0; i < n; ++i)
            consider(i, toScene.map(form->getNewXY(data[i].position.x(), data[i].position.y())));
    } else {
        const QTransform t = _curve_tx * _scene_tx();
        for (int i = 0; i < n; ++i)
            consider(i, t.map(data[i].position));
    }
    return _hovered_node_ix >= 0;
}

bool CurveControlData::_hit_add_marker(const QPointF& scene)
{
    _hovered_segment_ix = -1;
    // A form's outline takes no node: a marker there would only catch the
    // clicks meant for the corner under it.
    if (_curve.isNull() || _is_form_outline())
        return false;
    const double half = NodeSquare / 2 / zoomOf(view());
    const QTransform toScene = _scene_tx();
    vSegment s;
    int index = 0;
    // index is the cursor that getSegment works with, while k counts the pieces. k is what gets
    // stored, and _paint_add_markers counts the same way to find the hovered marker.
    for (int k = 0; _curve->getSegment(index, s); ++k) {
        // The marker sits at parameter 0.5, which need not be half the length of the piece.
        // Painting uses the same point, so both must change together.
        const QPointF p = toScene.map(mapNode(s.point(0.5)));
        if (std::abs(scene.x() - p.x()) <= half && std::abs(scene.y() - p.y()) <= half) {
            _hovered_segment_ix = k;
            return true;
        }
    }
    return false;
}

bool CurveControlData::getHitCurveT(const QPointF& point, double& t)
{
    return getHitCurveT(point, t, _curve);
}

// Writes t only on a hit; after false the caller's value is unchanged.
bool CurveControlData::getHitCurveT(const QPointF& point, double& t, const vCurve& curve)
{
    if (curve.isNull())
        return false;
    // Template curves live in the unit square of their form; every other
    // curve is placed by its curve transform, which the pointer undoes.
    QPointF p;
    const TGraphicsBase owner = this->owner();
    if (!owner.isNull() && owner->objectType() == 0x1004101u && _node_form())
        p = TFreeMesh(owner).meshToTemplTx().map(point);
    else
        p = (_curve_tx * _scene_tx()).inverted().map(point);
    // _device_tx comes from the last paintGl, so the tolerance follows the scale last painted.
    // Subtracting two mapped points cancels the translation: at a plain scale of 2, 3 pixels
    // become 1.5 curve units.
    const QTransform back = _device_tx.inverted();
    double distance = QLineF(back.map(QPointF(0, CurveTolerance)), back.map(QPointF(0, 0))).length();
    bool found = false;
    vSegment s;
    int index = 0;
    for (int k = 0; curve->getSegment(index, s); ++k) {
        // distance shrinks with each better hit, so the box test rejects more pieces as the search
        // goes on.
        if (!nearPiece(s, p, distance))
            continue;
        double local = 0.0;
        QPointF nearest;
        const double d = s.getDistance(p, local, nearest, 0.01);
        if (d < distance) {
            distance = d;
            // The whole part names the piece and local the place within it: 0.25 along piece 2
            // gives 2.25. On a tie the earlier piece stays, as the comparison is strict.
            t = k + local;
            found = true;
        }
    }
    return found;
}

// ------------------------------------------------------------------ painting

void CurveControlData::paintGl(PaintParams* params)
{
    if (!params || !params->painter || _curve.isNull())
        return;
    // Outside a drag the outline shows the form as it is, after an undo too.
    if (!_pending)
        _sync_outline();
    if (_curve->nodesCount() < 2)
        return;
    QPainter* painter = params->painter;
    // Kept for getHitCurveT, which needs the curve-to-device transform when no painter is at hand.
    _device_tx = _curve_tx * painter->transform();

    // One hovered curve among the controls is enough to thicken this line, so they are highlighted
    // together.
    bool anyCurveHovered = false;
    for (const vCurveControl& control : _controls()) {
        if (control.data() && control->isCurveHovered())
            anyCurveHovered = true;
    }
    painter->save();
    // The path is mapped to device space below, so the painter's own transform must not apply a
    // second time.
    painter->resetTransform();
    painter->setOpacity(0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen(QColor::fromRgba(0xffff0000u), anyCurveHovered ? 7 : 4));
    painter->drawPath(_device_tx.map(_curve.getPath()));
    painter->restore();

    const bool pencil = view() && !view()->tool().isNull() && view()->tool()->objectType() == PencilTool;
    if (pencil) {
        _paint_pencil_overlay(painter);
    } else {
        _paint_nodes(painter);
        _paint_add_markers(params);
    }

    CurveControlData* target = vCurveControl(_merge_target).data();
    // The hovered index dates from an earlier hit test and the node list may have changed since,
    // so its range is checked again before use.
    if (target && !target->_curve.isNull() && target->_curve->nodesCount() > 0 && _hovered_node_ix >= 0
        && _hovered_node_ix < _curve->nodesCount()) {
        const QTransform screen = painter->transform();
        const QPointF a = screen.map(_curve_tx.map(_curve->nodes().at(_hovered_node_ix).position));
        const QVector<vNode>& other = target->_curve->nodes();
        const QPointF end = _merge_to_last ? other.last().position : other.first().position;
        const QPointF b = screen.map(target->_curve_tx.map(end));
        painter->save();
        painter->resetTransform();
        painter->setPen(pen(Red, 1.5));
        painter->setBrush(Qt::NoBrush);
        // The circle is centred halfway between the hovered node and the chosen end of the other
        // curve: device points (100, 50) and (110, 50) put it at (105, 50).
        painter->drawEllipse((a + b) / 2, 15.0, 15.0);
        painter->restore();
    }
}

void CurveControlData::_paint_marker(QPainter* painter, const QPointF& device, int kind, bool hovered,
                                     bool selected, bool smooth, double half)
{
    // Handles are drawn as a small fixed diamond and ignore half and smooth. A kind outside the
    // four tested here draws nothing.
    const bool handle = kind == vNode::Control || kind == vNode::PassThrough;
    if (!handle && kind != vNode::Corner && kind != vNode::SplineNode)
        return;
    painter->save();
    painter->resetTransform();
    painter->translate(device);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const auto shape = [&] {
        if (handle) {
            painter->save();
            painter->rotate(45);
            painter->drawRect(QRectF(-2, -2, 4, 4));
            painter->restore();
        } else if (smooth) {
            painter->drawEllipse(QPointF(0, 0), half, half);
        } else {
            painter->drawRect(QRectF(-half, -half, 2 * half, 2 * half));
        }
    };
    painter->setBrush(Qt::NoBrush);
    // The shape is drawn twice: the wide white pass leaves a rim of (5 - 3) / 2 = 1 pixel around
    // the red one, which keeps the marker visible on a red or dark ground. The hovered pen of 4
    // narrows it to half a pixel.
    painter->setPen(pen(Qt::white, 5));
    shape();
    // Selection comes before hover, so a node that is both is drawn filled.
    if (selected) {
        painter->setPen(pen(Red, 3));
        painter->setBrush(Red);
    } else if (hovered) {
        painter->setPen(pen(Red, 4));
    } else {
        painter->setPen(pen(Red, 3));
    }
    shape();
    painter->restore();
}

void CurveControlData::_paint_nodes(QPainter* painter)
{
    const QTransform screen = painter->transform();
    const QVector<vNode>& nodes = _curve->nodes();
    const int n = nodes.size();
    // All positions are mapped first because a handle line also needs a neighbour, and for node 0
    // that is the last node.
    QVector<QPointF> device(n);
    for (int i = 0; i < n; ++i)
        device[i] = screen.map(mapNode(nodes.at(i).position));
    const auto handleLine = [&](int i, int j) {
        painter->save();
        painter->resetTransform();
        painter->setPen(pen(Red, 2, Qt::DotLine));
        painter->drawLine(device.at(i), device.at(j));
        painter->restore();
    };
    for (int i = 0; i < n; ++i) {
        const vNode& node = nodes.at(i);
        const bool hovered = _hovered && i == _hovered_node_ix;
        const bool selected = (node.state & SelectedBit) || i == _current_node_ix;
        _paint_marker(painter, device.at(i), node.kind(), hovered, selected, node.state & SmoothBit,
                      i == 0 ? 5 : 4);
        if (i > 0) {
            // Just a handle next to an on-curve node gets a dotted line; two neighbouring handles
            // are not joined.
            const int s = node.state, p = nodes.at(i - 1).state;
            if (((s & HandleBit) && (p & OnCurveBit)) || ((s & OnCurveBit) && (p & HandleBit)))
                handleLine(i - 1, i);
        } else if (_curve->isClosed() && (nodes.last().state & HandleBit)) {
            // On a closed curve a handle at the end of the list belongs to the first node, a pair
            // the i - 1 test cannot reach.
            handleLine(n - 1, 0);
        }
    }
}

void CurveControlData::_paint_add_markers(PaintParams* params)
{
    // The outline's sides meet in doubled corner nodes: the marker of the
    // empty piece between them would hide whether the corner is chosen.
    if (_curve->caption() == QLatin1String("rect") || _is_form_outline() || _add_node.isNull()
        || _add_node_h.isNull())
        return;
    QPainter* painter = params->painter;
    const double z = zoomOf(view());
    // Both pictures get the current zoom before their geometry is rebuilt, and before either is
    // painted in the loop below.
    for (TBigPict* picture : {&_add_node, &_add_node_h}) {
        picture->setResolution(z);
        (*picture)->updateGeometry();
    }
    const QTransform saved = painter->transform();
    vSegment s;
    int index = 0;
    for (int k = 0; _curve->getSegment(index, s); ++k) {
        // Moves from the middle of the piece to the picture's corner, so the picture is centred.
        // At zoom 2 the shift is 7 / 2 = 3.5 units.
        const QPointF at = mapNode(s.point(0.5)) - QPointF(AddMarkerHalf / z, AddMarkerHalf / z);
        // Built from the saved transform each time, so the offsets of earlier markers do not add
        // up.
        painter->setTransform(QTransform::fromTranslate(at.x(), at.y()) * saved);
        (k == _hovered_segment_ix ? _add_node_h : _add_node)->paintGl(params);
    }
    painter->setTransform(saved);
}

void CurveControlData::_paint_pencil_overlay(QPainter* painter)
{
    const QTransform screen = painter->transform();
    const QVector<vNode>& nodes = _curve->nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const vNode& node = nodes.at(i);
        // Handles are left out in pencil mode, and the remaining markers are smaller than in
        // _paint_nodes.
        if (!(node.state & OnCurveBit))
            continue;
        const bool hovered = _hovered && i == _hovered_node_ix;
        const bool selected = (node.state & SelectedBit) || i == _current_node_ix;
        _paint_marker(painter, screen.map(mapNode(node.position)), node.kind(), hovered, selected,
                      node.state & SmoothBit, i == 0 ? 2 : 1);
    }
    painter->save();
    painter->resetTransform();
    painter->setPen(pen(Red, 1.5));
    painter->setBrush(Qt::NoBrush);
    const QTransform toDevice = _curve_tx * screen;
    vCurveCalculator calculator(_curve);
    if (_add_enabled && !_curve->isClosed() && calculator.count() > 0) {
        // A point just short of the end gives the direction in which the curve leaves its last
        // node.
        const QPointF before = toDevice.map(calculator.getFuncXY(calculator.count() - 0.01));
        const QPointF last = toDevice.map(nodes.last().position);
        const QLineF direction(before, last);
        // Guards the division below when the curve's end has no measurable direction.
        if (direction.length() > 0.001) {
            // Puts the plus sign 12 pixels past the end, in line with the curve: from (96, 50) to
            // (100, 50) the length is 4, so the centre is (112, 50).
            const QPointF centre = last + (last - before) * (12.0 / direction.length());
            const int cx = int(centre.x()), cy = int(centre.y());
            painter->drawLine(cx - 3, cy, cx + 3, cy);
            painter->drawLine(cx, cy - 3, cx, cy + 3);
        }
    }
    painter->setBrush(Red);
    // A negative parameter means there is no hit point to draw.
    for (double t : {_hit_t0, _hit_t1}) {
        if (t >= 0 && calculator.count() > 0)
            painter->drawEllipse(toDevice.map(calculator.getFuncXY(t)), 3.0, 3.0);
    }
    painter->restore();
}
