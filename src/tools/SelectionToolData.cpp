/*
 * Picks, moves and frames objects with the mouse, and opens node editors on curves. The accept
 * calls come first and leave their findings in fields: canAcceptDrag chooses between a selection
 * frame and a move, canAcceptClick stores the object under the pointer, and the later handlers act
 * on that. A move shifts the objects live while summing the offsets, and the release turns the sum
 * into one undo step. A click is offered to the curve editor first and changes the selection only
 * when no curve takes it.
 */
#include "tools/SelectionToolData.h"

#include "commands/commChangeTransform.h"
#include "geometry/vCurve.h"
#include "model/ObjectInfo.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "tools/StrokesGroupAccumulator.h"
#include "tools/vCurveControl.h"
#include "tools/vToolFactory.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QPixmap>

namespace {

const unsigned int CurveEditControlType = 0x1001004u;
const unsigned int TransformControlType = 0x1001003u;
const unsigned int AllocationControlType = 0x1001005u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int CurveType = 0x1002400u;
// Scene units, whatever the zoom: a hit is forgiving at every scale.
const double HitDistance = 25.0;
// How near a click must fall to a curve of a selected form to open it.
const double CurveHitDistance = 2.0;
// Owner chains come from files; a looping one must not hang the walk.
const int MaxOwnerChain = 10000;

QCursor selectorCursor(bool clone)
{
    const QString name = clone ? QStringLiteral("selector_clone_cursor") : QStringLiteral("selector_cursor");
    const bool doubled = QGuiApplication::instance() && qGuiApp->devicePixelRatio() == 2.0;
    const QPixmap picture(QStringLiteral(":/cursors/resources/cursors/") + name
                          + (doubled ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
    return QCursor(picture, 0, 0);
}

vAbstractTool makeSelectionTool(vGLWidget* view)
{
    return vAbstractTool(new SelectionToolData(view));
}

// The view makes the selection tool for its own number and for every number
// that names no tool of its own.
const bool registered = (vToolFactory::setMaker(AbstractToolData::SelectionTool, &makeSelectionTool), true);

bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

// Objects that are not strokes groups are never held back here. The flag is read both when a drag
// collects its objects and when a click looks for a form's own outline.
bool moveDisabled(const TGraphicsBase& object)
{
    if (!TObjects::isStrokesGroup(object->objectType()))
        return false;
    const auto* group = dynamic_cast<const StrokesGroupData*>(object.data());
    return group && !group->enbl_move;
}

// The scene point in the object's own coordinates; false when the object's
// placement cannot be undone.
bool toObject(const TGraphicsBase& object, const QPointF& scene, QPointF& out)
{
    bool invertible = false;
    const QTransform back = object->transformTo(TGraphicsBase()).inverted(&invertible);
    if (!invertible)
        return false;
    out = back.map(scene);
    return true;
}

QList<vCurveControl> curveControls(vGLWidget* view)
{
    QList<vCurveControl> out;
    if (!view)
        return out;
    for (const TGraphicsBase& control : view->controls(CurveEditControlType))
        out << vCurveControl(control);
    return out;
}

} // namespace

// The walk starts at the object itself, so a mesh is its own answer. When nothing is found, out
// keeps the value it had.
bool findOwnerMesh(const TGraphicsBase& object, TGraphicsBase& out)
{
    int steps = 0;
    for (TGraphicsBase o = object; !o.isNull() && steps < MaxOwnerChain; o = o->owner(), ++steps) {
        if (TObjects::isFreeMesh(o->objectType())) {
            out = o;
            return true;
        }
    }
    return false;
}

SelectionToolData::SelectionToolData(vGLWidget* view) : AbstractToolData(view)
{
    setProperty("tool_type", SelectionTool);
    setToolCursor(selectorCursor(false));
}

SelectionToolData::~SelectionToolData() = default;

void SelectionToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (view())
        view()->setCursor(toolCursor());
}

void SelectionToolData::controlDeactivated()
{
    if (view())
        view()->setCursor(savedViewCursor());
    AbstractToolData::controlDeactivated();
}

void SelectionToolData::holdSelf()
{
    _self = TGraphicsPersistent(static_cast<GraphicsPersistentData*>(this));
}

void SelectionToolData::releaseSelf()
{
    _self.release();
}

GraphicsData* SelectionToolData::createData() const
{
    return new SelectionToolData(nullptr);
}

void SelectionToolData::_show_cursor(bool clone)
{
    setToolCursor(selectorCursor(clone));
    if (view())
        view()->setCursor(toolCursor());
}

// ------------------------------------------------------------------ hit test

bool SelectionToolData::findHitObject(const QPointF& point, TGraphicsBase& out, bool)
{
    out.release();
    if (!view())
        return false;
    const TGraphicsBase root = view()->model();
    if (root.isNull())
        return false;

    // A single selected form keeps the click wherever its drawn strokes lie,
    // also under other objects.
    if (view()->hasSelectedObject()) {
        // Only the first selected object is looked at. The chain below must keep its order:
        // toObject fills inMesh, which the preview test then reads, and a form that is locked or
        // hidden falls through to the general search.
        const TGraphicsBase first = view()->selection(false)->childAt(0);
        TGraphicsBase mesh;
        QPointF inMesh;
        if (!first.isNull() && findOwnerMesh(first, mesh) && !mesh->isLockedSibling() && mesh->isVisible()
            && toObject(mesh, point, inMesh) && TFreeMesh(mesh).hitToPreview(inMesh)) {
            out = mesh;
            return true;
        }
    }

    bool invertible = false;
    const QTransform toModel = root->transform().inverted(&invertible);
    if (!invertible)
        return false;
    ObjectInfo info;
    // The limit goes in with the query, so it has to be set before the search runs.
    info.distance = HitDistance;
    if (!root->getHitObject(toModel.map(point), info) || info.object.isNull())
        return false;
    out = info.object;
    return true;
}

// ------------------------------------------------------------------- drags

bool SelectionToolData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    // Decides what the coming drag does and clears the mark that Esc left on the previous one. An
    // open node editor means a frame; a press inside the outline of the selected mesh moves that
    // mesh; otherwise the hit test decides, and a miss means a frame again.
    _cancelled = false;
    if (!view() || !event)
        return true;
    if (view()->hasControl(CurveEditControlType)) {
        _frame_flag = true;
        return true;
    }
    _frame_flag = false;
    TStrokesGroup selected{vxGraphics()};
    if (view()->getSelectedMesh(selected)) {
        const QPolygonF outline = TFreeMesh(selected).formCurve().getPath().toFillPolygon(QTransform());
        if (outline.containsPoint(event->scenePos(), Qt::WindingFill)) {
            _drag_target = selected;
            return true;
        }
    }
    if (!findHitObject(event->scenePos(), _drag_target, false))
        _frame_flag = true;
    return true;
}

void SelectionToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->breakRender();
    if (!view() || !event)
        return;
    _clone = event->modifiers() & Qt::AltModifier;
    if (_clone)
        _show_cursor(true);
    // The press point anchors the frame, while the last position advances with each move so that a
    // drag adds only the difference.
    _press_pos = event->scenePos();
    _last_pos = _press_pos;

    if (_frame_flag) {
        // Remembered at the press, so that endDrag knows whether the frame picks nodes or objects.
        _curve_edit = view()->hasControl(CurveEditControlType);
        if (!(event->modifiers() & Qt::ShiftModifier) && !_curve_edit)
            view()->clearControls();
        _frame = vSelectionFrame(view(), vSelectionFrame::Rectangle);
        _frame.setFrameRect(QRectF(_press_pos, QSizeF(1, 1)));
        view()->appendControl(_frame);
        return;
    }

    _translation = QTransform();
    // Emptied before the null check, so that a drag without a target cannot move or record the
    // objects of the drag before.
    _moved->clear();
    if (_drag_target.isNull())
        return;
    // Strokes templates do not move by themselves; the object that owns them takes their place.
    if (TObjects::isStrokesTemplate(_drag_target->objectType()) && !_drag_target->owner().isNull())
        _drag_target = _drag_target->owner();

    // A selected template stands for its form: the form is what moves, and
    // the template stays selected, as the form would.
    QList<TGraphicsBase> selected;
    bool holdsSelected = false;
    for (const TGraphicsBase& object : view()->selection(false)->children()) {
        const bool templ = !object.isNull() && TObjects::isStrokesTemplate(object->objectType())
            && !object->owner().isNull();
        selected << (templ ? object->owner() : object);
        // The form may be unselected while its template is selected. Without this flag the press
        // would count as one on a foreign object and would drop the selection.
        holdsSelected = holdsSelected || (templ && object->owner().data() == _drag_target.data());
    }

    QList<TGraphicsBase> candidates;
    TGraphicsBase selectedOwner;
    // A target inside a selected section brings along the objects the accumulator gathers from
    // that section. The current selection is added afterwards, and _append_selection drops the
    // duplicates.
    if (_drag_target->getSelectedOwner(selectedOwner) && TObjects::isSection(selectedOwner->objectType())) {
        StrokesGroupAccumulator accumulator;
        selectedOwner->iterate(&accumulator);
        candidates = accumulator.objects;
    } else if (!_drag_target->isSelected() && !holdsSelected) {
        emit hub->unselectAll(false);
        view()->clearControls();
        candidates << _drag_target;
        // The list was copied before the selection was cleared, so it must be emptied too, or the
        // old objects would move along with the new target.
        selected.clear();
    }
    candidates += selected;
    _append_selection(candidates);
}

