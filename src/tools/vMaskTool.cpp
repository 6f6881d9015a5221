/*
 * Paints into a form's mask with a round brush, turning a drag or a click into a thick path whose
 * outline goes to a commEditMask run through the view. The canAccept methods must run first,
 * because they pick the target form, section and picture that endDrag and click use. During a drag
 * _paint_pen grows _path and redraws the preview, and endDrag then strokes the same path again for
 * the edit. modeFor turns Alt, Shift and the selection into a mode for cursor, preview and edit
 * alike. A Ctrl drag sets the brush size instead, and a Shift drag with no form selected builds a
 * mesh along the stroke.
 */
#include "tools/vMaskTool.h"

#include "commands/commEditMask.h"
#include "geometry/clipper/ClipperConversions.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vShape.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "tools/MaskTarget.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QBitmap>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPolygonF>
#include <QSettings>

#include <cmath>

namespace {


// The two strings are the organisation and application names by which QSettings finds its store.
// With either one changed, the saved brush size and mode would no longer be found there.
std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

// The order of the corners matters: quadToQuad pairs them by index, so both rectangles in
// _update_cursor must be listed the same way round or the circle would be flipped or twisted.
QPolygonF cornersOf(const QRectF& r)
{
    return QPolygonF() << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
}

// The direction from a to b: atan(dy / dx), turned by π when dx < 0, and
// ±π/2 by the sign of dy when dx = 0.
double direction(const QPointF& a, const QPointF& b)
{
    // The result lies between -π/2 and 3π/2, which suits callers that only rotate by it or take
    // its sine and cosine. From (0, 0) to (-1, 1), atan(-1) is -π/4 and adding π gives 3π/4. Two
    // equal points give π/2.
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    if (dx == 0.0)
        return dy < 0 ? -M_PI / 2 : M_PI / 2;
    double angle = std::atan(dy / dx);
    if (dx < 0)
        angle += M_PI;
    return angle;
}

QTransform rotationAbout(const QPointF& centre, double angle)
{
    QTransform t;
    // QTransform applies the step added last to a point first: the point moves by -centre, turns
    // about the origin and moves back. Swapping the two translations would turn it about the wrong
    // place.
    t.translate(centre.x(), centre.y());
    t.rotateRadians(angle);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// Round caps and joins make the outline cover what a round brush sweeps, ends included. The
// stroker's outline may overlap itself, so it is united by default; callers pass false when the
// union is made elsewhere.
QPainterPath stroked(const QPainterPath& path, double width, double threshold = 0.25, bool united = true)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCurveThreshold(threshold);
    const QPainterPath outline = stroker.createStroke(path);
    return united ? unitedArea(outline) : outline;
}

vAbstractTool makeMaskTool(vGLWidget* view)
{
    return vMaskTool(view, 5);
}

// The comma expression registers the maker while static objects are being initialised and leaves
// true in the constant. setMaker therefore has to work before main runs, whatever the order in
// which other files' statics are built.
[[maybe_unused]] const bool maskToolRegistered =
    (vToolFactory::setMaker(AbstractToolData::MaskBrushTool, &makeMaskTool), true);

} // namespace

// The size passed in is only a starting value, replaced further down by the stored mask_radius or
// by 10.
MaskToolData::MaskToolData(vGLWidget* view, double size)
    : AbstractToolData(view), _brush_size(size), _settings(openSettings())
{
    setProperty("tool_type", int(MaskBrushTool));
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, SIGNAL(viewPointChanged()), this, SLOT(_view_point_changed()));
    connect(hub, SIGNAL(selectionChangedDetails(vxGraphics, bool)), this,
            SLOT(_selection_changed(vxGraphics, bool)));
    // The view announces its scrolls and zooms itself: the circle stays on
    // the pointer through them.
    if (view)
        connect(view, &vGLWidget::viewPointChanged, this, &MaskToolData::_view_point_changed);
    // A polygon of 100 points stands for the circle. As 100 divides by 4, points fall on all four
    // extremes, so its box runs from -1 to 1 both ways and maps evenly onto the brush square in
    // _update_cursor.
    _unit_circle.moveTo(0, 1);
    for (int i = 1; i < 100; ++i)
        _unit_circle.lineTo(std::sin(2 * M_PI * i / 100.0), std::cos(2 * M_PI * i / 100.0));
    _unit_circle.closeSubpath();
    QSettings* store = _settings.get();
    bool ok = false;
    const double radius = store->value(QStringLiteral("mask_radius"), QStringLiteral("10")).toDouble(&ok);
    // Text that is not a number, or is not finite, gives 10, and a number that is too small is
    // raised to MinBrushSize. The value is used as the full width of the brush, not as half of it.
    _brush_size = ok && std::isfinite(radius) ? std::max(radius, MinBrushSize) : 10.0;
    const int mode = store->value(QStringLiteral("mask_tool_mode"), QStringLiteral("2")).toInt(&ok);
    _mode = ok ? MaskMode(mode) : MaskCut;
}

