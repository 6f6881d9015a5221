#include "view/InProgramDrag.h"

#include <QDrag>
#include <QMimeData>

namespace {

// One drag at a time: the window system runs no second drag while one runs.
const QMimeData* current = nullptr;

InProgramDrag::Runner& runner()
{
    static InProgramDrag::Runner instance;
    return instance;
}

} // namespace

Qt::DropAction InProgramDrag::exec(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    if (!drag)
        return Qt::IgnoreAction;
    const QMimeData* previous = current;
    current = drag->mimeData();
    Qt::DropAction result = Qt::IgnoreAction;
    if (runner()) {
        result = runner()(*drag, actions, defaultAction);
        drag->deleteLater();
    } else {
        result = drag->exec(actions, defaultAction);
    }
    // The data dies with the drag object; its address may be another
    // object's afterwards.
    current = previous;
    return result;
}

bool InProgramDrag::isOwn(const QMimeData* data)
{
    return data && data == current;
}

void InProgramDrag::setRunner(Runner replacement)
{
    runner() = std::move(replacement);
}
