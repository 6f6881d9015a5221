/*
 * Frames a set of graphics objects, turns drags on the frame into one transform shared by them,
 * and records that transform as an undo step or takes it back. A fetch stores the objects'
 * transforms and the frame's quad; a drag step maps that stored quad to the current one and sets
 * the result on top of the stored transforms. So a successful fetch has to come before a drag, and
 * beginDrag before drag. Applying, cancelling, a new selection and deactivation act on the pending
 * transform, where the identity means that nothing is pending. The handle class at the end
 * forwards to this state.
 */
#include "view/vTransformControl.h"

#include "commands/commChangeTransform.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QMetaObject>
#include <QPointer>
#include <QUndoCommand>

#include <cmath>

namespace {

// hasBits wants every bit of a mask set, isOfType the exact value. FreeCurveTemplateType contains
// TemplateBits (0x100110a & 0x1001100 gives 0x1001100), so a free-curve template passes both
// tests, and code that treats it apart has to ask for the exact type.
const unsigned int SectionBits = 0x1000182u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int PreviewCopyId = 9991;
// The name under which an object keeps its transform from the moment it was framed. Because the
// record sits on the object, a queued call can still restore it without the control.
const QString IniTransform = QStringLiteral("ini_transform");

bool hasBits(const TGraphicsBase& object, unsigned int bits)
{
    return !object.isNull() && (object->objectType() & bits) == bits;
}

bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isFreeMesh(object->objectType());
}

// The direction of d in radians: atan of the slope, turned by a half turn
// to the left; straight up or down without a slope.
double direction(const QPointF& d)
{
    // A zero x is handled apart, since the slope would divide by it. A zero vector ends up here
    // too and gives -pi/2.
    if (d.x() == 0.0)
        return d.y() > 0 ? M_PI / 2 : -M_PI / 2;
    const double a = std::atan(d.y() / d.x());
    // atan covers the right half plane, so a vector to the left gets pi added: (-1, 1) has slope
    // -1, atan gives -pi/4 and the result is 3pi/4. Crossing the negative y axis jumps by a full
    // turn, which is the same rotation.
    return d.x() < 0 ? a + M_PI : a;
}

// Copies the handles in child order; a null object gives an empty list. Entries can be null, so
// callers test them.
QList<TGraphicsBase> childrenOf(const TGraphicsBase& object)
{
    QList<TGraphicsBase> out;
    if (object.isNull())
        return out;
    const int count = object->getChildsCount();
    for (int i = 0; i < count; ++i)
        out << object->childAt(i);
    return out;
}

// The template curves of a free-curve template.
QList<TGraphicsBase> templateCurvesOf(const TGraphicsBase& freeTemplate)
{
    if (!isOfType(freeTemplate, FreeCurveTemplateType)
        || !TFreeStrokesTemplate::isFreeStrokesTemplate(freeTemplate))
        return {};
    const TGraphicsGroup curves = TFreeStrokesTemplate(freeTemplate).templateCurves();
    return curves.isNull() ? QList<TGraphicsBase>() : childrenOf(curves);
}

TGraphicsGroup sourceCurvesOf(const TGraphicsBase& strokesTemplate)
{
    if (!hasBits(strokesTemplate, TemplateBits))
        return TGraphicsGroup(vxGraphics());
    return TStrokesTemplate(strokesTemplate)->source_curves;
}

} // namespace

// ------------------------------------------------------------------ validator

bool TransformControlData::OperationsValidator::acceptObject(vxGraphics& object)
{
    // The flags start true and are only ever lowered, so one section with a source picture among
    // the visited objects bars rotation and projection for the whole frame. The findings are read
    // from the flags; the return value is false whatever the object.
    const TGraphicsBase o(object);
    if (!o.isNull() && TObjects::isStrokesGroup(o->objectType()))
        skipChildren = true;
    if (hasBits(o, SectionBits) && !TLrSection(o).sourcePict(false).isNull()) {
        rotateAllowed = false;
        projectAllowed = false;
    }
    return false;
}

// ------------------------------------------------------------------ control

