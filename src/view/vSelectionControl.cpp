/*
 * Frames the selected object and turns a pull on one edge of the frame into a new transform for
 * that object. updateGeometry fits the frame to the selection, canAcceptHover stores the edge near
 * the pointer, hoverEnter allows a drag, and beginDrag and drag carry out the stretch. The stored
 * edge and the rect kept by beginDrag link these steps, so drag needs both to be set. Pointer
 * positions are first brought into the control's own coordinates, in which the frame is kept.
 */
#include "view/vSelectionControl.h"

#include "geometry/GlFunctions.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "tools/vCursors.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPolygonF>

namespace {

// Perpendicular distance when the point projects strictly inside the
// segment, else the distance to the nearer end.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double lengthSquared = QPointF::dotProduct(d, d);
    if (lengthSquared > 0) {
        // t is the share of the way from a to b. For a = (0, 0) and b = (10, 0), the point (4, 3)
        // has t = 0.4 and distance 3; (13, 4) has t = 1.3, so the distance to b counts, which is
        // 5.
        const double t = QPointF::dotProduct(p - a, d) / lengthSquared;
        if (t > 0 && t < 1)
            return QLineF(p, a + t * d).length();
    }
    return std::min(QLineF(p, a).length(), QLineF(p, b).length());
}

QPolygonF corners(const QRectF& r)
{
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

} // namespace

SelectionControlData::SelectionControlData(vGLWidget* view) : AbstractToolData(view), frameColor(Qt::gray) {}

SelectionControlData::~SelectionControlData() = default;

unsigned int SelectionControlData::objectType() const
{
    return SelectionControl;
}

void SelectionControlData::holdSelf()
{
    _self = TGraphicsPersistent(static_cast<GraphicsPersistentData*>(this));
}

void SelectionControlData::releaseSelf()
{
    _self.release();
}

GraphicsData* SelectionControlData::createData() const
{
    return new SelectionControlData(view());
}

QRectF SelectionControlData::boundingRect()
{
    return frameRect;
}

void SelectionControlData::updateGeometry()
{
    const TGraphicsBase model = view() ? view()->model() : TGraphicsBase();
    if (selection.isNull()) {
        frameRect = QRectF();
        return;
    }
    // The control takes the selection's place in the model, so a rect in the selection's
    // coordinates also fits the control.
    setTransform(selection == model ? QTransform() : selection->transformTo(model));
    if (!group) {
        frameRect = selection->boundingRect();
        return;
    }
    // A null QRectF adds nothing to a union, so the origin is not pulled in. A rotated child
    // counts with its upright bounding box in model coordinates.
    QRectF united;
    const int count = selection->getChildsCount();
    for (int i = 0; i < count; ++i) {
        const TGraphicsBase child = selection->childAt(i);
        if (!child.isNull())
            united |= child->transformTo(model).mapRect(child->boundingRect());
    }
    frameRect = united;
}

void SelectionControlData::paintGl(PaintParams* params)
{
    if (!params || !params->painter || !params->context || params->context != QOpenGLContext::currentContext())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();
    gl->glPushMatrix();
    const QTransform m = painter->transform();
    GLfloat matrix[16];
    glColumnMatrix(m, matrix);
    gl->glLoadMatrixf(matrix);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glColor4f(GLfloat(frameColor.redF()), GLfloat(frameColor.greenF()), GLfloat(frameColor.blueF()),
                  GLfloat(frameColor.alphaF()));
    gl->glLineWidth(2);
    gl->glPushAttrib(GL_LINE_BIT);
    gl->glEnable(GL_LINE_STIPPLE);
    gl->glLineStipple(1, 0xdddd);
    const QRectF& r = frameRect;
    gl->glBegin(GL_LINE_LOOP);
    gl->glVertex2d(r.x(), r.y());
    gl->glVertex2d(r.x() + r.width(), r.y());
    gl->glVertex2d(r.x() + r.width(), r.y() + r.height());
    gl->glVertex2d(r.x(), r.y() + r.height());
    gl->glEnd();
    gl->glDisable(GL_LINE_STIPPLE);
    gl->glPopAttrib();
    gl->glPopMatrix();
    painter->endNativePainting();
}

