/*
 * Creates layers, forms and templates, and applies generator data to a form, by handing commands
 * to a view. The create actions share one path: find a view, give up quietly when it or the target
 * is null, build the new object completely, execute the command, then announce it through the
 * signals of vEnvironment. The private slots at the end find the target in the current section or
 * the selection and pass it to those actions. Objects are selected only after their command has
 * run, so the selection refers to something already added.
 */
#include "project/vProjectHandler.h"

#include "commands/commAddToModel.h"
#include "commands/commApplyFormData.h"
#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TStrokesTemplate.h"
#include "tools/MaskTarget.h"
#include "view/vGLWidget.h"

void vProjectHandler::actionApplyFormData(TFreeMesh& mesh, FormGeneratorData& form, const QString& settings,
                                          const QTransform& transform, int type, bool notify)
{
    // The controller's view comes first, so this works before a controller exists, as long as the
    // environment has a view.
    vGLWidget* view = _instance && _instance->_view ? _instance->_view : vEnvironment::glWidget();
    if (!view || mesh.isNull())
        return;
    view->execute(new commApplyFormData(QStringLiteral("Change form"), mesh, form, settings, transform, type, view),
                  notify);
}

namespace {

// The view the creations run through: the controller's, or the current one
// when no controller has been made (a view of its own in a test).
vGLWidget* creationView(vGLWidget* own)
{
    return own ? own : vEnvironment::glWidget();
}

} // namespace

void vProjectHandler::actionCreateLayer(const TLrSection& section)
{
    vGLWidget* view = creationView(_instance ? _instance->_view : nullptr);
    if (!view || section.isNull())
        return;
    const TLrSection layer;
    view->execute(new commAddToModel(QStringLiteral("Create Layer"), section, layer, view), true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    emit hub->itemsAdded();
}

TFreeMesh vProjectHandler::actionCreateForm(const TLrSection& section, bool notify)
{
    vGLWidget* view = creationView(_instance ? _instance->_view : nullptr);
    if (!view)
        return TFreeMesh(vxGraphics());
    const vDocument document = view->document();
    // With a null document the new form gets an empty rectangle.
    const QRectF page = document.isNull() ? QRectF() : document->boundingRect();
    return actionCreateForm(section, page, notify, true);
}

TFreeMesh vProjectHandler::actionCreateForm(const TLrSection& section, const QRectF& rect, bool notify,
                                            bool moveEnabled)
{
    vGLWidget* view = creationView(_instance ? _instance->_view : nullptr);
    if (!view || section.isNull())
        return TFreeMesh(vxGraphics());
    // Mask, move flag and first template are all set before the form goes to the command. They
    // belong to the added object and are not undo steps of their own.
    const TFreeMesh form(rect);
    form->setMaskObjects(
        TGraphicsGroup(QList<TGraphicsBase>{MaskTarget::wholeFormMask(section, view->document(), rect)}));
    form->setMaskEnabled(false);
    // Turning the transparent mask off also drops the mask rectangle and requests a render; a form
    // that is already opaque skips all three.
    if (form->isTransparentMask()) {
        form->setTransparentMask(false);
        form->clearMaskRect();
        form->setNeedRender(RenderContinuity);
    }
    form.setMoveEnabled(moveEnabled);
    form->addTemplate(TLinearStrokesTemplate());
    view->execute(new commAddToModel(QStringLiteral("Create layer"), section, form, view), notify);
    view->unselectAll(false);
    view->setSelection(QList<TGraphicsBase>{form}, notify);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    emit hub->itemsAdded();
    return form;
}

void vProjectHandler::actionCreateTemplate(const TGraphicsBase& object)
{
    vGLWidget* view = creationView(_instance ? _instance->_view : nullptr);
    if (!view || object.isNull())
        return;
    TGraphicsBase group = object;
    // Position 0 stands when the object is itself a strokes group. For a template it comes from
    // its index in the owner: index 3 gives 2, index 0 gives -1. The -2 for a template without an
    // owner never reaches a command, because the null check below returns first.
    int position = 0;
    if (TObjects::isStrokesTemplate(object->objectType())) {
        group = object->owner();
        // Beside the template: one before it, which for the first template
        // means after all of them.
        position = group.isNull() ? -2 : group->getChildIndex(object) - 1;
    }
    // A template that belongs to no group has nowhere to put a new one.
    if (group.isNull() || !TObjects::isStrokesGroup(group->objectType()))
        return;
    const TLinearStrokesTemplate added;
    // A new template has no caption of its own: the step names its kind, as
    // the Layers panel does.
    const QString caption = added.isNull()                ? QStringLiteral("null")
                            : added->caption().isEmpty() ? TObjects::typeToCaption(added->objectType())
                                                         : added->caption();
    view->execute(new commAddToModel(QStringLiteral("Add %1").arg(caption), position, TStrokesGroup(group), added,
                                     view),
                  true);
    view->unselectAll(false);
    view->setSelection(QList<TGraphicsBase>{added}, true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->startRender();
    emit hub->itemsAdded();
}

void vProjectHandler::_add_layer()
{
    TLrSection section{vxGraphics()};
    // The section is filled in by getCurrentSection and used only when that returns true. Without
    // a view of its own the controller does nothing here, although the action itself could fall
    // back to the environment's view.
    if (_view && _view->getCurrentSection(section))
        actionCreateLayer(section);
}

void vProjectHandler::_add_form()
{
    TLrSection section{vxGraphics()};
    // This overload takes the document's bounds as the form's rectangle; the returned form is not
    // needed.
    if (_view && _view->getCurrentSection(section))
        actionCreateForm(section, true);
}

void vProjectHandler::_add_template()
{
    if (!_view)
        return;
    const TGraphicsGroup selected = _view->selection(false);
    // Exactly one object must be selected: with none or several there is no single place for the
    // new template.
    if (selected.isNull() || selected->getChildsCount() != 1)
        return;
    const TGraphicsBase object = selected->childAt(0);
    if (object.isNull())
        return;
    const unsigned int type = object->objectType();
    // A group puts the new template at position 0, a template puts it beside itself; other types
    // are ignored.
    if (TObjects::isStrokesGroup(type) || TObjects::isStrokesTemplate(type))
        actionCreateTemplate(object);
}
