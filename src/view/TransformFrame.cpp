/*
 * Turns pointer positions into new corners for a quadrilateral. prepareTransformations has to run
 * first: it stores the start corners and pivot, the maps to and from unit space and, given a
 * control, the anchor and handle that setControlPos and setProjectionPos measure from. Those two
 * build the corners afresh from the unit square and the current pointer, and rotate from the
 * stored start corners, so rounding doesn't pile up over a long drag. The flips and reflections
 * work on the current corners instead. getTransform then relates the start quadrilateral to the
 * current one.
 */
#include "view/TransformFrame.h"

#include <QLineF>

#include <cmath>

namespace {

// The collapse limit of 1.0 in _position_controls_to is measured against this size, so changing
// one shifts the meaning of the other.
const double UnitHalf = 1000.0;

// The corners run round the perimeter. quadToQuad pairs them by index, so both polygons given to
// it must be built in this order.
QPolygonF makeQuad(const QPointF& tl, const QPointF& tr, const QPointF& br, const QPointF& bl)
{
    QPolygonF quad;
    quad << tl << tr << br << bl;
    return quad;
}

// These four codes alone get a measured grab fraction in prepareTransformations; the middle
// handles keep 0.5.
bool isSideCode(unsigned int control)
{
    return control == TopEdge || control == BottomEdge || control == LeftEdge || control == RightEdge;
}

// Where along the segment a-b the point p falls, measured on the segment's
// larger axis.
double paramOnSegment(const QPointF& a, const QPointF& b, const QPointF& p)
{
    // Dividing by the larger extent avoids a tiny divisor on nearly flat or steep segments. The
    // point is not projected: for a (0, 0), b (10, 2) and p (5, 9) the result is 0.5, whatever p's
    // y.
    if (std::abs(b.x() - a.x()) > std::abs(b.y() - a.y()))
        return (p.x() - a.x()) / (b.x() - a.x());
    // Reached with equal y only when the x extent is zero too, that is when both ends coincide.
    if (b.y() == a.y())
        return 0.0;
    return (p.y() - a.y()) / (b.y() - a.y());
}

// A side scaled with its opposite: the side at c, opposite the dragged side
// that started at s and now lies at q, keeps its ratio of distance to the pivot p.
double scaleAbout(double c, double s, double q, double p)
{
    // A pivot lying on the dragged side leaves no distance to take a ratio of, so the opposite
    // side stays where it is.
    if (s == p)
        return c;
    // With c 1000, s -1000, q -1500 and p 0 the ratio is 1.5, and the opposite side moves out to
    // 1500.
    return p + (c - p) * (q - p) / (s - p);
}

// The diagonals tl-br and tr-bl must cross inside both, at a point between
// one tenth and nine tenths of each: this refuses folded frames, frames with
// a corner on or beyond the opposite diagonal, and collapsed ones.
bool diagonalsCrossInside(const QPointF& tl, const QPointF& tr, const QPointF& bl, const QPointF& br)
{
    const QPointF d1 = br - tl;
    const QPointF d2 = bl - tr;
    const double denominator = d1.x() * d2.y() - d1.y() * d2.x();
    // The cross product is zero for parallel diagonals and for one without length; neither has a
    // single crossing.
    if (denominator == 0.0 || !std::isfinite(denominator))
        return false;
    const QPointF w = tr - tl;
    // Solves tl + u * d1 = tr + v * d2, crossing both sides with d2 to get u and with d1 to get v.
    const double u = (w.x() * d2.y() - w.y() * d2.x()) / denominator;
    const double v = (w.x() * d1.y() - w.y() * d1.x()) / denominator;
    // Negating the whole range test makes a NaN in u or v count as a refusal.
    if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0))
        return false;
    const QPointF crossing = tl + u * d1;
    // Measured from the bottom-right, resp. bottom-left, end.
    const double along1 = paramOnSegment(br, tl, crossing);
    const double along2 = paramOnSegment(bl, tr, crossing);
    // A rectangle gives 0.5 twice. With parallel top and bottom sides the diagonals divide in the
    // ratio of those sides, so a trapezoid passes until one is more than nine times as long as the
    // other.
    return along1 >= 0.1 && along1 <= 0.9 && along2 >= 0.1 && along2 <= 0.9;
}

} // namespace

