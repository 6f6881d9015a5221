// Mask, template and form-edge operations of the controller: the mask
// commands over the selection, the fusion switch of a section, grid edges
// beside the edge under edit, and forms made on request.

#include "project/vProjectHandler.h"

#include "commands/commInsertEdge.h"
#include "commands/commModifyMask.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QSet>

namespace {

const unsigned int CurveControlType = 0x1001004u;
const unsigned int FreeMeshType = 0x1004101u;

// Walks the selection and gathers the forms whose raster masks a mask
// command changes: every selected strokes group, the group of every selected
// template, and the groups inside a selected layer, each once.
class MaskAcceptor : public vxObjectAcceptor
{
public:
    MaskAcceptor(vGLWidget* view, int operation, int amount)
        : view(view), operation(operation), amount(amount)
    {
    }

    bool acceptObject(vxGraphics& object) override
    {
        if (object.isNull())
            return false;
        const unsigned int type = object->objectType();
        if (TObjects::isStrokesGroup(type)) {
            take(TGraphicsBase(object));
            skipChildren = true;
        } else if (TObjects::isStrokesTemplate(type)) {
            const TGraphicsBase group = TGraphicsBase(object)->owner();
            if (!group.isNull() && TObjects::isStrokesGroup(group->objectType()))
                take(group);
            skipChildren = true;
        }
        return false;
    }

    vGLWidget* view;
    int operation;
    int amount;
    QString text;
    QList<TStrokesGroup> forms;

private:
    void take(const TGraphicsBase& group)
    {
        const unsigned int id = group->objectId();
        if (ids.contains(id))
            return;
        ids.insert(id);
        forms.append(TStrokesGroup(group));
    }

    QSet<unsigned int> ids;
};

// The form edge under edit: the curve of the view's curve-edit control when
// that curve is a grid edge of a form.
bool editedFormEdge(vGLWidget* view, vCurve& edge, TFreeMesh& mesh)
{
    TGraphicsBase control;
    if (!view || !view->getControl(CurveControlType, control))
        return false;
    const vCurve curve = vCurveControl(control).curve();
    if (curve.isNull())
        return false;
    const TGraphicsBase owner = curve->owner();
    if (owner.isNull() || owner->objectType() != FreeMeshType)
        return false;
    edge = curve;
    mesh = TFreeMesh(owner);
    return true;
}

} // namespace

// ------------------------------------------------------------ mask commands

void vProjectHandler::maskInvert()
{
    _modify_mask(commModifyMask::Invert, -1);
}

void vProjectHandler::maskContract(int amount)
{
    _modify_mask(commModifyMask::Contract, amount);
}

void vProjectHandler::maskExpand(int amount)
{
    _modify_mask(commModifyMask::Expand, amount);
}

void vProjectHandler::maskBorder(int amount)
{
    _modify_mask(commModifyMask::Border, amount);
}

void vProjectHandler::_modify_mask(int operation, int amount)
{
    if (!_view)
        return;
    MaskAcceptor acceptor(_view, operation, amount);
    const TGraphicsGroup selection = _view->selection(false);
    if (!selection.isNull())
        selection->iterate(&acceptor);
    auto* command = new commModifyMask(acceptor.forms, operation, amount);
    // A request that changes no mask leaves no step and starts no render.
    if (!command->changesAnything()) {
        delete command;
        return;
    }
    _view->execute(command, true);
    emit vEnvironment::instance()->startRender();
}

// -------------------------------------------------------- fusion of templates

void vProjectHandler::setFusionOfTemplates(bool checked)
{
    if (!_view || !_view->hasSelectedObject())
        return;
    const TGraphicsBase object = _view->selection(false)->children().value(0);
    if (object.isNull() || !TObjects::isSection(object->objectType()))
        return;
    const TLrSection section(object);
    section.setFusionOfTemplates(checked);
    vEnvironment* hub = vEnvironment::instance();
    emit hub->previewChanged(object);
    emit hub->updateWorkspace();
    emit hub->updateUIRequest();
}

// ------------------------------------------------------------- grid edges

void vProjectHandler::insertEdgeAbove() const
{
    _insert_edge(EdgeAbove, QStringLiteral("insert edge above"));
}

void vProjectHandler::insertEdgeUnder() const
{
    _insert_edge(EdgeUnder, QStringLiteral("insert edge under"));
}

void vProjectHandler::insertEdgeToLeft() const
{
    _insert_edge(EdgeLeft, QStringLiteral("insert edge to left"));
}

void vProjectHandler::insertEdgeToRight() const
{
    _insert_edge(EdgeRight, QStringLiteral("insert edge to right"));
}

void vProjectHandler::_insert_edge(int operation, const QString& text) const
{
    vCurve edge{TGraphicsBase(vxGraphics())};
    TFreeMesh mesh{vxGraphics()};
    if (!editedFormEdge(_view, edge, mesh))
        return;
    _view->execute(new commInsertEdge(text, operation, edge, mesh, _view), true);
}

bool vProjectHandler::canEdgeInsertTo(int operation) const
{
    vCurve edge{TGraphicsBase(vxGraphics())};
    TFreeMesh mesh{vxGraphics()};
    if (!editedFormEdge(_view, edge, mesh))
        return false;
    const QList<vCurve> rows = mesh.rowsEdges();
    const QList<vCurve> columns = mesh.colsEdges();
    const bool isRow = rows.contains(edge);
    const bool isColumn = columns.contains(edge);
    const bool isFirst = (!rows.isEmpty() && rows.first() == edge) || (!columns.isEmpty() && columns.first() == edge);
    const bool isLast = (!rows.isEmpty() && rows.last() == edge) || (!columns.isEmpty() && columns.last() == edge);
    switch (operation) {
    case EdgeAbove: return isRow && !isFirst && !mesh.flag(TFreeMesh::NoRowInsert);
    case EdgeUnder: return isRow && !isLast && !mesh.flag(TFreeMesh::NoRowInsert);
    case EdgeLeft: return isColumn && (!isFirst || isLast) && !mesh.flag(TFreeMesh::NoColInsert);
    case EdgeRight: return isColumn && (!isLast || isFirst) && !mesh.flag(TFreeMesh::NoColInsert);
    default: return false;
    }
}

// ------------------------------------------------------------ forms on request

void vProjectHandler::_create_form_requested(const TGraphicsBase& object, const QRectF& rect, bool notify,
                                             TGraphicsBase& result)
{
    // Only a layer section can hold the new form.
    if (object.isNull() || !TObjects::isSection(object->objectType())) {
        result = TGraphicsBase();
        return;
    }
    result = actionCreateForm(TLrSection(object), rect, notify, true);
}