TransformControlData::TransformControlData(vGLWidget* view)
    : AbstractToolData(view), _frame_color(Qt::red), _view(view), _control(MoveArea)
{
    // Loading waits for the first control because a QPixmap needs a running GUI application.
    if (!_cursors_loaded)
        _load_cursors();
    setVisible(false);
    vEnvironment* hub = vEnvironment::instance();
    // String-based connections are resolved at run time: renaming a slot or changing its
    // parameters breaks them without a compile error.
    connect(hub, SIGNAL(selectionChangedDetails(vxGraphics, bool)), this,
            SLOT(_selection_changed(vxGraphics, bool)));
    connect(hub, SIGNAL(applyTransform()), this, SLOT(_apply_changes()));
    connect(hub, SIGNAL(applyChanges()), this, SLOT(_apply_changes()));
    connect(hub, SIGNAL(cancelChanges()), this, SLOT(cancelTransform()));
}

TransformControlData::~TransformControlData() = default;

unsigned int TransformControlData::objectType() const
{
    return TransformControl;
}

GraphicsData* TransformControlData::createData() const
{
    // The new control shares the view but starts without a frame, a group or a pending transform.
    return new TransformControlData(_view);
}

QRectF TransformControlData::boundingRect()
{
    return _bounds;
}

QPointF TransformControlData::controlPos(TransformFrameControl control) const
{
    return _frame.getControlPos(control);
}

bool TransformControlData::hasChanges() const
{
    return !_transform.isIdentity();
}

void TransformControlData::setFreeTmpl(const TGraphicsBase& freeTemplate)
{
    // A non-empty list sends the next apply through _push_free_templates. Fetching the view's
    // selection clears the list, so a template set here has to be set after that.
    _free_templates = {freeTemplate};
}

// ------------------------------------------------------------------ framing

bool TransformControlData::fetchSelection()
{
    // Both lists are filled while the selection is sorted below; stale entries would send an apply
    // to templates of an earlier selection.
    _free_templates.clear();
    _mask_meshes.clear();
    if (!_view)
        return fetchSelection(QList<TGraphicsBase>());
    QList<TGraphicsBase> selected = _view->selection(true)->children();
    QList<TGraphicsBase> framed;

    // A lone unbounded free mesh with free curves is opened up: its children take its place as the
    // selection, and its vector mask is framed along with them.
    if (selected.size() == 1 && isFreeMesh(selected.first())) {
        const TFreeMesh mesh(selected.first());
        if (mesh.hasFreeCurves() && mesh.isUnbounded()) {
            selected = childrenOf(mesh);
            framed << mesh->vectorMask();
            _mask_meshes << mesh;
        }
    }

    const TGraphicsBase root = _view->model();
    for (const TGraphicsBase& o : selected) {
        if (o.isNull() || o == root)
            continue;
        // A locked object, or one inside a locked owner, keeps its place and size.
        if (o->isLockedSibling())
            continue;
        // An object without the template bits is framed as it is, except an unbounded free mesh:
        // with a non-empty combined mask its mask is framed, otherwise those of its children that
        // are free-curve templates.
        if (!hasBits(o, TemplateBits)) {
            if (framed.contains(o))
                continue;
            if (isFreeMesh(o) && TFreeMesh(o).isUnbounded()) {
                const TFreeMesh mesh(o);
                if (!mesh->getCombinedVectorMask(TGraphicsBase()).isEmpty()) {
                    framed << mesh->vectorMask();
                    _mask_meshes << mesh;
                } else {
                    for (const TGraphicsBase& child : childrenOf(mesh)) {
                        if (isOfType(child, FreeCurveTemplateType))
                            framed << child;
                    }
                }
            } else {
                framed << o;
            }
        } else if (isOfType(o, FreeCurveTemplateType)) {
            // The source curves stand in the frame for the template and take the drag; the
            // remembered template lets the apply carry the change over to its template curves.
            _free_templates << o;
            framed << sourceCurvesOf(o);
        } else {
            // Other templates are represented by their owner. Two selected templates of one owner
            // would add it twice, which the contains test prevents.
            const TGraphicsBase owner = o->owner();
            if (!owner.isNull() && !framed.contains(owner))
                framed << owner;
        }
    }
    return fetchSelection(framed);
}

