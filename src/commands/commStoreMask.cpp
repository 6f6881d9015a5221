/*
 * Undoable swap of a group's mask map: redo() and undo() hand the after or the before pair to
 * apply(), which also refreshes the view and reselects what was selected at construction.
 */
#include "commands/commStoreMask.h"

#include "commands/CommandIds.h"
#include "view/vGLWidget.h"

commStoreMask::commStoreMask(const QString& text, const QRect& rectBefore, const QImage& before,
                             const QRect& rectAfter, const QImage& after, const TStrokesGroup& group,
                             vGLWidget* view)
    : QUndoCommand(text), _view(view), _group(group), _rect_before(rectBefore), _before(before),
      _rect_after(rectAfter), _after(after)
{
    if (_view)
        _selection = _view->selection(false)->children();
}

commStoreMask::~commStoreMask() = default;

int commStoreMask::id() const
{
    return CommandIds::StoreMask;
}

void commStoreMask::apply(const QRect& rect, const QImage& image)
{
    if (!_group.isNull()) {
        // QRect::right() is the last pixel inside, hence the + 1: left 10 and right 19 give a
        // width of 10. Converting to qreal first keeps the subtraction out of int range limits.
        _group->setMaskMapImage(image, QRectF(rect.x(), rect.y(), qreal(rect.right()) - rect.left() + 1,
                                              qreal(rect.bottom()) - rect.top() + 1));
    }
    if (_view) {
        _view->updateModel();
        _view->setSelection(_selection, false);
    }
}

void commStoreMask::redo()
{
    apply(_rect_after, _after);
}

void commStoreMask::undo()
{
    apply(_rect_before, _before);
}
