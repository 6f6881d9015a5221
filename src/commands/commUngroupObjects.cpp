/*
 * Moves a group's children up into its owner and back. The constructor records owner, index and
 * child order while the group is still in place; redo() and undo() work from that record.
 */
#include "commands/commUngroupObjects.h"

#include "commands/CommandIds.h"
#include "view/vGLWidget.h"

commUngroupObjects::commUngroupObjects(const QString& text, const TGraphicsGroup& group, vGLWidget* view)
    : QUndoCommand(text), _view(view), _group(group)
{
    if (_group.isNull())
        return;
    const TGraphicsBase owner = _group->owner();
    // An owner of another kind leaves _owner unset, which makes redo() and undo() return early.
    if (!owner.isNull() && dynamic_cast<GraphicsGroupData*>(owner.data())) {
        _owner = TGraphicsGroup(owner);
        _index = _owner->getChildIndex(_group);
    }
    _children = _group->children();
}

commUngroupObjects::~commUngroupObjects() = default;

int commUngroupObjects::id() const
{
    return CommandIds::UngroupObjects;
}

void commUngroupObjects::redo()
{
    // Without an owner the children would have nowhere to go.
    if (_group.isNull() || _owner.isNull())
        return;
    _owner->remove(_group);
    _group->setOwner(TGraphicsBase());
    if (_view)
        _view->unselectAll(true);
    for (const TGraphicsBase& child : qAsConst(_children)) {
        _group->remove(child);
        _owner->add(child);
        child->setOwner(_owner);
        if (_view)
            _view->setSelected(child, true, true);
    }
}

void commUngroupObjects::undo()
{
    if (_group.isNull() || _owner.isNull())
        return;
    // The index still fits because redo() put the children at the end: [a, g, b] became [a, b, c,
    // d], and inserting g at 1 gives [a, g, b, c, d] before c and d leave.
    _owner->insert(_index, _group);
    _group->setOwner(_owner);
    for (const TGraphicsBase& child : qAsConst(_children)) {
        _owner->remove(child);
        _group->add(child);
        child->setOwner(_group);
    }
    if (_view) {
        _view->unselectAll(true);
        _view->setSelected(_group, true, true);
    }
}
