/*
 * Puts objects into the document tree and takes them out again. redo sends stroke templates to a
 * strokes group and everything else to the given group, at consecutive positions or at the end.
 * The strokes group found on the way is kept, so undo removes templates from where they went. The
 * single-object constructors delegate to the list one, with -1 standing for append.
 */
#include "commands/commAddToModel.h"

#include "commands/CommandIds.h"
#include "model/TObjects.h"
#include "templates/TStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "view/vGLWidget.h"

#include <algorithm>
#include <climits>

namespace {

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isStrokesTemplate(object->objectType());
}

bool isStrokesGroup(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isStrokesGroup(object->objectType());
}

} // namespace

commAddToModel::commAddToModel(const QString& text, const TGraphicsGroup& group, const TGraphicsBase& object,
                               vGLWidget* view)
    : commAddToModel(text, -1, group, QList<TGraphicsBase>{object}, view)
{
}

commAddToModel::commAddToModel(const QString& text, int index, const TGraphicsGroup& group,
                               const TGraphicsBase& object, vGLWidget* view)
    : commAddToModel(text, index, group, QList<TGraphicsBase>{object}, view)
{
}

commAddToModel::commAddToModel(const QString& text, int index, const TGraphicsGroup& group,
                               const QList<TGraphicsBase>& objects, vGLWidget* view)
    : QUndoCommand(text), _view(view), _index(index), _group(group), _objects(objects)
{
}

commAddToModel::~commAddToModel() = default;

int commAddToModel::id() const
{
    return CommandIds::AddToModel;
}

void commAddToModel::redo()
{
    // The selection is read before anything is inserted. If it was empty, a later redo reads it
    // again.
    if (_selection.isEmpty() && _view)
        _selection = _view->selection(false)->children();
    if (_group.isNull())
        return;
    for (int i = 0; i < _objects.size(); ++i) {
        const TGraphicsBase& object = _objects.at(i);
        // Positions past the end append; the sum must not overflow on the way.
        const int position = _index < 0 ? -1 : int(std::min<qint64>(qint64(_index) + i, INT_MAX));
        // The position counts all objects of the list, whichever group they go to: with index 2,
        // the third object gets position 4 even if the first two were templates.
        if (!isTemplate(object)) {
            if (position < 0)
                _group->addChild(object);
            else
                _group->insertChild(position, object);
            // Puts back the selection recorded above after each insertion, so the new object does
            // not replace it.
            if (_view)
                _view->setSelection(_selection, true);
            continue;
        }
        // The group itself is preferred to its owner. The search stops once one is found, and
        // later templates and runs reuse it.
        if (_strokes_group.isNull()) {
            if (isStrokesGroup(_group))
                _strokes_group = _group;
            else if (isStrokesGroup(_group->owner()))
                _strokes_group = _group->owner();
        }
        // With neither the group nor its owner a strokes group, the template is skipped and the
        // other objects are still added.
        if (_strokes_group.isNull())
            continue;
        if (position < 0)
            _strokes_group->addTemplate(TStrokesTemplate(object));
        else
            _strokes_group->insertTemplate(position, TStrokesTemplate(object));
    }
}

void commAddToModel::undo()
{
    if (!_group.isNull()) {
        for (const TGraphicsBase& object : _objects) {
            // Taking out an object that is no child would still cut it from
            // its real owner.
            if (!object.isNull() && _group->getChildIndex(object) >= 0)
                _group->removeChild(object);
            // Templates went to _strokes_group, which may be the owner of _group, so the child
            // check above does not cover them.
            if (!_strokes_group.isNull() && isTemplate(object))
                _strokes_group->removeTemplate(TStrokesTemplate(object));
        }
    }
    // Closes transform and curve controls and drops the selection, as they could still refer to
    // objects just taken out.
    if (_view) {
        _view->clearControls(AbstractToolData::TransformControl);
        _view->clearControls(AbstractToolData::CurveEditControl);
        _view->unselectAll(false);
    }
}
