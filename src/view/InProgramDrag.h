#pragma once

#include <Qt>

#include <functional>

class QDrag;
class QMimeData;

// Drags this program begins itself. A drop cannot tell them from a drag out
// of another program by the drop event alone (its source is known only while
// the window system runs the drag, and not at all for events delivered
// otherwise), so the data object of a drag begun here is recorded for the
// drag's life: a drop carrying that very object is ours. Data made anywhere
// else, even with the same content, is not.
class InProgramDrag
{
public:
    using Runner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions, Qt::DropAction defaultAction)>;

    // Runs `drag` to its end, its data known as ours meanwhile; the drag
    // object is disposed of as QDrag::exec does.
    static Qt::DropAction exec(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction);
    // True only for the data of the drag this program is running.
    static bool isOwn(const QMimeData* data);

    // Stands in for the window system's drag loop (tests deliver the drag's
    // events themselves); an empty runner gives it back.
    static void setRunner(Runner runner);
};
