// Removal of the selected nodes of the edited curves, and of whole edited
// curves by the command that matches where each curve lives.

#include "tools/vCurveControl.h"

#include "commands/commChangeCurve.h"
#include "commands/commRemoveCurveFromFreeTmpl.h"
#include "commands/commRemoveCurveFromVectorMask.h"
#include "commands/commRemoveEdgeFromMesh.h"
#include "commands/commRemoveWrinkles.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QUndoCommand>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;

// Compares the whole type number for equality; a null handle gives false before it is
// dereferenced.
bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

bool kindIs(const vNode& node, int kind)
{
    return node.kind() == kind;
}

} // namespace

// Edits the controlled curves as one undo step: each control's _remove_selected_nodes changes its
// own curve and hangs any whole-curve removal on the same compound command. Returns false, with
// nothing pushed, when no node is selected, there is no view, or no curve changed.
bool CurveControlData::removeSelectedNodes()
{
    const QList<vCurveControl> controls = _controls();
    QList<vCurve> curves;
    int selected = 0;
    for (const vCurveControl& control : controls) {
        const vCurve c = control.curve();
        if (c.isNull())
            continue;
        curves << c;
        for (const vNode& node : c->nodes())
            selected += (node.state & SelectedBit) ? 1 : 0;
    }
    if (controls.isEmpty() || selected == 0 || !view())
        return false;
    const QString text = tr("remove %1").arg(selected > 1 ? tr("nodes") : tr("node"));
    auto* compound = new QUndoCommand(text);
    // Made while the curves still hold their old nodes, and as the first child: QUndoCommand
    // undoes children in reverse, so this one is undone last.
    new commChangeCurve(text, curves, view(), compound);
    bool changed = false;
    for (const vCurveControl& control : controls) {
        if (control.data() && control->_remove_selected_nodes(compound))
            changed = true;
    }
    // Deleting the compound deletes its children too, so a refused removal leaves no undo step.
    if (!changed) {
        delete compound;
        return false;
    }
    view()->execute(compound, false);
    view()->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    return true;
}