// Anchor and handle both start at the origin, so _unit_target refuses and drags do nothing until a
// control has been prepared.
TransformFrame::TransformFrame() : _edge_fraction(0.5), _scale(1.0), _control(NoControl) {}

QPolygonF TransformFrame::quad() const
{
    return makeQuad(_top_left, _top_right, _bottom_right, _bottom_left);
}

void TransformFrame::prepareTransformations(double scale)
{
    _scale = scale;
    _start_top_left = _top_left;
    _start_top_right = _top_right;
    _start_bottom_left = _bottom_left;
    _start_bottom_right = _bottom_right;
    _start_pivot = _pivot;
    _start_quad = quad();
    _unit_rect = QRectF(-UnitHalf, -UnitHalf, 2 * UnitHalf, 2 * UnitHalf);

    QTransform toUnit;
    const QPolygonF unit =
        makeQuad(_unit_rect.topLeft(), _unit_rect.topRight(), _unit_rect.bottomRight(), _unit_rect.bottomLeft());
    if (!QTransform::quadToQuad(_start_quad, unit, toUnit))
        return;
    bool invertible = false;
    const QTransform fromUnit = toUnit.inverted(&invertible);
    if (!invertible)
        return;
    // The maps are replaced together, and only once the inverse is known to exist, so _from_unit
    // stays the inverse of _to_unit.
    _to_unit = toUnit;
    _unit_pivot = toUnit.map(_start_pivot);
    _from_unit = fromUnit;
    // The middle of a side is the default; the overload taking a control overwrites it when a side
    // line is grabbed.
    _edge_fraction = 0.5;
}

void TransformFrame::prepareTransformations(TransformFrameControl control, const QPointF& pos, double scale)
{
    prepareTransformations(scale);
    _control = control;
    // The frame's own handles have codes from 1 to 68. NoControl, MoveArea and RotateArea fall
    // outside that range and need no anchor.
    if (control < TopEdge || control > BottomRight)
        return;

    if (isSideCode(control)) {
        QPointF a;
        QPointF b;
        switch (control) {
        case TopEdge:
            a = _top_left;
            b = _top_right;
            break;
        case BottomEdge:
            a = _bottom_left;
            b = _bottom_right;
            break;
        case LeftEdge:
            a = _top_left;
            b = _bottom_left;
            break;
        default:
            a = _top_right;
            b = _bottom_right;
            break;
        }
        const double s = paramOnSegment(a, b, pos);
        // This foot shares pos's coordinate on the larger axis and isn't the perpendicular one, so
        // on a slanted side the distance tested below is a little larger than the true distance.
        const QPointF foot = a + s * (b - a);
        // The grab must lie within 5 screen pixels of the side.
        if (s >= 0.0 && s <= 1.0 && QLineF(foot, pos).length() < (10.0 / scale) * 0.5) {
            // The stored fraction does use the perpendicular projection: a side from (0, 0) to
            // (10, 0) grabbed at (3, 1) gives 30 / 100 = 0.3. A side of almost no length stores 0
            // rather than dividing by it.
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            _edge_fraction = length2 <= 1e-12 ? 0.0 : QPointF::dotProduct(pos - a, ab) / length2;
        }
    }

    // The anchor is the middle of the opposite side or the opposite corner. For a side, anchor and
    // handle differ on one axis only, and setControlPos relies on that zero to tell sides from
    // corners. Center sets neither.
    switch (control) {
    case TopEdge:
    case TopMiddle:
        _anchor = QPointF(0, UnitHalf);
        _handle = QPointF(0, -UnitHalf);
        break;
    case BottomEdge:
    case BottomMiddle:
        _anchor = QPointF(0, -UnitHalf);
        _handle = QPointF(0, UnitHalf);
        break;
    case LeftEdge:
    case MiddleLeft:
        _anchor = QPointF(UnitHalf, 0);
        _handle = QPointF(-UnitHalf, 0);
        break;
    case RightEdge:
    case MiddleRight:
        _anchor = QPointF(-UnitHalf, 0);
        _handle = QPointF(UnitHalf, 0);
        break;
    case TopLeft:
        _anchor = QPointF(UnitHalf, UnitHalf);
        _handle = QPointF(-UnitHalf, -UnitHalf);
        break;
    case BottomLeft:
        _anchor = QPointF(UnitHalf, -UnitHalf);
        _handle = QPointF(-UnitHalf, UnitHalf);
        break;
    case TopRight:
        _anchor = QPointF(-UnitHalf, UnitHalf);
        _handle = QPointF(UnitHalf, -UnitHalf);
        break;
    case BottomRight:
        _anchor = QPointF(-UnitHalf, -UnitHalf);
        _handle = QPointF(UnitHalf, UnitHalf);
        break;
    default:
        break;
    }
}

