// The switches of the transform frame and of the form-outline editor.

#include "project/vProjectHandler.h"

#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/SelectionToolData.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QPointF>
#include <QVariant>

namespace {

const unsigned int TransformFrameType = AbstractToolData::TransformControl;
const unsigned int CurveControlType = AbstractToolData::CurveEditControl;
const unsigned int AllocationControlType = AbstractToolData::AllocationControl;
const unsigned int TemplateBits = 0x1001100;
const unsigned int FreeMeshType = 0x1004101;
const unsigned int FreeCurveTemplateType = 0x100110a;
// The link from a template curve to its scene copy that the frame works on.
const unsigned int SceneCopyProperty = 9991;

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == FreeMeshType;
}

// Deselects the template curves of every free-curve template of a tree, so
// that the frame never sees a template curve as selected on its own.
class CurvesUnselector : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (object.isNull() || object->objectType() != FreeCurveTemplateType)
            return false;
        const TGraphicsGroup curves = TFreeStrokesTemplate(object).templateCurves();
        if (curves.isNull())
            return false;
        for (const TGraphicsBase& curve : curves->children()) {
            if (!curve.isNull())
                curve.setSelected(false);
        }
        return false;
    }
};

void resetDragOffset(vGLWidget* view)
{
    view->setProperty("mouse_dlt", QVariant(QPointF(0, 0)));
}

void useSelectionTool(vGLWidget* view)
{
    view->setTool(vAbstractTool(new SelectionToolData(view)));
}

void clearCurveControls(vGLWidget* view)
{
    view->clearControls(CurveControlType);
    view->clearControls(AllocationControlType);
}

// A curve-edit control on the outline of a form, as Frame Control opens it.
bool editsFormOutline(const TGraphicsBase& control)
{
    if (control.isNull() || control->objectType() != CurveControlType)
        return false;
    const vCurve curve = vCurveControl(control).curve();
    return !curve.isNull() && curve->owner().isNull() && isFreeMesh(control->owner());
}

} // namespace

void vProjectHandler::applyTransform()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->applyChanges();
    emit hub->transactionFinished();
}

void vProjectHandler::actionTransform(bool on)
{
    if (!on) {
        applyTransform();
        // Switched off, the frame goes from the canvas with its change
        // applied, as the outline editor does.
        vGLWidget* view = _view;
        if (view && view->hasControl(TransformFrameType)) {
            view->clearControls(TransformFrameType);
            view->updateModel();
            emitUpdateWorkspace();
        }
        return;
    }
    vGLWidget* view = _view;
    if (!view || view->hasControl(TransformFrameType) || !view->fetchSelection())
        return;
    const TGraphicsGroup top = view->selection(true);
    if (top.isNull() || top->getChildsCount() == 0)
        return;
    const TGraphicsBase first = top->childAt(0);
    if (first.isNull() || first == view->document().model())
        return;

    useSelectionTool(view);
    resetDragOffset(view);
    CurvesUnselector unselector;
    const TGraphicsBase model = view->document().model();
    if (!model.isNull())
        model->iterate(&unselector);

    const vTransformControl frame(view);
    bool formOutline = false;
    for (const TGraphicsBase& control : view->controls(CurveControlType))
        formOutline = formOutline || editsFormOutline(control);
    // A form's outline under edit is framed as the form: transforming the
    // outline is transforming the form, strokes and all.
    if (!view->hasControl(CurveControlType) || formOutline) {
        clearCurveControls(view);
        if (frame.fetchSelection()) {
            view->appendControl(frame);
            emitUpdateWorkspace();
        }
        return;
    }

    // Template curves under edit: the frame works on copies of them in scene
    // coordinates, which it hands back to the curves when it applies.
    QList<TGraphicsBase> copies;
    TGraphicsBase owner;
    for (const TGraphicsBase& control : view->controls(0)) {
        if (control.isNull() || control->objectType() != CurveControlType)
            continue;
        const vCurveControl curveControl(control);
        const vCurve curve = curveControl.curve();
        if (curve.isNull())
            continue;
        const TGraphicsBase curveOwner = curve->owner();
        // Curves of two owners cannot be transformed together.
        if (!owner.isNull() && curveOwner != owner)
            return;
        owner = curveOwner;
        if (isFreeMesh(curveOwner)) {
            // A grid edge or outline of a form is framed as it is.
            if (frame.fetchSelection({curve})) {
                view->appendControl(frame);
                clearCurveControls(view);
                emitUpdateWorkspace();
                return;
            }
        }
        const vCurve copy = curve->cloneMapped(curveControl.curveTx());
        copies << copy;
        curve->setPropertyObject(SceneCopyProperty, copy);
        if (!curveOwner.isNull())
            frame.setFreeTmpl(curveOwner);
    }
    clearCurveControls(view);
    if (frame.fetchSelection(copies)) {
        view->appendControl(frame);
        emitUpdateWorkspace();
    }
}

void vProjectHandler::actionFrameTransform(bool on)
{
    if (!on) {
        applyTransform();
        // Switched off, the outline editor goes from the canvas with it.
        vGLWidget* view = _view;
        if (!view)
            return;
        bool removed = false;
        for (const TGraphicsBase& control : view->controls(CurveControlType)) {
            if (editsFormOutline(control)) {
                view->removeControl(control);
                removed = true;
            }
        }
        if (removed) {
            view->updateModel();
            emitUpdateWorkspace();
        }
        return;
    }
    vGLWidget* view = _view;
    if (!view || !view->hasSelectedObject())
        return;
    const TGraphicsGroup selected = view->selection(false);
    if (selected.isNull() || selected->getChildsCount() != 1)
        return;
    TGraphicsBase object = selected->childAt(0);
    if (!object.isNull() && (object->objectType() & TemplateBits) == TemplateBits)
        object = object->owner();
    if (!isFreeMesh(object))
        return;
    const TFreeMesh mesh(object);

    view->clearControls(TransformFrameType);
    useSelectionTool(view);
    view->clearControls(TransformFrameType);
    clearCurveControls(view);

    const vCurveControl control(view);
    control.setCurve(mesh.formCurve(), QTransform());
    control->setOwner(mesh);
    control->setFormOutline(true);
    view->appendControl(control);

    view->updateModel();
    emitUpdateWorkspace();
    resetDragOffset(view);
}
