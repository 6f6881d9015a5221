#pragma once

#include "model/TGraphicsGroup.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QVector>

class QPainterPath;
class QBrush;
class QTransform;

// A form's raster mask as a picture: its mask objects are closed curves in
// the pixels of the source picture, each filled with its own brush over a
// white ground, later ones over earlier ones; black shows strokes, white
// hides them. The mask edits append to that list and the tools read it back.
namespace MaskPicture {

// The picture of the mask objects at the given size.
QImage render(const QList<TGraphicsBase>& objects, const QSize& size);

// Appends to `objects` the closed curves of `path` mapped into picture
// pixels, filled with the brush; an empty path appends nothing.
void paint(QList<TGraphicsBase>& objects, const QPainterPath& path, const QBrush& brush);

// Whether the two lists lay the same curves in the same order, filled alike
// and grouped into edits alike: masks that show the same. Different objects
// can be equal, so an edit can tell that it changed nothing.
bool sameObjects(const QList<TGraphicsBase>& a, const QList<TGraphicsBase>& b);

// For each colour (RGB, alpha ignored), the mask objects whose picture is
// black exactly on the pixels of `picture` that hold that colour and white
// elsewhere: rectangles of whole pixels, found in one pass over the picture.
QVector<QList<TGraphicsBase>> traceColours(const QImage& picture, const QVector<QRgb>& colours);

// For each colour, the mask objects black on the pixels of `picture` whose
// RGB lies nearest to that colour (a tie goes to the earlier colour): the
// masks together cover the picture once, and a pixel of one of the colours
// belongs to that colour's mask.
QVector<QList<TGraphicsBase>> traceNearestColours(const QImage& picture, const QVector<QRgb>& colours);

} // namespace MaskPicture
