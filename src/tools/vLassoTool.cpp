/*
 * Draws a lasso, freehand by dragging or corner by corner with Shift and clicks, and turns it into
 * an edit of a raster mask, a vector mask or a wrinkle. Accepting an event settles the target
 * first: the selected form, or a section that is to receive a new one. Drags and clicks then
 * extend one shared path, which the preview shows. A freehand lasso is finished by the end of the
 * drag, with the mode given by the keys held at that moment, and a polyline by the release of
 * Shift. The environment's painting mode decides whether an outline goes to the raster or the
 * vector command.
 */
#include "tools/vLassoTool.h"

#include "commands/commEditMask.h"
#include "commands/commEditVectorMask.h"
#include "geometry/vCurve.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/WrinkleRec.h"
#include "tools/MaskTarget.h"
#include "tools/OutlineFit.h"
#include "tools/vCursors.h"
#include "tools/vCurveControl.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QSettings>

namespace {

const QColor Transparent(0, 0, 0, 0);

// Each call destroys the previous QSettings object, which writes out pending changes, and makes a
// new one. A returned reference is therefore dead after the next call: use it within one statement
// and do not store it.
QSettings& settings()
{
    static QSettings* store = nullptr;
    delete store;
    store = new QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    return *store;
}

// Here the hot spot is (20, 20) for every picture, and a missing picture again falls back to the
// arrow.
QCursor lassoCursor(const QWidget* widget, const char* name)
{
    const QPixmap picture =
        vCursors::toolPixmap(widget, QStringLiteral(":/cursors/resources/cursors/") + QLatin1String(name));
    return picture.isNull() ? QCursor() : QCursor(picture, 20, 20);
}

// Fits an open line, which is what a wrinkle needs. Closed vector outlines go through
// OutlineFit::fitLoop instead.
vCurve fittedOutline(const QPainterPath& path)
{
    return OutlineFit::fit(OutlineFit::pointsOf(path), 1.0, 10);
}

vAbstractTool makeLassoTool(vGLWidget* view)
{
    return vLassoTool(view);
}

// Initialising this constant puts the maker into the factory; the value itself carries no
// information.
[[maybe_unused]] const bool lassoToolRegistered =
    (vToolFactory::setMaker(AbstractToolData::LassoMaskTool, &makeLassoTool), true);

} // namespace

MaskLassoToolData::MaskLassoToolData(vGLWidget* view) : AbstractToolData(view)
{
    bool ok = false;
    const int stored = settings().value(QStringLiteral("mask_lasso_tool_mode"), QStringLiteral("2")).toInt(&ok);
    // Stored text that is not a number makes ok false and selects MaskCut. An absent setting reads
    // as "2" and takes the numeric route.
    _mode = ok ? MaskMode(stored) : MaskCut;
    setProperty("tool_type", int(LassoMaskTool));
    _plain_cursor = lassoCursor(view, "lasso_cursor");
    _solid_cursor = lassoCursor(view, "lasso_solid_cursor");
    _hole_cursor = lassoCursor(view, "lasso_hole_cursor");
    _remove_cursor = lassoCursor(view, "lasso_remove_cursor");
    _line_cursor = lassoCursor(view, "lasso_line_cursor");
    connect(vEnvironment::instance(), SIGNAL(selectionChangedDetails(vxGraphics, bool)), this,
            SLOT(_selection_changed(vxGraphics, bool)));
}

MaskLassoToolData::~MaskLassoToolData() = default;

unsigned int MaskLassoToolData::objectType() const
{
    return LassoMaskTool;
}

GraphicsData* MaskLassoToolData::createData() const
{
    return new MaskLassoToolData(nullptr);
}

void MaskLassoToolData::_selection_changed(const vxGraphics&, bool) {}

bool MaskLassoToolData::_is_raster() const
{
    return vEnvironment::instance()->maskPaintingMode() == vEnvironment::RasterMask;
}