void SelectionToolData::_append_selection(const QList<TGraphicsBase>& candidates)
{
    for (const TGraphicsBase& object : candidates) {
        // An object that may not be edited stays where it is; the objects
        // after it in the list still move.
        if (object.isNull() || !object->isEditable())
            continue;
        // Nor does a locked object, or one inside a locked owner, move.
        if (object->isLockedSibling())
            continue;
        if (moveDisabled(object) || _moved->contains(object))
            continue;
        // An owner is left out when something it owns is also a candidate. With section S and its
        // form F both listed, only F is added, so F is not shifted once by itself and again
        // through S. The test runs over all candidates, including those rejected above.
        bool ownsAnother = false;
        for (const TGraphicsBase& other : candidates) {
            if (!other.isNull() && other != object && other->searchInOwners(object)) {
                ownsAnother = true;
                break;
            }
        }
        if (!ownsAnother)
            _moved->add(object);
    }
}

void SelectionToolData::_translate_selection(const QPointF& offset, TGraphicsGroup& objects)
{
    const QTransform step = QTransform::fromTranslate(offset.x(), offset.y());
    for (const TGraphicsBase& object : objects->children()) {
        // The step is multiplied on the right and so applies after the object's own transform. An
        // object scaled by 2 and dragged by 5 moves 5 units in its owner's space, not 10.
        if (!object.isNull())
            object->setTransform(object->transform() * step, false);
    }
    // Collects the whole way for the undo step: offsets (3, 0) and (2, 4) end as a translation by
    // (5, 4).
    _translation *= step;
}

void SelectionToolData::drag(QGraphicsSceneMouseEvent* event)
{
    if (_cancelled || !event)
        return;
    const QPointF p = event->scenePos();
    if (_frame_flag) {
        if (!_frame.isNull()) {
            // Alt is read at every move, so the frame can change between lasso and rectangle
            // during one drag.
            if (event->modifiers() & Qt::AltModifier) {
                _frame.setMode(vSelectionFrame::Polygon);
                _frame.addPoint(p);
            } else {
                _frame.setMode(vSelectionFrame::Rectangle);
                const QRectF r = _frame.frameRect();
                // The press corner stays fixed and the size may turn negative: from (10, 20) to
                // (40, 5) the frame is 30 wide and -15 high.
                _frame.setFrameRect(QRectF(r.x(), r.y(), p.x() - r.x(), p.y() - r.y()));
            }
        }
    } else {
        const QPointF offset = p - _last_pos;
        _last_pos = p;
        _translate_selection(offset, _moved);
    }
    emit vEnvironment::instance()->updateWorkspace();
}

