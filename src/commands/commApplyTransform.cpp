/*
 * Replays or reverses a transform on a fixed group of objects. The objects arrive already
 * transformed, so the first redo just marks the step as done, and later ones apply the transform
 * again after an undo.
 */
#include "commands/commApplyTransform.h"

commApplyTransform::commApplyTransform(const QString& text, const QList<TGraphicsBase>& objects,
                                       const QTransform& transform, vGLWidget* view)
    : QUndoCommand(text), _view(view), _group(objects), _transform(transform)
{
}

commApplyTransform::~commApplyTransform() = default;

void commApplyTransform::redo()
{
    // QUndoStack calls redo when the command is pushed; applying here would turn a shift of 10
    // into 20.
    if (!_first_redo_done) {
        _first_redo_done = true;
        return;
    }
    for (int i = 0; i < _group->getChildsCount(); ++i) {
        const TGraphicsBase object = _group->childAt(i);
        if (!object.isNull())
            object->applyTransform(_transform);
    }
}

void commApplyTransform::undo()
{
    // For a matrix without an inverse, inverted() returns the identity, and that is what the
    // objects then get.
    const QTransform inverse = _transform.inverted();
    for (int i = 0; i < _group->getChildsCount(); ++i) {
        const TGraphicsBase object = _group->childAt(i);
        if (!object.isNull())
            object->applyTransform(inverse);
    }
}