// The order of the tests sets the priority when a form is selected: Ctrl beats everything, then no
// keys, then a polyline with Shift alone, then both keys. Shift alone thus means MaskLine for a
// click, which passes polyline as true, but MaskAdd for a drag, which passes false.
MaskMode MaskLassoToolData::_get_tool_mode(bool alt, bool shift, bool ctrl, bool polyline)
{
    TStrokesGroup form{vxGraphics()};
    if (MaskTarget::selectedForm(view(), form)) {
        if (ctrl)
            return MaskWrinkle;
        if (!alt && !shift)
            return MaskNewShape;
        if (shift && polyline && !alt)
            return MaskLine;
        if (shift && alt)
            return MaskRemove;
        // Exactly one of Shift and Alt is held by now.
        return shift ? MaskAdd : MaskCut;
    }
    // Without a selected form there is no mask to add to or cut from, so apart from a polyline
    // every combination, Ctrl included, starts a new shape.
    if (shift && !alt && (polyline || _line_mode))
        return MaskLine;
    return MaskNewShape;
}

// A wrinkle has no cursor of its own and leaves the current one in place.
void MaskLassoToolData::_update_cursor(MaskMode mode)
{
    if (!view())
        return;
    switch (mode) {
    case MaskAdd: view()->setCursor(_solid_cursor); break;
    case MaskCut: view()->setCursor(_hole_cursor); break;
    case MaskNewShape: view()->setCursor(_plain_cursor); break;
    case MaskRemove: view()->setCursor(_remove_cursor); break;
    case MaskLine: view()->setCursor(_line_cursor); break;
    default: break;
    }
}

void MaskLassoToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (!view())
        return;
    QPixmap blank(1, 1);
    blank.fill(Qt::transparent);
    view()->setCursor(QCursor(blank, -1, -1));
    view()->clearControls();
    // Appended after clearControls, which would otherwise take it away again.
    view()->appendControl(_second_controls);
    view()->setCursor(_plain_cursor);
    TStrokesGroup form{vxGraphics()};
    if (MaskTarget::selectedForm(view(), form))
        _target = form;
}

void MaskLassoToolData::controlDeactivated()
{
    if (view())
        view()->removeControl(_second_controls);
    AbstractToolData::controlDeactivated();
}

// Sets _target, _section, _picture and _new_form together. The finalizers rely on them as a set,
// so a change to one branch has to keep all four in step.
bool MaskLassoToolData::_can_accept_mouse_event(QGraphicsSceneMouseEvent*)
{
    if (!view())
        return false;
    TStrokesGroup form{vxGraphics()};
    if (MaskTarget::selectedForm(view(), form)) {
        // The raster mask is switched on by the edit itself, inside its undo
        // step: a lasso that ends in nothing leaves the form as it was.
        _target = form;
        MaskTarget::ofForm(form, _section, _picture);
        _new_form = false;
        return !_section.isNull();
    }
    if (!MaskTarget::forNewForm(view(), _section, _picture))
        return false;
    _new_form = true;
    // No form exists yet, and a target left from an earlier selection would send the edit to the
    // wrong form.
    _target = TStrokesGroup(vxGraphics());
    return true;
}

bool MaskLassoToolData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    // An open polyline refuses drags, because beginDrag would start a fresh path and lose the
    // corners set so far.
    if (_polyline)
        return false;
    return _can_accept_mouse_event(event);
}

// Stricter than the test for a drag: a click needs a selected form and does not fall back to
// preparing a new one.
bool MaskLassoToolData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    TStrokesGroup form{vxGraphics()};
    if (!MaskTarget::selectedForm(view(), form))
        return false;
    _target = form;
    MaskTarget::ofForm(form, _section, _picture);
    _new_form = false;
    return !_section.isNull();
}

bool MaskLassoToolData::getSourceImageToMask(QTransform& out)
{
    return MaskTarget::sceneToPicture(_picture, out);
}