bool TransformControlData::fetchSelection(const QList<TGraphicsBase>& objects)
{
    _group = TGraphicsGroup(objects);
    if (_group->changeState() == 0) {
        _group->setChangeState(3);
    } else if (_group->changeState() == 4) {
        _group->update_s();
        _group->setChangeState(5);
    }

    _rotate_allowed = true;
    _project_allowed = true;
    // An empty frame returns before the stored transforms, the rectangle and _transform are
    // touched, so a caller with a change pending has to clear _transform itself.
    if (objects.isEmpty()) {
        _rotate_allowed = false;
        _project_allowed = false;
        return false;
    }

    OperationsValidator validator;
    _group->iterate(&validator);
    _rotate_allowed = validator.rotateAllowed;
    _project_allowed = validator.projectAllowed;

    // In the group's order, which leaves out what the group refused.
    _ini_transforms.clear();
    // Two records are made: the one on the object serves drag steps and cancelling, the list
    // serves the undo step. A null object adds an identity, so that list positions keep matching
    // group positions.
    for (const TGraphicsBase& o : childrenOf(_group)) {
        if (!o.isNull())
            o->storeTransform(IniTransform);
        _ini_transforms << (o.isNull() ? QTransform() : o->transform());
    }

    _fetched_rect = _group->boundingRect();
    // The negated comparisons refuse a NaN size as well. The frame and _transform keep their old
    // values in that case.
    if (!(_fetched_rect.width() > 0) || !(_fetched_rect.height() > 0))
        return false;

    const QRectF& r = _fetched_rect;
    _frame._top_left = r.topLeft();
    _frame._top_right = r.topRight();
    _frame._bottom_left = r.bottomLeft();
    _frame._bottom_right = r.bottomRight();
    _frame._pivot = r.center();
    _ini_frame._top_left = _frame._top_left;
    _ini_frame._top_right = _frame._top_right;
    _ini_frame._bottom_left = _frame._bottom_left;
    _ini_frame._bottom_right = _frame._bottom_right;
    _ini_frame._pivot = _frame._pivot;
    // This quad is the fixed source of later mappings. It has to match the corners a drag starts
    // with, or the first step would move the objects at once.
    _fetched_quad = _frame.quad();
    _transform = QTransform();
    return true;
}

// ------------------------------------------------------------------ dragging

bool TransformControlData::canAcceptDrag(QGraphicsSceneMouseEvent* event)
{
    if (event)
        _press_pos = event->scenePos();
    // There is no hit test here: the answer comes from the last hover call, which has to have seen
    // the current pointer position.
    return _hovered;
}

void TransformControlData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    // Set before any drag step, because the first move is measured as the difference from this
    // point.
    _press_pos = event->scenePos();
    _drag_start = _press_pos;
    _frame.prepareTransformations(TransformFrameControl(_control), _press_pos, _view ? _view->scale() : 1.0);
    if (_control == RotateArea) {
        _rotation_center = _frame._pivot;
        // drag subtracts this angle, so the turn starts at zero wherever the band was gripped. The
        // centre is a copy and stays fixed during the drag.
        _start_angle = direction(_press_pos - _rotation_center);
        _rotation = 0;
    }
    emit vEnvironment::instance()->needRenderRequest(_fetched_rect);
}

void TransformControlData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool symmetric = modifiers & Qt::AltModifier;
    const bool proportional = modifiers & Qt::ShiftModifier;
    const bool stepped = modifiers & Qt::MetaModifier;
    // Control gives perspective where the validator allowed it; elsewhere the drag goes on as
    // without the key.
    const bool projection = (modifiers & Qt::ControlModifier) && _project_allowed;
    const QPointF p = event->scenePos();

    switch (_control) {
    case RotateArea: {
        double a = direction(p - _rotation_center) - _start_angle;
        // A small turn is taken for none, so that a press on the band does
        // not turn the objects by a hair.
        if (std::abs(a) < 0.03)
            a = 0;
        if (stepped) {
            const double step = M_PI / 12;
            // Rounds to whole steps of 15 degrees: 0.30 rad is 1.15 steps, which gives one step,
            // about 0.26 rad.
            a = std::round(a / step) * step;
        }
        _rotation = a;
        // The angle passed is the total since the press, not the difference from the last event.
        _frame.rotate(a);
        break;
    }
    case MoveArea: {
        // A move, unlike a turn, adds up from event to event: _press_pos advances to p below, or
        // the next difference would count the earlier distance again.
        const QPointF d = p - _press_pos;
        _frame._top_left += d;
        _frame._top_right += d;
        _frame._bottom_left += d;
        _frame._bottom_right += d;
        _frame._pivot += d;
        _press_pos = p;
        break;
    }
    case Center:
        // The corners keep their place. The next turn copies the new pivot as its centre.
        _frame._pivot = p;
        break;
    default:
        // Setting the cursor in both branches lets it follow Control being pressed or released in
        // mid-drag.
        if (projection) {
            _frame.setProjectionPos(p, symmetric, proportional, stepped);
            _set_view_cursor(_cursor_shear);
        } else {
            _frame.setControlPos(p, symmetric, proportional, stepped);
            _set_view_cursor(_cursors_scale[_scale_direction]);
        }
        break;
    }
    // The objects are brought up to date before the view and the listeners are told, so that these
    // find the new transforms.
    _update_transform_frame_data();
    if (_view)
        _view->updateModel();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->transformChanged();
}

