/*
 * Turns a mouse drag into a rectangle, an ellipse, a free outline or an empty form, and hands the
 * result to a mask command or to the project handler. The shape arrives by a signal from the
 * environment and the mask mode from the keyboard, and both stay in members between events.
 * Accepting a drag or click also looks up the section that the later steps work on, so it has to
 * come first. The start of a drag opens a rubber band or a preview path, each move updates it, and
 * the end converts it, removes it from the view and asks for a render.
 */
#include "tools/vFormCreatorTool.h"

#include "commands/commEditVectorMask.h"
#include "geometry/GeometryUtils.h"
#include "model/Shape.h"
#include "model/TLayer.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "tools/MaskTarget.h"
#include "tools/OutlineFit.h"
#include "tools/vCursors.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>

namespace {

const QColor Transparent(0, 0, 0, 0);

// Null until loadCursors has run, which uses it as its test for work already done. Being a
// pointer, it builds no QCursor during static initialisation, before the application object
// exists.
FormCreatorToolData::Cursors* loadedCursors = nullptr;

// The hot spot lies at (x, 25) in the picture. A picture that cannot be loaded gives the default
// arrow cursor instead of an invisible one.
QCursor creatorCursor(const QWidget* widget, const char* name, int x)
{
    const QPixmap picture =
        vCursors::toolPixmap(widget, QStringLiteral(":/cursors/resources/cursors/") + QLatin1String(name));
    return picture.isNull() ? QCursor() : QCursor(picture, x, 25);
}

void loadCursors(const QWidget* widget)
{
    // Only the widget of the first call has a say in the pictures; later calls return here,
    // whatever widget they pass.
    if (loadedCursors)
        return;
    loadedCursors = new FormCreatorToolData::Cursors;
    loadedCursors->_lasso_cursor_empty = creatorCursor(widget, "lasso_cursor_empty", 14);
    loadedCursors->_lasso_cursor_rect = creatorCursor(widget, "lasso_cursor_rect", 14);
    loadedCursors->_lasso_cursor_circle = creatorCursor(widget, "lasso_cursor_circle", 14);
    loadedCursors->_lasso_cursor_shape = creatorCursor(widget, "lasso_cursor_shape", 14);
    loadedCursors->_solid_cursor = creatorCursor(widget, "lasso_solid_cursor", 14);
    loadedCursors->_hole_cursor = creatorCursor(widget, "lasso_hole_cursor", 14);
    loadedCursors->_remove_cursor = creatorCursor(widget, "lasso_remove_cursor", 11);
    loadedCursors->_line_cursor = creatorCursor(widget, "lasso_line_cursor", 11);
    FormCreatorToolData::_cursors_loaded = true;
}

// The return slices the derived handle down to its base, which loses nothing because
// vFormCreatorTool adds no fields of its own.
vAbstractTool makeFormCreatorTool(vGLWidget* view)
{
    return vFormCreatorTool(view);
}

// The comma expression calls setMaker while the globals of this file are initialised and then
// yields true, so the tool registers itself without a call from elsewhere.
[[maybe_unused]] const bool formCreatorRegistered =
    (vToolFactory::setMaker(AbstractToolData::FormCreatorTool, &makeFormCreatorTool), true);

} // namespace

bool FormCreatorToolData::_cursors_loaded = false;

const FormCreatorToolData::Cursors& FormCreatorToolData::cursors()
{
    // Loads on demand, so the pointer is set before the next line dereferences it even if no tool
    // has been made yet.
    loadCursors(nullptr);
    return *loadedCursors;
}

FormCreatorToolData::FormCreatorToolData(vGLWidget* view) : AbstractToolData(view)
{
    setProperty("tool_type", int(FormCreatorTool));
    loadCursors(view);
    // The string form of connect compares normalised signatures, in which const Shape& and Shape
    // are the same. A mismatch would show only as a warning at run time, not as a build error.
    connect(vEnvironment::instance(), SIGNAL(formCreatorShapeChanged(Shape)), this,
            SLOT(_shape_form_changed(Shape)));
}