MaskToolData::~MaskToolData() = default;

unsigned int MaskToolData::objectType() const
{
    return MaskBrushTool;
}

GraphicsData* MaskToolData::createData() const
{
    // This copy has no view, which is why methods that use view() test it for null first.
    return new MaskToolData(nullptr, 5);
}

// With a form selected, Shift adds, Alt cuts, both together remove and no key means a new shape.
// With none selected, Shift gives a form along the stroke and anything else a new shape, so Alt
// alone has no effect there.
MaskMode MaskToolData::modeFor(bool alt, bool shift, bool formSelected)
{
    if (formSelected)
        return alt || shift ? (alt && shift ? MaskRemove : shift ? MaskAdd : MaskCut) : MaskNewShape;
    return shift ? MaskCurveForm : MaskNewShape;
}

bool MaskToolData::_get_selected_mesh(TStrokesGroup& out)
{
    return MaskTarget::selectedForm(view(), out);
}

void MaskToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (!view())
        return;
    // A transparent pixel hides the system pointer, since the figure in _cursor_group takes its
    // place. The event filter installed below lets that figure vanish when the pointer leaves the
    // view; controlDeactivated removes both again.
    QPixmap blank(1, 1);
    blank.fill(Qt::transparent);
    view()->setCursor(QCursor(blank, -1, -1));
    view()->clearControls();
    view()->appendControl(_cursor_group);
    view()->installEventFilter(this);
    _update_cursor(false, false);
    TStrokesGroup form{vxGraphics()};
    if (_get_selected_mesh(form))
        _target = form;
}

void MaskToolData::controlDeactivated()
{
    if (view()) {
        view()->removeEventFilter(this);
        view()->removeControl(_cursor_group);
    }
    AbstractToolData::controlDeactivated();
}

// Decides where the coming stroke goes and stores it in _target, _section, _picture and _new_form.
// It needs to run before painting starts, as endDrag and click read these members without choosing
// them again, except for a form made along the stroke.
bool MaskToolData::_can_accept_mouse_event(QGraphicsSceneMouseEvent* event)
{
    if (!view() || !event)
        return false;
    TStrokesGroup form{vxGraphics()};
    const bool selected = _get_selected_mesh(form);
    const Qt::KeyboardModifiers keys = event->modifiers();
    const MaskMode mode = modeFor(keys & Qt::AltModifier, keys & Qt::ShiftModifier, selected);
    // Shift and Alt together edit the selected form too: a new form of a
    // mask filled white would show nothing at all.
    if (selected && (mode == MaskAdd || mode == MaskCut || mode == MaskRemove)) {
        _target = form;
        MaskTarget::ofForm(form, _section, _picture);
        _new_form = false;
        return true;
    }
    if (!MaskTarget::forNewForm(view(), _section, _picture))
        return false;
    // The target is emptied so that a form left from an earlier stroke is not edited by mistake. A
    // null _target together with a section is what asks the edit for a new form.
    _new_form = true;
    _target = TStrokesGroup(vxGraphics());
    return true;
}

bool MaskToolData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    return _can_accept_mouse_event(event);
}

bool MaskToolData::canAcceptClick(QGraphicsSceneMouseEvent* event)
{
    return _can_accept_mouse_event(event);
}

