#pragma once

#include "model/TGraphicsBase.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QTransform>

class QPainter;

// The picture a form's raster mask objects make. The objects are closed
// curves in the pixels of the form's source picture, laid down in order, each
// filled with its brush: a dark brush shows the strokes there, a light one
// hides them. The curves of one edit (those sharing an edit tag and a colour,
// and untagged curves of one colour in a row) are filled together odd-even,
// so an edit's holes stay open. The ground they are laid on shows the strokes
// when the first edit hides them (cutting from a form with no mask leaves the
// rest) and hides them when it shows them (painting a new form gives only the
// painted area); an empty mask hides nothing. Inverting swaps the two.
class RasterMask
{
public:
    // The dynamic property that tells one edit's curves from another's.
    static const char* editTag();
    // A tag no other edit of this process has.
    static int nextEditSerial();

    // Opaque black where the strokes show and opaque white where they are
    // hidden, over the whole image; `toImage` maps the curves' coordinates
    // into the image. Only curves are drawn.
    static void draw(const QList<TGraphicsBase>& objects, bool invert, QImage& image, const QTransform& toImage);

    // Lays the edits over what the painter's device holds, smooth along
    // their edges: opaque black where an edit shows the strokes, transparent
    // where it hides them, through the painter's transform and clip. The
    // ground is the caller's (see groundShows).
    static void paintEdits(const QList<TGraphicsBase>& objects, bool invert, QPainter& painter);

    // Whether any object is a curve: a mask without curves hides nothing.
    static bool holdsCurves(const QList<TGraphicsBase>& objects);

    // Whether the ground the edits lie on shows the strokes (before inversion).
    static bool groundShows(const QList<TGraphicsBase>& objects);

    // Bounds of the curves in their own coordinates; empty when there are none.
    static QRectF bounds(const QList<TGraphicsBase>& objects);
};
