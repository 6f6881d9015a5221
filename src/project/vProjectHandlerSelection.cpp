// Commands on the current selection: cloning strokes, deleting, converting
// generated strokes into hand-made curves, and the controls a selection
// shows.

#include "project/vProjectHandler.h"

#include "commands/commAddToModel.h"
#include "commands/commChangeObject.h"
#include "commands/commDelete.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vMinSqr.h"
#include "model/TLayer.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/TCustomTemplate.h"
#include "plugins/vPluginsManager.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "tools/vAllocationControl.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QGuiApplication>
#include <QPolygonF>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace {

// Turns what is selected in the view into undoable edits and keeps the on-screen controls in step
// with it. The commands return quietly when an object's type or owner does not fit. The cloning
// commands build new objects apart from the document and pass an undo command to _view->execute()
// before they update the selection. Conversion instead changes the form in place, between the
// creation of a commChangeObject and endTransaction(). For a new selection, _selection_changed()
// rebuilds the allocation controls and looks up the plugin whose widget goes with the object.
const unsigned int TransformFrameType = 0x1001003;
const unsigned int CurveControlType = 0x1001004;
const unsigned int AllocationControlType = 0x1001005;
const unsigned int FreeCurveTemplateType = 0x100110a;
const unsigned int PluginTemplateBits = 0x1001110;
const unsigned int MiddleProperty = 0x11000003;
// Aux value list of a stroke that holds its pieces inside the vector mask.
const int VectorMaskIntervals = 4;
const int BlendConvolution = 1;
const int MaskConvolution = 6;

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isStrokesTemplate(object->objectType());
}

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isFreeMesh(object->objectType());
}

bool isPluginTemplate(const TGraphicsBase& object)
{
    // All the bits have to be set, not just some: 0x1001112 passes, while 0x100110a keeps only
    // 0x1001100 under the mask and fails.
    return !object.isNull() && (object->objectType() & PluginTemplateBits) == PluginTemplateBits;
}

bool isCurve(const TGraphicsBase& object)
{
    return !object.isNull() && dynamic_cast<CurveData*>(object.data()) != nullptr;
}

// Whether `object` is a template that only carries a copy of `source`'s strokes.
bool isCloneOf(const TGraphicsBase& object, const TGraphicsBase& source)
{
    if (!isTemplate(object))
        return false;
    const StrokesTemplateData* t = TStrokesTemplate(object).data();
    return t->is_clone_strokes && t->sourceTemplate == source;
}

} // namespace

// ------------------------------------------------------------ clone

