/*
 * Swaps one curve, or a list of them, between two snapshots. The constructors take the state
 * before; the first redo takes the state after and notes which curve the view's edit control
 * holds. From then on redo and undo run the same steps in the same order: clear masks, restore,
 * refresh, give the control its curve.
 */
#include "commands/commChangeCurve.h"

#include "commands/CommandIds.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int FreeMeshType = 0x1004101u;
const unsigned int FreeCurveTemplateType = 0x100110au;
const unsigned int CurveControlType = 0x1001004u;

bool isOfType(const TGraphicsBase& object, unsigned int type)
{
    return !object.isNull() && object->objectType() == type;
}

} // namespace

commChangeCurve::commChangeCurve(const QString& text, const vCurve& curve, vGLWidget* view, QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(curve), _control_curve(vCurve()), _view(view)
{
    _before.take(_doc, QStringLiteral("curve"), _curve);
}

// Leaves _curve null, so the steps for a single curve are skipped and the list alone is handled.
commChangeCurve::commChangeCurve(const QString& text, const QList<vCurve>& curves, vGLWidget* view,
                                 QUndoCommand* parent)
    : QUndoCommand(text, parent), _curve(TGraphicsBase()), _control_curve(vCurve()), _curves(curves), _view(view)
{
    _doc.appendChild(_doc.createElement(QStringLiteral("states")));
    // Null curves get an entry too, which keeps snapshot i matched to curve i.
    for (const vCurve& c : _curves) {
        CurveSnapshot state;
        state.take(_doc, QStringLiteral("curves"), c);
        _doc.documentElement().appendChild(state.element());
        _before_list << state;
    }
}

commChangeCurve::~commChangeCurve() = default;

int commChangeCurve::id() const
{
    return CommandIds::ChangeCurve;
}

// Works on a copy of the list, so adding _curve to it leaves _curves as it was. A curve counts
// only if its direct owner has exactly the free mesh type.
void commChangeCurve::_refresh_masks()
{
    QList<vCurve> all = _curves;
    if (!_curve.isNull())
        all << _curve;
    for (const vCurve& c : all) {
        if (c.isNull())
            continue;
        const TGraphicsBase owner = c->owner();
        if (isOfType(owner, FreeMeshType))
            TFreeMesh(owner)->clearMaskRect();
    }
}

void commChangeCurve::_restore(const CurveSnapshot& single, const QVector<CurveSnapshot>& list)
{
    if (!_curve.isNull())
        single.restore(_curve);
    // Curves and snapshots pair up by position; the loop stops at the shorter list.
    for (int i = 0; i < _curves.size() && i < list.size(); ++i) {
        if (!_curves.at(i).isNull())
            list.at(i).restore(_curves.at(i));
    }
}

// Tells every non-null curve's listeners, then refreshes one template: the owner of the last
// non-null curve in the list, or of _curve when the list gives none.
void commChangeCurve::_refresh_curves()
{
    vCurve last = _curve;
    for (const vCurve& c : _curves) {
        if (!c.isNull()) {
            c->doChanged_s();
            last = c;
        }
    }
    if (!_curve.isNull())
        _curve->doChanged_s();
    if (last.isNull())
        return;
    const TGraphicsBase owner = last->owner();
    if (!isOfType(owner, FreeCurveTemplateType))
        return;
    TFreeStrokesTemplate freeTemplate(owner);
    freeTemplate.cloneCurves(true);
    freeTemplate->doChanged_s();
    const TGraphicsBase group = owner->owner();
    if (!group.isNull() && TObjects::isStrokesGroup(group->objectType())) {
        TStrokesGroup strokes(group);
        strokes->setNeedRender(RenderSources);
        strokes->needUpdatePaintData(owner);
    }
    // Without a project handler the curves and the template are still updated; only this buffer
    // rendering is left out.
    if (vProjectHandler::_instance)
        vProjectHandler::_instance->processor().renderTemplateVBO(freeTemplate);
}

// Acts only on a control that is already open, so undo and redo never open one by themselves.
void commChangeCurve::_give_control()
{
    if (!_view || !_view->hasControl(CurveControlType))
        return;
    if (_control_curve.isNull()) {
        _view->clearControls(CurveControlType);
        return;
    }
    TGraphicsBase control;
    if (_view->getControl(CurveControlType, control))
        vCurveControl(control).setCurve(_control_curve, _control_tx);
}

void commChangeCurve::redo()
{
    _refresh_masks();
    // The curves already hold the new state here, so it is recorded and not restored. The early
    // return also skips the refresh.
    if (!_done) {
        if (!_curve.isNull())
            _after.take(_doc, QStringLiteral("curve"), _curve);
        for (const vCurve& c : _curves) {
            CurveSnapshot state;
            state.take(_doc, QStringLiteral("curves"), c);
            if (!_doc.documentElement().isNull())
                _doc.documentElement().appendChild(state.element());
            _after_list << state;
        }
        // Remembered once, at the push: undo and redo hand back this curve and its transform even
        // if the control has moved to another curve since.
        TGraphicsBase control;
        if (_view && _view->getControl(CurveControlType, control)) {
            _control_curve = vCurveControl(control).curve();
            _control_tx = vCurveControl(control).curveTx();
        }
        _done = true;
        return;
    }
    _restore(_after, _after_list);
    _refresh_curves();
    _give_control();
}

void commChangeCurve::undo()
{
    _refresh_masks();
    _restore(_before, _before_list);
    _refresh_curves();
    _give_control();
}
