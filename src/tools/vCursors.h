#pragma once

#include <QCursor>
#include <QMap>

class QPixmap;
class QString;
class QWidget;

// The application's cursors for on-canvas handles, looked up by number, and
// the rule by which tools pick their cursor pictures.
class vCursors
{
public:
    vCursors();

    // A copy of the cursor under the number; the arrow for a number the set
    // does not hold.
    QCursor cursor(int number) const;
    // The one set of the application, made on first use on the GUI thread.
    static const vCursors& instance();

    // The picture of a tool cursor: the "@2x.png" image on a widget whose
    // device pixel ratio is exactly 2, else the plain ".png" one. `base` is
    // the resource path without either ending.
    static QPixmap toolPixmap(const QWidget* widget, const QString& base);

private:
    QMap<int, QCursor> _cursors;
};