void TransformControlData::endDrag(QGraphicsSceneMouseEvent*)
{
    // Ending a drag records nothing. The transform stays pending, and several drags add up until
    // it is applied or cancelled.
    _control = NoControl;
    if (_view)
        _view->updateModel();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    emit hub->transformChanged();
}

bool TransformControlData::_update_transform_frame_data()
{
    QTransform m;
    const QPolygonF now = _frame.quad();
    // The mapping covers the whole change since framing, so rounding errors do not pile up over
    // many drag steps. When there is no such mapping, _transform and the objects keep the last
    // accepted state.
    if (!QTransform::quadToQuad(_fetched_quad, now, m))
        return false;
    const QRectF mapped = m.map(_fetched_quad).boundingRect();
    const QRectF frameRect = now.boundingRect();
    // For an upright frame the quotient is 1/width + 1/height: 100 by 0.2 gives 100.2 / 20 = 5.01
    // and passes, 100 by 0.1 gives 100.1 / 10 = 10.01 and is refused.
    const double area = frameRect.width() * frameRect.height();
    // Frames thinner than about a tenth of a point are refused.
    if (!(area > 0) || (mapped.width() + mapped.height()) / area >= 10)
        return false;

    _transform = m;
    for (int i = 0; i < _group->getChildsCount(); ++i) {
        const TGraphicsBase o = _group->childAt(i);
        if (o.isNull())
            continue;
        // Without going back to the stored transform, this step would be set on top of the
        // previous one. The pending transform stands on the right of the product and so acts after
        // the object's own.
        o->restoreTransform(IniTransform);
        o->setTransform(o->transform() * _transform, false);
        // A moved mask curve needs its mesh's mask rasterised anew. Mask
        // curves do not name their mesh as owner, so the meshes whose masks
        // were framed are asked as well.
        const TGraphicsBase owner = o->owner();
        if (isFreeMesh(owner) && TFreeMesh(owner)->vectorMask().contains(o))
            TFreeMesh(owner)->setMaskRect(QRectF());
        for (const TGraphicsBase& mesh : _mask_meshes) {
            if (TFreeMesh(mesh)->vectorMask().contains(o))
                TFreeMesh(mesh)->setMaskRect(QRectF());
        }
    }
    return true;
}

void TransformControlData::_transform_data_changed(TransformFrame tf)
{
    // Takes the same path as a drag step: the given corners are mapped from the fetched quad, and
    // a frame too thin to accept leaves the objects as they were.
    _frame = tf;
    _update_transform_frame_data();
}

// ------------------------------------------------------------------ applying

QString TransformControlData::_command_text() const
{
    QString kind;
    // type() names the most complex part of the matrix, so a scale combined with a move counts as
    // a scale, while a pure move falls to the default.
    switch (_transform.type()) {
    case QTransform::TxScale:
        kind = QStringLiteral("scale");
        break;
    case QTransform::TxRotate:
        kind = QStringLiteral("rotate");
        break;
    case QTransform::TxShear:
        kind = QStringLiteral("shear");
        break;
    case QTransform::TxProject:
        kind = QStringLiteral("projection");
        break;
    default:
        kind = QStringLiteral("transform");
        break;
    }
    if (_group->getChildsCount() == 1) {
        const TGraphicsBase object = _group->childAt(0);
        // The two-argument arg fills both places in one pass, so a caption that itself contains %1
        // stays intact. A scaled object captioned Leaf gives "scale 'Leaf'".
        return QStringLiteral("%1 '%2'").arg(kind, object.isNull() ? QStringLiteral("null") : object->caption());
    }
    return QStringLiteral("%1 objects").arg(kind);
}

