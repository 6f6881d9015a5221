#pragma once

#include <QMetaType>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

// The handles of a transform frame: a row bit group (top 1, middle 2,
// bottom 4) and a column bit group (left 16, middle 32, right 64). A side
// alone (row or column without the other) is the whole side line. The last
// three codes belong to the control that owns the frame; the frame ignores them.
enum TransformFrameControl : unsigned int {
    NoControl = 0,
    TopEdge = 1,
    BottomEdge = 4,
    LeftEdge = 16,
    RightEdge = 64,
    TopLeft = 17,
    MiddleLeft = 18,
    BottomLeft = 20,
    TopMiddle = 33,
    Center = 34,
    BottomMiddle = 36,
    TopRight = 65,
    MiddleRight = 66,
    BottomRight = 68,
    MoveArea = 128,
    RotateArea = 256,
};

// A quadrilateral in scene coordinates (y downward) with a pivot, and the
// geometry of every handle drag on it. Scaling and projection work in a unit
// space: at the start of a drag the quadrilateral is mapped projectively onto
// the square from -1000 to 1000, edited there as a rectangle or as four
// corners, and mapped back, so a frame that is turned or in perspective keeps
// its shape while it is resized along its own sides.
class TransformFrame
{
public:
    TransformFrame();

    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    QPolygonF quad() const;

    // Records the start state of a drag.
    void prepareTransformations(double scale);
    // The same, then picks anchor and handle in unit space for the pressed
    // control; a side line grabbed near `pos` remembers where along it.
    void prepareTransformations(TransformFrameControl control, const QPointF& pos, double scale);

    // One scale step of the dragged control towards the scene point.
    void setControlPos(const QPointF& pos, bool symmetric, bool proportional, bool stepped);
    void setControlPos(unsigned int control, const QPointF& pos, bool symmetric, bool proportional,
                       bool stepped);
    // One perspective or skew step; a step that would fold the frame or bring
    // its diagonals' crossing near an end is refused.
    void setProjectionPos(const QPointF& pos, bool symmetric, bool constrained, bool stepped);
    void setProjectionPos(TransformFrameControl control, const QPointF& pos, bool symmetric,
                          bool constrained, bool stepped);
    // The start corners turned about the start pivot (clockwise on screen for
    // a positive angle).
    void rotate(double radians);

    QPointF getControlPos(TransformFrameControl control) const;
    // The projective transform from the start quadrilateral to the current one.
    bool getTransform(QTransform& out) const;

    // Mirror the corners about the vertical, resp. horizontal, line through
    // the pivot; the corner names stay with their points.
    void flipHorizontal();
    void flipVertical();
    // Swap the corner names left with right, resp. top with bottom, without
    // moving any point.
    void horizontalReflection();
    void verticalReflection();

    // Equal corners under fuzzy point comparison; nothing else is compared.
    bool operator==(const TransformFrame& other) const;
    bool operator!=(const TransformFrame& other) const { return !(*this == other); }

    QPointF _top_left;
    QPointF _top_right;
    QPointF _bottom_left;
    QPointF _bottom_right;
    QPointF _pivot;

    QPointF _start_top_left;
    QPointF _start_top_right;
    QPointF _start_bottom_left;
    QPointF _start_bottom_right;
    QPointF _start_pivot;

    QRectF _unit_rect;
    QPointF _unit_pivot;
    QTransform _to_unit;
    QTransform _from_unit;
    // Unit-space point that stays fixed in the current drag, and where the
    // dragged handle started.
    QPointF _anchor;
    QPointF _handle;
    // Where along its side a side line was grabbed, 0 to 1.
    double _edge_fraction;
    // Screen pixels per scene unit when the drag started.
    double _scale;
    unsigned int _control;
    QPolygonF _start_quad;

private:
    void _position_controls_to(const QRectF& rect, const QTransform& back);
    // The pointer in unit space, snapped to tenths of the handle's distance
    // from the anchor when stepped; false when the handle has no distance.
    bool _unit_target(const QPointF& pos, bool stepped, QPointF& q) const;
};

// True when d lies outside the triangle a-b-c.
bool _is_valid(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d);
// With constrain, v keeps only its larger component.
QPointF _prop_d(const QPointF& v, bool constrain);

Q_DECLARE_METATYPE(TransformFrame)
