/*
 * Appends the nodes of one curve to another and takes the second curve out of whatever held it.
 * The constructor snapshots both curves; redo works the merge out from the live curves each time
 * and records where the second one was, and undo restores both snapshots before using that record
 * to put it back. The holder is a free strokes template, a form's mask or wrinkle list, or the
 * owner's children.
 */
#include "commands/commMergeCurve.h"

#include "commands/CommandIds.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <algorithm>

namespace {

const unsigned int CurveControlType = 0x1001004u;

// The list of a form's curves that kind names (1 vector mask, 2 wrinkles).
QList<TGraphicsBase>* formList(const TGraphicsBase& owner, int kind)
{
    if (owner.isNull() || !TObjects::isStrokesGroup(owner->objectType()))
        return nullptr;
    // This is only a handle on the owner, so the address returned points into the form's own list
    // and callers change that list directly.
    TStrokesGroup form(owner);
    if (kind == 1)
        return &form->vectorMask();
    if (kind == 2)
        return &form->wrinkleList();
    // Kind 0 ends here too, which sends undo on to the branches for ordinary children.
    return nullptr;
}

} // namespace

commMergeCurve::commMergeCurve(const QString& text, const vCurve& first, const vCurve& second,
                               const TGraphicsBase& owner, const QTransform& transform, bool reverseFirst,
                               bool keepSecond, vGLWidget* view, QUndoCommand* parent)
    : QUndoCommand(text, parent), _first(first), _second(second), _owner(owner), _transform(transform),
      _reverse_first(reverseFirst), _keep_second(keepSecond), _view(view)
{
    // Taken before any redo, because redo may reverse both curves and extends the first.
    _before1.take(_doc, QStringLiteral("before1"), _first);
    _before2.take(_doc, QStringLiteral("before2"), _second);
}

commMergeCurve::~commMergeCurve() = default;

int commMergeCurve::id() const
{
    return CommandIds::MergeCurve;
}

void commMergeCurve::_open_controls(bool both)
{
    if (!_view)
        return;
    // Old curve controls go first, or the view would keep handles for curves as they were before
    // the step.
    _view->clearControls(CurveControlType);
    QList<vCurve> curves{_first};
    if (both)
        curves << _second;
    for (const vCurve& curve : curves) {
        vCurveControl control(_view);
        control.setCurve(curve, _transform);
        control->setOwner(_owner);
        _view->appendControl(control);
    }
}

void commMergeCurve::redo()
{
    if (_first.isNull() || _second.isNull())
        return;
    if (_reverse_first)
        _first->reverse();
    if (!_keep_second)
        _second->reverse();
    QVector<vNode> appended = _second->nodes();
    // Drops the node at the joint. First A B C and second D E F give A B C E F when the second is
    // kept as it runs; otherwise it is reversed to F E D and the result is A B C E D.
    if (!appended.isEmpty())
        appended.removeFirst();
    _first->nodesRef() += appended;
    _first->updateCurve();

    const TGraphicsBase firstOwner = _first->owner();
    // Cleared on every redo, so that undo does not follow a record from an earlier run.
    _second_index = -1;
    _second_template = TGraphicsBase();
    // The template is sought through the first curve's own owner; _owner counts only when that is
    // not a free strokes template.
    if (TFreeStrokesTemplate::isFreeStrokesTemplate(firstOwner)) {
        const TGraphicsGroup curves = TFreeStrokesTemplate(firstOwner).templateCurves();
        if (!curves.isNull())
            _second_index = curves->children().indexOf(_second);
        _second_template = firstOwner;
        TFreeStrokesTemplate(firstOwner).removeTemplateCurve(_second);
    } else if (!_owner.isNull()) {
        _second_form_list = 0;
        // A mask or wrinkle curve is no child of its form: it leaves the
        // form's own list, or the merged mask would still hold it.
        for (int kind : {1, 2}) {
            QList<TGraphicsBase>* list = formList(_owner, kind);
            const int at = list ? list->indexOf(_second) : -1;
            if (at >= 0) {
                list->removeAt(at);
                _second_index = at;
                _second_form_list = kind;
                break;
            }
        }
        if (_second_form_list == 0) {
            // The index has to be read before the removal, after which the curve has no position.
            _second_index = _owner->getChildIndex(_second);
            _owner->removeChild(_second);
        } else {
            TStrokesGroup form(_owner);
            form->setNeedRender(RenderSources);
            form->clearMaskRect();
        }
    }
    _first->doChanged_s();
    _open_controls(false);
    emit vEnvironment::instance()->startRender();
}

void commMergeCurve::undo()
{
    if (_first.isNull() || _second.isNull())
        return;
    _before1.restore(_first);
    _before2.restore(_second);
    if (!_second_template.isNull()) {
        TFreeStrokesTemplate freeTemplate(_second_template);
        // Without a known position the curve is added instead of inserted.
        if (_second_index >= 0)
            freeTemplate.insertTemplateCurve(_second_index, _second);
        else
            freeTemplate.addTemplateCurve(_second);
    } else if (QList<TGraphicsBase>* list = formList(_owner, _second_form_list)) {
        // The index is held within the list as it is now: a recorded 3 in a list of two entries
        // becomes 2, which inserts at the end.
        list->insert(std::min(std::max(_second_index, 0), int(list->size())), _second);
        TStrokesGroup form(_owner);
        form->setNeedRender(RenderSources);
        form->clearMaskRect();
    } else if (!_owner.isNull() && _second_index >= 0) {
        _owner->insertChild(_second_index, _second);
    } else if (!_owner.isNull()) {
        _owner->addChild(_second);
    }
    // Follows the restore, so the controls are set up on the curves with their former nodes.
    _open_controls(true);
    _first->doChanged_s();
    emit vEnvironment::instance()->startRender();
}