bool TransformFrame::_unit_target(const QPointF& pos, bool stepped, QPointF& q) const
{
    // The sign of this vector carries into the steps below, so the same rounding works for handles
    // on either side of the anchor.
    const QPointF d = _handle - _anchor;
    if (d.x() == 0.0 && d.y() == 0.0)
        return false;
    q = _to_unit.map(pos);
    if (stepped) {
        // An axis along which the handle has no distance has no step: it is
        // left as it is rather than divided by zero.
        if (d.x() != 0.0) {
            // The handle starts 2000 units from the anchor, so a step is 200 long. With the anchor
            // at -1000, a pointer at 730 is 8.65 steps away, rounds to 9 and lands on 800.
            const double step = d.x() / 10.0;
            q.setX(_anchor.x() + std::round((q.x() - _anchor.x()) / step) * step);
        }
        if (d.y() != 0.0) {
            const double step = d.y() / 10.0;
            q.setY(_anchor.y() + std::round((q.y() - _anchor.y()) / step) * step);
        }
    }
    return true;
}

void TransformFrame::setControlPos(const QPointF& pos, bool symmetric, bool proportional, bool stepped)
{
    setControlPos(_control, pos, symmetric, proportional, stepped);
}

// Moves the edges of the unit square that belong to the control, leaves the rest at their start,
// and lets _position_controls_to map the rectangle back. The control must be the one last
// prepared, as the anchor and handle come from that call.
void TransformFrame::setControlPos(unsigned int control, const QPointF& pos, bool symmetric, bool proportional,
                                   bool stepped)
{
    QPointF q;
    if (!_unit_target(pos, stepped, q))
        return;
    const QPointF d = _handle - _anchor;
    const QPointF p = _to_unit.map(_start_pivot);

    // Replaces the pointer with a point on the line from the anchor through the handle, where f is
    // 1 at the handle's start. A corner averages both axes: BottomRight dragged to (1400, 1000)
    // gives 1.2 and 1.0, so f is 1.1 and q becomes (1200, 1200).
    if (proportional) {
        double f;
        if (d.y() == 0.0)
            f = (q.x() - _anchor.x()) / d.x();
        else if (d.x() == 0.0)
            f = (q.y() - _anchor.y()) / d.y();
        else
            f = ((q.x() - _anchor.x()) / d.x() + (q.y() - _anchor.y()) / d.y()) / 2.0;
        q = _anchor + f * d;
    }

    double left = _unit_rect.left();
    double top = _unit_rect.top();
    double right = _unit_rect.right();
    double bottom = _unit_rect.bottom();

    // The side across a proportionally dragged side is rebuilt around the
    // middle of the frame; g is how far the dragged side moved outward.
    auto proportionalExtent = [symmetric](double g) {
        // A symmetric drag moves both sides by g, so the sides across move by g as well; otherwise
        // the length grows by g once and each side across takes half. A top edge dragged to -1400
        // has g 400 and puts left and right at -1200 and 1200, a width of 2400 that matches the
        // new height.
        const double t = symmetric ? g : g / 2.0;
        return std::abs(UnitHalf + t);
    };

    switch (control) {
    case TopEdge:
    case TopMiddle:
        // The opposite side has to be computed before top is overwritten, because scaleAbout needs
        // the start position of the dragged side. Each case below keeps this order.
        if (symmetric)
            bottom = scaleAbout(bottom, top, q.y(), p.y());
        top = q.y();
        if (proportional) {
            const double e = proportionalExtent(-UnitHalf - q.y());
            left = -e;
            right = e;
        }
        break;
    case BottomEdge:
    case BottomMiddle:
        if (symmetric)
            top = scaleAbout(top, bottom, q.y(), p.y());
        bottom = q.y();
        if (proportional) {
            const double e = proportionalExtent(q.y() - UnitHalf);
            left = -e;
            right = e;
        }
        break;
    case LeftEdge:
    case MiddleLeft:
        if (symmetric)
            right = scaleAbout(right, left, q.x(), p.x());
        left = q.x();
        if (proportional) {
            const double e = proportionalExtent(-UnitHalf - q.x());
            top = -e;
            bottom = e;
        }
        break;
    case RightEdge:
    case MiddleRight:
        if (symmetric)
            left = scaleAbout(left, right, q.x(), p.x());
        right = q.x();
        if (proportional) {
            const double e = proportionalExtent(q.x() - UnitHalf);
            top = -e;
            bottom = e;
        }
        break;
    // A corner moves two sides, and each axis is scaled about the pivot on its own. Proportional
    // drags need no extent here, since q already lies on the diagonal.
    case TopLeft:
        if (symmetric) {
            right = scaleAbout(right, left, q.x(), p.x());
            bottom = scaleAbout(bottom, top, q.y(), p.y());
        }
        left = q.x();
        top = q.y();
        break;
    case TopRight:
        if (symmetric) {
            left = scaleAbout(left, right, q.x(), p.x());
            bottom = scaleAbout(bottom, top, q.y(), p.y());
        }
        right = q.x();
        top = q.y();
        break;
    case BottomLeft:
        if (symmetric) {
            right = scaleAbout(right, left, q.x(), p.x());
            top = scaleAbout(top, bottom, q.y(), p.y());
        }
        left = q.x();
        bottom = q.y();
        break;
    case BottomRight:
        if (symmetric) {
            left = scaleAbout(left, right, q.x(), p.x());
            top = scaleAbout(top, bottom, q.y(), p.y());
        }
        right = q.x();
        bottom = q.y();
        break;
    default:
        return;
    }
    // Width or height turns negative when a side is dragged past its opposite. The rectangle is
    // left that way, so the corners come back mirrored instead of swapping roles.
    _position_controls_to(QRectF(left, top, right - left, bottom - top), _from_unit);
}

