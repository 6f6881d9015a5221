/*
 * Turns pointer drags and clicks into curves inside a free curve template. Both ways first settle
 * on a form and template in _check_template, gather positions in scene coordinates, and hand the
 * view one undo step through _execute_step, which maps them into template space. _mesh, _template,
 * _line and _rubber_band carry the state from event to event. A new template or a reversed line is
 * changed in the model before any step exists, so it stays pending until a step takes it over or
 * it is rolled back. At the end, _trace_gabor separately follows a stripe through a picture by
 * filter responses.
 */
#include "tools/PencilToolData.h"

#include "commands/commAddCurveToFreeTmpl.h"
#include "commands/commAddNode.h"
#include "commands/commAddToModel.h"
#include "commands/commChangeCurve.h"
#include "commands/commChangeObject.h"
#include "commands/commEditCurveTmpl.h"
#include "commands/CurveSnapshot.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vMinSqr.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "tools/vCursors.h"
#include "tools/vCurveControl.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QDomDocument>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QSettings>
#include <QLineF>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int SectionBits = 0x1000182u;
const int LastRenderStep = 32;
const QString CursorBase = QStringLiteral(":/cursors/resources/cursors/pencil_cursor");
const QString ColorKey = QStringLiteral("pencil_tool.color");
const QString AveragingKey = QStringLiteral("pencil_tool.averanging");
const QString ContinueKey = QStringLiteral("continue_drawing");

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

// All the given bits must be set and further ones may be, so a family of types passes here, while
// isOfType accepts a single exact type.
bool hasBits(const TGraphicsBase& object, unsigned int bits)
{
    return !object.isNull() && (object->objectType() & bits) == bits;
}

// Equal up to the last few digits of the larger value.
bool nearlyEqual(double a, double b)
{
    // The tolerance is relative to the smaller magnitude, so zero matches nothing but zero: 1e-20
    // against 0 asks whether 1e-8 <= 0 and fails.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y()) && nearlyEqual(a.width(), b.width())
           && nearlyEqual(a.height(), b.height());
}

bool holds(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
           && inner.bottom() <= outer.bottom();
}