TransformControlData::PendingChange TransformControlData::_pending_change() const
{
    // Has to run while _transform and _ini_transforms still belong to the framed group, since a
    // fetch overwrites them. Being a copy, the result can outlive the control.
    PendingChange change;
    change.text = _command_text();
    change.objects = childrenOf(_group);
    change.transform = _transform;
    change.before = _ini_transforms;
    change.freeTemplates = _free_templates;
    return change;
}

void TransformControlData::_apply_changes()
{
    if (_transform.isIdentity())
        return;
    const PendingChange change = _pending_change();
    setVisible(false);
    _push_change(_view, change);
    // Frames the objects at their changed places, so that the next drag starts from there.
    setVisible(fetchSelection());
    // A fetch resets the pending transform just when it succeeds; after a failed one the change
    // already recorded would be applied a second time.
    _transform = QTransform();
}

void TransformControlData::_push_change(vGLWidget* view, const PendingChange& change)
{
    // This function is static because the queued call in _keep_pending_change may reach it when
    // the control is gone; what it needs comes in the arguments.
    if (!change.freeTemplates.isEmpty()) {
        _push_free_templates(view, change);
        return;
    }
    auto* command = new commChangeTransform(change.text, change.objects, change.transform, view, true);
    command->setTransformsBefore(change.before);
    for (const TGraphicsBase& o : change.objects) {
        if (o.isNull())
            continue;
        const TGraphicsBase owner = o->owner();
        if (!isFreeMesh(owner))
            continue;
        // The children of the mesh, the object itself included, become dependents of the step. The
        // contains test matters when several framed objects share one mesh.
        for (const TGraphicsBase& child : childrenOf(owner)) {
            if (!command->dependent.contains(child))
                command->dependent << child;
        }
    }
    // Without a view no one takes the command over, so it is deleted here.
    if (view)
        view->execute(command, false);
    else
        delete command;
}

void TransformControlData::_push_free_templates(vGLWidget* view, const PendingChange& change)
{
    const TGraphicsBase first = change.freeTemplates.first();
    const TFreeMesh mesh(first.isNull() ? TGraphicsBase() : first->owner());
    // With an owner that is no free mesh, m is the identity and x below comes down to g.
    const QTransform m = isFreeMesh(mesh) ? mesh.meshToTemplTx() : QTransform();
    const TGraphicsGroup firstSources = sourceCurvesOf(first);
    // Read ahead of the loop, because the loop resets the source groups to the identity.
    const QTransform g = firstSources.isNull() ? QTransform() : firstSources->transform();
    const QTransform mInverse = m.inverted();
    // Products act from left to right: a point goes back through m, is moved by g and returns
    // through m. With m doubling and g a shift of 10, 4 becomes 2, then 12, then 24, so x shifts
    // by 20. The first template's values serve the curves of the other templates too.
    const QTransform x = mInverse * g * m;

    // The steps below are created as its children, so a single undo covers the change and deleting
    // the parent frees them.
    auto* parent = new QUndoCommand(change.text);
    for (const TGraphicsBase& freeTemplate : change.freeTemplates) {
        for (const TGraphicsBase& curve : templateCurvesOf(freeTemplate)) {
            if (curve.isNull())
                continue;
            // A curve edited through its preview copy follows the copy; the
            // others follow the frame as the template's lines did.
            QTransform r = x;
            vxGraphics copy;
            if (curve->getPropertyObject(PreviewCopyId, copy) && !copy.isNull()) {
                r = mInverse * TGraphicsBase(copy)->transform() * m;
                // Removed once used, or a later apply would follow an outdated copy.
                curve->removePropertyObject(PreviewCopyId);
            }
            // Each curve gets a step of its own with the transform it really
            // received, so that undo returns every one of them; the step's
            // first run bakes it.
            const QTransform before = curve->transform();
            curve->setTransform(before * r, false);
            auto* step = new commChangeTransform(QString(), {curve}, r, view, true, parent);
            step->setTransformsBefore({before});
            step->dependent << freeTemplate;
        }
        // The curves carry the change themselves now. Left on the source group, it would be read
        // as g again by the next apply.
        const TGraphicsGroup sources = sourceCurvesOf(freeTemplate);
        if (!sources.isNull())
            sources->setTransform(QTransform(), false);
        if (hasBits(freeTemplate, TemplateBits))
            TStrokesTemplate(freeTemplate).setNeedRender(RenderAll);
    }
    if (!change.objects.isEmpty()) {
        // Added last, so an undo puts the framed objects back before the curves: QUndoCommand
        // undoes its children in reverse order.
        auto* framed = new commChangeTransform(QString(), change.objects, change.transform, view, true, parent);
        framed->setTransformsBefore(change.before);
    }
    if (view)
        view->execute(parent, true);
    else
        delete parent;
}