bool SelectionControlData::_to_control(QGraphicsSceneMouseEvent* event, QPointF& out) const
{
    if (!event)
        return false;
    const TGraphicsBase model = view() ? view()->model() : TGraphicsBase();
    bool invertible = false;
    const QTransform toControl = transformTo(model).inverted(&invertible);
    if (!invertible)
        return false;
    out = toControl.map(event->scenePos());
    return true;
}

bool SelectionControlData::canAcceptHover(QGraphicsSceneMouseEvent* event)
{
    QPointF p;
    const double scale = view() ? view()->scale() : 1.0;
    // Written as a negation so that a NaN scale is refused too; the division below needs a scale
    // above zero.
    if (!_to_control(event, p) || !(scale > 0))
        return false;
    // The band narrows in frame units as the view zooms in: 5 at scale 1, 2.5 at scale 2.
    const double tolerance = 5.0 / scale;
    const QRectF& r = frameRect;
    const QPointF tl(r.x(), r.y()), tr(r.x() + r.width(), r.y());
    const QPointF bl(r.x(), r.y() + r.height()), br(r.x() + r.width(), r.y() + r.height());
    struct Candidate {
        QPointF a, b;
        int edge;
        int cursor;
    };
    // Left and right first: near a corner they win.
    const Candidate candidates[] = {{tl, bl, Left, 2}, {tr, br, Right, 2}, {tl, tr, Top, 1}, {bl, br, Bottom, 1}};
    for (const Candidate& c : candidates) {
        if (distanceToSegment(p, c.a, c.b) < tolerance) {
            edge = c.edge;
            edgeCursor = vCursors::instance().cursor(c.cursor);
            return true;
        }
    }
    // edge and edgeCursor keep the last hit here, so they describe the pointer only after a call
    // that returned true.
    return false;
}

void SelectionControlData::hoverEnter(QGraphicsSceneMouseEvent*)
{
    hovered = true;
}

void SelectionControlData::hoverLeave(QGraphicsSceneMouseEvent*)
{
    hovered = false;
}

void SelectionControlData::aboutToBeRemoved()
{
    if (hovered)
        hoverLeave(nullptr);
}

bool SelectionControlData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return hovered;
}

void SelectionControlData::beginDrag(QGraphicsSceneMouseEvent*)
{
    // drag rebuilds its rect from this one at each move and changes only the held edge.
    startRect = frameRect;
}

void SelectionControlData::drag(QGraphicsSceneMouseEvent* event)
{
    QPointF p;
    if (selection.isNull() || !_to_control(event, p))
        return;
    QRectF r = startRect;
    // With a start rect of (0, 0, 100, 50) and Right held, a pointer at x = 150 gives a width of
    // 150. At x = -50 the width becomes -50, which mirrors the selection. The opposite edge stays
    // put in each case.
    switch (edge) {
    case Top:
        r.setTop(p.y());
        break;
    case Bottom:
        r.setHeight(p.y() - r.y());
        break;
    case Left:
        r.setLeft(p.x());
        break;
    case Right:
        r.setWidth(p.x() - r.x());
        break;
    default:
        return;
    }
    const TGraphicsBase model = view() ? view()->model() : TGraphicsBase();
    bool invertible = false;
    const QTransform toSelection = selection->transformTo(model).inverted(&invertible);
    if (!invertible)
        return;
    // The new corners go from the control to the model, then into the selection's own coordinates,
    // where its bounding rect also lies.
    const QPolygonF target = toSelection.map(transform().map(corners(r)));
    QTransform mapping;
    // A bounding rect without area, such as that of a level line, has no mapping to the target,
    // and the selection stays as it is.
    if (!QTransform::quadToQuad(corners(selection->boundingRect()), target, mapping))
        return;
    // Qt applies the left factor first: the stretch works in the selection's coordinates, then the
    // old transform places the result. Swapping the factors would stretch along the parent's axes.
    selection->setTransform(mapping * selection->transform(), false);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void SelectionControlData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

vSelectionControl::vSelectionControl(vGLWidget* view) : TGraphicsBase(new SelectionControlData(view)) {}

void vSelectionControl::setSelection(const TGraphicsBase& object, bool group) const
{
    // Does nothing on a handle whose object is not a selection control.
    if (SelectionControlData* d = data()) {
        d->selection = object;
        d->group = group;
        d->updateFlag = true;
    }
}

TGraphicsBase vSelectionControl::selection() const
{
    const SelectionControlData* d = data();
    return d ? d->selection : TGraphicsBase();
}