// The bounds of the node positions, also for a curve of one node.
QRectF nodeBounds(const vCurve& curve, const QTransform& transform)
{
    const QVector<vNode>& nodes = curve->nodes();
    if (nodes.isEmpty())
        return QRectF();
    QPointF p = transform.map(nodes.first().position);
    double left = p.x(), right = p.x(), top = p.y(), bottom = p.y();
    for (const vNode& node : nodes) {
        p = transform.map(node.position);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // One node at (5, 7) gives a rectangle of no size at (5, 7), which still tells where the curve
    // is. Segments that bulge beyond their nodes are not counted.
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

vCurveControl shownControl(vGLWidget* view)
{
    if (!view)
        return vCurveControl();
    const QList<TGraphicsBase> controls = view->controls(AbstractToolData::CurveEditControl);
    return controls.isEmpty() ? vCurveControl() : vCurveControl(controls.first());
}

// One undo step made of several commands, run in their order and undone
// backwards; it never merges with another.
class StepSequence : public QUndoCommand
{
public:
    explicit StepSequence(const QString& text) : QUndoCommand(text) {}

    void append(QUndoCommand* command)
    {
        // The sequence owns what it is given. A null command is passed over, so a caller may
        // append the result of a preparation that had nothing to do.
        if (command)
            _steps.emplace_back(command);
    }
    void redo() override
    {
        for (const std::unique_ptr<QUndoCommand>& step : _steps)
            step->redo();
    }
    void undo() override
    {
        // Later commands were built on the state the earlier ones left, so they go first: the
        // curve leaves the form before the form gets its old rectangle back.
        for (auto it = _steps.rbegin(); it != _steps.rend(); ++it)
            (*it)->undo();
    }

private:
    std::vector<std::unique_ptr<QUndoCommand>> _steps;
};

vAbstractTool makePencil(vGLWidget* view)
{
    return vAbstractTool(new PencilToolData(view));
}

// Initialising this constant registers the maker as a side effect; the comma expression drops the
// call's result and yields true.
[[maybe_unused]] const bool pencilRegistered =
    (vToolFactory::setMaker(AbstractToolData::PencilTool, &makePencil), true);

} // namespace

PencilToolData::PencilToolData(vGLWidget* view) : AbstractToolData(view), _gl_view(view), _settings(settings())
{
    setProperty("tool_type", int(PencilTool));
    QSettings* store = _settings.get();
    const QColor stored = store->value(ColorKey, QColor(Qt::black)).value<QColor>();
    _color = stored.isValid() ? stored : QColor(Qt::black);
    bool ok = false;
    const int width = store->value(AveragingKey, 3).toInt(&ok);
    // A stored value that does not read as a whole number falls back to 3, as a colour that is not
    // valid falls back to black above.
    _averaging = ok ? width : 3;
    // The string form of connect is matched by name at run time, so renaming the slot or changing
    // its parameter still compiles but breaks the connection.
    connect(vEnvironment::instance(), SIGNAL(renderingFinished(bool)), this, SLOT(_rendering_finished(bool)));
    const QPixmap picture = vCursors::toolPixmap(view, CursorBase);
    setToolCursor(QCursor(picture, 12, 28));
}

PencilToolData::~PencilToolData() = default;

unsigned int PencilToolData::objectType() const
{
    return PencilTool;
}

GraphicsData* PencilToolData::createData() const
{
    // The copy has no view, which is why the methods here test _gl_view before using it.
    return new PencilToolData(nullptr);
}

void PencilToolData::holdSelf()
{
    // The tool holds a handle to itself, so it stays alive without outside handles until
    // releaseSelf lets go.
    _self = TGraphicsPersistent(this);
}

void PencilToolData::releaseSelf()
{
    // The last handle may be this one: it goes when the function ends.
    const TGraphicsPersistent self = std::move(_self);
    // The member is emptied explicitly, whatever the move left in it. The local handle may destroy
    // this object on return, so nothing may touch a member after that.
    _self = TGraphicsPersistent();
}

void PencilToolData::_rendering_finished(bool) {}

void PencilToolData::setColor(const QColor& color)
{
    _settings->setValue(ColorKey, color);
    _color = color;
}

void PencilToolData::setAveranging(int width)
{
    _settings->setValue(AveragingKey, width);
    _averaging = width;
}

bool PencilToolData::_continue_drawing() const
{
    return _settings->value(ContinueKey, false).toBool();
}

double PencilToolData::_view_scale() const
{
    const double scale = _gl_view ? _gl_view->scale() : 1.0;
    // fitStroke divides by this value, so a zero, negative or non-finite scale is replaced by 1.
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

// ------------------------------------------------------------ activation

void PencilToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (!_gl_view)
        return;
    _gl_view->clearControls(TransformControl);
    // The view's cursor is saved before the tool's own replaces it; in the other order
    // controlDeactivated would put the pencil cursor back.
    setSavedViewCursor(_gl_view->cursor());
    _gl_view->setCursor(toolCursor());
    _gl_view->appendControl(_overlay);
}

void PencilToolData::controlDeactivated()
{
    // Pending changes are rolled back while the tool is still active, so switching tools leaves
    // behind neither an empty template nor a reversed line that no undo step knows of.
    _cancel_pending();
    if (_gl_view) {
        _gl_view->setCursor(savedViewCursor());
        _gl_view->removeControl(_overlay);
    }
    AbstractToolData::controlDeactivated();
}

void PencilToolData::_show_overlay()
{
    if (_gl_view && !_gl_view->hasControl(_overlay))
        _gl_view->appendControl(_overlay);
}

void PencilToolData::_remove_from_overlay(const vCurve& curve)
{
    if (!curve.isNull() && _overlay->getChildIndex(curve) >= 0)
        _overlay->removeChild(curve);
}

// ------------------------------------------------------ finding the template

bool PencilToolData::_check_template()
{
    // Looks for a template that can take the stroke as it is, starting from the first selected
    // object; failing that, it adds a new one to the selected form or to a form made in the
    // section. On true both _mesh and _template are set, and callers give up on false.
    if (!_gl_view)
        return false;
    TGraphicsBase s;
    const TGraphicsGroup selection = _gl_view->selection(false);
    if (!selection.isNull() && selection->getChildsCount() > 0)
        s = selection->childAt(0);
    if (isOfType(s, FreeCurveTemplateType)) {
        const TStrokesTemplate selected(s);
        // Drawing on a clone goes to the template it was cloned from.
        if (selected->is_clone_strokes && !selected->sourceTemplate.isNull())
            s = selected->sourceTemplate;
    }
    TGraphicsBase settingsSource;
    _mesh = TFreeMesh(vxGraphics());

    if (!s.isNull()) {
        if (isOfType(s, FreeCurveTemplateType)) {
            _template = TFreeCurveStrokesTemplate(s);
            const TGraphicsBase owner = s->owner();
            // The template's width is rounded before it is compared, so 2.6 matches a setting of
            // 3. With another width the search goes on from the owner instead of settling here.
            if (std::lround(_template.averanging()) == _averaging && isOfType(owner, FreeMeshType)) {
                _mesh = TFreeMesh(owner);
                return true;
            }
            s = owner;
        } else if (hasBits(s, 0x1001100u)) {
            // A selected object of another kind cannot take the curve, but a new template made
            // below copies its settings; its owner takes its place in the search.
            settingsSource = s;
            s = s->owner();
        }
        if (isOfType(s, FreeMeshType)) {
            _mesh = TFreeMesh(s);
            // The loop does not stop at a match, so the last suitable child wins. Clones, locked
            // siblings and the mask and dots modes are passed over.
            for (const TGraphicsBase& child : TGraphicsGroup(_mesh)->children()) {
                if (!isOfType(child, FreeCurveTemplateType))
                    continue;
                const TFreeCurveStrokesTemplate candidate(child);
                if (candidate->is_clone_strokes || candidate->isLockedSibling())
                    continue;
                const int mode = candidate.typeConvolution();
                if (mode == ConvolutionMask || mode == ConvolutionDots)
                    continue;
                _template = candidate;
            }
            if (!_template.isNull() && isOfType(_template->owner(), FreeMeshType))
                return true;
        }
    }

    TGraphicsBase section;
    if (!_mesh.isNull()) {
        section = _mesh->owner();
    } else if (s.isNull()) {
        TLayer active;
        if (_gl_view->getActiveLayer(active))
            section = active;
    } else if (hasBits(s, SectionBits)) {
        section = s;
    }
    if (!section.isNull() && _mesh.isNull()) {
        // A new form needs a section with a source picture; without one nothing is created and the
        // stroke is refused.
        if (!hasBits(section, SectionBits) || TLrSection(section).sourcePict(true).isNull())
            return false;
        const QRectF page = _gl_view->document().isNull() ? QRectF() : _gl_view->document()->boundingRect();
        TFreeMesh made(page);
        made->doChanged_s();
        made.setMoveEnabled(false);
        // The form is created by a command of its own, ahead of the step that holds the stroke,
        // and starts out as large as the page.
        _gl_view->execute(new commAddToModel(QStringLiteral("Create layer"), TGraphicsGroup(section), made, _gl_view),
                          false);
        _mesh = made;
    }
    if (isOfType(s, FreeMeshType))
        _mesh = TFreeMesh(s);
    else if (!s.isNull() && isOfType(s->owner(), FreeMeshType))
        _mesh = TFreeMesh(s->owner());
    if (_mesh.isNull())
        return false;

    // A template made earlier and not yet taken by a step is used again
    // rather than piling up empty templates.
    if (!_new_template.isNull() && _new_template->owner() == TGraphicsBase(_mesh)) {
        _template = _new_template;
        return true;
    }
    _drop_new_template();
    TFreeCurveStrokesTemplate made;
    if (!settingsSource.isNull())
        made->assign(settingsSource);
    made.setAveragind(_averaging);
    // Black and white have modes of their own, 0 and 1, and any other colour is mode 2. QColor
    // compares alpha too, so a half transparent black counts as 2.
    const int colorMode = _color == QColor(Qt::black) ? 0 : _color == QColor(Qt::white) ? 1 : 2;
    made->restoreColor(colorMode, _color.rgba());
    made->setNeedRender(LastRenderStep);
    made->doChanged_s();
    // The selection is noted before the new template replaces it: _drop_new_template restores it,
    // and _execute_step needs it for the state that undo returns to.
    _selection_before_template = _gl_view->selection(false)->children();
    // This addition bypasses the undo commands. _new_template marks it as provisional until
    // _execute_step adopts it or _drop_new_template removes it.
    _mesh->addTemplate(made);
    _gl_view->unselectAll(false);
    _gl_view->setSelected(made, true, false);
    _template = made;
    _new_template = made;
    return true;
}

// ---------------------------------------------------- things kept outside undo

void PencilToolData::_drop_new_template()
{
    // Once a step has adopted the template this member is null, so the closing calls in endDrag
    // and click end here and leave the drawn curve's template in place.
    if (_new_template.isNull())
        return;
    const TFreeCurveStrokesTemplate dropped = _new_template;
    _new_template = TFreeCurveStrokesTemplate(vxGraphics());
    const TGraphicsBase owner = dropped->owner();
    if (!owner.isNull() && TObjects::isStrokesGroup(owner->objectType()))
        TStrokesGroup(owner)->removeTemplate(dropped);
    // Otherwise the tool would go on pointing at a template that no form holds.
    if (_template == dropped)
        _template = TFreeCurveStrokesTemplate(vxGraphics());
    if (_gl_view) {
        _gl_view->setSelection(_selection_before_template, true);
        _gl_view->updateModel();
    }
    _selection_before_template.clear();
}

void PencilToolData::_drop_pending_reversal()
{
    // When a step has taken the command, the reversal belongs to that step and the line keeps its
    // new direction; a reversal still pending is turned back here.
    if (!_pending_reversal)
        return;
    _pending_reversal.reset();
    if (_reversed_line.isNull())
        return;
    // The reversal was made directly on the curve, and reversing again restores the node order.
    _reversed_line->reverse();
    _reversed_line->doChanged_s();
    _reversed_line = vCurve(static_cast<CurveData*>(nullptr));
}

void PencilToolData::_cancel_pending()
{
    _drop_pending_reversal();
    _drop_new_template();
}

// ------------------------------------------------------------ the form rectangle

QRectF PencilToolData::_fitted_form_rect(const QRectF& sceneRect)
{
    const QRectF r = _mesh->boundingRect();
    const QRectF page = !_gl_view || _gl_view->document().isNull() ? QRectF() : _gl_view->document()->boundingRect();
    // A form that covers the page, or already holds the stroke, is returned unchanged; callers
    // compare the result with the current rectangle to see whether to grow. Touching edges count
    // as held.
    if (sameRect(r, page) || holds(r, sceneRect))
        return r;
    // A curve that sticks out of the form takes the form with it, as far as
    // the page reaches.
    const QRectF grown = sceneRect.adjusted(-1, -1, 1, 1).intersected(page);
    // The margin of 1 gives even a single click an area, 2 by 2, so an empty result means that the
    // stroke lies off the page or that there is no page. The form then stays as it is.
    if (grown.width() <= 0 || grown.height() <= 0)
        return r;
    // With a form of 0 to 100 across on a page of 0 to 500, a stroke from 90 to 120 becomes 89 to
    // 121 with its margin, and the form then reaches from 0 to 121.
    return r.united(grown);
}

void PencilToolData::_set_form_rect(const QRectF& rect)
{
    // The mapping into template space depends on the form's rectangle, so it has to be read before
    // setFormRect and again after it.
    const QTransform before = _mesh.meshToTemplTx();
    _mesh.setFormRect(rect);
    const QTransform after = _mesh.meshToTemplTx();
    // Goes from template space back to the form by the old mapping, then forward by the new one.
    // If the old mapping is the identity and the new one adds 10, a node at 5 moves to 15 and
    // still shows at 5.
    const QTransform move = before.inverted() * after;
    for (const TGraphicsBase& child : TGraphicsGroup(_mesh)->children()) {
        if (!TFreeStrokesTemplate::isFreeStrokesTemplate(child))
            continue;
        const TGraphicsGroup curves = TFreeStrokesTemplate(child).templateCurves();
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& object : curves->children()) {
            if (object.isNull())
                continue;
            object->applyTransform(move);
            object->doChanged_s();
            object->checkChanges_s();
            object->update_s();
            object->reset_s();
        }
        child->doChanged_s();
    }
    _mesh->doChanged_s();
}