// ------------------------------------------------------------------ cursor

void MaskToolData::_update_cursor(bool alt, bool shift)
{
    // While the size is being changed the circle is built around the point where the drag began;
    // otherwise it is built around the pointer.
    const QPointF centre = _size_mode ? _drag_start : _cursor_position;
    const QRectF unit = _unit_circle.boundingRect();
    const QRectF square(centre.x() - _brush_size / 2, centre.y() - _brush_size / 2, _brush_size, _brush_size);
    QTransform toSquare;
    QPainterPath circle;
    if (QTransform::quadToQuad(cornersOf(unit), cornersOf(square), toSquare))
        circle = toSquare.map(_unit_circle);

    TStrokesGroup form{vxGraphics()};
    // The mode is worked out afresh from the keys and the selection at each redraw, so a change in
    // either shows in the figure at once.
    _mode = modeFor(alt, shift, _get_selected_mesh(form));
    const double scale = view() && view()->scale() > 0 ? view()->scale() : 1.0;
    // Dividing by the scale keeps the marks the same size on screen at any zoom. At scale 2, m is
    // 1.5 scene units, which is again 3 pixels. A view without a positive scale counts as 1.
    const double m = 3 / scale;
    QPainterPath figure = circle;
    QColor pen;
    QColor brush;
    bool closed = true;
    const QRectF box = circle.boundingRect();
    switch (_mode) {
    case MaskAdd:
        figure.moveTo(box.right() - m, box.top());
        figure.lineTo(box.right() + m, box.top());
        figure.moveTo(box.right(), box.top() - m);
        figure.lineTo(box.right(), box.top() + m);
        pen = Qt::red;
        brush = QColor(128, 128, 128, 16);
        break;
    case MaskCut:
    case MaskRemove:
        figure.moveTo(box.right() - m, box.top());
        figure.lineTo(box.right() + m, box.top());
        pen = Qt::blue;
        brush = QColor(128, 128, 128, 128);
        break;
    case MaskNewShape:
        // The double arrow across the circle shows that dragging changes the size. It is left out
        // when the circle is 8 pixels wide or less on screen, where the two 4 pixel heads would
        // run into each other.
        if (_size_mode && box.width() > 8 / scale) {
            const double y = box.center().y();
            const double h = 4 / scale;
            figure.moveTo(box.right() - 1, y);
            figure.lineTo(box.left() + 1, y);
            figure.moveTo(box.left() + 1 + h, y - h);
            figure.lineTo(box.left() + 1, y);
            figure.lineTo(box.left() + 1 + h, y + h);
            figure.moveTo(box.right() - 1 - h, y - h);
            figure.lineTo(box.right() - 1, y);
            figure.lineTo(box.right() - 1 - h, y + h);
        }
        pen = Qt::red;
        brush = QColor(128, 128, 128, 128);
        break;
    case MaskCurveForm: {
        // Here an S-shaped line of fixed screen size replaces the circle, and it stays open, since
        // closing it would add a straight edge between its ends.
        const double w = 10 / scale;
        const QPointF c = centre;
        figure = QPainterPath();
        figure.moveTo(c.x() - w, c.y());
        figure.cubicTo(c.x() - w, c.y() - w, c.x(), c.y() - w, c.x(), c.y());
        figure.cubicTo(c.x(), c.y() + w, c.x() + w, c.y() + w, c.x() + w, c.y());
        pen = Qt::red;
        brush = QColor(128, 128, 128, 16);
        closed = false;
        break;
    }
    default: figure = QPainterPath(); break;
    }
    QList<TGraphicsBase> curves;
    if (!figure.isEmpty())
        vCurve::convertPath(figure, curves, closed, pen, brush, 1.0);
    _cursor_group->clear();
    if (!curves.isEmpty()) {
        _cursor_figure = vCurve(curves.first());
        _cursor_group->addChild(_cursor_figure);
    } else {
        _cursor_figure = vCurve();
    }
}

