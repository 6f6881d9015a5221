// The transform control's interactive surface: the handle under the pointer,
// the cursor it shows and the drawing of the frame and its handles. Sizes are
// screen pixels, turned into scene units by the view's zoom factor.

#include "view/PaintParams.h"
#include "model/vEnvironment.h"
#include "templates/TBigPict.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QOpenGLContext>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <cmath>

// Defined empty here and filled by _load_cursors, since static objects are built before the GUI
// application that pixmaps need.
QCursor TransformControlData::_cursor_move;
QCursor TransformControlData::_cursor_shear;
QCursor TransformControlData::_cursor_rotate;
QCursor TransformControlData::_cursors_scale[4];
QCursor TransformControlData::_cursors_rotate[8];
TPict TransformControlData::_square;
TPict TransformControlData::_circle;
TPict TransformControlData::_center;
TPict TransformControlData::_square_h;
TPict TransformControlData::_circle_h;
TPict TransformControlData::_center_h;
bool TransformControlData::_cursors_loaded = false;

namespace {

QCursor cursorFrom(const QString& resource)
{
    // The hot spot lies 7 pixels right of and below the image's top left corner, so a cursor image
    // has to have its pointing spot there.
    return QCursor(QPixmap(resource), 7, 7);
}

TPict handlePicture(const QString& resource)
{
    return TBigPict(QImage(resource), 1.0, 1.0, false);
}

// HandleSquare is a full side, so a handle is gripped up to 4 pixels from its centre on both axes,
// while its picture is drawn 10 pixels wide. The two reaches are distances from a side.
const double HandleSquare = 8.0;
const double SideReach = 4.0;
const double RotateReach = 30.0;
const double HandleImage = 10.0;

bool inSquare(const QPointF& p, const QPointF& centre, double size)
{
    // The size is the full side and the border counts as inside.
    return std::abs(p.x() - centre.x()) <= size / 2 && std::abs(p.y() - centre.y()) <= size / 2;
}

// Near the side a-b, measured across it where the pointer lies along it.
bool nearSide(const QPointF& p, const QPointF& a, const QPointF& b, double reach)
{
    // The position along the side is taken on its longer axis, which keeps the divisor away from
    // zero; coinciding ends give 0. For a side from (0,0) to (100,50) and a pointer at (40,23), s
    // is 0.4, the point on the side is (40,20) and the distance is 3.
    double s;
    if (std::abs(b.x() - a.x()) > std::abs(b.y() - a.y()))
        s = (p.x() - a.x()) / (b.x() - a.x());
    else if (b.y() == a.y())
        s = 0;
    else
        s = (p.y() - a.y()) / (b.y() - a.y());
    if (!(s >= 0 && s <= 1))
        return false;
    return QLineF(a + s * (b - a), p).length() < reach;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // Between 0 and length2 the foot of the perpendicular lies within the segment. From (0,0) to
    // (10,0), the point (3,4) gives 30 of 100 and a distance of 40 / 10 = 4; (13,4) gives 130 and
    // is measured to the nearer end, 5 away. Coinciding ends take the second way, so nothing is
    // divided by zero.
    const double along = QPointF::dotProduct(ab, p - a);
    if (along > 0 && along < length2)
        return std::abs(ab.x() * (p.y() - a.y()) - ab.y() * (p.x() - a.x())) / std::sqrt(length2);
    return std::min(QLineF(p, a).length(), QLineF(p, b).length());
}

// The first match wins, so this order decides between handles that overlap on a small frame. The
// pivot is missing because _hit_test tries it after the sides.
const TransformFrameControl HandleOrder[] = {TopLeft,    TopMiddle,  TopRight,    BottomLeft, BottomMiddle,
                                             BottomRight, MiddleLeft, MiddleRight};

} // namespace

void TransformControlData::_load_cursors()
{
    _cursor_move = cursorFrom(QStringLiteral(":/cursors/arrow_move.png"));
    _cursor_shear = cursorFrom(QStringLiteral(":/cursors/shear.png"));
    _cursor_rotate = cursorFrom(QStringLiteral(":/cursors/arrow_circle_045_left.png"));
    // The position in this list is the direction number that canAcceptHover works out, so the
    // order must not change.
    const char* scale[4] = {"arrow_resize_vert", "arrow_resize_045", "arrow_resize_horz", "arrow_resize_135"};
    for (int i = 0; i < 4; ++i)
        _cursors_scale[i] = cursorFrom(QStringLiteral(":/cursors/%1.png").arg(QLatin1String(scale[i])));
    // Ordered by angle in steps of 45 degrees, counter-clockwise from the right; canAcceptHover
    // uses the rounded angle as the index.
    const char* rotate[8] = {"right", "top_right", "top", "top_left", "left", "bottom_left", "bottom", "bottom_right"};
    for (int i = 0; i < 8; ++i)
        _cursors_rotate[i] = cursorFrom(QStringLiteral(":/cursors/arrow_rotate_%1.png").arg(QLatin1String(rotate[i])));
    _square = handlePicture(QStringLiteral(":/images/resources/size_square.png"));
    _circle = handlePicture(QStringLiteral(":/images/resources/size_circle.png"));
    _center = handlePicture(QStringLiteral(":/images/resources/size_center.png"));
    _square_h = handlePicture(QStringLiteral(":/images/resources/size_square_h.png"));
    _circle_h = handlePicture(QStringLiteral(":/images/resources/size_circle_h.png"));
    _center_h = handlePicture(QStringLiteral(":/images/resources/size_center_h.png"));
    _cursors_loaded = true;
}