void PencilToolData::_check_mesh_bounding_rect(const vCurve& curve)
{
    if (_mesh.isNull() || curve.isNull())
        return;
    const QRectF target = _fitted_form_rect(nodeBounds(curve, QTransform()));
    if (target != _mesh->boundingRect())
        _set_form_rect(target);
}

// Runs a drawing action as one undo step, in the order pending reversal, change of the form, then
// the command from prepare. prepare is called after the form has its final rectangle, so it must
// read meshToTemplTx itself and not use a transform taken earlier. A null `into` adopts no
// template.
void PencilToolData::_execute_step(const QString& text, const TGraphicsBase& into, const QRectF& sceneRect,
                                   const std::function<QUndoCommand*()>& prepare, bool notify)
{
    auto step = std::make_unique<StepSequence>(text);
    if (_pending_reversal) {
        step->append(_pending_reversal.release());
        _reversed_line = vCurve(static_cast<CurveData*>(nullptr));
    }
    // Adoption needs the step to draw into the provisional template, and that template still to be
    // in the current form.
    const bool adopt = !_new_template.isNull() && !_mesh.isNull() && into == TGraphicsBase(_new_template)
                       && _new_template->owner() == TGraphicsBase(_mesh);
    const QRectF target = _mesh.isNull() ? QRectF() : _fitted_form_rect(sceneRect);
    const bool grow = !_mesh.isNull() && target != _mesh->boundingRect();
    if (adopt || grow) {
        const TFreeCurveStrokesTemplate made = _new_template;
        if (adopt) {
            // Template and selection are put back as they were before commChangeObject is built,
            // and the template is added again before endTransaction, so its arrival falls inside
            // the recorded change and undo can remove it.
            _mesh->removeTemplate(made);
            if (_gl_view)
                _gl_view->setSelection(_selection_before_template, false);
        }
        auto* change = new commChangeObject(QString(), _mesh, _gl_view);
        if (adopt)
            _mesh->addTemplate(made);
        if (grow)
            _set_form_rect(target);
        change->endTransaction();
        step->append(change);
        if (adopt && _gl_view) {
            _gl_view->unselectAll(false);
            _gl_view->setSelected(made, true, false);
        }
    }
    if (adopt) {
        // The template now belongs to the step, so clearing the member keeps later clean-up from
        // removing it.
        _new_template = TFreeCurveStrokesTemplate(vxGraphics());
        _selection_before_template.clear();
    }
    step->append(prepare());
    if (_gl_view)
        _gl_view->execute(step.release(), notify);
}