void TransformFrame::_position_controls_to(const QRectF& rect, const QTransform& back)
{
    // Narrower than one two-thousandth of the frame at the drag's start: the
    // frame would collapse.
    if (!(std::abs(rect.width()) >= 1.0) || !(std::abs(rect.height()) >= 1.0))
        return;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // The sign of w and h is kept here, so each named corner follows its own side even when the
    // frame is turned over.
    _top_left = back.map(QPointF(x, y));
    _top_right = back.map(QPointF(x + w, y));
    _bottom_left = back.map(QPointF(x, y + h));
    _bottom_right = back.map(QPointF(x + w, y + h));
    // The pivot keeps the fraction of the frame it had at the drag's start: a unit pivot of (0,
    // 500) gives (0.5, 0.75), and a rectangle from x -1000 with width 3000 puts it at unit x 500.
    const QPointF relative((_unit_pivot.x() - _unit_rect.x()) / _unit_rect.width(),
                           (_unit_pivot.y() - _unit_rect.y()) / _unit_rect.height());
    _pivot = back.map(QPointF(x + w * relative.x(), y + h * relative.y()));
}

void TransformFrame::setProjectionPos(const QPointF& pos, bool symmetric, bool constrained, bool stepped)
{
    setProjectionPos(TransformFrameControl(_control), pos, symmetric, constrained, stepped);
}