void TransformControlData::_hit_test(const QPointF& p)
{
    // Dividing by the zoom keeps the reach constant on screen: at zoom 2 the 8 pixel square is 4
    // scene units wide. A missing view or a zoom that is not positive counts as 1.
    const double z = _view && _view->scale() > 0 ? _view->scale() : 1.0;
    _control = NoControl;
    _hovered = false;
    // The tests run from the smallest target to the largest, since the first hit returns: the
    // handles lie on the sides, and the inside of the frame would swallow the pivot if it were
    // asked earlier.
    for (TransformFrameControl handle : HandleOrder) {
        if (inSquare(p, _frame.getControlPos(handle), HandleSquare / z)) {
            _control = handle;
            _hovered = true;
            return;
        }
    }
    const struct {
        TransformFrameControl code;
        QPointF a;
        QPointF b;
    } sides[] = {
        {LeftEdge, _frame._top_left, _frame._bottom_left},
        {RightEdge, _frame._top_right, _frame._bottom_right},
        {TopEdge, _frame._top_left, _frame._top_right},
        {BottomEdge, _frame._bottom_left, _frame._bottom_right},
    };
    for (const auto& side : sides) {
        if (nearSide(p, side.a, side.b, SideReach / z)) {
            _control = side.code;
            _hovered = true;
            return;
        }
    }
    if (inSquare(p, _frame._pivot, HandleSquare / z)) {
        _control = Center;
        _hovered = true;
        return;
    }
    if (_frame.quad().containsPoint(p, Qt::WindingFill)) {
        _control = MoveArea;
        _hovered = true;
        return;
    }
    // Points inside the frame have returned by now, so the band for turning lies outside it.
    if (_rotate_allowed) {
        for (const auto& side : sides) {
            if (distanceToSegment(p, side.a, side.b) <= RotateReach / z) {
                _control = RotateArea;
                _hovered = true;
                return;
            }
        }
    }
}

void TransformControlData::_set_view_cursor(const QCursor& cursor)
{
    if (_view)
        _view->setCursor(cursor);
}

bool TransformControlData::canAcceptHover(QGraphicsSceneMouseEvent* event)
{
    // Without an event there is no position to test, and the last result stands.
    if (!event)
        return _hovered;
    const bool wasHovered = _hovered;
    const unsigned int before = _control;
    const QPointF p = event->scenePos();
    _hit_test(p);

    QCursor cursor;
    switch (_control) {
    case NoControl:
    case Center:
        break;
    case MoveArea:
        cursor = _cursor_move;
        break;
    case RotateArea: {
        const QLineF line(_frame._pivot, p);
        if (line.length() > 0) {
            // The angle runs from 0 up to 360, so rounding can give 8, which is the right-hand
            // direction again: 350 / 45 rounds to 8 and becomes 0, while 100 / 45 rounds to 2, the
            // top.
            const int k = int(std::round(line.angle() / 45.0));
            cursor = _cursors_rotate[k == 8 ? 0 : k];
        } else {
            cursor = _cursor_rotate;
        }
        break;
    }
    default: {
        const TransformFrame& f = _frame;
        // Follows the sides clockwise round the upright frame. A corner adds the two sides that
        // meet there, so its direction lies between theirs.
        QPointF v;
        switch (_control) {
        case TopEdge:
        case TopMiddle:
            v = f._top_right - f._top_left;
            break;
        case BottomEdge:
        case BottomMiddle:
            v = f._bottom_left - f._bottom_right;
            break;
        case LeftEdge:
        case MiddleLeft:
            v = f._top_left - f._bottom_left;
            break;
        case RightEdge:
        case MiddleRight:
            v = f._bottom_right - f._top_right;
            break;
        case TopLeft:
            v = (f._top_right - f._top_left) + (f._top_left - f._bottom_left);
            break;
        case BottomLeft:
            v = (f._top_left - f._bottom_left) + (f._bottom_left - f._bottom_right);
            break;
        case TopRight:
            v = (f._top_right - f._top_left) + (f._bottom_right - f._top_right);
            break;
        default:
            v = (f._bottom_right - f._top_right) + (f._bottom_left - f._bottom_right);
            break;
        }
        const double length = std::hypot(v.x(), v.y());
        int dir;
        if (length > 0) {
            // The perpendicular of v points out of the upright frame: the top side (w, 0) gives
            // (0, -1), the right side (0, h) gives (1, 0).
            const QPointF n(v.y() / length, -v.x() / length);
            // Within about 11 degrees of an axis the straight arrow is taken. The top right corner
            // of a square gives (0.71, -0.71), a negative product and so 1; on a 200 by 20 frame
            // it gives (0.10, -0.995) and the vertical arrow.
            if (std::abs(n.x()) < 0.2)
                dir = 0;
            else if (std::abs(n.y()) < 0.2)
                dir = 2;
            else
                dir = n.x() * n.y() > 0 ? 3 : 1;
        } else if (_control == TopEdge || _control == TopMiddle || _control == BottomEdge
                   || _control == BottomMiddle) {
            // A collapsed side has no direction, so from here on the arrow follows from the
            // handle's place on an upright frame.
            dir = 0;
        } else if (_control == LeftEdge || _control == MiddleLeft || _control == RightEdge
                   || _control == MiddleRight) {
            dir = 2;
        } else {
            dir = _control == TopLeft || _control == BottomRight ? 3 : 1;
        }
        // Remembered because drag picks its scale cursor by it without working out the direction
        // again.
        _scale_direction = dir;
        cursor = (event->modifiers() & Qt::ControlModifier) ? _cursor_shear : _cursors_scale[dir];
        break;
    }
    }

    if (_hovered) {
        // The view's cursor is set again only when it differs from the one shown last, not on each
        // mouse move.
        if (!_has_hover_cursor || !(_hover_cursor == cursor)) {
            _set_view_cursor(cursor);
            _hover_cursor = cursor;
            _has_hover_cursor = true;
        }
    } else {
        // The saved cursor comes back once, on leaving the frame, so a cursor set by others
        // outside the frame is not overwritten.
        if (wasHovered && _has_hover_cursor)
            _set_view_cursor(_saved_cursor);
        _has_hover_cursor = false;
    }
    // The highlighted handle depends on _control, so a repaint is needed just when that changes.
    if (_control != before)
        emit vEnvironment::instance()->updateWorkspace();
    return _hovered;
}