// Finishes whichever gesture beginDrag started. After Esc the frame flag is off and the cancel
// mark is on, so both branches are skipped and only the closing signal goes out.
void SelectionToolData::endDrag(QGraphicsSceneMouseEvent* event)
{
    vEnvironment* hub = vEnvironment::instance();
    if (_clone) {
        _clone = false;
        _show_cursor(false);
    }
    const bool shift = event && (event->modifiers() & Qt::ShiftModifier);
    if (_frame_flag) {
        if (view() && !_frame.isNull()) {
            // With the node editor open the band picks nodes, not objects.
            const bool lasso = _frame.mode() == vSelectionFrame::Polygon;
            if (!_curve_edit) {
                if (lasso)
                    view()->selectByPolygon(_frame.polygon(), true, shift);
                else
                    view()->selectByFrame(_frame.frameRect(), true, shift);
            } else {
                for (const vCurveControl& control : curveControls(view())) {
                    if (lasso)
                        control.selectByPolygon(_frame.polygon(), shift);
                    else
                        control.selectByFrame(_frame.frameRect(), shift);
                }
            }
            view()->removeControl(_frame);
        }
        _frame = vSelectionFrame();
        _frame_flag = false;
        if (view())
            view()->updateModel();
        emit hub->updateWorkspace();
    } else if (!_cancelled && view()) {
        const QList<TGraphicsBase> moved = _moved->children();
        // A drag that moved nothing, because nothing in it may move or the
        // pointer came back where it started, leaves no step behind.
        if (moved.isEmpty() || _translation.isIdentity()) {
            emit hub->transactionFinished();
            return;
        }
        QString text = QStringLiteral("translate selected");
        if (moved.size() == 1 && !moved.first()->caption().isEmpty())
            text = QStringLiteral("translate '%1'").arg(moved.first()->caption());
        // Where nothing moved there is no step to take back.
        if (!moved.isEmpty() && !(moved.size() == 1 && !moved.first()->transformUndo()))
            view()->execute(new commChangeTransform(text, moved, _translation, view(), true), true);
    }
    emit hub->transactionFinished();
}

// ------------------------------------------------------------------ clicks

bool SelectionToolData::canAcceptClick(QGraphicsSceneMouseEvent* event)
{
    // Stores the hit for click(), which does not search again and relies on this call having come
    // first.
    if (event)
        findHitObject(event->scenePos(), _click_target, true);
    return true;
}

void SelectionToolData::click(QGraphicsSceneMouseEvent* event)
{
    vEnvironment* hub = vEnvironment::instance();
    if (!view() || !event)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    vGLWidget* current = vEnvironment::glWidget();
    // Shift skips this block, so open editors and their picked nodes survive a click that adds to
    // the selection.
    if (!shift && current && current->hasControl(CurveEditControlType)) {
        // A plain click first drops the picked nodes; only a click with none
        // picked closes the node editors.
        const QList<vCurveControl> controls = curveControls(current);
        bool picked = false;
        for (const vCurveControl& control : controls)
            picked = picked || control.selectedNodeIx() >= 0;
        if (picked) {
            for (const vCurveControl& control : controls)
                control.unselectNodes();
            emit hub->selectionChanged();
            emit hub->updateWorkspace();
            return;
        }
        current->clearControls(CurveEditControlType);
    }

    emit hub->applyChanges();
    if (_click_to_free_curve(event->scenePos(), !shift))
        return;

    if (_click_target.isNull()) {
        // A click on empty ground first tries to cancel a running operation; the selection is
        // dropped only when there was none to cancel.
        if (!view()->cancelCurrentOperation())
            view()->unselectAll(true);
    } else {
        if (!shift)
            view()->unselectAll(false);
        view()->setSelected(_click_target, true, true);
        _click_target.release();
    }
    emit hub->transactionFinished();
    view()->updateModel();
    emit hub->updateWorkspace();
}

