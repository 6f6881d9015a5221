/*
 * Turns the curves of free-curve templates into a vector mask on the form that owns them. The
 * constructor keeps the present mask of each given form, by object id, for undo. Redo works from
 * the view's current selection: it collects templates, picks one rectangular form as the target
 * and unites one outline per template. The united path is then converted into closed curves that
 * are added to the mask or cut from it.
 */
#include "commands/commCreateVectorMask.h"

#include "commands/CommandIds.h"
#include "geometry/vCurve.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QPainterPath>

namespace {

const unsigned int FormType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;

bool isForm(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == FormType;
}

bool isFreeCurveTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == FreeCurveTemplateType;
}

// The closed outline around the ordered curves: the first forward, the
// ends of the middle ones, the last backward, the starts of the middle
// ones backward.
vCurve outlineOf(const QList<TGraphicsBase>& ordered, const QTransform& toForm)
{
    // Needs at least one curve, since first() and last() are taken unchecked; the caller passes
    // two or more, already in order.
    QList<vCurve> mapped;
    for (const TGraphicsBase& curve : ordered)
        mapped.append(vCurve(curve)->cloneMapped(toForm));
    const vCurve first = mapped.first();
    vCurve last = mapped.last()->clone();
    last->reverse();
    const QList<vCurve> middle = mapped.mid(1, mapped.size() - 2);

    // With curves A, B and C of four nodes each, the order is A0 to A3, B3, C3 to C0, B0, and
    // closing leads back to A0. With two curves the middle list is empty and the outline is the
    // first curve followed by the reversed last one.
    QVector<vNode> nodes = first->nodes();
    for (const vCurve& curve : middle) {
        if (curve->nodesCount() > 0)
            nodes.append(curve->nodes().last());
    }
    nodes += last->nodes();
    for (int i = middle.size() - 1; i >= 0; --i) {
        if (middle.at(i)->nodesCount() > 0)
            nodes.append(middle.at(i)->nodes().first());
    }
    vCurve outline(nodes, true);
    outline->updateCurve();
    return outline;
}

} // namespace

commCreateVectorMask::commCreateVectorMask(const QString& text, const QList<TGraphicsBase>& objects,
                                           vGLWidget* view)
    : QUndoCommand(text), _view(view), _objects(objects)
{
    for (const TGraphicsBase& object : objects) {
        // Keyed by id, so a form listed twice is stored once.
        if (isForm(object) && !_former.contains(object->objectId()))
            _former.insert(object->objectId(), TFreeMesh(object)->vectorMask());
    }
}

commCreateVectorMask::~commCreateVectorMask() = default;

int commCreateVectorMask::id() const
{
    return CommandIds::CreateVectorMask;
}

void commCreateVectorMask::redo()
{
    if (!_view)
        return;
    QList<TGraphicsBase> templates;
    // Templates selected on their own are gathered up to the first selected form; that form's
    // templates are added and the scan ends there, so later entries are ignored.
    for (const TGraphicsBase& object : _view->selection(false)->children()) {
        if (isFreeCurveTemplate(object)) {
            templates.append(object);
        } else if (isForm(object)) {
            for (const TGraphicsBase& child : TGraphicsGroup(object)->children()) {
                if (isFreeCurveTemplate(child))
                    templates.append(child);
            }
            break;
        }
    }
    // A redo that builds nothing leaves no entry in the history.
    if (templates.isEmpty()) {
        setObsolete(true);
        return;
    }

    // Every outline is built before any mask is touched: a template of too
    // few curves leaves every mask as it was.
    TFreeMesh target{vxGraphics()};
    bool haveTarget = false;
    QPainterPath outlinePath;
    for (const TGraphicsBase& object : qAsConst(templates)) {
        const TGraphicsBase owner = object->owner();
        // The first template whose owner is a rectangular form decides the target, and target
        // means nothing until haveTarget is set. Templates of any other owner are skipped.
        if (!haveTarget) {
            if (!isForm(owner) || !TFreeMesh(owner).isRectForm())
                continue;
            target = TFreeMesh(owner);
            haveTarget = true;
        } else if (owner != TGraphicsBase(target)) {
            continue;
        }
        const TFreeStrokesTemplate free(object);
        QList<TGraphicsBase> curves = free.templateCurves()->children();
        if (curves.size() < 2) {
            setObsolete(true);
            return;
        }
        // outlineOf takes the first and last curves as the two sides, so the list must be in order
        // before it is passed on.
        free.orderCurves(curves);
        // The curves are held in the template's coordinates; the inverse brings them into those of
        // the form, which the mask uses.
        const QTransform toForm = target.meshToTemplTx().inverted();
        outlinePath = outlinePath.united(outlineOf(curves, toForm).getPath());
    }

    for (const TGraphicsBase& object : qAsConst(templates)) {
        const TGraphicsBase owner = object->owner();
        if (isForm(owner))
            TFreeMesh(owner)->clearVectorMask();
    }
    if (!haveTarget || outlinePath.isEmpty()) {
        setObsolete(true);
        return;
    }

    QList<TGraphicsBase> closed;
    vCurve::convertPath(outlinePath, closed, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
    if (closed.isEmpty())
        return;
    const vCurve first(closed.first());
    target->addVectorMask(first);
    const QPainterPath firstPath = first.getPath();
    for (int i = 1; i < closed.size(); ++i) {
        const vCurve curve(closed.at(i));
        // A curve wholly inside the first one is a hole and is cut out; one outside it, or only
        // partly overlapping it, is added. For a ring whose outer edge comes first, the inner edge
        // is subtracted.
        if (firstPath.contains(curve.getPath()))
            target->subVectorMask(curve);
        else
            target->addVectorMask(curve);
    }
    emit vEnvironment::instance()->startRender();
}

void commCreateVectorMask::undo()
{
    for (const TGraphicsBase& object : qAsConst(_objects)) {
        if (!isForm(object) || !_former.contains(object->objectId()))
            continue;
        const TFreeMesh form(object);
        // The present curves are cleared first, so that appending leaves just the stored ones.
        form->clearVectorMask();
        form->appendVectorMask(_former.value(object->objectId()));
        form->doChanged_s();
    }
    emit vEnvironment::instance()->startRender();
}