FormCreatorToolData::~FormCreatorToolData() = default;

unsigned int FormCreatorToolData::objectType() const
{
    return FormCreatorTool;
}

GraphicsData* FormCreatorToolData::createData() const
{
    // An object without a view is still connected to the shape signal by the constructor; the
    // early return in _update_cursor covers that case.
    return new FormCreatorToolData(nullptr);
}

QWidget* FormCreatorToolData::getToolPanel()
{
    return nullptr;
}

MaskMode FormCreatorToolData::_get_tool_mode(bool alt, bool shift, bool)
{
    if (!alt && !shift)
        return MaskNewShape;
    // At least one of the two keys is held here, so the last alternative means Alt alone.
    return alt && shift ? MaskRemove : shift ? MaskAdd : MaskCut;
}

void FormCreatorToolData::_shape_form_changed(const Shape& shape)
{
    _shape = int(shape);
    _update_cursor(_mode, _shape);
}

void FormCreatorToolData::_update_cursor(MaskMode mode, int shape)
{
    if (!view())
        return;
    const Cursors& set = cursors();
    // _create_form does not consult the mode for an empty form, so this cursor is the same
    // whichever keys are held.
    if (shape == Shape::EmptyForm) {
        view()->setCursor(set._lasso_cursor_empty);
        return;
    }
    switch (mode) {
    case MaskAdd: view()->setCursor(set._solid_cursor); break;
    case MaskCut: view()->setCursor(set._hole_cursor); break;
    case MaskRemove: view()->setCursor(set._remove_cursor); break;
    case MaskLine: view()->setCursor(set._line_cursor); break;
    // Only this mode tells the shapes apart; with a modifier held, the cursor shows the mask
    // operation instead.
    case MaskNewShape:
        if (shape == Shape::Rectangle)
            view()->setCursor(set._lasso_cursor_rect);
        else if (shape == Shape::Ellipse)
            view()->setCursor(set._lasso_cursor_circle);
        else if (shape == Shape::FreeOutline)
            view()->setCursor(set._lasso_cursor_shape);
        break;
    default: break;
    }
}

void FormCreatorToolData::controlActivated()
{
    _active = true;
    if (!view())
        return;
    // Must be read before _update_cursor replaces it, as controlDeactivated puts this cursor back.
    setSavedViewCursor(view()->cursor());
    _update_cursor(MaskNewShape, _shape);
}

void FormCreatorToolData::controlDeactivated()
{
    _active = false;
    if (view())
        view()->setCursor(savedViewCursor());
}

// Refreshes _section from the current selection, or from the whole model when nothing is selected.
// The position of the event plays no part.
bool FormCreatorToolData::_find_section(QGraphicsSceneMouseEvent*)
{
    if (!view())
        return false;
    const TGraphicsBase object = view()->hasSelectedObject() ? view()->selection(false)->childAt(0) : view()->model();
    TGraphicsBase found;
    if (!vEnvironment::getLrSection(object, found)) {
        // Reset on failure, so that a section found by an earlier event is not used by mistake.
        _section = TLrSection(vxGraphics());
        return false;
    }
    _section = TLrSection(found);
    return true;
}

bool FormCreatorToolData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    return _find_section(event);
}

bool FormCreatorToolData::canAcceptClick(QGraphicsSceneMouseEvent* event)
{
    return _find_section(event);
}

// Updates the mode and cursor on every key press, but reports only Esc and the modifier keys as
// handled; other keys return false.
bool FormCreatorToolData::keyPressed(QKeyEvent* event)
{
    if (!event)
        return false;
    const int key = event->key();
    const Qt::KeyboardModifiers keys = event->modifiers();
    // The press of a modifier key counts as that key held, whatever the
    // window system reports with it.
    _mode = _get_tool_mode((keys & Qt::AltModifier) || key == Qt::Key_Alt,
                           (keys & Qt::ShiftModifier) || key == Qt::Key_Shift, false);
    _update_cursor(_mode, _shape);
    // True only if the latest press was a modifier key, which lets keyReleased ignore releases
    // that follow ordinary keys.
    _modifier_held = false;
    if (key == Qt::Key_Escape) {
        emit vEnvironment::instance()->standartToolRequest();
        return true;
    }
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) {
        _modifier_held = true;
        return true;
    }
    return false;
}