// Moves single corners of the unit square, so the result may be any four-cornered shape. The new
// corners are held in locals until the diagonal check accepts them.
void TransformFrame::setProjectionPos(TransformFrameControl control, const QPointF& pos, bool symmetric,
                                      bool constrained, bool stepped)
{
    QPointF q;
    if (!_unit_target(pos, stepped, q))
        return;

    QPointF tl = _unit_rect.topLeft();
    QPointF tr = _unit_rect.topRight();
    QPointF bl = _unit_rect.bottomLeft();
    QPointF br = _unit_rect.bottomRight();

    // The grab point is found along the scene side and then mapped, since a projective map doesn't
    // preserve fractions along a line.
    auto sideGrab = [this](const QPointF& a, const QPointF& b) {
        return _to_unit.map(a + _edge_fraction * (b - a));
    };

    switch (control) {
    case TopEdge:
    case TopMiddle:
    case BottomEdge:
    case BottomMiddle: {
        const bool top = control == TopEdge || control == TopMiddle;
        const QPointF g = top ? sideGrab(_start_top_left, _start_top_right)
                              : sideGrab(_start_bottom_left, _start_bottom_right);
        // Both ends take the same offset, so the side keeps its length and direction in unit
        // space. Constrained, it only slides along itself, which skews the frame.
        QPointF e = q - g;
        if (constrained)
            e.setY(0);
        QPointF& a = top ? tl : bl;
        QPointF& b = top ? tr : br;
        a += e;
        b += e;
        // Moving the opposite side by the reverse offset keeps the average of the four unit
        // corners at the origin.
        if (symmetric) {
            QPointF& c = top ? bl : tl;
            QPointF& d = top ? br : tr;
            c -= e;
            d -= e;
        }
        break;
    }
    case LeftEdge:
    case MiddleLeft:
    case RightEdge:
    case MiddleRight: {
        const bool left = control == LeftEdge || control == MiddleLeft;
        const QPointF g = left ? sideGrab(_start_top_left, _start_bottom_left)
                               : sideGrab(_start_top_right, _start_bottom_right);
        QPointF e = q - g;
        // Left and right sides run along y, so a constrained drag drops x here where the top and
        // bottom case drops y.
        if (constrained)
            e.setX(0);
        QPointF& a = left ? tl : tr;
        QPointF& b = left ? bl : br;
        a += e;
        b += e;
        if (symmetric) {
            QPointF& c = left ? tr : tl;
            QPointF& d = left ? br : bl;
            c -= e;
            d -= e;
        }
        break;
    }
    case TopLeft:
    case TopRight:
    case BottomLeft:
    case BottomRight: {
        QPointF& corner = control == TopLeft ? tl : control == TopRight ? tr : control == BottomLeft ? bl : br;
        // The diagonal partner, which a symmetric drag moves by the reverse offset while the other
        // two corners stay.
        QPointF& opposite = control == TopLeft ? br : control == TopRight ? bl : control == BottomLeft ? tr : tl;
        QPointF e = q - corner;
        if (constrained) {
            // Equal components keep the vertical one, because the comparison is strict.
            if (std::abs(e.x()) > std::abs(e.y()))
                e.setY(0);
            else
                e.setX(0);
        }
        corner += e;
        if (symmetric)
            opposite -= e;
        break;
    }
    default:
        return;
    }

    const QPointF newTl = _from_unit.map(tl);
    const QPointF newTr = _from_unit.map(tr);
    const QPointF newBl = _from_unit.map(bl);
    const QPointF newBr = _from_unit.map(br);
    // Nothing has been written to the frame yet, so a refused step leaves it and its pivot at the
    // last accepted shape.
    if (!diagonalsCrossInside(newTl, newTr, newBl, newBr))
        return;

    const QPolygonF before = quad();
    _top_left = newTl;
    _top_right = newTr;
    _bottom_left = newBl;
    _bottom_right = newBr;
    // Unlike the corners, the pivot is carried from one accepted step to the next, by the map
    // between the frame before and after this step. If there is no such map it stays in place.
    QTransform carry;
    if (QTransform::quadToQuad(before, quad(), carry))
        _pivot = carry.map(_pivot);
}