void vProjectHandler::cloneStrokes()
{
    if (!_view || !_view->hasSelectedObject())
        return;
    const TGraphicsBase object = _view->selection(false)->childAt(0);
    // Only a template in a strokes group has strokes to clone.
    if (!isTemplate(object))
        return;
    const TGraphicsBase owner = object->owner();
    if (owner.isNull() || !TObjects::isStrokesGroup(owner->objectType()))
        return;
    const TStrokesTemplate source(object);
    const TStrokesGroup group(owner);
    const TGraphicsBase made = source->cloneStrokes();
    if (made.isNull())
        return;
    const TStrokesTemplate clone(made);
    clone->setCaption(QStringLiteral("Clone"));
    clone->doChanged_s();
    clone.setNeedRender(RenderSources);
    clone->setPropertyDouble(MiddleProperty, 50.0);

    QUndoCommand* command = nullptr;
    // The comparison is exact: Shift alone puts the clone into a form of its own, while Shift
    // together with Ctrl still adds it to the same group.
    if (QGuiApplication::keyboardModifiers() != Qt::ShiftModifier) {
        command = new commAddToModel(QStringLiteral("Clone Ziduviv"), TGraphicsGroup(group), clone, _view);
    } else {
        const TGraphicsBase layer = group->owner();
        if (layer.isNull())
            return;
        const TStrokesGroup form(group.clone());
        if (form.isNull())
            return;
        // The cloned group has to lose its copied templates, so that the new form holds the clone
        // alone. It goes right after the original in the layer: for a group at index 2 the new
        // form is given index 3.
        form->clear();
        form->addTemplate(clone);
        command = new commAddToModel(QStringLiteral("Clone form and strokes"), layer->getChildIndex(group) + 1,
                                     TGraphicsGroup(layer), form, _view);
    }
    _view->execute(command, true);
    _view->setSelection({clone}, true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    emit hub->itemsAdded();
    actionTransform(true);
}

void vProjectHandler::cloneStrokesToForm()
{
    if (!_view)
        return;
    TLayer layer;
    TStrokesGroup selected;
    if (!_view->getActiveLayer(layer) || layer.isNull() || !_view->getSelectedMesh(selected))
        return;
    const TFreeMesh mesh(selected);
    QTransform placement;
    if (!mesh.getAffineTransform(placement))
        return;

    QList<vCurve> copies;
    QRectF bounds;
    int index = -1;
    // The strokes come from the curve controls in the view, not from the children of the selected
    // form. Each is cloned before it is transformed, so the originals keep their shape.
    for (const TGraphicsBase& item : _view->controls(CurveControlType)) {
        const vCurve curve = vCurveControl(item).curve();
        if (curve.isNull())
            continue;
        vCurve copy = curve->clone();
        copy->applyTransform(placement);
        copies.append(copy);
        // The margin gives a flat stroke an area: a level line from (0, 0) to (100, 0) has no
        // height, but adds the rectangle from (-10, -10) to (110, 10). Without it the isEmpty()
        // test below would turn such a stroke away.
        bounds |= copy->boundingRect().adjusted(-10, -10, 10, 10);
        const TGraphicsBase owner = curve->owner();
        // Remembers which child of the form the strokes belong to. With strokes from several
        // templates the last one counts, and -1 remains when none belongs to a free-strokes
        // template.
        if (TFreeStrokesTemplate::isFreeStrokesTemplate(owner))
            index = mesh->getChildIndex(owner);
    }
    QTransform toUnit;
    // Both polygons must list their corners in the same order, or the strokes would come out
    // turned or mirrored. For bounds from (-10, -10) to (110, 10) the point (50, 0) becomes (0.5,
    // 0.5). If no curve was found, the bounds are empty and the command ends here.
    const QPolygonF corners(QVector<QPointF>{bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()});
    const QPolygonF unit(QVector<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
    if (bounds.isEmpty() || !QTransform::quadToQuad(corners, unit, toUnit))
        return;
    for (vCurve& copy : copies)
        copy->applyTransform(toUnit);

    const TGraphicsBase remembered = index >= 0 ? mesh->childAt(index) : TGraphicsBase();
    const TFreeStrokesTemplate drawing = remembered.isNull()
                                             ? TFreeStrokesTemplate(TFreeCurveStrokesTemplate())
                                             : TFreeStrokesTemplate::cloneEmptyTemplate(TFreeStrokesTemplate(remembered));
    if (drawing.isNull())
        return;
    drawing.addTemplateCurves(copies);
    // The form is made from the same rectangle that the strokes were scaled down by, so a change
    // to the bounds has to reach both.
    const TFreeMesh form(bounds);
    if (remembered.isNull()) {
        form->addTemplate(drawing);
    } else {
        // The children are walked in order, so that the new form stacks its templates as the old
        // one does. Only the remembered template and its free-strokes clones are carried over. A
        // clone may come before its source in the list, which is why the drawing is made
        // beforehand.
        const QList<TGraphicsBase> children = mesh->GraphicsGroupData::children();
        for (int i = 0; i < children.size(); ++i) {
            const TGraphicsBase& child = children.at(i);
            if (i == index) {
                form->addTemplate(drawing);
            } else if (isCloneOf(child, remembered) && TFreeStrokesTemplate::isFreeStrokesTemplate(child)) {
                const TFreeStrokesTemplate follower = TFreeStrokesTemplate::cloneEmptyTemplate(TFreeStrokesTemplate(child));
                if (follower.isNull())
                    continue;
                follower->setSourceTemplate(drawing);
                form->addTemplate(follower);
            }
        }
    }
    _view->execute(new commAddToModel(QStringLiteral("clone to form"), TGraphicsGroup(layer), form, _view), true);
    _view->unselectAll(true);
    _view->setSelected(form, true, true);
}

// ------------------------------------------------------------ delete

void vProjectHandler::deleteSelected()
{
    if (!_view)
        return;
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->getChildsCount() == 0)
        return;
    // An object without a caption of its own is named by its kind, as the
    // Layers panel names it.
    const TGraphicsBase first = selection->childAt(0);
    QString name = first.isNull() ? QString() : first->caption();
    if (name.isEmpty() && !first.isNull())
        name = TObjects::typeToCaption(first->objectType());
    const QString text = selection->getChildsCount() == 1 ? QStringLiteral("delete '%1'").arg(name)
                                                          : QStringLiteral("delete selected");
    // The command can come out with nothing to delete, so a unique_ptr holds it: the early return
    // frees it, and release() hands it to the view for execution.
    auto command = std::make_unique<commDelete>(text, selection, _view);
    if (command->objects().isEmpty())
        return;
    _view->execute(command.release(), true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->transactionFinished();
    emit hub->selectedRemoved();
    // Controls may still stand for objects that have just been removed, so all three kinds are
    // cleared before the new render is requested.
    _view->clearControls(TransformFrameType);
    _view->clearControls(CurveControlType);
    _view->clearControls(AllocationControlType);
    hub->_need_render = true;
    emit hub->startRender();
}

void vProjectHandler::removeCurveControl()
{
    if (!_view)
        return;
    TGraphicsBase found;
    if (!_view->getControl(CurveControlType, found) || found.isNull())
        return;
    const vCurveControl control(found);
    vEnvironment* hub = vEnvironment::instance();
    // Selected nodes go first, and the whole curve is tried only when no node was removed. The
    // control is taken off the view only in that second case, since its curve is gone.
    if (control.removeSelectedNodes()) {
        emit hub->updateWorkspace();
        emit hub->startRender();
    } else if (control.removeCurve()) {
        _view->removeControl(control);
        _view->updateModel();
        emit hub->updateWorkspace();
        _view->clearControls(CurveControlType);
        hub->_need_render = true;
        emit hub->startRender();
    }
}

// ------------------------------------------------------------ convert

void vProjectHandler::convertToHandmade()
{
    if (!_view || !_view->hasSelectedObject())
        return;
    const TGraphicsBase object = _view->selection(false)->childAt(0);
    if (!isTemplate(object))
        return;
    const TGraphicsBase made = convertToHandmade(TStrokesTemplate(object));
    if (made.isNull())
        return;
    _view->setSelection({made}, true);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->modelChanged();
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
}

// Puts a free-curve template in the place of a generated one. The strokes are copied, cut to the
// vector mask, refitted where needed and moved into template coordinates before the given template
// is touched. Its clones go through this same method first, which in turn reaches clones of
// clones.
TGraphicsBase vProjectHandler::convertToHandmade(const TStrokesTemplate& strokesTemplate)
{
    // The form's transform and vector mask are needed: a template outside a
    // form is left alone.
    if (!_view || !isTemplate(strokesTemplate) || !isFreeMesh(strokesTemplate->owner()))
        return TGraphicsBase();
    const TFreeMesh mesh(strokesTemplate->owner());

    // The clones become hand-made first, each its own step: undoing this
    // step then gives back the form with its clones as they stood.
    for (const TGraphicsBase& child : mesh->GraphicsGroupData::children()) {
        if (child != strokesTemplate && isCloneOf(child, strokesTemplate))
            convertToHandmade(TStrokesTemplate(child));
    }

    const TFreeCurveStrokesTemplate drawing;
    // assign() starts the drawing from the old template's state. What must not stay is reset right
    // after: the link to a source template, the template curves and the convolution type.
    drawing->assign(strokesTemplate);
    if (drawing->is_clone_strokes)
        drawing->setSourceTemplate(TGraphicsBase());
    drawing.clearTemplateCurves();
    drawing.setTypeConvolution(0);

    const QTransform toTemplate = mesh.meshToTemplTx();
    // Curves of a free-curve template with this convolution are kept node for node; strokes from
    // any other template are refitted below.
    const bool keep = strokesTemplate->objectType() == FreeCurveTemplateType
                      && TFreeStrokesTemplate(strokesTemplate).typeConvolution() == MaskConvolution;
    const bool cut = !mesh->getCombinedVectorMask(TGraphicsBase()).isEmpty();

    for (const TGraphicsBase& item : strokesTemplate->children()) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        if (stroke->strokeCode() == StrokesTemplateData::CrossingStrokeCode)
            continue;
        QList<TGraphicsBase> pieces;
        if (cut) {
            // With a vector mask the aux list decides what survives: a stroke without intervals
            // lies wholly outside and is dropped, and the others are copied only within theirs.
            // Without a mask the list is not consulted and the whole stroke is copied.
            const vIntervals inside(stroke->auxValues(VectorMaskIntervals));
            if (inside.isEmpty())
                continue;
            vCurveCalculator(stroke).clone(inside, pieces, false);
        } else {
            pieces.append(stroke->clone());
        }
        for (const TGraphicsBase& piece : qAsConst(pieces)) {
            if (!isCurve(piece))
                continue;
            vCurve curve(piece);
            if (!keep) {
                // Only the node positions go into the fit, and fewer than two make no curve.
                // Fitting comes before the transform, so the 0.1 applies in the coordinates of the
                // strokes and not in those of the template.
                QVector<QPointF> points;
                for (const vNode& node : curve->nodes())
                    points.append(node.position);
                if (points.size() < 2)
                    continue;
                vMinSqr fit(points, false);
                curve = fit.simplify(0.1, 0);
                if (curve.isNull())
                    continue;
            }
            curve->checkSmoothNodes(30.0);
            curve->applyTransform(toTemplate);
            drawing.addTemplateCurve(curve);
        }
    }
    // The form is recorded before the template gives up its strokes, so that
    // undo brings the strokes back with it.
    auto* command = new commChangeObject(QStringLiteral("convert to handmade"), mesh, _view);
    strokesTemplate->clear();
    // The index has to be read before the removal; the drawing then takes the exact place of the
    // template among its siblings.
    const int index = mesh->getChildIndex(strokesTemplate);
    mesh->removeChild(strokesTemplate);
    mesh->insertChild(index, drawing);
    drawing->setOwner(mesh);
    drawing.setNeedRender(RenderAll);
    drawing->wrinkles_enbl = false;
    drawing->doChanged_s();
    // The last change to the form has to come before this call, which closes the record of the
    // undo step.
    command->endTransaction();
    _view->execute(command, true);
    _view->clearControls(CurveControlType);
    return drawing;
}

// ------------------------------------------------------------ selection controls

void vProjectHandler::_selection_changed()
{
    if (!_view)
        return;
    _view->clearControls(AllocationControlType);
    const TGraphicsGroup selection = _view->selection(false);
    TGraphicsBase object =
        selection.isNull() || selection->getChildsCount() == 0 ? TGraphicsBase() : selection->childAt(0);
    if (object.isNull()) {
        _disable_plugin_widgets();
        return;
    }
    if (object->objectType() == FreeCurveTemplateType) {
        const TFreeStrokesTemplate drawing(object);
        const TGraphicsBase owner = object->owner();
        // The controls need the form's transform, so a template outside a free mesh gets none. The
        // transform is inverted because meshToTemplTx() leads into template coordinates, while the
        // controls stand in the scene.
        if (drawing.typeConvolution() == BlendConvolution && isFreeMesh(owner))
            _create_allocation_controls(drawing, TFreeMesh(owner).meshToTemplTx().inverted());
        else
            _view->clearControls(AllocationControlType);
        _disable_plugin_widgets();
        return;
    }
    if (isFreeMesh(object)) {
        const TFreeMesh mesh(object);
        const QTransform toScene = mesh.meshToTemplTx().inverted();
        TGraphicsBase plugin;
        // Each template is passed on, and _create_allocation_controls() decides whether it gets
        // controls. If several children belong to plugins, the last one is used for the widget.
        for (const TGraphicsBase& child : mesh->GraphicsGroupData::children()) {
            if (!isTemplate(child))
                continue;
            _create_allocation_controls(TStrokesTemplate(child), toScene);
            if (isPluginTemplate(child))
                plugin = child;
        }
        if (plugin.isNull()) {
            _disable_plugin_widgets();
            return;
        }
        object = plugin;
    }
    vPluginsManager* host = vPluginsManager::instance();
    auto* current = host ? host->templatePlugin(object->objectType()) : nullptr;
    // Set even when no plugin matches: the null then keeps _disable_plugin_widgets() from calling
    // the plugin of an earlier selection.
    _current_plugin = current;
    if (!current)
        return;
    if (isPluginTemplate(object)) {
        _plugin_widget = current->widget(TCustomTemplate(object).pluginData());
        if (_plugin_widget)
            _plugin_widget->setEnabled(true);
    }
}

// Puts a control on each curve of a free-curve template with the blend convolution, provided it
// has at least two children in its curve group. The transform takes the curves from template
// coordinates to the scene. Clones and templates of other types return at once, before any control
// or signal is touched.
void vProjectHandler::_create_allocation_controls(const TStrokesTemplate& strokesTemplate, const QTransform& transform)
{
    if (!_view || strokesTemplate.isNull() || strokesTemplate->objectType() != FreeCurveTemplateType
        || strokesTemplate->is_clone_strokes)
        return;
    const TFreeStrokesTemplate drawing(strokesTemplate);
    const TGraphicsGroup curves = drawing.templateCurves();
    const int count = curves.isNull() ? 0 : curves->getChildsCount();
    if (drawing.typeConvolution() == BlendConvolution && count > 1) {
        for (const TGraphicsBase& item : curves->children()) {
            if (!isCurve(item))
                continue;
            const vAllocationControl control(_view);
            control.setCurve(vCurve(item), transform);
            _view->appendControl(control);
        }
    } else {
        _view->clearControls(AllocationControlType);
    }
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void vProjectHandler::_disable_plugin_widgets()
{
    // The plugin stays the current one; it is only asked for its widget again, this time without
    // template data.
    if (_current_plugin)
        _plugin_widget = static_cast<ICustomTemplatePlugin*>(_current_plugin)->widget(nullptr);
}

// Ignores which parameter changed and reads the page colour afresh. Without a stored value the
// page turns white; a stored colour is used as it is, and a text such as "#ffffff" is parsed.
void vProjectHandler::_parameter_changed(int)
{
    if (!_view)
        return;
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    QColor colour(Qt::white);
    if (store.contains(QStringLiteral("project_back_color"))) {
        // The preferences store a colour value; older stores hold its name.
        const QVariant value = store.value(QStringLiteral("project_back_color"), QStringLiteral("#ffffff"));
        colour = value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString());
    }
    _view->background.setPageColor(colour);
}