void TransformControlData::_restore_framed()
{
    for (int i = 0; i < _group->getChildsCount(); ++i) {
        const TGraphicsBase o = _group->childAt(i);
        if (!o.isNull())
            o->restoreTransform(IniTransform);
    }
}

void TransformControlData::cancelTransform()
{
    // Stands before the identity check, so preview copies are dropped even when the frame itself
    // was not moved.
    for (const TGraphicsBase& freeTemplate : _free_templates) {
        for (const TGraphicsBase& curve : templateCurvesOf(freeTemplate)) {
            if (!curve.isNull())
                curve->removePropertyObject(PreviewCopyId);
        }
    }
    if (_transform.isIdentity())
        return;
    _restore_framed();
    fetchSelection();
    // With nothing left to frame the old transform would stay pending over
    // objects that no longer carry it.
    _transform = QTransform();
    emit vEnvironment::instance()->transformChanged();
}

void TransformControlData::_selection_changed(const vxGraphics&, bool)
{
    // A pending change belongs to the old group and is recorded before the fetch replaces that
    // group. With nothing pending this call returns early, so the fetch below is needed in its own
    // right.
    _apply_changes();
    setVisible(fetchSelection());
}

// ------------------------------------------------------------------ activation

void TransformControlData::controlActivated()
{
    // Given back when the pointer leaves the frame and when the control is deactivated.
    if (_view)
        _saved_cursor = _view->cursor();
    // A frame put on the view around its objects shows at once, handles and
    // all, rather than after the next change of the selection.
    setVisible(_group->getChildsCount() > 0 && _fetched_rect.width() > 0 && _fetched_rect.height() > 0);
    AbstractToolData::controlActivated();
    emit vEnvironment::instance()->transformActivated();
}

void TransformControlData::controlDeactivated()
{
    // A pending change is kept as an undo step rather than dropped; with no
    // change the document is left exactly as it is, so nothing changes
    // outside the undo stack.
    if (!_transform.isIdentity())
        _keep_pending_change();
    if (_view)
        _set_view_cursor(_saved_cursor);
    _has_hover_cursor = false;
    AbstractToolData::controlDeactivated();
    emit vEnvironment::instance()->transformDeactivated();
}

void TransformControlData::_keep_pending_change()
{
    const PendingChange change = _pending_change();
    // Cleared straight after the snapshot, so that a later apply does not record the same change
    // next to the queued step.
    _transform = QTransform();
    if (!_view) {
        _restore_framed();
        return;
    }
    // The view removes controls also from inside an undo or redo of the
    // stack, where a push would tangle the history: the step is pushed once
    // the current event is handled, and only while it still fits the document.
    const QPointer<vGLWidget> view(_view);
    const TGraphicsBase model = _view->model();
    QMetaObject::invokeMethod(
        _view,
        [view, model, change]() {
            if (!view)
                return;
            bool carried = true;
            bool inDocument = view->model() == model && !model.isNull();
            for (int i = 0; i < change.objects.size(); ++i) {
                const TGraphicsBase& o = change.objects.at(i);
                if (o.isNull())
                    continue;
                // The same product that a drag step sets, compared fuzzily because of rounding. A
                // single object that differs drops the step for the others as well.
                const QTransform expected = change.before.value(i) * change.transform;
                if (!qFuzzyCompare(o->transform(), expected))
                    carried = false;
                if (inDocument && o != model && !o->searchInOwners(model))
                    inDocument = false;
            }
            // Someone else has set the transforms since: they are theirs.
            if (!carried)
                return;
            if (!inDocument) {
                for (const TGraphicsBase& o : change.objects) {
                    // With no step to remember the change, the objects return to the transforms
                    // they were framed with.
                    if (!o.isNull())
                        o->restoreTransform(IniTransform);
                }
                return;
            }
            _push_change(view, change);
        },
        Qt::QueuedConnection);
}