// Takes the whole angle since the drag began, not the change since the last step, because the
// start corners are what is turned. The pivot itself is left alone.
void TransformFrame::rotate(double radians)
{
    QTransform turn;
    // QTransform applies the last call to a point first: the pivot moves to the origin, the turn
    // follows, and this first line moves everything back.
    turn.translate(_start_pivot.x(), _start_pivot.y());
    turn.rotateRadians(radians);
    turn.translate(-_start_pivot.x(), -_start_pivot.y());
    _top_left = turn.map(_start_top_left);
    _top_right = turn.map(_start_top_right);
    _bottom_left = turn.map(_start_bottom_left);
    _bottom_right = turn.map(_start_bottom_right);
}

QPointF TransformFrame::getControlPos(TransformFrameControl control) const
{
    const double f = _edge_fraction;
    switch (control) {
    case TopLeft:
        return _top_left;
    case TopRight:
        return _top_right;
    case BottomLeft:
        return _bottom_left;
    case BottomRight:
        return _bottom_right;
    case TopMiddle:
        return (_top_left + _top_right) / 2.0;
    case BottomMiddle:
        return (_bottom_left + _bottom_right) / 2.0;
    case MiddleLeft:
        return (_top_left + _bottom_left) / 2.0;
    case MiddleRight:
        return (_top_right + _bottom_right) / 2.0;
    case Center:
        return _pivot;
    // A side line answers with the point at the grabbed fraction, so a side grabbed at 0.3 reports
    // a point three tenths along its current line.
    case TopEdge:
        return _top_left + f * (_top_right - _top_left);
    case BottomEdge:
        return _bottom_left + f * (_bottom_right - _bottom_left);
    case LeftEdge:
        return _top_left + f * (_bottom_left - _top_left);
    case RightEdge:
        return _top_right + f * (_bottom_right - _top_right);
    default:
        // Codes that are no handle get the midpoint of one diagonal, which can differ from the
        // pivot.
        return (_top_left + _bottom_right) / 2.0;
    }
}

// Measured from the last prepareTransformations call; false when no projective map joins the two
// quadrilaterals.
bool TransformFrame::getTransform(QTransform& out) const
{
    return QTransform::quadToQuad(_start_quad, quad(), out);
}

void TransformFrame::flipHorizontal()
{
    // With the pivot at x 50, a corner at 30 goes to 70. The start corners stay as they are, so
    // getTransform includes the mirroring.
    for (QPointF* corner : {&_top_left, &_top_right, &_bottom_left, &_bottom_right})
        corner->setX(2 * _pivot.x() - corner->x());
}

void TransformFrame::flipVertical()
{
    for (QPointF* corner : {&_top_left, &_top_right, &_bottom_left, &_bottom_right})
        corner->setY(2 * _pivot.y() - corner->y());
}

void TransformFrame::horizontalReflection()
{
    // The points stay put but pair with other start corners, so getTransform now sends the start
    // top-left to the former top-right.
    std::swap(_top_left, _top_right);
    std::swap(_bottom_left, _bottom_right);
}

void TransformFrame::verticalReflection()
{
    std::swap(_top_left, _bottom_left);
    std::swap(_top_right, _bottom_right);
}

bool TransformFrame::operator==(const TransformFrame& other) const
{
    return _top_left == other._top_left && _top_right == other._top_right && _bottom_left == other._bottom_left
        && _bottom_right == other._bottom_right;
}

bool _is_valid(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    QPolygonF triangle;
    triangle << a << b << c;
    // containsPoint closes the polygon itself, so the first corner need not be repeated.
    return !triangle.containsPoint(d, Qt::OddEvenFill);
}

QPointF _prop_d(const QPointF& v, bool constrain)
{
    if (!constrain)
        return v;
    // A tie keeps the vertical part, as for a constrained corner in setProjectionPos: (3, 3)
    // becomes (0, 3).
    if (std::abs(v.x()) > std::abs(v.y()))
        return QPointF(v.x(), 0);
    return QPointF(0, v.y());
}