void FormCreatorToolData::keyReleased(QKeyEvent*)
{
    if (!_active || !_modifier_held)
        return;
    _mode = MaskNewShape;
    _update_cursor(_mode, _shape);
}

// ---------------------------------------------------------------- dragging

void FormCreatorToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    if (!view() || !event)
        return;
    _drag_start = event->scenePos();
    view()->clearControls();
    if (_shape == Shape::FreeOutline) {
        // Has to be empty, because _add_point_to_preview takes an empty path as the sign to start
        // a new outline.
        _outline = QPainterPath();
        _add_point_to_preview(_drag_start);
        return;
    }
    _rubber_band = vSelectionFrame(view(), _shape == Shape::Ellipse ? vSelectionFrame::Ellipse
                                                                     : vSelectionFrame::Rectangle);
    // The top left corner of the frame is the anchor; drag keeps it and moves only the opposite
    // corner.
    _rubber_band.setFrameRect(QRectF(_drag_start, QSizeF(1, 1)));
    view()->appendControl(_rubber_band);
}

void FormCreatorToolData::_add_point_to_preview(const QPointF& point)
{
    if (_outline.elementCount() == 0) {
        _outline = QPainterPath();
        _outline.setFillRule(Qt::WindingFill);
        // The check keeps the preview from being appended twice.
        if (view() && !view()->hasControl(_preview))
            view()->appendControl(_preview);
        _outline.moveTo(point);
        return;
    }
    _outline.lineTo(point);
    QList<TGraphicsBase> curves;
    // The whole path is converted again for each new point, so the old curves must be cleared
    // before the new ones are added.
    vCurve::convertPath(_outline, curves, true, Qt::red, Transparent, 1.0);
    _preview->clear();
    for (const TGraphicsBase& curve : qAsConst(curves))
        _preview->addChild(curve);
    _preview->doChanged_s();
    if (view())
        view()->updateModel();
}

void FormCreatorToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    const QPointF p = event->scenePos();
    if (_shape == Shape::FreeOutline) {
        _add_point_to_preview(p);
    } else if (!_rubber_band.isNull()) {
        const QRectF frame = _rubber_band.frameRect();
        // Width and height may turn negative here. With the anchor at (100, 80) and the pointer at
        // (60, 120) the size is -40 by 40, and endDrag normalises it to a 40 by 40 frame at (60,
        // 80).
        _rubber_band.setFrameRect(QRectF(frame.left(), frame.top(), p.x() - frame.left(), p.y() - frame.top()));
    }
    emit vEnvironment::instance()->updateWorkspace();
}

QRectF FormCreatorToolData::_picture_bounds() const
{
    const TPict picture = _section.isNull() ? TPict() : _section.sourcePict(true);
    if (!picture.isNull())
        return picture->boundingRect();
    // Without a picture of its own the section lies on the page.
    if (view() && !view()->document().isNull())
        return view()->document()->boundingRect();
    // An empty rectangle tells both callers that there is nothing to cover, and they create no
    // form.
    return QRectF();
}

void FormCreatorToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (_shape == Shape::FreeOutline) {
        _finalize_vector_mask();
        if (view())
            view()->removeControl(_preview);
    } else if (!_rubber_band.isNull()) {
        QRectF rect = _rubber_band.frameRect();
        if (view())
            view()->removeControl(_rubber_band);
        // A null band marks that no drag is under way; drag and endDrag test for it.
        _rubber_band = vSelectionFrame();
        // A drag that ends exactly on its starting column or row spans no area and stands for the
        // whole picture.
        if (rect.width() == 0 || rect.height() == 0)
            rect = _picture_bounds();
        rect = rect.normalized();
        if (!rect.isEmpty())
            _create_form(rect);
    }
    vEnvironment* hub = vEnvironment::instance();
    // Set before the signal, so that directly connected slots already see it. This also runs when
    // the drag created nothing.
    hub->_need_render = true;
    emit hub->startRender();
}