void TransformControlData::hoverEnter(QGraphicsSceneMouseEvent*)
{
    emit vEnvironment::instance()->updateWorkspace();
}

void TransformControlData::hoverLeave(QGraphicsSceneMouseEvent*)
{
    // Both are cleared so that paintGl highlights nothing and canAcceptDrag refuses.
    _hovered = false;
    _control = NoControl;
    emit vEnvironment::instance()->updateWorkspace();
}

void TransformControlData::paintGl(PaintParams* params)
{
    if (!isVisible() || !params || !params->painter)
        return;
    QPainter* painter = params->painter;
    const double z = _view && _view->scale() > 0 ? _view->scale() : 1.0;

    // Pen, opacity and transform are changed for the outline alone; the handles below need the
    // view's transform back.
    painter->save();
    QPen pen(_frame_color, 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setOpacity(0.8);
    QPainterPath path;
    path.moveTo(_frame._top_left);
    path.lineTo(_frame._top_right);
    path.lineTo(_frame._bottom_right);
    path.lineTo(_frame._bottom_left);
    path.lineTo(_frame._top_left);
    // The outline is mapped to device coordinates first and drawn without a transform, so the dots
    // are laid out in screen pixels whatever the zoom.
    const QPainterPath device = painter->transform().map(path);
    painter->resetTransform();
    painter->drawPath(device);
    painter->restore();

    // The handle pictures are shared by every control, their textures by
    // none: a view drawing in another GL context uploads them again.
    static QPointer<QOpenGLContext> uploadedIn;
    // The guarded pointer turns null when its context is destroyed, so a new context at the same
    // address still counts as another one.
    const bool otherContext = uploadedIn.data() != params->context;
    uploadedIn = params->context;
    for (TPict* picture : {&_square, &_circle, &_center, &_square_h, &_circle_h, &_center_h}) {
        if (picture->isNull())
            continue;
        // Set on each paint, as views with different zoom factors share these pictures.
        picture->setResolution(z);
        (*picture)->updateGeometry();
        if (otherContext)
            (*picture)->setTextureDirty();
    }
    // The pivot is painted last and so lies on top of handles it overlaps.
    const TransformFrameControl painted[] = {TopLeft,    TopMiddle,   TopRight,    BottomLeft, BottomMiddle,
                                             BottomRight, MiddleLeft, MiddleRight, Center};
    for (TransformFrameControl handle : painted) {
        const bool hot = _hovered && _control == handle;
        TPict* picture;
        if (handle == Center)
            picture = hot ? &_center_h : &_center;
        else if (handle == TopMiddle || handle == BottomMiddle || handle == MiddleLeft || handle == MiddleRight)
            picture = hot ? &_circle_h : &_circle;
        else
            picture = hot ? &_square_h : &_square;
        if (picture->isNull())
            continue;
        // Half the picture is taken off to centre it on the handle: at zoom 2 that is 10 / 2 / 2 =
        // 2.5 scene units.
        const QPointF at = _frame.getControlPos(handle) - QPointF(HandleImage / 2 / z, HandleImage / 2 / z);
        const QTransform saved = painter->transform();
        // The shift stands on the left, so it acts in scene units before the view's transform.
        painter->setTransform(QTransform::fromTranslate(at.x(), at.y()) * saved);
        (*picture)->paintGl(params);
        // Put back after each handle, or the shifts would add up from one to the next.
        painter->setTransform(saved);
    }
}