// Removes nodes of one curve in place. The current node gates the whole call: if its index is out
// of range or it is a junction, nothing is removed, however many nodes are selected. True means
// that the curve was changed or removed whole.
bool CurveControlData::_remove_selected_nodes(QUndoCommand* parent)
{
    // A form's outline keeps the nodes its grid gives it.
    if (_is_form_outline())
        return false;
    if (_curve.isNull())
        return false;
    QVector<vNode>& nodes = _curve->nodesRef();
    if (_current_node_ix < 0 || _current_node_ix >= nodes.size())
        return false;
    if (nodes.at(_current_node_ix).state & JunctionBit)
        return false;
    // What the curve held: a curve too short to keep that cannot be removed
    // where it lives gets its nodes back instead of staying empty outside
    // any undo step.
    const QVector<vNode> kept = nodes;
    // Empties the list before asking for the removal, and puts kept back if no command came of it.
    // kept is copied before the selection spreads to neighbouring handles, so the old node states
    // return as well.
    const auto removeWhole = [&] {
        _curve->nodesRef().clear();
        if (_remove_this_curve(parent))
            return true;
        _curve->nodesRef() = kept;
        _curve->updateCurve();
        return false;
    };
    if (nodes.at(_current_node_ix).state & OnCurveBit) {
        if (_curve->segmentsCount() < 0)
            _curve->updateCurve();
        const int segments = _curve->segmentsCount();
        // An open curve of one segment, or a closed one of two, is too short to lose an on-curve
        // node: the line A B without B is a single point.
        if (segments <= (_curve->isClosed() ? 2 : 1))
            return removeWhole();
    }
    // The curve's present closed state: a drag may have closed it since it
    // was opened for editing, and every index rule below must wrap with it.
    const bool closed = _curve->isClosed();
    // Gives null where getNodeAt finds no node, so the code below tests pointers instead of index
    // ranges.
    const auto at = [&](int i) -> vNode* {
        vNode* node = nullptr;
        return _curve->getNodeAt(i, node) ? node : nullptr;
    };
    // Handles go in pairs.
    int n = nodes.size();
    // On a closed curve of 6 nodes, i = 5 compares node 5 with node 0, a pair split by the end of
    // the list.
    for (int i = 0; i < n + (closed ? 1 : 0); ++i) {
        vNode* a = at(i);
        vNode* b = at(i + 1);
        if (a && b && kindIs(*a, vNode::Control) && kindIs(*b, vNode::Control)
            && ((a->state & SelectedBit) || (b->state & SelectedBit))) {
            a->state |= SelectedBit;
            b->state |= SelectedBit;
        }
    }
    // Goes from the back so that a removal does not shift the indices still to be visited.
    for (int i = nodes.size() - 1; i >= 0; --i) {
        if (kindIs(nodes.at(i), vNode::Control) && (nodes.at(i).state & SelectedBit))
            nodes.removeAt(i);
    }
    // The handles beside a removed corner node go with it; the joined piece
    // keeps both of its remaining handles or none.
    n = nodes.size();
    // Only marks nodes, so j and n stay valid. With B selected in A h1 h2 B h3 h4 C, h2 and h3 are
    // marked and A h1 h4 C will remain.
    for (int j = 0; j < n + (closed ? 1 : 0); ++j) {
        vNode* node = at(j);
        if (!node || !kindIs(*node, vNode::Corner) || !(node->state & SelectedBit))
            continue;
        const int last = n - 1;
        vNode* next = at(j + 1);
        if (next && kindIs(*next, vNode::Control)) {
            next->state |= SelectedBit;
            vNode* before = at(j - 1);
            // The other side has no handle to pair with the far one. With B selected in A B h3 h4
            // C, both h3 and h4 go and A C remains.
            if ((!closed && j == 0) || (before && kindIs(*before, vNode::Corner))) {
                vNode* far = at(j + 2);
                if (far && kindIs(*far, vNode::Control))
                    far->state |= SelectedBit;
            }
        }
        vNode* prev = at(j - 1);
        if (prev && kindIs(*prev, vNode::Control)) {
            prev->state |= SelectedBit;
            vNode* after = at(j + 1);
            // The mirror case: with B selected in A h1 h2 B C, h1 goes along with h2.
            if ((!closed && j == last) || (after && kindIs(*after, vNode::Corner))) {
                vNode* far = at(j - 2);
                if (far && kindIs(*far, vNode::Control))
                    far->state |= SelectedBit;
            }
        }
    }
    for (int i = nodes.size() - 1; i >= 0; --i) {
        if (nodes.at(i).state & SelectedBit)
            nodes.removeAt(i);
    }
    int onCurve = 0;
    int handles = 0;
    for (const vNode& node : nodes) {
        if (node.state & OnCurveBit)
            ++onCurve;
        else if (node.state & HandleBit)
            ++handles;
    }
    if (closed) {
        // Moving leading handles to the back keeps the order round the loop: h4 C h5 h6 A h1
        // becomes C h5 h6 A h1 h4. The bound on k ends the loop when only handles are left.
        for (int k = 0; k < nodes.size() && !nodes.isEmpty() && kindIs(nodes.first(), vNode::Control); ++k)
            nodes.append(nodes.takeFirst());
    } else {
        // Handles outside the end nodes of an open curve belong to no piece, so both ends are
        // stripped of them.
        for (;;) {
            if (!nodes.isEmpty() && kindIs(nodes.last(), vNode::Control))
                nodes.removeLast();
            else if (!nodes.isEmpty() && kindIs(nodes.first(), vNode::Control))
                nodes.removeFirst();
            else
                break;
        }
    }
    // One node draws nothing, and two nodes closed with fewer than two handles have no full handle
    // pair to bow a side outwards.
    if (onCurve <= 1 || (closed && onCurve == 2 && handles < 2))
        return removeWhole();
    if (!closed) {
        // An end of an open curve has a neighbour on one side only, so it cannot be smooth. At
        // least two on-curve nodes are left here, so first() and last() exist.
        nodes.first().state &= ~SmoothBit;
        nodes.last().state &= ~SmoothBit;
    }
    _curve->checkSmoothNodes(30);
    _curve->updateCurve();
    _curve->doChanged_s();
    // Both indices referred to the old list and could now name another node or none.
    _hovered_node_ix = -1;
    _current_node_ix = -1;
    const TGraphicsBase owner = this->owner();
    if (isOfType(owner, FreeMeshType)) {
        _form = TFreeMesh(owner);
        if (isOfType(_curve->owner(), FreeCurveTemplateType))
            _refresh_free_template();
    }
    emit vEnvironment::instance()->objectChanged(_curve, _details_text(-1));
    return true;
}