void MaskToolData::_translate_cursor(const QPointF& point)
{
    _cursor_position = point;
    if (_cursor_figure.isNull())
        return;
    // Both the target point and the present centre are taken back into the figure's own
    // coordinates before they are subtracted, so the shift also holds when the figure's parent is
    // scaled or turned. A null figure has nothing to move, but the position is stored all the
    // same.
    const QTransform toScene = _cursor_figure->transformTo(TGraphicsBase());
    const QPointF centre = toScene.mapRect(_cursor_figure->boundingRect()).center();
    const QPointF shift = toScene.inverted().map(point) - toScene.inverted().map(centre);
    _cursor_figure->applyTransform(QTransform::fromTranslate(shift.x(), shift.y()));
    _cursor_figure->doChanged_s();
}

void MaskToolData::rememberPointer(QGraphicsSceneMouseEvent* event)
{
    if (!view())
        return;
    // The pointer is kept in view coordinates because a scroll or zoom moves the scene beneath it
    // while these stay the same. _view_point_changed turns them back into a scene position.
    const QPointF at = view()->viewTransform().map(event->scenePos());
    _pointer_x = at.x();
    _pointer_y = at.y();
}

void MaskToolData::mouseMove(QGraphicsSceneMouseEvent* event)
{
    if (!view() || !event)
        return;
    // The eventFilter method takes the figure away when the pointer leaves the view, so the first
    // move back over it has to add the figure again.
    if (!view()->hasControl(_cursor_group))
        view()->appendControl(_cursor_group);
    rememberPointer(event);
    _update_cursor(event->modifiers() & Qt::AltModifier, event->modifiers() & Qt::ShiftModifier);
    _translate_cursor(event->scenePos());
    emit vEnvironment::instance()->updateWorkspace();
}

bool MaskToolData::eventFilter(QObject* watched, QEvent* event)
{
    // The circle shows where the brush would paint: with the pointer off the
    // canvas it shows nowhere, until the pointer moves over the canvas again.
    if (event->type() == QEvent::Leave && view() && watched == view() && view()->hasControl(_cursor_group)) {
        // Only the control goes. The figure and the stored pointer position remain for the next
        // mouseMove.
        view()->removeControl(_cursor_group);
        view()->update();
    }
    return AbstractToolData::eventFilter(watched, event);
}

void MaskToolData::_view_point_changed()
{
    if (!view())
        return;
    // The same view pixel now lies over another scene point, so the position is computed anew from
    // the remembered pixel, rounded to whole pixels, and the figure is moved there.
    _cursor_position = view()->mapToGl(QPoint(int(std::lround(_pointer_x)), int(std::lround(_pointer_y))));
    _translate_cursor(_cursor_position);
}