// ------------------------------------------------------------------- strokes

bool PencilToolData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return true;
}

void PencilToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    if (!_check_template())
        return;
    const vCurveControl control = shownControl(_gl_view);
    if (!control.isNull() && !_rubber_band.isNull()) {
        const vCurve edited = control.curve();
        // A line being drawn by clicks is carried on by the drag from its end. Curve parameters
        // count segments, so an open curve of 4 nodes has its end at 3, and endDrag sees t0 >= 0
        // and edits that curve.
        control.setHitT0(edited.isNull() ? 0.0 : double(edited->segmentsCount()));
        _remove_from_overlay(_rubber_band);
        _rubber_band = vCurve(static_cast<CurveData*>(nullptr));
    }
    _show_overlay();
    // The stroke is gathered in scene coordinates on the overlay. This replaces the tool's handle
    // to an earlier line; the line itself stays in its template.
    _line = vCurve(QColor(Qt::red), GraphFuncData::transparentColor());
    _line->nodesRef().append(vNode(event->scenePos(), vNode::Corner));
    if (_overlay->getChildIndex(_line) < 0)
        _overlay->addChild(_line);
    _line->doChanged_s();
    if (_gl_view)
        _gl_view->update();
}

void PencilToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (_line.isNull())
        return;
    const QPointF p = event->scenePos();
    _line->nodesRef().append(vNode(p, vNode::Corner));
    _line->doChanged_s();
    const vCurveControl control = shownControl(_gl_view);
    if (!control.isNull()) {
        // Worked out afresh on each move, so the last position alone decides whether the stroke
        // rejoins the curve; -1 stands for an end off the curve.
        double t = -1.0;
        if (control.hitT0() >= 0 && control.getHitCurveT(p, t))
            control.setHitT1(t);
        else
            control.setHitT1(-1.0);
    }
    emit vEnvironment::instance()->updateWorkspace();
}

// Smooths the raw points, fits them in device units and scales the result back to scene units. The
// scale must be positive and finite, which _view_scale ensures for endDrag.
vCurve PencilToolData::fitStroke(const QVector<QPointF>& points, double scale)
{
    vCurve line(points, false);
    line->averanging(3, AverangingXY);
    QVector<QPointF> device;
    device.reserve(line->nodesCount());
    for (const vNode& node : line->nodes())
        device << node.position * scale;
    vMinSqr fitter(device, false);
    // The tolerance is one device unit at any zoom: at scale 4 that is a quarter of a scene unit,
    // so a stroke drawn zoomed in keeps finer detail.
    vCurve fitted = fitter.simplify(1.0, 1);
    fitted->applyTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
    return fitted;
}

void PencilToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    // Rendering is stopped before the model changes. Both ways out start it again, the early
    // return through _finish_line.
    emit vEnvironment::instance()->breakRender();
    _remove_from_overlay(_line);
    // A press without movement leaves fewer than two nodes, which makes no stroke; the template
    // that beginDrag may have added is then taken back as well.
    if (_line.isNull() || _line->nodesCount() < 2 || _mesh.isNull() || _template.isNull()) {
        _line = vCurve(static_cast<CurveData*>(nullptr));
        if (_gl_view)
            _gl_view->clearControls(CurveEditControl);
        _cancel_pending();
        _finish_line();
        return;
    }
    // The handle is kept because _line is reassigned inside the step to the fitted or edited
    // curve.
    const vCurve stroke = _line;
    const double scale = _view_scale();
    QVector<QPointF> points;
    points.reserve(stroke->nodesCount());
    for (const vNode& node : stroke->nodes())
        points << node.position;

    const vCurveControl control = shownControl(_gl_view);
    double t0 = -1.0, t1 = -1.0;
    if (!control.isNull()) {
        // The hit parameters are read before they are reset to -1; without the reset, the next
        // stroke could take them for its own start and end.
        t0 = control.hitT0();
        t1 = control.hitT1();
        control.setHitT0(-1.0);
        control.setHitT1(-1.0);
        control.setAddEnbl(true);
    }
    // A stroke that began on the shown curve edits it. Where it ended does not matter here, since
    // t1 = -1 is passed on as an open end.
    const bool edit = !control.isNull() && t0 >= 0 && !control.curve().isNull();
    const TFreeCurveStrokesTemplate target = _template;
    const bool continueDrawing = _continue_drawing();

    // The form grows around the stroke first, so that the fit lands in the
    // template space the curve will live in.
    _execute_step(edit ? QStringLiteral("edit curve") : QStringLiteral("drawing"), target,
                  nodeBounds(stroke, QTransform()),
                  [&]() -> QUndoCommand* {
                      vCurve r = fitStroke(points, scale);
                      r->applyTransform(_mesh.meshToTemplTx());
                      if (edit) {
                          _line = control.curve();
                          return new commEditCurveTmpl(QStringLiteral("edit curve"), _line, r, t0, t1 >= 0 ? t1 : -1.0,
                                                       target);
                      }
                      _line = r;
                      _line->checkSmoothNodes(30);
                      return new commAddCurveToFreeTmpl(QStringLiteral("drawing"), _line, target, _gl_view, true);
                  },
                  false);
    if (!edit) {
        // Letting go of _line makes the next click start a new curve; when drawing continues, the
        // handle stays so that further clicks add nodes to this one.
        if (!continueDrawing) {
            _line = vCurve(static_cast<CurveData*>(nullptr));
            if (_gl_view)
                _gl_view->clearControls(CurveEditControl);
        } else {
            const vCurveControl shown = shownControl(_gl_view);
            if (!shown.isNull())
                shown.setAddEnbl(true);
        }
    }
    _drop_new_template();
    if (_gl_view)
        _gl_view->setSelection(QList<TGraphicsBase>{target}, true);
    // After a new stroke without continued drawing _line is already null, so the signal carries an
    // empty object.
    emit vEnvironment::instance()->curveSelected(_line.isNull() ? TGraphicsBase() : TGraphicsBase(_line));
    emit vEnvironment::instance()->startRender();
}

// -------------------------------------------------------------- pointer moves

QPointF PencilToolData::_constrained(const QPointF& scene, bool shift) const
{
    if (!shift || _rubber_band.isNull() || _rubber_band->nodesCount() == 0)
        return scene;
    const QPointF f = _rubber_band->nodes().first().position;
    QPointF p = scene;
    // The smaller of the two offsets from the band's start is flattened: from (10, 10), a pointer
    // at (13, 40) gives (10, 40). Equal offsets give a horizontal line.
    if (std::abs(p.x() - f.x()) < std::abs(p.y() - f.y()))
        p.setX(f.x());
    else
        p.setY(f.y());
    return p;
}