// Returns true when the click is used up and the selection must stay as it is. The first selected
// object decides where to look: a curve is taken itself, a form is searched for its outline and
// its template curves. The curve found then gets a node editor of its own, unless a transform
// control is showing or the curve is already under edit.
bool SelectionToolData::_click_to_free_curve(const QPointF& point, bool replace)
{
    vEnvironment* hub = vEnvironment::instance();
    const TGraphicsGroup selected = view()->selection(false);
    TGraphicsBase first = selected->getChildsCount() > 0 ? selected->childAt(0) : TGraphicsBase();
    bool editorShown = false;
    if (isOfType(first, FreeCurveTemplateType)) {
        TGraphicsBase shown;
        editorShown = view()->getControl(CurveEditControlType, shown);
        // From here on a selected template is treated as the form that owns it, so the mesh branch
        // below handles both.
        first = first->owner();
    }

    vCurve curve(static_cast<CurveData*>(nullptr));
    TStrokesTemplate foundTemplate;
    TGraphicsBase owner;
    QTransform curveTx;
    if (isOfType(first, CurveType)) {
        // Only a click on the selected curve itself opens it: anywhere else
        // the click selects, or no other object could ever be picked.
        if (_click_target != first && !view()->hasControl(TransformControlType))
            return false;
        curve = vCurve(first);
        owner = first->owner();
    } else if (!first.isNull() && TObjects::isFreeMesh(first->objectType())) {
        emit hub->breakRender();
        if (first->isLockedSibling())
            return false;
        TFreeMesh mesh(first);
        // The form's curves live in its own coordinates, which a moved form
        // no longer shares with the scene.
        QPointF inMesh;
        if (!toObject(first, point, inMesh))
            return false;
        // Starts as the limit and is narrowed by the first search. An outline hit at 1.5 leaves
        // room for a free curve at 1.0, but not for one at 1.8.
        double distance = CurveHitDistance;
        double t = -1.0;
        QPointF foot(0, 0);
        if (!moveDisabled(first))
            mesh.hitToFormCurve(inMesh, distance, t, foot, curve);
        if (mesh.getAffineTransform(curveTx)) {
            vCurve freeCurve(static_cast<CurveData*>(nullptr));
            // Both searches share the distance: the nearer curve wins.
            if (mesh.hitToCurve(inMesh, distance, t, foot, freeCurve, foundTemplate))
                curve = freeCurve;
            if (curve.isNull())
                return editorShown && !replace;
        }
        owner = first;
    }
    if (curve.isNull())
        return false;
    // While a transform control is showing, a click on a curve is swallowed without opening an
    // editor.
    if (view()->hasControl(TransformControlType))
        return true;
    for (const vCurveControl& control : curveControls(view())) {
        // No second editor is made for the same curve. A Shift click ends here, while a plain one
        // is handed back to the selection.
        if (control.curve() == curve)
            return !replace;
    }

    // Without replace the other editors stay, so Shift clicks can bring several curves under edit
    // at once.
    if (replace)
        view()->clearControls(CurveEditControlType);
    const vCurveControl made(view());
    // A curve from a template needs the form's affine transform; the form's own outline is edited
    // with the identity.
    made.setCurve(curve, foundTemplate.isNull() ? QTransform() : curveTx);
    made->setOwner(owner);
    // Makes the template the selected object, which the next click recognises at the top of this
    // method and traces back to its form.
    if (!foundTemplate.isNull())
        view()->setSelection(QList<TGraphicsBase>{foundTemplate}, true);
    view()->clearControls(AllocationControlType);
    view()->appendControl(made);
    view()->updateModel();
    emit hub->updateWorkspace();
    emit hub->curveSelected(curve);
    return true;
}

// -------------------------------------------------------------------- keys

bool SelectionToolData::keyPressed(QKeyEvent* event)
{
    // Esc ends only a frame. While objects are being moved the key is reported as unhandled and
    // the move goes on.
    if (!event || event->key() != Qt::Key_Escape || _frame.isNull())
        return false;
    if (view())
        view()->removeControl(_frame);
    _frame = vSelectionFrame();
    _frame_flag = false;
    // Makes drag and endDrag ignore the rest of this gesture; canAcceptDrag clears it for the next
    // one.
    _cancelled = true;
    if (view())
        view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    return true;
}

// Runs for whichever key is released and goes back to the plain cursor.
void SelectionToolData::keyReleased(QKeyEvent*)
{
    _show_cursor(false);
}