void MaskToolData::_selection_changed(const vxGraphics&, bool)
{
    // A selection made or lost changes what modeFor returns for the same keys, so the figure is
    // rebuilt even though the pointer has not moved.
    _update_cursor(false, false);
    _translate_cursor(_cursor_position);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

bool MaskToolData::keyPressed(QKeyEvent* event)
{
    if (!event)
        return false;
    const int key = event->key();
    // Any key but Ctrl also ends size mode. Only Ctrl, Alt and Shift are reported as handled; for
    // other keys the method returns false and leaves the figure as it was.
    _size_mode = key == Qt::Key_Control;
    if (key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Shift)
        return false;
    _update_cursor(key == Qt::Key_Alt, key == Qt::Key_Shift);
    _translate_cursor(_cursor_position);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    return true;
}

void MaskToolData::keyReleased(QKeyEvent*)
{
    _size_mode = false;
    _update_cursor(false, false);
    _translate_cursor(_cursor_position);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// --------------------------------------------------------------- settings

void MaskToolData::setRadius(double size)
{
    // A drag released where it began asks for 0: the brush keeps a size
    // that still outlines something.
    if (!std::isfinite(size) || size < MinBrushSize)
        size = MinBrushSize;
    // The comparison comes after the clamp, so dragging on below the minimum neither writes the
    // settings again nor redraws.
    if (size == _brush_size)
        return;
    _settings->setValue(QStringLiteral("mask_radius"), QString::number(size));
    _brush_size = size;
    _update_cursor(false, false);
    _translate_cursor(_cursor_position);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void MaskToolData::setToolMode(MaskMode mode)
{
    _settings->setValue(QStringLiteral("mask_tool_mode"), QString::number(int(mode)));
    _mode = mode;
    _update_cursor(false, false);
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// When this returns false there is no mapping from scene to picture, and endDrag and click then
// stop without making an edit.
bool MaskToolData::getSourceImageToMask(QTransform& out)
{
    return MaskTarget::sceneToPicture(_picture, out);
}

// ---------------------------------------------------------------- painting

void MaskToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    _stroke = vCurve();
    _path = QPainterPath();
    // With the winding rule, places where the stroke crosses itself stay filled; the default
    // odd-even rule could leave holes there.
    _path.setFillRule(Qt::WindingFill);
    if (view())
        view()->appendControl(_preview);
    _new_stroke = true;
    if (event) {
        _drag_start = event->scenePos();
        // Ctrl is read at the start of the drag and decides whether the whole gesture sets the
        // size or paints.
        _size_mode = event->modifiers() & Qt::ControlModifier;
    }
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->breakRender();
    // The stroke starts where the button went down, not a move or two
    // later where the view begins the drag.
    if (event && !_size_mode) {
        _stroke = vCurve(QVector<vNode>{vNode(_drag_start, 1)}, false);
        TStrokesGroup form{vxGraphics()};
        const Qt::KeyboardModifiers keys = event->modifiers();
        _paint_pen(_drag_start, modeFor(keys & Qt::AltModifier, keys & Qt::ShiftModifier, _get_selected_mesh(form)));
    }
}

void MaskToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    rememberPointer(event);
    const QPointF p = event->scenePos();
    QVector<vNode> nodes = _stroke->nodes();
    nodes.append(vNode(p, 1));
    // _stroke gathers the plain points for _create_curve_mesh, while _path, built in _paint_pen,
    // serves the preview and the mask edit.
    _stroke = vCurve(nodes, false);
    if (_size_mode) {
        const QPointF d = p - _drag_start;
        // Twice the distance from the start puts the circle's edge under the pointer: a drag of 30
        // across and 40 down is 50 long and gives a width of 100.
        const double size = 2 * std::hypot(d.x(), d.y());
        setRadius(size);
        emit vEnvironment::instance()->maskToolRadiusChanged(int(_brush_size));
        // Leaving here keeps a size drag from adding points to _path.
        return;
    }
    TStrokesGroup form{vxGraphics()};
    const MaskMode mode = modeFor(event->modifiers() & Qt::AltModifier, event->modifiers() & Qt::ShiftModifier,
                                  _get_selected_mesh(form));
    _translate_cursor(p);
    _paint_pen(p, mode);
}

void MaskToolData::_paint_pen(const QPointF& point, MaskMode mode)
{
    if (_new_stroke) {
        _path = QPainterPath();
        _path.setFillRule(Qt::WindingFill);
        _path.moveTo(point);
        // The tiny line gives the stroker something to draw. A path holding only a moveTo counts
        // as empty, so without it a stroke that never moved would leave no dot, and endDrag would
        // give up on it.
        _path.lineTo(point + QPointF(0, 0.001));
        _new_stroke = false;
    } else {
        _path.lineTo(point);
    }
    // The path is stroked at ten times its size and scaled back, so the width is multiplied as
    // well: a brush of 10 is stroked at 100 and returns to 10. This outline is for the preview
    // only; the edit takes its own from strokeOutline.
    const QPainterPath outline =
        QTransform::fromScale(0.1, 0.1).map(stroked(QTransform::fromScale(10, 10).map(_path), 10 * _brush_size, 5));
    QList<TGraphicsBase> curves;
    vCurve::convertPath(outline, curves, true, Qt::red, QColor::fromRgba(0xb4ffffffu), 0.5);
    const bool cuts = mode == MaskCut || mode == MaskRemove;
    const QColor pen = cuts ? QColor(Qt::blue) : QColor(Qt::red);
    const QColor brush = QColor::fromRgba(cuts ? 0xb48f8f8fu : 0xb4ffffffu);
    _preview->clear();
    QPen cosmetic(pen);
    // A cosmetic pen keeps its width on screen at any zoom.
    cosmetic.setCosmetic(true);
    _preview->addChild(vShape(curves, cosmetic, QBrush(brush, Qt::SolidPattern), 1.0));
    emit vEnvironment::instance()->updateWorkspace();
}

QPainterPath MaskToolData::strokeOutline(bool united) const
{
    return stroked(_path, std::max(_brush_size, MinBrushSize), 0.25, united);
}

void MaskToolData::endDrag(QGraphicsSceneMouseEvent* event)
{
    _preview->clear();
    // A drag that set the size ends here, before any edit is made.
    if (_size_mode) {
        _size_mode = false;
        return;
    }
    if (!view())
        return;
    view()->removeControl(_preview);
    QTransform toImage;
    if (!getSourceImageToMask(toImage) || _path.isEmpty())
        return;
    // The edit unites the outline's pieces itself.
    const QPainterPath outline = strokeOutline(false);
    TStrokesGroup form{vxGraphics()};
    // The keys held at release choose the final mode, so it can differ from the one shown earlier
    // in the drag. Without an event no keys count as held.
    const Qt::KeyboardModifiers keys = event ? event->modifiers() : Qt::NoModifier;
    const MaskMode mode = modeFor(keys & Qt::AltModifier, keys & Qt::ShiftModifier, _get_selected_mesh(form));
    QColor colour;
    switch (mode) {
    case MaskAdd: colour = QColor::fromRgba(0xff000000u); break;
    case MaskCut:
    case MaskRemove:
        // White is painted to cut from the mask and black to add to it, also for a new form.
        colour = QColor::fromRgba(0xffffffffu);
        _new_form = false;
        break;
    case MaskNewShape:
        colour = QColor::fromRgba(0xff000000u);
        _new_form = true;
        break;
    // The mesh built along the stroke becomes the target before the command is made, so the edit
    // works on that form.
    case MaskCurveForm: _target = _create_curve_mesh(); break;
    default: break;
    }
    // A colour left unset paints black.
    if (!colour.isValid())
        colour = QColor::fromRgba(0xff000000u);
    // The new form takes the stroke's section; without one nothing is made.
    if (_target.isNull() && _section.isNull())
        return;
    const TGraphicsPersistent strokes = vEnvironment::instance()->cloneDefaultStrokes();
    // The view is handed the command as a bare pointer, and form() is read from it after execute,
    // so execute must leave it alive. A new form can be selected only after that call, once the
    // command has one to give.
    auto* command = new commEditMask(_section, _target, strokes, outline, QPen(Qt::NoPen),
                                     QBrush(colour, Qt::SolidPattern), _picture->boundingRect(), toImage, mode, true,
                                     view());
    view()->execute(command, false);
    vEnvironment* hub = vEnvironment::instance();
    if (_new_form && !command->form().isNull()) {
        view()->setSelection(QList<TGraphicsBase>{command->form()}, true);
        emit hub->itemsAdded();
        hub->_need_render = true;
    }
    emit hub->transactionFinished();
    hub->_need_render = true;
    emit hub->startRender();
}

void MaskToolData::click(QGraphicsSceneMouseEvent* event)
{
    _preview->clear();
    if (!view() || !event)
        return;
    view()->removeControl(_preview);
    // No beginDrag comes before a click, so the flag is set here to make _paint_pen drop the
    // previous path and start a new one. _paint_pen is called for the path it builds, and the
    // preview it draws is cleared straight away.
    _new_stroke = true;
    QTransform toImage;
    if (!getSourceImageToMask(toImage))
        return;
    TStrokesGroup form{vxGraphics()};
    const Qt::KeyboardModifiers keys = event->modifiers();
    const MaskMode mode = modeFor(keys & Qt::AltModifier, keys & Qt::ShiftModifier, _get_selected_mesh(form));
    _paint_pen(event->scenePos(), mode);
    _preview->clear();
    // The edit unites the outline's pieces itself.
    const QPainterPath outline = strokeOutline(false);
    const QColor colour = QColor::fromRgba(mode == MaskCut || mode == MaskRemove ? 0xffffffffu : 0xff000000u);
    if (_target.isNull() && _section.isNull())
        return;
    auto* command = new commEditMask(_section, _target, TLinearStrokesTemplate(), outline, QPen(Qt::NoPen),
                                     QBrush(colour, Qt::SolidPattern), _picture->boundingRect(), toImage, mode, true,
                                     view());
    view()->execute(command, true);
    vEnvironment* hub = vEnvironment::instance();
    if (_new_form && !command->form().isNull())
        view()->setSelection(QList<TGraphicsBase>{command->form()}, true);
    hub->_need_render = true;
    emit hub->transactionFinished();
}

// ------------------------------------------------------- form along stroke

vCurve MaskToolData::_expanded_curve_mesh()
{
    // Works on a clone, so lengthening the ends leaves _stroke as drawn. With fewer than two nodes
    // there is no direction to extend in, and the curve goes back unchanged for _create_curve_mesh
    // to reject.
    vCurve curve = _stroke.isNull() ? vCurve() : _stroke->clone();
    curve->updateCurve();
    const int count = curve->nodesCount();
    if (count < 2)
        return curve;
    const double length = curve.getLength(10);
    const int pieces = curve->segmentsCount();
    int k = int(length / std::max(_brush_size, MinBrushSize));
    if (k < 3)
        k = 2;
    // The curve's parameter counts segments, so t is about half a brush width along it. With
    // length 100, brush 10 and 20 segments, k is 10 and t is 1. Taking the direction over that
    // distance keeps a jitter in the first points from turning the end aside.
    const double t = double(pieces) / k / 2;
    vCurveCalculator calc(curve);
    QVector<vNode>& nodes = curve->nodesRef();
    // Each end moves outward by one brush width, unless its node has the 0x20 bit set, in which
    // case it stays where it is.
    if (!(nodes.first().state & 0x20)) {
        const QPointF a = nodes.first().position;
        const double h = direction(a, calc.getFuncXY(t));
        nodes.first().position = a - _brush_size * QPointF(std::cos(h), std::sin(h));
    }
    if (!(nodes.last().state & 0x20)) {
        const QPointF b = nodes.last().position;
        const double h = direction(calc.getFuncXY(pieces - t), b);
        nodes.last().position = b + _brush_size * QPointF(std::cos(h), std::sin(h));
    }
    curve->doChanged_s();
    curve->updateCurve();
    curve->setPenColor(Qt::black);
    curve->setBrushColor(QColor(0, 0, 0, 0));
    return curve;
}

// Outlines the lengthened stroke, cuts off the caps at both ends and samples the two long sides
// that remain as the edges of a mesh. Wherever a cut does not give the expected pieces, it falls
// back to a plain mesh over the outline's box.
TFreeMesh MaskToolData::_create_curve_mesh()
{
    const vCurve extended = _expanded_curve_mesh();
    QList<TGraphicsBase> outlines;
    // Qt's own union here: the sides are found from where its outline starts.
    vCurve::convertPath(stroked(extended.getPath(), _brush_size + 10, 0.05, false).simplified(), outlines, false,
                        Qt::red,
                        QColor(0, 0, 0, 0), 1.0);
    QRectF fallbackRect;
    for (const TGraphicsBase& o : qAsConst(outlines))
        fallbackRect |= o->boundingRect();
    auto fallBack = [&] { return TFreeMesh(fallbackRect.isEmpty() ? strokeOutline().boundingRect() : fallbackRect); };
    if (outlines.size() != 1 || extended->nodesCount() < 2)
        return fallBack();

    // A smoothed clone supplies the end points and directions, so that small wobbles do not tilt
    // the cuts. The outline itself comes from the curve before smoothing.
    vCurve e = extended->clone();
    e->averanging(5, AverangingXY);
    e->updateCurve();
    vCurveCalculator ce(e);
    const int n = ce.count();
    if (n < 1)
        return fallBack();

    // Start cap: the outline turned so that the stroke starts along +x, cut
    // by a rectangle ahead of the start.
    const QPointF start = ce.getFuncXY(0);
    const double h = direction(start, ce.getFuncXY(1));
    const QRectF eb = e->boundingRect();
    // The rectangle must reach past the whole stroke, or the cut would also cross it further
    // along. A box of 100 by 50 gives a reach of 300.
    const double reach = 2 * (eb.width() + eb.height());
    vCurve o = vCurve(outlines.first())->cloneMapped(rotationAbout(start, -h));
    QRectF ahead(start.x(), start.y() - reach, reach, 2 * reach);
    QList<TGraphicsBase> pieces;
    // The rectangle's edge at the start should cross the outline once on each side and so leave
    // two pieces. Any other number means the stroke bends back over that line, and the sides
    // cannot be told apart.
    if (o->cutByRect(ahead, pieces) != 2)
        return fallBack();
    vCurve a;
    for (const TGraphicsBase& piece : qAsConst(pieces)) {
        const vCurve c(piece);
        // A piece is placed by its middle node, because its ends lie on the cut itself. If several
        // qualify, the one with the most nodes wins, and the later one on a tie.
        if (c->nodesCount() == 0 || !ahead.contains(c->nodes().at(c->nodesCount() / 2).position))
            continue;
        if (a.isNull() || c->nodesCount() >= a->nodesCount())
            a = c;
    }
    if (a.isNull())
        return fallBack();
    a = a->cloneMapped(rotationAbout(start, h));

    // End cap, the same at the stroke's end.
    const QPointF end = ce.getFuncXY(n);
    // The direction runs from the end back along the stroke, so after the turn the stroke again
    // lies towards +x and the rectangle keeps its side. What is cut off this time is the end cap,
    // which parts the remaining line into two sides.
    const double k = direction(end, ce.getFuncXY(n - 1));
    vCurve turned = a->cloneMapped(rotationAbout(end, -k));
    QRectF behind(end.x(), end.y() - reach, reach, 2 * reach);
    QList<TGraphicsBase> sidePieces;
    if (turned->cutByRect(behind, sidePieces) != 2)
        return fallBack();
    QList<vCurve> sides;
    for (const TGraphicsBase& piece : qAsConst(sidePieces)) {
        const vCurve c(piece);
        if (c->nodesCount() > 0 && behind.contains(c->nodes().at(c->nodesCount() / 2).position))
            sides.append(c->cloneMapped(rotationAbout(end, k)));
    }
    if (sides.size() != 2)
        return fallBack();

    const vCurve& b = sides.at(0);
    const vCurve& c = sides.at(1);
    const double s = _brush_size / 2;
    // Samples lie about half a brush width apart. A side 100 long with a brush of 10 gives x = 20
    // intervals and 21 nodes; fewer than 3 intervals become 2.
    int x = int(b->getDraftLength() / s);
    int y = int(c->getDraftLength() / s);
    if (x < 3)
        x = 2;
    if (y < 3)
        y = 2;
    QVector<vNode> nodes;
    auto sample = [&nodes](const vCurve& side, int count) {
        vCurveCalculator calc(side);
        const int pieces = calc.count();
        for (int j = 0; j <= count; ++j) {
            // The first and last sample of a side are corners of the mesh and get 1, the ones
            // between get 3.
            const bool end = j == 0 || j == count;
            nodes.append(vNode(calc.getFuncXY(double(j) * pieces / count), end ? 1 : 3));
        }
    };
    sample(b, x);
    sample(c, y);
    // Repeating the first node closes the loop: along one side, across, along the other and back
    // across. The sides are joined in the order and direction in which the cut returned them.
    nodes.append(nodes.first());
    const vCurve outline(nodes, false);
    outline->updateCurve();
    TFreeMesh mesh(outline->boundingRect());
    // The four numbers are the node counts of the edges, with corners shared. For x = 20 and y =
    // 18 they are 21, 2, 19 and 2; less the four shared corners that makes 40 nodes, plus the
    // repeated first one 41, as many as were sampled.
    if (!mesh->setFormCurve(outline, x + 1, 2, y + 1, 2))
        return fallBack();
    return mesh;
}

vMaskTool::vMaskTool(vGLWidget* view, double size) : vAbstractTool(new MaskToolData(view, size)) {}