// With a parent, the command becomes its child and running it is left to the caller; without one
// it is run here. A false result makes removeWhole restore the nodes.
bool CurveControlData::_remove_this_curve(QUndoCommand* parent)
{
    const TGraphicsBase owner = this->owner();
    if (!isOfType(owner, FreeMeshType) || _curve.isNull())
        return false;
    const TFreeMesh mesh(owner);
    const int before = parent ? parent->childCount() : 0;
    QUndoCommand* made = removeCurve(mesh, _curve, parent);
    // removeCurve hands the parent back when it makes nothing, so with a parent only a grown child
    // count proves that a command was made.
    if (!(parent ? parent->childCount() > before : made != nullptr))
        return false;
    if (!parent && view())
        view()->execute(made, true);
    const TGraphicsBase curveOwner = _curve->owner();
    if (TFreeStrokesTemplate::isFreeStrokesTemplate(curveOwner)) {
        mesh->setNeedRender(RenderSources);
        mesh->needUpdatePaintData(curveOwner);
    }
    return true;
}

bool CurveControlData::removeCurve()
{
    return removeCurve(nullptr);
}

// Without a given command, two or more controls share one compound step, and a lone control pushes
// its command directly. With a given one, children are added to it and pushing is left to the
// caller.
bool CurveControlData::removeCurve(QUndoCommand* given)
{
    const QList<vCurveControl> controls = _controls();
    QUndoCommand* compound = nullptr;
    QUndoCommand* parent = given;
    if (!parent && controls.size() >= 2) {
        compound = new QUndoCommand(tr("remove curves"));
        parent = compound;
    }
    QList<TGraphicsBase> templates;
    QUndoCommand* single = nullptr;
    bool any = false;
    for (const vCurveControl& control : controls) {
        CurveControlData* d = control.data();
        if (!d || d->_curve.isNull())
            continue;
        const TGraphicsBase owner = d->owner();
        if (!isOfType(owner, FreeMeshType))
            continue;
        const TFreeMesh mesh(owner);
        const int before = parent ? parent->childCount() : 0;
        QUndoCommand* made = d->removeCurve(mesh, d->_curve, parent);
        // Only a command actually made counts: a curve that lives nowhere
        // leaves no step behind, not even an empty compound one.
        const bool created = parent ? parent->childCount() > before : made != nullptr;
        if (!created)
            continue;
        any = true;
        if (!parent)
            single = made;
        const TGraphicsBase curveOwner = d->_curve->owner();
        if (TFreeStrokesTemplate::isFreeStrokesTemplate(curveOwner)) {
            // Several curves can share a template, so it is listed once and rendered once at the
            // end.
            if (!templates.contains(curveOwner))
                templates << curveOwner;
            mesh->setNeedRender(RenderSources);
            mesh->needUpdatePaintData(curveOwner);
        }
    }
    if (!any) {
        // single is still null here, and deleting null does nothing; given stays with the caller.
        delete compound;
        delete single;
        return false;
    }
    if (!given) {
        QUndoCommand* pushed = compound ? compound : single;
        if (view())
            view()->execute(pushed, true);
        else
            delete pushed;
    }
    if (vProjectHandler::_instance) {
        for (const TGraphicsBase& t : templates)
            vProjectHandler::_instance->processor().renderTemplateVBO(TStrokesTemplate(t));
    }
    return true;
}

// The first place that matches decides the command: the owning free template, then the vector
// mask, the wrinkles and the mesh edges. With no match the parent comes back, which may be null.
QUndoCommand* CurveControlData::removeCurve(const TFreeMesh& form, const vCurve& curve, QUndoCommand* parent)
{
    if (curve.isNull() || form.isNull())
        return parent;
    const TGraphicsBase owner = curve->owner();
    if (isOfType(owner, FreeCurveTemplateType)) {
        TFreeStrokesTemplate freeTemplate(owner);
        freeTemplate.cloneCurves(true);
        freeTemplate->doChanged_s();
        auto* command = new commRemoveCurveFromFreeTmpl(tr("remove curve"), curve, freeTemplate, view(), parent);
        return parent ? parent : command;
    }
    if (form->vectorMask().contains(curve))
        return new commRemoveCurveFromVectorMask(tr("remove vector mask"), curve, form, view(), parent);
    if (form->wrinkles().contains(curve))
        return new commRemoveWrinkles(tr("remove wrinkles"), curve, form, view(), parent);
    if (form.rowsEdges().contains(curve) || form.colsEdges().contains(curve))
        return new commRemoveEdgeFromMesh(tr("remove edge"), curve, form, view(), parent);
    return parent;
}
