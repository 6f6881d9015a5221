#include "tools/vCursors.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace {

// Handle cursors are 16 pixels square with the hot spot in the middle.
QCursor handleCursor(const QString& resource)
{
    const QPixmap pixmap(resource);
    // A picture the resources lack gives the arrow rather than a cursor Qt
    // cannot build.
    if (pixmap.isNull())
        return QCursor();
    return QCursor(pixmap, 7, 7);
}

} // namespace

vCursors::vCursors()
{
    _cursors.insert(1, handleCursor(QStringLiteral(":/cursors/arrow_resize_090.png")));
    _cursors.insert(2, handleCursor(QStringLiteral(":/cursors/arrow_resize.png")));
    _cursors.insert(3, handleCursor(QStringLiteral(":/cursors/arrow_move.png")));
    _cursors.insert(4, handleCursor(QStringLiteral(":/cursors/arrow_circle_045_left.png")));
}

QCursor vCursors::cursor(int number) const
{
    return _cursors.value(number, QCursor());
}

const vCursors& vCursors::instance()
{
    // Kept to the end of the process: cursors must not outlive the GUI
    // application in static destruction.
    static const vCursors* set = new vCursors;
    return *set;
}

QPixmap vCursors::toolPixmap(const QWidget* widget, const QString& base)
{
    const bool doubled = widget && widget->devicePixelRatioF() == 2.0;
    return QPixmap(base + (doubled ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
}
