/*
 * Edits the form's mask list in place through a reference, with the index found by redo telling
 * undo where to insert. Both directions flag the form's sources and clear its mask rectangle
 * before the child commands have their turn.
 */
#include "commands/commRemoveCurveFromVectorMask.h"

#include "commands/CommandIds.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"

commRemoveCurveFromVectorMask::commRemoveCurveFromVectorMask(const QString& text, const vCurve& curve,
                                                             const TFreeMesh& form, vGLWidget* view,
                                                             QUndoCommand* parent)
    : QUndoCommand(text, parent), _view(view), _form(form), _curve(curve)
{
}

commRemoveCurveFromVectorMask::~commRemoveCurveFromVectorMask() = default;

int commRemoveCurveFromVectorMask::id() const
{
    return CommandIds::RemoveCurveFromVectorMask;
}

void commRemoveCurveFromVectorMask::redo()
{
    if (!_form.isNull()) {
        QList<TGraphicsBase>& mask = _form->vectorMask();
        // The first match is taken, so a curve listed twice loses one entry per redo.
        _index = mask.indexOf(_curve);
        if (_index >= 0)
            mask.removeAt(_index);
        _form->setNeedRender(RenderSources);
        _form->clearMaskRect();
    }
    QUndoCommand::redo();
    emit vEnvironment::instance()->startRender();
}

void commRemoveCurveFromVectorMask::undo()
{
    if (!_form.isNull()) {
        QList<TGraphicsBase>& mask = _form->vectorMask();
        // An index equal to the size is valid: a curve taken from index 2 of three leaves two
        // entries, and inserting at 2 makes it the last again.
        if (_index >= 0 && _index <= mask.size())
            mask.insert(_index, _curve);
        else
            mask.append(_curve);
        _form->setNeedRender(RenderSources);
        _form->clearMaskRect();
    }
    QUndoCommand::undo();
    emit vEnvironment::instance()->startRender();
}