void TransformControlData::holdSelf()
{
    // The control keeps itself alive through its own handle until releaseSelf clears it.
    _self = TGraphicsBase(this);
}

void TransformControlData::releaseSelf()
{
    // The last handle may be this one: it goes when the function ends, after
    // the member is cleared.
    const TGraphicsBase self = std::move(_self);
    _self = TGraphicsBase();
}

// ------------------------------------------------------------------ change passes

bool TransformControlData::checkChanges_s()
{
    if (_group.isNull())
        return false;
    // State 2 becomes 4 whatever the group's check returns, state 0 becomes 4 or 3 by that check,
    // and other states stay. The result says whether the group now stands at 4.
    const quint8 state = _group->changeState();
    if (state == 2) {
        _group->checkChanges_s();
        _group->setChangeState(4);
    } else if (state == 0) {
        _group->setChangeState(_group->checkChanges_s() ? 4 : 3);
    }
    return _group->changeState() == 4;
}

void TransformControlData::update_s()
{
    if (!_group.isNull())
        _group->boundingRect();
}

void TransformControlData::reset_s()
{
    // Going back to 0 makes the next checkChanges_s ask the group again; a group in state 1 is
    // left alone.
    if (!_group.isNull() && _group->changeState() != 1) {
        _group->reset_s();
        _group->setChangeState(0);
    }
}

// ------------------------------------------------------------------ handle

vTransformControl::vTransformControl(vGLWidget* view) : vAbstractTool(new TransformControlData(view)) {}

TransformControlData* vTransformControl::data() const
{
    // Null for an object of another kind. The forwarding methods below test for that, whereas
    // operator-> hands the null on.
    return dynamic_cast<TransformControlData*>(vxGraphics::data());
}

bool vTransformControl::fetchSelection() const
{
    TransformControlData* d = data();
    return d && d->fetchSelection();
}

bool vTransformControl::fetchSelection(const QList<TGraphicsBase>& objects) const
{
    TransformControlData* d = data();
    return d && d->fetchSelection(objects);
}

void vTransformControl::setFreeTmpl(const TGraphicsBase& freeTemplate) const
{
    if (TransformControlData* d = data())
        d->setFreeTmpl(freeTemplate);
}

bool vTransformControl::hasChanges() const
{
    TransformControlData* d = data();
    return d && d->hasChanges();
}

void vTransformControl::cancelTransform() const
{
    if (TransformControlData* d = data())
        d->cancelTransform();
}

void vTransformControl::applyTransform() const
{
    if (TransformControlData* d = data())
        d->_apply_changes();
}

TransformFrame& vTransformControl::transformFrame() const
{
    // Without a control the caller gets this shared frame, emptied on each such call so that
    // earlier edits do not show. Otherwise the reference is to the live frame, and editing it does
    // not by itself move the objects.
    static TransformFrame none;
    TransformControlData* d = data();
    if (!d) {
        none = TransformFrame();
        return none;
    }
    return d->_frame;
}

TransformFrame vTransformControl::iniTransformFrame() const
{
    TransformFrame out;
    TransformControlData* d = data();
    if (!d)
        return out;
    const TransformFrame& ini = d->_ini_frame;
    out._top_left = ini._top_left;
    out._top_right = ini._top_right;
    out._bottom_left = ini._bottom_left;
    out._bottom_right = ini._bottom_right;
    out._pivot = ini._pivot;
    out._unit_rect = ini._unit_rect;
    out._to_unit = ini._to_unit;
    out._from_unit = ini._from_unit;
    return out;
}