void MaskLassoToolData::setToolMode(MaskMode mode)
{
    // Written as text, which the constructor converts back with toInt.
    settings().setValue(QStringLiteral("mask_lasso_tool_mode"), QString::number(int(mode)));
    _mode = mode;
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

// ---------------------------------------------------------------- drawing

void MaskLassoToolData::_init_painting()
{
    _path = QPainterPath();
    // Under the winding rule an area that the lasso circles twice in the same direction stays
    // filled, where the odd-even rule would leave a hole.
    _path.setFillRule(Qt::WindingFill);
    if (view() && !view()->hasControl(_preview))
        view()->appendControl(_preview);
    // Tells _paint_lasso to begin with a moveTo, so that the new path is not joined to an old
    // point.
    _new_outline = true;
    _cancelled = false;
    _drawing = true;
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->breakRender();
}

// Replaces the whole content of the preview, so an empty list blanks it. It does not put the
// preview on the view; _init_painting does that.
void MaskLassoToolData::_show_preview(const QList<TGraphicsBase>& curves)
{
    _preview->clear();
    for (const TGraphicsBase& curve : curves)
        _preview->addChild(curve);
    _preview->doChanged_s();
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void MaskLassoToolData::_paint_lasso(const QPointF& point, MaskMode mode)
{
    if (_new_outline) {
        _path = QPainterPath();
        _path.setFillRule(Qt::WindingFill);
        _path.moveTo(point);
        _new_outline = false;
    } else {
        _path.lineTo(point);
    }
    QPainterPath shown = _path;
    // In this painting mode the preview is the rectangle between the first and the latest point,
    // while _path still records every point. For (10, 10), (50, 80), (40, 30) it runs from (10,
    // 10) to (40, 30). Normalising lets the pointer move up or left of the start.
    if (int(vEnvironment::instance()->maskPaintingMode()) == 3) {
        shown = QPainterPath();
        shown.addRect(QRectF(_path.elementAt(0), _path.currentPosition()).normalized());
    }
    // A default QColor is invalid, so a mode without a colour below leads to an empty preview.
    QColor pen;
    switch (mode) {
    case MaskAdd:
    case MaskNewShape:
    case MaskRemove: pen = Qt::red; break;
    case MaskCut: pen = Qt::blue; break;
    case MaskWrinkle: pen = Qt::green; break;
    default: break;
    }
    QList<TGraphicsBase> curves;
    if (pen.isValid()) {
        vCurve::convertPath(shown, curves, true, pen, Transparent, 1.0);
        // A wrinkle is a line and not an area, so its preview must not show a closing edge.
        if (mode == MaskWrinkle) {
            for (const TGraphicsBase& curve : qAsConst(curves))
                vCurve(curve)->setClosed(false);
        }
    }
    _show_preview(curves);
}

void MaskLassoToolData::beginDrag(QGraphicsSceneMouseEvent*)
{
    _init_painting();
}

void MaskLassoToolData::drag(QGraphicsSceneMouseEvent* event)
{
    // After Esc the button may still be down; the moves that follow must not revive the outline.
    if (!event || _cancelled)
        return;
    const Qt::KeyboardModifiers keys = event->modifiers();
    _last_point = event->scenePos();
    // Read afresh on each move, so the preview changes colour as soon as a key is pressed or
    // released during the drag.
    MaskMode mode = _get_tool_mode(keys & Qt::AltModifier, keys & Qt::ShiftModifier, keys & Qt::ControlModifier, false);
    // With polyline passed as false, MaskLine can only come from _line_mode with no form selected.
    // It is treated as a cut here and in endDrag.
    if (mode == MaskLine) {
        if (view())
            view()->setCursor(_hole_cursor);
        mode = MaskCut;
    }
    _paint_lasso(_last_point, mode);
}

// Leaves _path and _line_mode untouched on purpose of order: the finalizers call this first and
// still read the path, and the line mode, afterwards.
void MaskLassoToolData::_drop_preview()
{
    _preview->clear();
    if (view())
        view()->removeControl(_preview);
    _new_outline = true;
    _polyline = false;
}

void MaskLassoToolData::endDrag(QGraphicsSceneMouseEvent* event)
{
    // Without an event the drag ends as if no key were held.
    const Qt::KeyboardModifiers keys = event ? event->modifiers() : Qt::NoModifier;
    MaskMode mode = _get_tool_mode(keys & Qt::AltModifier, keys & Qt::ShiftModifier, keys & Qt::ControlModifier, false);
    _drawing = false;
    // Esc gave the whole drawing up, a wrinkle too.
    if (_cancelled) {
        _path = QPainterPath();
        return;
    }
    // Decided before the painting mode is looked at, so a wrinkle is added as a curve even while
    // raster painting is on.
    if (mode == MaskWrinkle) {
        _finalize_wrinkle();
        return;
    }
    if (mode == MaskLine)
        mode = MaskCut;
    _finish_outline(mode);
}

void MaskLassoToolData::_finish_outline(MaskMode mode)
{
    if (_is_raster())
        _finalize_raster_mask(mode);
    else
        _finalize_vector_mask(mode, int(vEnvironment::instance()->maskPaintingMode()));
}

// Runs only after a command has been executed; the finalizers return before it when they give up.
// The render flag is set ahead of the signal that starts the render.
void MaskLassoToolData::_finish_transaction()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    hub->_need_render = true;
    emit hub->startRender();
}

void MaskLassoToolData::_finalize_raster_mask(MaskMode mode)
{
    // Done before any test, so that the preview disappears even if nothing can be painted.
    _drop_preview();
    QTransform toImage;
    if (!view() || !getSourceImageToMask(toImage) || _path.isEmpty()) {
        _path = QPainterPath();
        return;
    }
    // The brush is opaque black for adding and opaque white for cutting. MaskRemove also paints
    // black, and the command is given the mode as well to tell it from adding.
    QColor colour;
    switch (mode) {
    case MaskAdd: colour = QColor::fromRgba(0xff000000u); break;
    case MaskCut: colour = QColor::fromRgba(0xffffffffu); break;
    case MaskNewShape:
        colour = QColor::fromRgba(0xff000000u);
        // Letting go of the selected form makes the lasso produce a form of its own instead of
        // painting into that one.
        _target = TStrokesGroup(vxGraphics());
        _new_form = true;
        break;
    case MaskRemove:
        colour = QColor::fromRgba(0xff000000u);
        _new_form = false;
        break;
    default: break;
    }
    auto* command = new commEditMask(_section, _target, vEnvironment::instance()->cloneDefaultStrokes(), _path,
                                     QPen(Qt::NoPen), QBrush(colour, Qt::SolidPattern), _picture->boundingRect(),
                                     toImage, mode, true, view());
    // The command is still read after this call, so execute must leave it alive.
    view()->execute(command, true);
    if (_new_form && !command->form().isNull()) {
        view()->setSelection(QList<TGraphicsBase>{command->form()}, true);
        emit vEnvironment::instance()->itemsAdded();
    }
    _path = QPainterPath();
    _finish_transaction();
}

void MaskLassoToolData::_finalize_vector_mask(MaskMode mode, int paintingMode)
{
    _drop_preview();
    if (!view() || _path.isEmpty()) {
        _path = QPainterPath();
        return;
    }
    vCurve outline(TGraphicsBase{});
    // Only two painting modes build an outline here. Any other value leaves it null, and the
    // method ends below without a command.
    if (paintingMode == vEnvironment::VectorMask) {
        QList<TGraphicsBase> curves;
        vCurve::convertPath(_path, curves, true, Qt::red, Transparent, 1.0);
        // The plain conversion is what a polyline keeps, corners included. For a freehand lasso it
        // is replaced by the fitted loop.
        if (!curves.isEmpty())
            outline = vCurve(curves.first());
        if (!_line_mode) {
            // Fitted as a line that ends on its first point: the last node,
            // which repeats the first, goes, and the loop closes on the
            // first node with the tangents of the pieces on either side.
            outline = OutlineFit::fitLoop(OutlineFit::pointsOf(_path), 1.0, 10);
            outline->checkSmoothNodes(30);
            // A loop of 8 nodes goes on with 7, while one of 5 or fewer keeps them all.
            if (outline->nodesCount() >= 6) {
                outline->nodesRef().removeLast();
                outline->doChanged_s();
            }
        }
        if (!outline.isNull())
            outline->setClosed(true);
        // Once closed, the first node has neighbours on both sides and is
        // made smooth as the others were.
        if (!_line_mode && !outline.isNull()) {
            outline->checkSmoothNodes(30);
            outline->doChanged_s();
        }
    } else if (paintingMode == 3) {
        // Uses the same two points as the preview in _paint_lasso, so the result matches what was
        // shown.
        outline = vCurve::createRect(QRectF(_path.elementAt(0), _path.currentPosition()));
        outline->setPenColor(Qt::black);
        outline->setBrushColor(Transparent);
        outline->setCaption(QStringLiteral("rect"));
    }
    // Nothing was built, so no command is executed and no finished transaction is announced.
    if (outline.isNull()) {
        _path = QPainterPath();
        return;
    }
    auto* command =
        new commEditVectorMask(QStringLiteral("Edit mask"), outline, mode, _section, TFreeMesh(_target), view());
    view()->execute(command, true);
    if (mode == MaskNewShape) {
        // When the command reports no form, the section is selected in its place.
        const TGraphicsBase made = command->form().isNull() ? TGraphicsBase(_section) : TGraphicsBase(command->form());
        if (!made.isNull())
            view()->setSelection(QList<TGraphicsBase>{made}, true);
        emit vEnvironment::instance()->itemsAdded();
    }
    // Emptied once the command has its copy or reference of the outline; keyReleased takes a path
    // with content as a polyline still to be finished.
    _path = QPainterPath();
    _finish_transaction();
}

void MaskLassoToolData::_finalize_wrinkle()
{
    _drop_preview();
    // A wrinkle belongs to an existing form, so without a target the stroke is discarded.
    if (!view() || _path.isEmpty() || _target.isNull()) {
        _path = QPainterPath();
        return;
    }
    const vCurve wrinkle = fittedOutline(_path);
    wrinkle->setPenColor(Qt::green);
    wrinkle->setClosed(false);
    // The wrinkle's settings go in before the step, so that redo brings them back.
    WrinkleRec record;
    record.smooth = 5;
    record.shift = 3;
    record.active = true;
    QString text;
    record.writeData(text);
    wrinkle->setPropertyVariant(WrinkleRec::SideBProperty, QVariant(text));
    const TFreeMesh form(_target);
    view()->execute(new commEditVectorMask(QStringLiteral("Add wrinkle"), wrinkle, MaskWrinkle, _section, form,
                                           view()),
                    true);
    _path = QPainterPath();
    QTransform affine;
    // Only the editing control depends on this transform. The wrinkle itself has already been
    // added by the command above.
    if (form.getAffineTransform(affine)) {
        const vCurveControl control(view());
        // A default QTransform is the identity, so the control shows the curve at its own
        // coordinates.
        control.setCurve(wrinkle, QTransform());
        view()->appendControl(control);
        wrinkle->doChanged_s();
        view()->updateModel();
        emit vEnvironment::instance()->curveSelected(wrinkle);
    }
    _finish_transaction();
}

// ------------------------------------------------------------- polylines

vCurve MaskLassoToolData::_band_to(const QPointF& point) const
{
    // Builds a separate curve from the corners so far plus the given point and leaves _path as it
    // is. With an empty path the curve holds just that point.
    QList<TGraphicsBase> curves;
    if (!_path.isEmpty())
        vCurve::convertPath(_path, curves, false, Qt::red, Transparent, 1.0);
    vCurve band = curves.isEmpty() ? vCurve(Qt::red, Transparent) : vCurve(curves.last());
    band->nodesRef().append(vNode(point, 1));
    band->doChanged_s();
    return band;
}

void MaskLassoToolData::click(QGraphicsSceneMouseEvent* event)
{
    if (!event || !view())
        return;
    // Cleared first and set again only at the end, so a click that adds no corner leaves no
    // polyline marked as open.
    _polyline = false;
    const Qt::KeyboardModifiers keys = event->modifiers();
    const MaskMode mode =
        _get_tool_mode(keys & Qt::AltModifier, keys & Qt::ShiftModifier, keys & Qt::ControlModifier, true);
    if (mode == MaskCut || mode == MaskRemove) {
        _path = QPainterPath();
        // The click clears the painted mask; with the vector mask in hand it
        // is a cut without an outline, which cuts nothing.
        if (!_is_raster())
            return;
        QTransform toImage;
        if (!getSourceImageToMask(toImage))
            return;
        // Cutting and removing both go out as MaskRemove with the empty path from above, so there
        // is no outline to limit the effect.
        auto* command = new commEditMask(_section, _target, vEnvironment::instance()->defaultStrokes(), _path,
                                         QPen(Qt::NoPen), QBrush(QColor::fromRgba(0xffffffffu), Qt::SolidPattern),
                                         _picture->boundingRect(), toImage, MaskRemove, false, view());
        view()->execute(command, true);
        if (_new_form && !command->form().isNull())
            view()->setSelection(QList<TGraphicsBase>{command->form()}, true);
        emit vEnvironment::instance()->transactionFinished();
        return;
    }
    // Plain clicks and clicks with Ctrl end here without changing anything.
    if (mode != MaskLine)
        return;
    const QPointF p = event->scenePos();
    _line_mode = true;
    _show_preview(QList<TGraphicsBase>{_band_to(p)});
    // True only for the first corner: it looks up the target and starts the path, while later
    // corners just extend it.
    if (_new_outline) {
        if (!_can_accept_mouse_event(event)) {
            // Undone on refusal, or a later release of Shift would try to finish a polyline that
            // was never started.
            _line_mode = false;
            _preview->clear();
            return;
        }
        _init_painting();
        view()->setCursor(_line_cursor);
    }
    _last_point = p;
    // MaskAdd gives the red preview and is also the mode that keyReleased applies at the end.
    _paint_lasso(p, MaskAdd);
    _polyline = true;
}

void MaskLassoToolData::mouseMove(QGraphicsSceneMouseEvent* event)
{
    // Follows the pointer only between the first corner and the end of the polyline.
    if (!event || !_line_mode || _new_outline)
        return;
    const vCurve band = _band_to(event->scenePos());
    // Closed for display, so the user sees the area that releasing Shift at this point would
    // roughly enclose.
    band->setClosed(true);
    _show_preview(QList<TGraphicsBase>{band});
}

bool MaskLassoToolData::keyPressed(QKeyEvent* event)
{
    if (!event)
        return false;
    const Qt::KeyboardModifiers keys = event->modifiers();
    _update_cursor(
        _get_tool_mode(keys & Qt::AltModifier, keys & Qt::ShiftModifier, keys & Qt::ControlModifier, _polyline));
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
        return true;
    // Esc is claimed only while an outline is being drawn; otherwise the key is passed on as
    // unhandled.
    if (key != Qt::Key_Escape || !_drawing)
        return false;
    // Esc gives up the outline being drawn, corners and all.
    _drop_preview();
    _path = QPainterPath();
    _line_mode = false;
    // Stays set until _init_painting clears it, so the rest of the drag, including its end, has no
    // effect.
    _cancelled = true;
    _drawing = false;
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    return true;
}

// Any released key brings back the plain cursor, but only the release of Shift during a polyline
// finishes the drawing.
void MaskLassoToolData::keyReleased(QKeyEvent* event)
{
    if (view())
        view()->setCursor(_plain_cursor);
    if (!event || event->key() != Qt::Key_Shift || !_line_mode)
        return;
    _drawing = false;
    // A polyline is used as drawn: the line mode holds while it is finished.
    if (!_path.isEmpty())
        _finish_outline(MaskAdd);
    else
        _drop_preview();
    _line_mode = false;
}

vLassoTool::vLassoTool(vGLWidget* view) : vAbstractTool(new MaskLassoToolData(view)) {}