// Expects a normalised rectangle that is not empty. A free outline does not pass through here;
// endDrag sends it to _finalize_vector_mask.
void FormCreatorToolData::_create_form(const QRectF& rect)
{
    switch (_shape) {
    case Shape::EmptyForm: vProjectHandler::actionCreateForm(_section, rect, true, true); break;
    case Shape::Ellipse: _add_to_mask(vCurve::createCircle(rect)); break;
    case Shape::Rectangle: _add_to_mask(vCurve::createRect(rect)); break;
    default: break;
    }
}

void FormCreatorToolData::_add_to_mask(const vCurve& curve)
{
    if (!view() || curve.isNull())
        return;
    TStrokesGroup form{vxGraphics()};
    // Adding and cutting need a mesh to work on. Without one, or in another mode, the curve
    // becomes a new form on the active layer, and with no active layer it is dropped.
    if ((_mode == MaskAdd || _mode == MaskCut) && view()->getSelectedMesh(form)) {
        view()->execute(new commEditVectorMask(QStringLiteral("Edit mask"), curve, _mode, TLrSection(form->owner()),
                                               TFreeMesh(form), view()),
                        true);
        return;
    }
    TLayer layer;
    if (view()->getActiveLayer(layer) && !layer.isNull())
        view()->execute(new commEditVectorMask(QStringLiteral("Create layer"), curve, MaskNewShape, TLrSection(layer),
                                               TFreeMesh(vxGraphics()), view()),
                        true);
}

void FormCreatorToolData::_finalize_vector_mask()
{
    _preview->clear();
    if (view())
        view()->removeControl(_preview);
    const QVector<QPointF> points = OutlineFit::pointsOf(_outline);
    _outline = QPainterPath();
    // Bounds of 400 by 100 give a target of 100 by 25: both axes shrink by 0.25, so the outline
    // keeps its proportions while it is fitted.
    const QRectF bounds = QPolygonF(points).boundingRect();
    // A flat outline (all points on one line) encloses nothing to scale or add.
    if (points.size() < 3 || !(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    // Fitted at a height of 25, so that the tolerance is relative to the outline.
    const QTransform toFit = rectToRectTx(bounds, QRectF(0, 0, 25 * bounds.width() / bounds.height(), 25));
    // The fitted curve lies in the reduced space and needs the inverse to return to scene
    // coordinates.
    bool invertible = false;
    const QTransform back = toFit.inverted(&invertible);
    if (!invertible)
        return;
    QVector<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF& p : points)
        mapped.append(toFit.map(p));
    const vCurve fitted = OutlineFit::fit(mapped, 1.0, 10);
    if (fitted.isNull() || fitted->nodesCount() < 2)
        return;
    // The const applies to the handle only; the curve behind it can still be changed, as the next
    // two calls do.
    const vCurve shape = fitted->cloneMapped(back);
    shape->checkSmoothNodes(30);
    shape->setClosed(true);
    _add_to_mask(shape);
}

// Offers an empty form whatever shape and mode are set, since neither is consulted here.
void FormCreatorToolData::click(QGraphicsSceneMouseEvent*)
{
    const char* const context = "vFormCreatorTool";
    const QMessageBox::StandardButton answer = QMessageBox::question(
        view() ? view()->window() : nullptr, QCoreApplication::translate(context, "Empty Form"),
        QCoreApplication::translate(context, "Do you want to create an empty form over the whole picture?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Closing the dialog without a choice also counts as a refusal.
    if (answer != QMessageBox::Yes)
        return;
    const QRectF rect = _picture_bounds();
    if (rect.isEmpty())
        return;
    vProjectHandler::actionCreateForm(_section, rect, true, false);
    // As after a drag: the new form is rendered without a Render asked for.
    vEnvironment* hub = vEnvironment::instance();
    hub->_need_render = true;
    emit hub->startRender();
}

vFormCreatorTool::vFormCreatorTool(vGLWidget* view) : vAbstractTool(new FormCreatorToolData(view)) {}