void PencilToolData::mouseMove(QGraphicsSceneMouseEvent* event)
{
    _mouse_position = event->scenePos();
    if (!_rubber_band.isNull()) {
        _mouse_position = _constrained(_mouse_position, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        QVector<vNode>& band = _rubber_band->nodesRef();
        // The band's start is read anew from the line's last node, which lives in template space
        // and is mapped back to the scene, so it follows the line when its end or the form has
        // changed.
        if (!_line.isNull() && _line->nodesCount() > 1 && !band.isEmpty() && !_mesh.isNull())
            band.first().position = _mesh.meshToTemplTx().inverted().map(_line->nodes().last().position);
        if (!band.isEmpty()) {
            band.last().position = _mouse_position;
            _rubber_band->doChanged_s();
        }
    } else {
        const vCurveControl control = shownControl(_gl_view);
        if (!control.isNull()) {
            double t = -1.0;
            // This hover position becomes the stroke's t0: a drag that begins after it edits the
            // curve from here, while -1 lets the drag draw a new one.
            control.setHitT0(control.getHitCurveT(_mouse_position, t) ? t : -1.0);
        }
    }
    emit vEnvironment::instance()->updateWorkspace();
}

// -------------------------------------------------------------------- clicks

bool PencilToolData::canAcceptClick(QGraphicsSceneMouseEvent*)
{
    return true;
}

void PencilToolData::dblClick(QGraphicsSceneMouseEvent* event)
{
    // Qt reports the second press of a quick pair as a double click; without this, the second of
    // two nodes placed in haste would be lost.
    click(event);
}

void PencilToolData::_make_rubber_band(const QPointF& at)
{
    // Both ends start at the same point; the first stays as the anchor and the last follows the
    // pointer.
    _rubber_band = vCurve(at, at);
    _rubber_band->setPenColor(QColor(Qt::red));
    _overlay->addChild(_rubber_band);
    _show_overlay();
}

void PencilToolData::click(QGraphicsSceneMouseEvent* event)
{
    // The pointer may reach the click without a move before it.
    _mouse_position = _constrained(event->scenePos(), event->modifiers() & Qt::ShiftModifier);
    if (!_check_template())
        return;
    const bool continueDrawing = _continue_drawing();
    if (!continueDrawing) {
        _remove_from_overlay(_rubber_band);
        _rubber_band = vCurve(QColor(Qt::black), GraphFuncData::transparentColor());
    } else if (!_check_hit_to_curve_by_click()) {
        _drop_new_template();
        return;
    }
    if (_template.isNull() || _mesh.isNull()) {
        _drop_new_template();
        return;
    }
    const QTransform toTemplate = _mesh.meshToTemplTx();

    if (_line.isNull()) {
        const TFreeCurveStrokesTemplate target = _template;
        _execute_step(QStringLiteral("Drawing"), target, QRectF(_mouse_position, QSizeF(0, 0)),
                      [&]() -> QUndoCommand* {
                          const QPointF p = _mesh.meshToTemplTx().map(_mouse_position);
                          _line = vCurve(QColor(Qt::black), GraphFuncData::transparentColor());
                          _line->nodesRef().append(vNode(p, vNode::Corner));
                          if (!continueDrawing) {
                              // A lone click makes a dot of two nodes 0.00001 apart, which gives
                              // it a direction, chosen at random within half a turn. A draw of 500
                              // gives a = pi / 2 and moves the second node along x.
                              const double a = (std::rand() % 1000) * M_PI / 1000.0;
                              _line->nodesRef().append(
                                  vNode(p + 0.00001 * QPointF(std::sin(a), std::cos(a)), vNode::Corner));
                              _line->setClosed(false);
                              if (_gl_view)
                                  _gl_view->clearControls(CurveEditControl);
                          }
                          _line->doChanged_s();
                          return new commAddCurveToFreeTmpl(QStringLiteral("Drawing"), _line, target, _gl_view, true);
                      },
                      false);
        // A dot is complete at once. It has two nodes, so _finish_line lets go of it and the next
        // click starts another.
        if (!continueDrawing) {
            _drop_new_template();
            _finish_line();
            return;
        }
        // The line lives in the template; the overlay shows the rubber band.
    } else {
        const QTransform toDevice = _gl_view ? _gl_view->viewTransform() : QTransform();
        const QPointF first = toTemplate.inverted().map(_line->nodes().first().position);
        const QPointF a = toDevice.map(first);
        const QPointF b = toDevice.map(_mouse_position);
        // The distance is measured in view units, so the reach does not change with zoom: at a
        // scale of 2, a click 1 scene unit from the first node is 2 away and closes, one 2 units
        // away is 4 and does not.
        const bool closing = _line->nodesCount() > 0 && QLineF(a, b).length() < 3.0;
        const QPointF sceneNode = closing ? first : _mouse_position;
        _execute_step(QStringLiteral("Add node"), TGraphicsBase(), QRectF(sceneNode, QSizeF(0, 0)),
                      [&]() -> QUndoCommand* {
                          // The first node's position is taken over as stored, after any growth of
                          // the form has moved it, so both ends match without the rounding of a
                          // trip through scene coordinates.
                          const QPointF node = closing ? _line->nodes().first().position
                                                       : _mesh.meshToTemplTx().map(_mouse_position);
                          // Nodes are added at the end of the list, which is why a line picked up
                          // near its start is reversed first.
                          return new commAddNode(QStringLiteral("Add node"), _line, _line->nodesCount(),
                                                 vNode(node, vNode::Corner), _gl_view);
                      },
                      true);
    }

    if (_rubber_band.isNull())
        _make_rubber_band(_mouse_position);
    if (!_line.isNull() && _line->isClosed()) {
        _finish_line();
    } else if (_rubber_band->nodesCount() > 0) {
        QVector<vNode>& band = _rubber_band->nodesRef();
        // The next band segment starts where the last one ended; mouseMove then ties this node to
        // the line's real end again.
        band.first() = band.last();
        if (!(band.last().state & 0x20))
            band.last().position = _mouse_position;
        _rubber_band->doChanged_s();
        _mesh->setNeedRender(1);
    }
    _drop_new_template();
    const vCurveControl control = shownControl(_gl_view);
    if (!control.isNull())
        control.setAddEnbl(true);
    if (_gl_view)
        _gl_view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

bool PencilToolData::_check_hit_to_curve_by_click()
{
    // Returns true when the click should go on to place a node, and false when it was used to pick
    // up a curve. While a band with nodes is active no curve is looked for, so a node can be
    // placed on top of another curve.
    if (!_rubber_band.isNull() && _rubber_band->nodesCount() > 0)
        return true;
    vCurve hit(static_cast<CurveData*>(nullptr));
    TGraphicsBase hitTemplate;
    double t = 0.0;
    QPointF nearest;
    if (!_find_hit_curve(hit, hitTemplate, t, nearest, false))
        return true;
    const vCurveControl control = shownControl(_gl_view);
    if (!control.isNull() && control.curve() == hit) {
        // The parameter counts segments, so on a curve of 4 a hit at 1.5 lies below 2, in the
        // first half, and the line is turned to continue from that end.
        if (t < hit->segmentsCount() / 2.0) {
            // Continued from its nearer end; the step of the next node takes
            // the turn with it, and a line ended without one turns back.
            _drop_pending_reversal();
            // The command has to be built while the nodes still have their old order, so it stays
            // ahead of reverse().
            _pending_reversal = std::make_unique<commChangeCurve>(QString(), hit, _gl_view);
            hit->reverse();
            hit->doChanged_s();
            _reversed_line = hit;
        }
        _line = hit;
        _remove_from_overlay(_rubber_band);
        const QPointF last = _mesh.meshToTemplTx().inverted().map(_line->nodes().last().position);
        _make_rubber_band(last);
        control.setHitT0(-1.0);
        control.setHitT1(-1.0);
        control.setAddEnbl(true);
        return false;
    }
    // A click on a curve whose control is not shown just selects it and shows the control; another
    // click on it then takes the branch above and continues the line.
    _template = TFreeCurveStrokesTemplate(hitTemplate);
    _line = hit;
    QTransform placement;
    if (!_mesh.isNull() && _mesh.getAffineTransform(placement)) {
        const vCurveControl made(_gl_view);
        made.setCurve(_line, placement);
        made->setOwner(_mesh);
        made.setAddEnbl(true);
        if (_gl_view) {
            _gl_view->clearControls(CurveEditControl);
            _gl_view->appendControl(made);
        }
        return false;
    }
    // Without a placement no control can be shown, and the click goes on to add a node to the
    // curve that was hit.
    return true;
}

bool PencilToolData::_find_hit_curve(vCurve& curve, TGraphicsBase& hitTemplate, double& t, QPointF& nearest,
                                     bool currentOnly)
{
    if (_mesh.isNull())
        return false;
    // The search runs in template space, where the curves are stored. The output arguments are
    // written on a hit and otherwise left as they were.
    const QPointF q = _mesh.meshToTemplTx().map(_mouse_position);
    QList<TGraphicsBase> candidates;
    if (currentOnly && !_template.isNull())
        candidates << _template;
    else
        candidates = TGraphicsGroup(_mesh)->children();
    vGLWidget* current = vEnvironment::glWidget();
    const double zoom = current && current->scale() > 0 ? current->scale() : 1.0;
    // The reach shrinks as the zoom grows, to 0.025 at a scale of 2, so it looks the same size in
    // the view. Any scale that is not positive counts as 1.
    double d = 0.05 / zoom;
    bool found = false;
    for (const TGraphicsBase& candidate : candidates) {
        if (!TFreeStrokesTemplate::isFreeStrokesTemplate(candidate) || !candidate->isVisible()
            || candidate->isLocked())
            continue;
        const TGraphicsGroup curves = TFreeStrokesTemplate(candidate).templateCurves();
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& object : curves->children()) {
            if (object.isNull() || !dynamic_cast<CurveData*>(object.data()))
                continue;
            const vCurve c(object);
            double local = 0.0;
            QPointF point;
            if (vCurveCalculator(c).getDistaceTo(q, d, local, point)) {
                curve = c;
                hitTemplate = candidate;
                t = local;
                nearest = point;
                found = true;
            }
        }
    }
    return found;
}

// --------------------------------------------------------------- finishing

void PencilToolData::_finish_line()
{
    _drop_pending_reversal();
    // Just the tool's handle is let go here: a curve that a step has put into the template stays
    // there.
    if (!_line.isNull() && _line->nodesCount() > 1) {
        _remove_from_overlay(_line);
        _line = vCurve(static_cast<CurveData*>(nullptr));
    } else if (_gl_view) {
        _gl_view->clearControls(CurveEditControl);
    }
    _overlay->doChanged_s();
    if (!_rubber_band.isNull()) {
        _remove_from_overlay(_rubber_band);
        _rubber_band = vCurve(static_cast<CurveData*>(nullptr));
    }
    if (_gl_view)
        _gl_view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    emit vEnvironment::instance()->startRender();
}

bool PencilToolData::keyPressed(QKeyEvent* event)
{
    // Other keys are reported as not handled.
    if (!event || event->key() != Qt::Key_Escape)
        return false;
    // A stroke still being drawn is dropped whole.
    if (!_line.isNull() && _overlay->getChildIndex(_line) >= 0) {
        // Being in the overlay tells a stroke under the pointer from a line built by clicks, which
        // lives in the template and is not deleted by Escape.
        _remove_from_overlay(_line);
        _line = vCurve(static_cast<CurveData*>(nullptr));
    }
    _cancel_pending();
    _finish_line();
    // _finish_line leaves the curve control up when the line had two nodes or more, so it is
    // cleared here, and no curve stays picked for the next click.
    if (_gl_view && _gl_view->hasControl(CurveEditControl)) {
        _gl_view->clearControls(CurveEditControl);
        _line = vCurve(static_cast<CurveData*>(nullptr));
    }
    event->accept();
    return true;
}

void PencilToolData::keyReleased(QKeyEvent* event)
{
    if (event)
        event->accept();
}

// ------------------------------------------------------------ stripe trace

namespace {

// The directions are 5 degrees apart and cover half a turn; an even kernel is the same after the
// other half, so no more are needed. GaborReach is how far, in pixels, a kernel may be shifted
// around the point.
const int GaborDirections = 36;
const int GaborHalf = 18;
const int GaborSide = 2 * GaborHalf + 1;
const int GaborReach = 5;

// The even kernels, one per direction, row by row.
const std::vector<std::vector<double>>& gaborKernels()
{
    // Built once, on first use, and shared by later traces; each kernel has 37 by 37 weights.
    static const std::vector<std::vector<double>> kernels = [] {
        std::vector<std::vector<double>> out(GaborDirections, std::vector<double>(GaborSide * GaborSide));
        for (int k = 0; k < GaborDirections; ++k) {
            const double theta = k * 5.0 * M_PI / 180.0;
            const double c = std::cos(theta), s = std::sin(theta);
            // A cosine wave 9 pixels long runs along theta under a round Gaussian. At 18 pixels
            // from the centre the Gaussian is down to about 0.002, so cutting the kernel there
            // loses little.
            for (int dy = -GaborHalf; dy <= GaborHalf; ++dy)
                for (int dx = -GaborHalf; dx <= GaborHalf; ++dx)
                    out[k][(dy + GaborHalf) * GaborSide + dx + GaborHalf] =
                        std::exp(-(dx * dx + dy * dy) / 51.198032) * std::cos(2 * M_PI * (dx * c + dy * s) / 9.0);
        }
        return out;
    }();
    return kernels;
}

} // namespace

// Follows a stripe from `start` in steps of length 1, at most 100 of them, turning at each step to
// the direction that answers strongest. The curve is returned in the space `tx` maps to, and is
// null when there is no picture or the start lies too far outside it.
vCurve _trace_gabor(const QPointF& start, const TPict& picture, const QTransform& tx)
{
    if (picture.isNull() || picture.image().isNull())
        return vCurve(static_cast<CurveData*>(nullptr));
    const QImage image = picture.image().convertToFormat(QImage::Format_ARGB32);
    const QTransform toImage = picture.toImageTx();
    const std::vector<std::vector<double>>& kernels = gaborKernels();
    // A patch of 47 by 47 pixels holds the 37 wide kernel at every shift of up to 5 pixels, so the
    // sums below never read outside the buffer.
    const int span = GaborHalf + GaborReach;
    const int side = 2 * span + 1;
    std::vector<double> grey(size_t(side) * side);
    vCurve result(static_cast<CurveData*>(nullptr));
    QPointF point = start;
    for (int step = 0; step < 100; ++step) {
        const QPointF inImage = toImage.map(point);
        const int px = int(std::lround(inImage.x()));
        const int py = int(std::lround(inImage.y()));
        // A trace that walked off the picture ends there.
        if (px + span < 0 || py + span < 0 || px - span >= image.width() || py - span >= image.height())
            break;
        for (int y = -span; y <= span; ++y) {
            for (int x = -span; x <= span; ++x) {
                const int ix = px + x, iy = py + y;
                // Pixels beyond the picture count as black, so a trace can run along the border
                // while part of the patch is still inside.
                double g = 0.0;
                if (ix >= 0 && iy >= 0 && ix < image.width() && iy < image.height()) {
                    const QRgb c = image.pixel(ix, iy);
                    // The weights add up to 32 and the shift divides by 32, so white stays 255
                    // while pure red gives 2805 >> 5 = 87.
                    g = (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5;
                }
                grey[size_t(y + span) * side + x + span] = g;
            }
        }
        std::vector<std::pair<double, int>> responses;
        responses.reserve(GaborDirections);
        for (int k = 0; k < GaborDirections; ++k) {
            // Starting at 0 discards negative sums. The best of 121 shifts is kept, and as 5
            // pixels is more than half the 9 pixel wave, a bright crest is found even when the
            // point lies beside it.
            double best = 0.0;
            const std::vector<double>& kernel = kernels[k];
            for (int cy = -GaborReach; cy <= GaborReach; ++cy) {
                for (int cx = -GaborReach; cx <= GaborReach; ++cx) {
                    double sum = 0.0;
                    for (int dy = 0; dy < GaborSide; ++dy) {
                        const double* row = &grey[size_t(cy + GaborReach + dy) * side + cx + GaborReach];
                        const double* weights = &kernel[size_t(dy) * GaborSide];
                        for (int dx = 0; dx < GaborSide; ++dx)
                            sum += weights[dx] * row[dx];
                    }
                    best = std::max(best, sum);
                }
            }
            responses.emplace_back(best, k);
        }
        // Sorted upwards, the two strongest directions come last; equal responses are ordered by
        // direction number.
        std::sort(responses.begin(), responses.end());
        const double n = responses[GaborDirections - 1].first;
        const int c = responses[GaborDirections - 1].second;
        const double v = responses[GaborDirections - 2].first;
        const int b = responses[GaborDirections - 2].second;
        // A patch without any positive response, such as a black one, gives a null curve even
        // after earlier steps, whereas leaving the picture keeps what was traced so far.
        if (n <= 0)
            return vCurve(static_cast<CurveData*>(nullptr));
        double w = 5.0 * c;
        if (std::abs(b - c) == 1) {
            // When the two best are neighbours the angle is their mean weighted by response: 20
            // degrees at strength 3 and 25 at strength 1 give 21.25.
            w = (n * 5 * c + v * 5 * b) / (n + v);
        } else if (std::abs(b - c) == 35) {
            // Directions 0 and 35 are neighbours across the half turn, so 0 is counted as 36:
            // equal responses give (180 + 175) / 2 = 177.5, where a plain mean would give 87.5.
            const int cc = c == 0 ? 36 : c;
            const int bb = b == 0 ? 36 : b;
            w = (n * 5 * cc + v * 5 * bb) / (n + v);
        }
        QLineF line(point, point + QPointF(1, 0));
        // w is the direction across the stripe, and the step goes at right angles to it. QLineF
        // counts angles counter-clockwise while image y runs down, hence 90 - w: for w = 0 the
        // stripe is upright and the step goes up. setAngle keeps the length of 1.
        line.setAngle(90 - w);
        if (result.isNull())
            result = vCurve(tx.map(line.p1()), tx.map(line.p2()));
        else
            result->nodesRef().append(vNode(tx.map(line.p2()), vNode::Corner));
        // The walk goes on in its own unmapped coordinates; tx is applied just to the nodes that
        // are stored.
        point = line.p2();
    }
    if (!result.isNull())
        result->doChanged_s();
    return result;
}
